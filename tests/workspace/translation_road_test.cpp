// The translation road end to end: the main screen against fake Google, Baidu, Bing and own
// servers on 127.0.0.1.
#include <QJsonDocument>
#include <QUrlQuery>

#include "main_screen_fixture.h"
#include "platform/widgets/pasteboard.h"
#include "rules/engine_choice.h"
#include "rules/translation_record.h"
#include "store/settings_keys.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

// Canned replies in each engine's format. Baidu gives a trans_result list, Bing a callback-wrapped
// list, and Google a bare JSON string.
const QByteArray kBaiduGood = R"({"from":"en","to":"fr","trans_result":[{"src":"hello","dst":"bonjour"}]})";
// An error object in Baidu's format, carrying an error code and message instead of trans_result.
const QByteArray kBaiduError = R"({"error_code":"54001","error_msg":"Invalid Sign"})";
const QByteArray kBingGood = R"(callback([{"From":"en","TranslatedText":"bonjour"}]);)";
const QByteArray kGoogleGood = R"("bonjour")";

// What "Fail" says when no engine is left: each engine's cause, in the order they were asked.
QString failMessage(const QStringList& lines)
{
    // The heading comes first, then each engine's cause on its own line, all joined with newlines.
    return (QStringList{"No engine could translate the text."} + lines).join('\n');
}
// Expected cause lines. kBrokenOff and kSilent take the engine's name through %1.
const QString kRefusedGoogle = QStringLiteral("Google: the service refused the request.");
const QString kRefusedBaidu = QStringLiteral("Baidu: the service refused the request.");
const QString kBrokenOff = QStringLiteral(
    "%1: the connection to 127.0.0.1 failed. Check the "
    "network connection.");
const QString kSilent = QStringLiteral("%1: 127.0.0.1 did not answer in time.");

class TranslationRoadTest : public MainScreenFixture {
protected:
    // Points each engine at its local fake server. The own server answers with a Content header of
    // three fields separated by "+=+": a start time, a second number and the Bing URL, whose query
    // must survive as given.
    void SetUp() override
    {
        MainScreenFixture::SetUp();
        config.set({{"GoogleHost", google.hostAndPort()},
                    {"BaiduHost", baidu.hostAndPort()},
                    {"BaiduAppId", "20151211000007319"},
                    {"BaiduSecretKey", "SeZhLcJvZ4692198550i"},
                    {"OwnServerHost", "127.0.0.1"},
                    {"BingUrlPort", QString::number(own.port())}});
        // Rated, so that no rating prompt stands in the way unless a test asks for one.
        defaults->setBool(keys::RatedCurrentVersion, true);
        google.setDefaultReply(CannedReply::ok(kGoogleGood));
        baidu.setDefaultReply(CannedReply::ok(kBaiduGood));
        bing.setDefaultReply(CannedReply::ok(kBingGood));
        own.setDefaultReply(CannedReply::ok(
            {}, {{"Content", "1700000000+=+3600+=+" + bing.url("/translate?appId=%22T%22&options=%7B%7D&x=1")
                                                       .toEncoded()}}));
    }

    // The store must hold the languages and engine choice before doTranslatorWithAll reads them.
    // The text is set last, just before the tap.
    void translate(const QString& text, qint64 selection, const QString& from = "en",
                   const QString& to = "fr")
    {
        store->setFromLanguage(from);
        store->setToLanguage(to);
        store->setEngineOrder(selection);
        screen->inputView()->setText(text);
        screen->doTranslatorWithAll();
    }

    // progressAlert() becomes null once the alert has gone, so it is checked before isVisible().
    bool progressShown() const { return screen->progressAlert() && screen->progressAlert()->isVisible(); }

    // Returns the first visible alert whose message matches exactly, or nullptr if none does.
    static platform::AlertView* alertSaying(const QString& message)
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            if (alert->message() == message) return alert;
        return nullptr;
    }

    // Waits until the translation in progress has ended one way or the other and its progress
    // alert has told the screen it went away (the alert is gone once it has).
    bool settled() { return waitUntil([&] { return !screen->progressAlert(); }); }

    // History is keyed by the counter's decimal string. A missing entry reads as an empty string.
    QString historyRecord(qint64 key) const
    {
        return store->getHistoryDictionary()->value(QString::number(key)).value_or(QString());
    }

    FakeHttpServer google;
    FakeHttpServer baidu;
    FakeHttpServer bing;
    FakeHttpServer own;
    // The clock is fixed in UTC at Unix time 1451556000, which is the value the saved timestamp
    // and Baidu's salt are expected to carry.
    testsupport::FakeClock clock{QDateTime(QDate(2015, 12, 31), QTime(10, 0), Qt::UTC)};
};

// Each engine choice is tried once. The combined choice asks Bing first. The shown text keeps a
// trailing space while the saved result has none. A record has seven fields: selection, timestamp
// with six decimals, from, to, text, engine tag and result.
TEST_F(TranslationRoadTest, AGoodReplyIsSavedAndShownForEachEngine)
{
    struct Case {
        qint64 selection;
        const char* tag;
        FakeHttpServer* server;
    };
    showScreen();
    const Case cases[] = {{EngineGoogle, "[Google]", &google},
                          {EngineBing, "[Bing]", &bing},
                          {EngineBaidu, "[Baidu]", &baidu},
                          {EngineBingGoogleBaidu, "[Bing]", &bing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const int before = c.server->requestCount();
        translate("hello", c.selection);
        EXPECT_TRUE(progressShown());
        EXPECT_EQ(screen->progressAlert()->title(), "Translator Now ...");
        ASSERT_TRUE(waitUntil([&] { return !screen->outputView()->text().isEmpty(); }));
        EXPECT_FALSE(progressShown());
        EXPECT_EQ(screen->outputView()->text(), "bonjour ");
        // Exactly one request goes to the server that answered; none is repeated.
        EXPECT_EQ(c.server->requestCount(), before + 1);
        const QStringList fields = splitRecord(historyRecord(screen->currIndex()));
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0], QString::number(c.selection));
        EXPECT_EQ(fields[1], "1451556000.000000");
        EXPECT_EQ(fields.mid(2), (QStringList{"en", "fr", "hello", c.tag, "bonjour"}));
    }
}

// Google's text goes as a form-encoded body, Baidu's as the query item q. Bing's text is sent as a
// JSON array holding one string per line, appended after the own server's query. Bing's language
// is sent as a quoted JSON string. Baidu's signing key must never appear in the request.
TEST_F(TranslationRoadTest, RequestsCarryTheTextSafely)
{
    showScreen();
    translate("R&D \"50% off\" a+b=c #1\nline two", EngineGoogle);
    ASSERT_TRUE(settled());
    const QUrlQuery form(QString::fromUtf8(google.lastRequest().body));
    EXPECT_EQ(form.queryItemValue("text", QUrl::FullyDecoded), "R&D \"50% off\" a+b=c #1\nline two");
    EXPECT_EQ(google.lastRequest().header("Content-Type"),
              "application/x-www-form-urlencoded; charset=UTF-8");

    translate("50% off %41", EngineBaidu);
    ASSERT_TRUE(settled());
    const QUrlQuery query(QString::fromLatin1(baidu.lastRequest().query));
    EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), "50% off %41");
    // The salt equals the clock's Unix seconds.
    EXPECT_EQ(query.queryItemValue("salt"), "1451556000");
    EXPECT_FALSE(baidu.lastRequest().target.contains("SeCrEtKeY"));

    translate("R&D \"quoted\"\nline two", EngineBing);
    ASSERT_TRUE(settled());
    const QByteArray target = bing.lastRequest().target;
    EXPECT_TRUE(target.startsWith("/translate?appId=%22T%22&options=%7B%7D&x=1&texts=")) << target.toStdString();
    const QUrlQuery bingQuery(QString::fromLatin1(bing.lastRequest().query));
    const QJsonDocument texts = QJsonDocument::fromJson(
        bingQuery.queryItemValue("texts", QUrl::FullyDecoded).toUtf8());
    EXPECT_EQ(texts.toVariant().toStringList(), (QStringList{"R&D \"quoted\"", "line two"}));
    EXPECT_EQ(bingQuery.queryItemValue("from", QUrl::FullyDecoded), "\"en\"");
}

// An unusable reply moves on to the next engine until each one has been asked. The order is Google
// then Baidu, Bing then Google then Baidu, or Baidu then Google. A refused connection never
// reaches the fake server, so it counts as zero requests. When no engine succeeds, "Fail" lists
// the causes in the order the engines were asked.
TEST_F(TranslationRoadTest, UnusableRepliesFallOverUntilEveryEngineWasAsked)
{
    struct Case {
        const char* name;
        qint64 selection;
        std::function<void()> serve;
        // Counts are listed in this order: google, baidu, own, bing.
        QList<int> expectedRequests;  // google, baidu, own, bing
        const char* savedTag;         // nullptr: the chain ends with "Fail" saying `failure`
        QString failure = {};
    };
    const Case cases[] = {
        {"google short, baidu error object",
         EngineGoogle,
         [&] {
             google.setDefaultReply(CannedReply::ok("\"ab\""));
             baidu.setDefaultReply(CannedReply::ok(kBaiduError));
         },
         {1, 1, 0, 0},
         nullptr,
         failMessage({kRefusedGoogle, kRefusedBaidu})},
        {"bing without a list, google html, baidu 500",
         EngineBing,
         [&] {
             bing.setDefaultReply(CannedReply::ok("Error: invalid appId"));
             google.setDefaultReply(CannedReply::ok("<!DOCTYPE html><html>quota</html>"));
             baidu.setDefaultReply(CannedReply::withStatus(500, kBaiduGood));
         },
         {1, 1, 1, 1},
         nullptr,
         failMessage({"Bing: the service refused the request.", kRefusedGoogle, kRefusedBaidu})},
        {"google refused, baidu cut mid-body",
         EngineGoogle,
         [&] {
             // The refused port makes the connection fail before any request reaches a server.
             config.set("GoogleHost",
                        QStringLiteral("127.0.0.1:%1").arg(FakeHttpServer::refusedPort()));
             baidu.setDefaultReply(CannedReply::closeMidBody(kBaiduGood));
         },
         {0, 1, 0, 0},
         nullptr,
         failMessage({"Google: 127.0.0.1 refused the connection.", kBrokenOff.arg("Baidu")})},
        {"no own server: nothing asked for bing, then google",
         EngineBing,
         [&] { config.set("OwnServerHost", QString()); },
         {1, 0, 0, 0},
         "[Google]"},
        {"baidu not json, then google",
         EngineBaidu,
         [&] { baidu.setDefaultReply(CannedReply::ok("<xml/>")); },
         {1, 1, 0, 0},
         "[Google]"},
        {"google refused, then baidu",
         EngineGoogle,
         [&] {
             config.set("GoogleHost",
                        QStringLiteral("127.0.0.1:%1").arg(FakeHttpServer::refusedPort()));
         },
         {0, 1, 0, 0},
         "[Baidu]"},
        {"google cut mid-body, then baidu",
         EngineGoogle,
         [&] { google.setDefaultReply(CannedReply::closeMidBody("\"bonjour tout le monde\"")); },
         {1, 1, 0, 0},
         "[Baidu]"},
        {"own server without a Content header",
         EngineBing,
         [&] { own.setDefaultReply(CannedReply::ok("no header")); },
         {1, 0, 1, 0},
         "[Google]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showScreen();
        const QList<int> before{google.requestCount(), baidu.requestCount(), own.requestCount(),
                                bing.requestCount()};
        c.serve();
        translate("hello", c.selection);
        // Falling over must not take a new counter: the same number is checked after the chain
        // ends.
        const qint64 counter = screen->currIndex();
        ASSERT_TRUE(settled());
        const QList<int> after{google.requestCount(), baidu.requestCount(), own.requestCount(),
                               bing.requestCount()};
        QList<int> made;
        for (int i = 0; i < 4; ++i) made.append(after[i] - before[i]);
        EXPECT_EQ(made, c.expectedRequests);
        EXPECT_EQ(screen->currIndex(), counter);
        if (c.savedTag) {
            ASSERT_TRUE(waitUntil([&] { return !screen->outputView()->text().isEmpty(); }));
            // The answering engine's tag is saved, while field 0 keeps the selection the user
            // chose.
            EXPECT_EQ(splitRecord(historyRecord(counter)).value(5), c.savedTag);
            EXPECT_EQ(splitRecord(historyRecord(counter)).value(0), QString::number(c.selection));
        } else {
            platform::AlertView* fail = alertSaying(c.failure);
            ASSERT_NE(fail, nullptr);
            EXPECT_EQ(fail->title(), "Fail");
            EXPECT_TRUE(historyRecord(counter).isEmpty());
            EXPECT_TRUE(screen->outputView()->text().isEmpty());
            // Dismissing "Fail" keeps it from standing in front of the next case.
            fail->tapButton(0);
        }
        // An unusable Bing reply, or a Bing request that failed, leaves no cached Bing URL.
        if (c.selection == EngineBing) {
            // Only checked when Bing was the chosen engine; no Bing URL may be cached after these
            // outcomes.
            EXPECT_FALSE(store->getBingRecord().has_value());
        }
        // Restores every server and setting, because the cases share one fixture.
        google.setDefaultReply(CannedReply::ok(kGoogleGood));
        baidu.setDefaultReply(CannedReply::ok(kBaiduGood));
        bing.setDefaultReply(CannedReply::ok(kBingGood));
        config.set("GoogleHost", google.hostAndPort());
        config.set("OwnServerHost", "127.0.0.1");
        own.setDefaultReply(CannedReply::ok(
            {}, {{"Content", "1700000000+=+3600+=+" + bing.url("/t").toEncoded()}}));
    }
}

// Tapping Cancel while Google hangs ends the whole chain: Baidu is never asked, no alert remains
// and nothing is saved. With a 300 ms timeout the second attempt times out on Google, then Baidu,
// and both causes appear. Google's count of 2 covers both attempts.
TEST_F(TranslationRoadTest, ASilentServerIsEndedByCancelOrByTheTimeOut)
{
    google.setDefaultReply(CannedReply::neverAnswer());
    baidu.setDefaultReply(CannedReply::neverAnswer());
    showScreen();
    translate("hello", EngineGoogle);
    ASSERT_TRUE(google.waitForRequests(1));
    ASSERT_TRUE(google.settle());
    EXPECT_TRUE(progressShown());
    // Button 0 of the progress alert is Cancel.
    screen->progressAlert()->tapButton(0);  // "Cancel"
    ASSERT_TRUE(google.settle());
    ASSERT_TRUE(baidu.settle());
    EXPECT_EQ(baidu.requestCount(), 0);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    EXPECT_TRUE(historyRecord(screen->currIndex()).isEmpty());
    EXPECT_EQ(store->getTotalCount(), 2);

    config.set("RequestTimeoutMs", "300");
    translate("hello", EngineGoogle);
    ASSERT_TRUE(waitUntil([&] {
        return alertSaying(failMessage({kSilent.arg("Google"), kSilent.arg("Baidu")}));
    }));
    EXPECT_EQ(baidu.requestCount(), 1);
    EXPECT_EQ(google.requestCount(), 2);
}

// Dismissing any other alert on the screen cancels pending requests. The progress alert itself
// stays until its own Cancel is tapped.
TEST_F(TranslationRoadTest, AnyAlertOfTheScreenGoingAwayCancelsEveryRequest)
{
    // The Google reply is held back 400 ms, so the request is still pending when the other alert
    // goes.
    google.setDefaultReply([] {
        CannedReply late = CannedReply::ok(kGoogleGood);
        late.delayMs = 400;
        return late;
    }());
    showScreen();
    translate("hello", EngineGoogle);
    ASSERT_TRUE(google.waitForRequests(1));
    // A second alert on the screen, dismissed at once to trigger the cancel.
    auto* other = new platform::AlertView("x", "y", screen, "OK", {});
    other->show();
    other->tapButton(0);
    // The held reply falls due (to a connection that is gone) and would have arrived by now.
    ASSERT_TRUE(waitUntil([&] { return google.repliesDue() == 1; }));
    ASSERT_TRUE(google.settle());
    EXPECT_TRUE(progressShown());  // the progress alert stays until its own "Cancel"
    EXPECT_TRUE(screen->outputView()->text().isEmpty());
    EXPECT_TRUE(historyRecord(screen->currIndex()).isEmpty());
}

// Starting a Google request while one is pending replaces the first. Both delayed replies fall
// due, yet only one result is saved and shown.
TEST_F(TranslationRoadTest, ASecondRequestInAFieldReplacesTheFirst)
{
    CannedReply late = CannedReply::ok(kGoogleGood);
    late.delayMs = 300;
    google.setDefaultReply(late);
    showScreen();
    translate("hello", EngineGoogle);
    screen->doTranslatorWithGoogle();
    ASSERT_TRUE(google.waitForRequests(2));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return google.repliesDue() == 2; }));
    ASSERT_TRUE(google.settle());
    // Only the second reply counts: one result, not two joined.
    EXPECT_EQ(splitRecord(historyRecord(screen->currIndex())).size(), 7);
    EXPECT_EQ(screen->outputView()->text(), "bonjour ");
}

// Baidu's use is counted per day under the clock's date, stored as a string. A missing count goes
// to 2, and 20 goes to 21. At 21 a warning appears and the request goes to Bing, leaving the count
// unchanged. For the yue to zh-CHS pair Baidu is still used after the warning, and the count rises
// to 22.
TEST_F(TranslationRoadTest, TheDailyBaiduLimitSendsRequestsElsewhere)
{
    struct Case {
        std::optional<QString> stored;
        QString from, to;
        bool warning;
        const char* engine;
        std::optional<QString> storedAfter;
    };
    const Case cases[] = {
        {std::nullopt, "en", "fr", false, "baidu", QString("2")},
        {QString("20"), "en", "fr", false, "baidu", QString("21")},
        {QString("21"), "en", "fr", true, "bing", QString("21")},
        {QString("21"), "yue", "zh-CHS", true, "baidu", QString("22")},
    };
    // The calendar year: the last day of 2015 counts under 2015.
    const QString key = "2015-12-31";
    showScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none").toStdString() + " " + c.engine);
        if (c.stored)
            defaults->setString(key, *c.stored);
        else
            defaults->removeObjectForKey(key);
        const int baiduBefore = baidu.requestCount();
        const int bingBefore = bing.requestCount();
        translate("hello", EngineBaidu, c.from, c.to);
        platform::AlertView* warning =
            alertSaying("Please DO NOT use baidu to translate too many words everyday");
        EXPECT_EQ(warning != nullptr, c.warning);
        if (warning) {
            EXPECT_EQ(warning->buttonTitleAtIndex(0), "OK");
            warning->tapButton(0);
        }
        ASSERT_TRUE(settled());
        EXPECT_EQ(baidu.requestCount() - baiduBefore, QString(c.engine) == "baidu" ? 1 : 0);
        EXPECT_EQ(bing.requestCount() - bingBefore, QString(c.engine) == "bing" ? 1 : 0);
        EXPECT_EQ(defaults->stringForKey(key), c.storedAfter);
        // No count may appear under the same day of the next year.
        EXPECT_FALSE(defaults->contains("2016-12-31"));
    }
}

// The first Bing translation fetches a URL from the own server and caches it. The cached form
// shows the URL's query decoded. A start time of 1700000000, later than the clock's 1451556000,
// makes the record unusable, so the own server is asked again. A start 100 s before now is usable
// and is reused after the clock advances 100 s.
TEST_F(TranslationRoadTest, TheCachedBingUrlServesWhileValid)
{
    showScreen();
    translate("hello", EngineBing);
    ASSERT_TRUE(settled());
    EXPECT_EQ(own.requestCount(), 1);
    const auto record = store->getBingRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->value("BingURL"),
              bing.url("/translate").toString() + "?appId=\"T\"&options={}&x=1");

    // The server's start time lies 1451556000 - 1700000000 s in the future here: not usable.
    translate("hello", EngineBing);
    ASSERT_TRUE(settled());
    EXPECT_EQ(own.requestCount(), 2);

    own.setDefaultReply(CannedReply::ok(
        {}, {{"Content", "1451555900+=+3600+=+" + bing.url("/t2?appId=2").toEncoded()}}));
    translate("hello", EngineBing);
    ASSERT_TRUE(settled());
    EXPECT_EQ(own.requestCount(), 3);
    clock.advance(100);
    translate("hello", EngineBing);
    ASSERT_TRUE(settled());
    EXPECT_EQ(own.requestCount(), 3);  // served from the cache
    // The request goes to the path from the cached record, showing the cache was used.
    EXPECT_EQ(bing.lastRequest().path, "/t2");
}

// The 300 limit counts UTF-16 units. 299 letters pass and 300 do not. An emoji counts as two
// units, so 149 emoji plus one letter is 299 and passes, while 150 emoji is 300 and fails. Empty
// text sends nothing and shows no alert. Only sent text takes a new counter.
TEST_F(TranslationRoadTest, TextLengthCountsUtf16Units)
{
    struct Case {
        QString text;
        bool sent;
        bool tooLong;
    };
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const Case cases[] = {
        {QString(299, u'a'), true, false},
        {QString(300, u'a'), false, true},
        {smile.repeated(149) + "a", true, false},
        {smile.repeated(150), false, true},
        {QString(), false, false},
    };
    showScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const int before = google.requestCount();
        const qint64 counter = store->getTotalCount();
        translate(c.text, EngineGoogle);
        platform::AlertView* tooLong = alertSaying("text too long");
        EXPECT_EQ(tooLong != nullptr, c.tooLong);
        if (tooLong) tooLong->tapButton(0);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(google.settle());
        EXPECT_EQ(google.requestCount() - before, c.sent ? 1 : 0);
        EXPECT_EQ(store->getTotalCount(), counter + (c.sent ? 1 : 0));
    }
}

// On a fresh install, taps 9 and 19 show the rating prompt instead of translating. That gives 17
// Google requests from 19 taps. A prompted tap still takes a counter, since the total reaches 20,
// but saves nothing: key 10 stays empty while key 11 holds a record.
TEST_F(TranslationRoadTest, TheNinthTapOfAFreshInstallAsksForARating)
{
    defaults->removeObjectForKey(keys::RatedCurrentVersion);
    showScreen();
    for (int tap = 1; tap <= 19; ++tap) {
        SCOPED_TRACE(tap);
        translate("hello", EngineGoogle);
        const bool prompt = tap == 9 || tap == 19;
        EXPECT_EQ(screen->rateAlert() != nullptr && screen->rateAlert()->isVisible(), prompt);
        if (prompt) {
            EXPECT_EQ(screen->rateAlert()->message(), "Rate us and thank you very much!");
            EXPECT_FALSE(progressShown());
            screen->rateAlert()->tapButton(0);
            ASSERT_TRUE(waitUntil([&] { return screen->rateAlert() == nullptr; }));
        } else {
            ASSERT_TRUE(settled());
        }
    }
    EXPECT_EQ(google.requestCount(), 17);
    EXPECT_EQ(store->getTotalCount(), 20);
    EXPECT_FALSE(historyRecord(10).isEmpty() && historyRecord(11).isEmpty());
    EXPECT_TRUE(historyRecord(10).isEmpty());
    EXPECT_FALSE(historyRecord(11).isEmpty());
}

// Google alone cannot serve zh-CHS to yue, so "Fail" appears. The combined choice sends that pair
// to Baidu. Selections 0 and 7 send nothing, yet they show progress until it is cancelled.
TEST_F(TranslationRoadTest, UnservedPairsAndUnknownSelections)
{
    showScreen();
    translate("hello", EngineGoogle, "zh-CHS", "yue");
    platform::AlertView* fail =
        alertSaying("Current Tanslator Engine DO NOT support selected languages");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->title(), "Fail");
    fail->tapButton(0);
    ASSERT_TRUE(settled());

    translate("hello", EngineBingGoogleBaidu, "zh-CHS", "yue");
    ASSERT_TRUE(settled());
    EXPECT_EQ(baidu.requestCount(), 1);

    for (qint64 selection : {0, 7}) {
        translate("hello", selection);
        for (FakeHttpServer* server : {&google, &baidu, &bing, &own}) ASSERT_TRUE(server->settle());
        EXPECT_TRUE(progressShown());
        screen->progressAlert()->tapButton(0);
        ASSERT_TRUE(settled());
    }
    EXPECT_EQ(google.requestCount() + bing.requestCount() + own.requestCount(), 0);
}

// Marking with no result does nothing and shows nothing. Copying puts the shown text, trailing
// space included, on the pasteboard. A mark saves the tag "[All]" with the shown text, and a
// second mark adds no entry. A later Baidu result is joined to the view with " OR " and appended
// to the history record as two fields.
TEST_F(TranslationRoadTest, CopyAndMarkTheShownResult)
{
    showScreen();
    screen->doAddMark();
    EXPECT_TRUE(store->getMarkDictionary()->isEmpty());
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());

    translate("hello", EngineGoogle);
    ASSERT_TRUE(waitUntil([&] { return !screen->outputView()->text().isEmpty(); }));
    screen->doCopyToClipboard();
    EXPECT_EQ(platform::Pasteboard::general().string(), "bonjour ");
    platform::AlertView* copied = alertSaying("Texts have been copied into clipboard.");
    ASSERT_NE(copied, nullptr);
    copied->tapButton(0);

    screen->doAddMark();
    platform::AlertView* marked = alertSaying("Mark Successfully");
    ASSERT_NE(marked, nullptr);
    marked->tapButton(0);
    screen->doAddMark();
    const auto marks = *store->getMarkDictionary();
    EXPECT_EQ(marks.size(), 1);
    const QStringList fields = splitRecord(*marks.value(QString::number(screen->currIndex())));
    EXPECT_EQ(fields.mid(2), (QStringList{"en", "fr", "hello", "[All]", "bonjour "}));
    // Marking leaves the history record alone.
    EXPECT_EQ(splitRecord(historyRecord(screen->currIndex())).value(5), "[Google]");

    // A later result for the same translation is added to its record and to the view.
    screen->doTranslatorWithBaidu();
    ASSERT_TRUE(waitUntil([&] { return screen->outputView()->text().contains("OR"); }));
    EXPECT_EQ(screen->outputView()->text(), " bonjour  \n OR \n bonjour ");
    EXPECT_EQ(splitRecord(historyRecord(screen->currIndex())).mid(7),
              (QStringList{"baidu", "bonjour"}));
}

// The own server's Bing URL may come without a scheme (or be no URL at all): the request that
// fails on it is named on the console without the user's text.
TEST_F(TranslationRoadTest, NoTextOfTheUsersReachesTheConsole)
{
    // Four malformed Bing URLs: one without a scheme, one relative, one protocol-relative, and one
    // that is only a query.
    const QByteArray bingAddress = bing.hostAndPort().toLatin1();
    for (const QByteArray& given :
         {bingAddress + "/translate?appId=%22T%22", QByteArray("translate?appId=%22T%22"),
          QByteArray("//") + bingAddress + "/translate?appId=x", QByteArray("?appId=x")}) {
        SCOPED_TRACE(given.toStdString());
        // The list is static because qInstallMessageHandler takes a plain function pointer, so the
        // lambda cannot capture anything.
        static QStringList lines;
        lines.clear();
        own.setDefaultReply(CannedReply::ok({}, {{"Content", "1700000000+=+3600+=+" + given}}));
        // Google and Baidu close without answering, so the whole chain ends after Bing's failure.
        google.setDefaultReply(CannedReply::closeWithoutAnswer());
        baidu.setDefaultReply(CannedReply::closeWithoutAnswer());
        // Clearing the cached record makes each case fetch its URL from the own server.
        store->setBingRecord(std::nullopt);
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                      const QString& message) { lines.append(message); });
        showScreen();
        translate(QStringLiteral("Meet me at Zelda's 秘密 place"), EngineBing);
        // The result is not asserted: only the console lines captured up to now matter.
        settled();
        // The previous handler is restored before checking, so other tests log normally.
        qInstallMessageHandler(previous);
        for (const QString& line : lines) {
            // Neither the text, its percent-encoded form nor the "texts" query name may be logged.
            for (const char* part : {"Zelda", "Meet", "texts", "%E7%A7%98", "秘密"})
                EXPECT_FALSE(line.contains(QString::fromUtf8(part))) << line.toStdString();
        }
    }
}

// Baidu's signing key must not appear in any console line, even when both engines fail on a
// dropped connection.
TEST_F(TranslationRoadTest, TheSecretKeyNeverReachesTheConsole)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines.append(message); });
    baidu.setDefaultReply(CannedReply::closeWithoutAnswer());
    google.setDefaultReply(CannedReply::closeWithoutAnswer());
    showScreen();
    translate("hello", EngineBaidu);
    ASSERT_TRUE(waitUntil([&] {
        return alertSaying(failMessage({kBrokenOff.arg("Baidu"), kBrokenOff.arg("Google")}));
    }));
    qInstallMessageHandler(previous);
    for (const QString& line : lines) EXPECT_FALSE(line.contains("SeCrEtKeY")) << line.toStdString();
}

}  // namespace
