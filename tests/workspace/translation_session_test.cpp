// The translation session on its own, without a widget: against fake Google, Baidu, Bing and own
// servers on 127.0.0.1, with a configuration file and a clock of the test's own.
#include <algorithm>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>

#include "platform/core/configuration.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "rules/bing_client.h"
#include "rules/engine_choice.h"
#include "rules/translation_record.h"
#include "store/common_action_class.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/recording_url_opener.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "support/wait.h"
#include "workspace/translation_session.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

// Every engine's canned success translates to "bonjour", so a test can expect the same result text
// whichever engine answers, and only the engine tag in the history record tells them apart.
const QByteArray kBaiduGood = R"({"trans_result":[{"src":"hello","dst":"bonjour"}]})";
const QByteArray kBingGood = R"(callback([{"From":"en","TranslatedText":"bonjour"}]);)";
const QByteArray kGoogleGood = R"("bonjour")";
// The source text of every request; it comes back verbatim as the fifth field of the history
// record, after the selection, an unchecked field and the two language codes.
const QString kText = QStringLiteral("The weather is lovely today. 今天天气很好。");

// Real connections, with the URL of each one started written down.
class RecordingConnections final : public ConnectionFactory {
public:
    // The URL is appended before the real factory is asked, so a start that fails at once, such as
    // on a refused port or an unknown host, is still listed; tests use the list to prove no
    // request went to a given host and none went out without a host.
    platform::UrlConnection* start(const platform::HttpRequest& request,
                                   platform::UrlConnectionDelegate* delegate, int timeoutMs,
                                   qint64 maxReplyBytes) override
    {
        started.append(request.url);
        return mNetwork.start(request, delegate, timeoutMs, maxReplyBytes);
    }
    // Kept in start order; tests clear it before each case because the fixture's instance lives
    // across all cases of a test.
    QList<QUrl> started;

private:
    // Does the actual networking, so the fake servers on this machine see real HTTP traffic.
    NetworkConnectionFactory mNetwork;
};

// Takes the reply by value and returns the changed copy, leaving the caller's canned reply as it
// was; the delay keeps a request open long enough to cancel it.
CannedReply late(CannedReply reply, int delayMs)
{
    reply.delayMs = delayMs;
    return reply;
}

class TranslationSessionTest : public ::testing::Test {
protected:
    // The own server answers with an empty body and puts its answer in a "Content" header of three
    // fields joined by "+=+", the last being the fake Bing server's URL, so a Bing translation
    // goes first to the own server and then to that URL.
    void SetUp() override
    {
        google.setDefaultReply(CannedReply::ok(kGoogleGood));
        baidu.setDefaultReply(CannedReply::ok(kBaiduGood));
        bing.setDefaultReply(CannedReply::ok(kBingGood));
        own.setDefaultReply(CannedReply::ok(
            {},
            {{"Content", "1451555000+=+3600+=+" + bing.url("/translate?appId=1").toEncoded()}}));
    }

    // A session over a configuration that points every service at the fake servers; `overrides`
    // replace single keys.
    TranslationSession& makeSession(const QList<QPair<QByteArray, QString>>& overrides = {})
    {
        // The defaults make every engine usable: hosts aim at the fake servers, Baidu has a
        // non-empty app id and secret, and the own server is found at the loopback host on own's
        // port; tests remove or spoil single keys to make one engine unusable.
        QList<QPair<QByteArray, QString>> values{
            {"GoogleHost", google.hostAndPort()}, {"BaiduHost", baidu.hostAndPort()},
            {"BaiduAppId", "20151211000007319"},  {"BaiduSecretKey", "SeCrEtKeY"},
            {"OwnServerHost", "127.0.0.1"},       {"BingUrlPort", QString::number(own.port())},
            {"RequestTimeoutMs", "3000"},
        };
        values += overrides;
        config.set(values);

        // Assigning destroys any session made earlier in the same test, and Qt drops a destroyed
        // object's connections, so only the newest session's signals reach `events`; the session
        // gets the fake clock and the recording connections instead of the system's.
        session = std::make_unique<TranslationSession>(
            AppServices{&store, &config.configuration(), &clock, &connections,
                        &platform::Scheduler::current(), &opener});
        // Each signal becomes one short string in `events`, so a test can compare the whole order
        // of what the session reported as a single string list.
        const auto log = [this](const QString& event) { events.append(event); };
        QObject::connect(session.get(), &TranslationSession::progressShown,
                         [log] { log("progress"); });
        QObject::connect(session.get(), &TranslationSession::progressEnded,
                         [log] { log("ended"); });
        QObject::connect(session.get(), &TranslationSession::failed,
                         [log](const QString& message) { log("fail: " + message); });
        QObject::connect(session.get(), &TranslationSession::baiduLimitWarning,
                         [log] { log("warning"); });
        QObject::connect(session.get(), &TranslationSession::historyRecordWritten,
                         [log](qint64 key) { log("record " + QString::number(key)); });
        // The history is read at the moment the result is reported, so "saved: yes" shows the
        // record was written before resultReady fired; the lookup uses kKey, the key every request
        // here carries.
        QObject::connect(session.get(), &TranslationSession::resultReady,
                         [this, log](const QString& text) {
                             // What a view would show next to what the history holds by then.
                             log("result " + text +
                                 "| saved: " + (historyRecord(kKey).isEmpty() ? "no" : "yes"));
                         });
        return *session;
    }

    // Always key 12 (kKey), which is why a written record shows as "record 12" in the events.
    static TranslationRequest request(qint64 selection)
    {
        return {kText, QStringLiteral("en"), QStringLiteral("zh-CHS"), selection, kKey};
    }

    // Empty when the history has no entry for the key, which tests read as nothing saved.
    QString historyRecord(qint64 key) const
    {
        return store.getHistoryDictionary()->value(QString::number(key)).value_or(QString());
    }

    // True once any event is a result or a failure, false if waitUntil gives up first; tests clear
    // `events` beforehand so an outcome of an earlier case cannot satisfy it.
    bool ended()
    {
        return waitUntil([&] {
            return std::any_of(events.cbegin(), events.cend(), [](const QString& e) {
                return e.startsWith("result") || e.startsWith("fail");
            });
        });
    }

    // The order is fixed (Google, Baidu, own, Bing) because tests index it as [0] to [3]; the
    // counts keep growing across cases, so tests subtract a snapshot taken before the translation.
    QList<int> requestCounts() const
    {
        return {google.requestCount(), baidu.requestCount(), own.requestCount(),
                bing.requestCount()};
    }

    static constexpr qint64 kKey = 12;
    // Declared before `defaults` and `store` because their initialisers use its files, and members
    // are built in declaration order.
    testsupport::TemporaryHome home;
    platform::Defaults defaults{home.file(QStringLiteral("defaults.sqlite"))};
    CommonActionClass store{defaults, home.file(QStringLiteral("Documents")), QString()};
    // A fixed clock makes the day of the Baidu count predictable: the Baidu tests read and write
    // the count under a key string for this clock's day.
    testsupport::FakeClock clock{QDateTime(QDate(2015, 12, 31), QTime(10, 0), Qt::UTC)};
    RecordingConnections connections;
    testsupport::RecordingUrlOpener opener;
    FakeHttpServer google;
    FakeHttpServer baidu;
    FakeHttpServer bing;
    FakeHttpServer own;
    // Lets tests wait on and settle all four servers in one loop.
    const QList<FakeHttpServer*> servers{&google, &baidu, &bing, &own};
    testsupport::TestConfiguration config;
    // Replaced by every makeSession call; some tests reset it to drop the session before settling
    // the servers.
    std::unique_ptr<TranslationSession> session;
    QStringList events;
};

// Runs one translation per engine and checks the order of reports and the seven fields of the
// saved record; history and events are cleared per case so each case sees only its own record and
// reports.
TEST_F(TranslationSessionTest, AResultIsSavedBeforeItIsShown)
{
    struct Case {
        qint64 selection;
        const char* tag;
    };
    const Case cases[] = {
        {EngineGoogle, "[Google]"}, {EngineBing, "[Bing]"}, {EngineBaidu, "[Baidu]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        store.setHistoryDictionary({});
        events.clear();
        makeSession().translate(request(c.selection));
        ASSERT_TRUE(ended());
        // The history held the record when the result was reported, and the report came last.
        EXPECT_EQ(events,
                  (QStringList{"progress", "ended", "record 12", "result bonjour | saved: yes"}));
        // Field 1 is left unchecked; field 0 is the engine selection number, and fields 2 to 6 are
        // the two languages, the text, the engine's tag and the translation.
        const QStringList fields = splitRecord(historyRecord(kKey));
        ASSERT_EQ(fields.size(), 7);
        EXPECT_EQ(fields[0], QString::number(c.selection));
        EXPECT_EQ(fields.mid(2), (QStringList{"en", "zh-CHS", kText, c.tag, "bonjour"}));
    }
}

// All four ways the own server can fail end the same way: Google is asked once, Baidu and the Bing
// server never, the record names Google, and the cached Bing record is untouched. The status-500
// case carries a three-field Content header and still counts as a failure.
TEST_F(TranslationSessionTest, AFailedUrlRequestHandsOverToGoogleAndKeepsTheCachedUrl)
{
    // A cached record whose start time lies ahead: not usable, so the own server is asked; it
    // is no worse for the server failing, and stays.
    const platform::Dictionary cached = makeBingRecord(
        {"1451600000", "3600", bing.url("/cached").toString()}, clock.secondsSince1970() - 100);
    struct Case {
        const char* name;
        CannedReply ownReply;
        bool refused;
    };
    const Case cases[] = {
        {"status 500", CannedReply::withStatus(500, {}, {{"Content", "1+=+2+=+http://x/"}}), false},
        {"status 404", CannedReply::withStatus(404), false},
        {"closed without an answer", CannedReply::closeWithoutAnswer(), false},
        {"refused", CannedReply::ok({}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cached record and the history are set afresh in each case, so the final check
        // compares against the same cached value every time.
        store.setBingRecord(cached);
        store.setHistoryDictionary({});
        events.clear();
        own.setDefaultReply(c.ownReply);
        // Counts before this case, since the servers keep counting across cases.
        const QList<int> before = requestCounts();
        // In the refused case the own server's port is swapped for one where connections are
        // refused, so own receives nothing, which is what the check on own's count expects when
        // refused is true.
        TranslationSession& s =
            c.refused
                ? makeSession({{"BingUrlPort", QString::number(FakeHttpServer::refusedPort())}})
                : makeSession();
        s.translate(request(EngineBing));
        ASSERT_TRUE(ended());
        const QList<int> after = requestCounts();
        EXPECT_EQ(after[0] - before[0], 1);  // Google
        EXPECT_EQ(after[1] - before[1], 0);  // Baidu
        // (A GET closed without an answer is sent once more by the network layer.)
        EXPECT_EQ(after[2] - before[2] > 0, !c.refused);
        EXPECT_EQ(after[3] - before[3], 0);  // Bing itself is never reached
        EXPECT_EQ(splitRecord(historyRecord(kKey)).value(5), "[Google]");
        // Comparing with a std::optional checks presence and value: the record must neither be
        // cleared nor replaced by anything from the failed fetch.
        EXPECT_EQ(store.getBingRecord(), std::optional(cached));
    }
}

// Each case holds back the server whose request is open at the moment of cancel: Google, Baidu,
// the own server asked for a Bing URL, or the Bing server itself when a usable cached URL lets the
// session skip the own server.
TEST_F(TranslationSessionTest, CancelEndsEveryEnginesRequest)
{
    struct Case {
        const char* name;
        qint64 selection;
        FakeHttpServer* server;  // the one whose answer is held back
        bool cachedUrl;          // Bing: the cached URL serves, so the translation request is open
    };
    const Case cases[] = {
        {"google", EngineGoogle, &google, false},
        {"baidu", EngineBaidu, &baidu, false},
        {"bing, asking the own server", EngineBing, &own, false},
        {"bing, translating", EngineBing, &bing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.setHistoryDictionary({});
        // Cleared first so a cached URL exists only where the case asks for it; without one, a
        // Bing translation begins at the own server.
        store.setBingRecord(std::nullopt);
        if (c.cachedUrl)
            store.setBingRecord(makeBingRecord({"1451555900", "3600", bing.url("/t").toString()},
                                               clock.secondsSince1970() - 100));
        // Every server now answers after 300 ms, so each request stays open long enough for the
        // cancel to reach it, whichever server it went to.
        google.setDefaultReply(late(CannedReply::ok(kGoogleGood), 300));
        baidu.setDefaultReply(late(CannedReply::ok(kBaiduGood), 300));
        bing.setDefaultReply(late(CannedReply::ok(kBingGood), 300));
        own.setDefaultReply(late(
            CannedReply::ok({}, {{"Content", "1451555900+=+3600+=+" + bing.url("/t").toEncoded()}}),
            300));
        events.clear();
        TranslationSession& s = makeSession();
        const QList<int> before = requestCounts();
        // The held server's count before translating; waiting for one more makes sure the request
        // has arrived before cancel is called.
        const int held = c.server->requestCount();
        s.translate(request(c.selection));
        ASSERT_TRUE(c.server->waitForRequests(held + 1));
        s.cancel();
        s.cancel();  // harmless twice
        // Every held reply falls due (to connections that are gone), and anything sent after the
        // cancel would have arrived.
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(servers.cbegin(), servers.cend(), [](const FakeHttpServer* server) {
                return server->repliesDue() == server->requestCount();
            });
        }));
        for (FakeHttpServer* server : servers) ASSERT_TRUE(server->settle());
        // Only the first report: no progress end, no failure, no record and no result after a
        // cancel.
        EXPECT_EQ(events, QStringList{"progress"});
        QList<int> made;
        const QList<int> after = requestCounts();
        for (int i = 0; i < 4; ++i) made.append(after[i] - before[i]);
        // Exactly one request in all, the one held back; any engine started as a fall-over after
        // the cancel would raise the sum.
        EXPECT_EQ(std::accumulate(made.cbegin(), made.cend(), 0), 1) << "no fall-over after cancel";
        EXPECT_TRUE(historyRecord(kKey).isEmpty());
    }
}

// Google answering with an HTML content type and Baidu answering with markup count as failures
// even with a usable body or a success status, and each falls over to the other; with both
// unusable each is asked exactly once, and an unserved language pair sends nothing.
TEST_F(TranslationSessionTest, ErrorPagesFallOverAndNoEngineIsAskedTwice)
{
    struct Case {
        const char* name;
        qint64 selection;
        CannedReply google, baidu;
        QList<int> requests;  // google, baidu
        const char* ending;
    };
    const Case cases[] = {
        {"google answers with an html type",
         EngineGoogle,
         CannedReply::ok(kGoogleGood, {{"Content-Type", "text/html; charset=utf-8"}}),
         CannedReply::ok(kBaiduGood),
         {1, 1},
         "result bonjour | saved: yes"},
        {"baidu answers with markup",
         EngineBaidu,
         CannedReply::ok(kGoogleGood),
         CannedReply::ok("\n  <error>quota</error>"),
         {1, 1},
         "result bonjour | saved: yes"},
        {"both unusable",
         EngineGoogle,
         CannedReply::ok("\"ab\""),
         CannedReply::ok(R"({"error_code":"54001"})"),
         {1, 1},
         "fail: No engine could translate the text.\nGoogle: the service refused the "
         "request.\nBaidu: the service refused the request."},
        {"the pair is not served",
         EngineGoogle,
         CannedReply::ok(kGoogleGood),
         CannedReply::ok(kBaiduGood),
         {0, 0},
         "fail: Current Tanslator Engine DO NOT support selected languages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        google.setDefaultReply(c.google);
        baidu.setDefaultReply(c.baidu);
        events.clear();
        const QList<int> before = requestCounts();
        TranslationRequest r = request(c.selection);
        // The case expecting no requests at all is the one whose target language is changed, so no
        // engine serves the pair.
        if (c.requests == QList<int>{0, 0}) r.to = QStringLiteral("yue");
        makeSession().translate(r);
        ASSERT_TRUE(ended());
        // Settled before counting, so a request that arrived late is counted too.
        ASSERT_TRUE(google.settle());
        ASSERT_TRUE(baidu.settle());
        const QList<int> after = requestCounts();
        EXPECT_EQ((QList<int>{after[0] - before[0], after[1] - before[1]}), c.requests);
        // The progress indicator ends before the outcome in every case, including when no engine
        // was asked; value() gives an empty string instead of failing when fewer events exist.
        EXPECT_EQ(events.value(1), "ended");
        EXPECT_EQ(events.last(), c.ending);
    }
}

// With the day's stored count at "21" the session warns right after showing progress and sends
// nothing to Baidu, while Bing answers instead; at "3" there is no warning and the translation
// raises the stored count by one, to "4".
TEST_F(TranslationSessionTest, TheDailyBaiduCountAndWarning)
{
    const QString key = QStringLiteral("2015-12-31");
    // The count lives in the defaults under the day's key as a decimal string.
    defaults.setString(key, QStringLiteral("21"));
    makeSession().translate(request(EngineBaidu));
    ASSERT_TRUE(ended());
    EXPECT_EQ(events.value(1), "warning");
    EXPECT_EQ(baidu.requestCount(), 0);
    EXPECT_EQ(bing.requestCount(), 1);

    defaults.setString(key, QStringLiteral("3"));
    events.clear();
    session->translate(request(EngineBaidu));
    ASSERT_TRUE(ended());
    EXPECT_FALSE(events.contains("warning"));
    EXPECT_EQ(defaults.stringForKey(key), QStringLiteral("4"));
    // Made durable at once: a second store over the same file reads it.
    platform::Defaults reopened(home.file(QStringLiteral("defaults.sqlite")));
    EXPECT_EQ(reopened.stringForKey(key), QStringLiteral("4"));
}

// Without its account Baidu is never sent the text: the day's count stays, the next engine answers.
TEST_F(TranslationSessionTest, BaiduWithoutItsAccountIsSkipped)
{
    const QString key = QStringLiteral("2015-12-31");
    // An empty app id, an empty secret, or an app id of spaces with no secret each leave Baidu
    // unasked, Google asked once and the day's count unwritten.
    const struct {
        const char* appId;
        const char* secret;
        qint64 selection;
        int googleAsked;
        const char* ending;
    } cases[] = {
        {"", "SeCrEtKeY", EngineBaidu, 1, "result bonjour | saved: yes"},
        {"20151211000007319", "", EngineBaidu, 1, "result bonjour | saved: yes"},
        {"  ", "", EngineBaidu, 1, "result bonjour | saved: yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.appId << "/" << c.secret << " " << c.selection);
        // Removed in each case so contains() afterwards shows whether this case wrote a count.
        defaults.removeObjectForKey(key);
        events.clear();
        const QList<int> before = requestCounts();
        makeSession({{"BaiduAppId", c.appId}, {"BaiduSecretKey", c.secret}})
            .translate(request(c.selection));
        ASSERT_TRUE(ended());
        EXPECT_EQ(baidu.requestCount(), before[1]);
        EXPECT_EQ(google.requestCount() - before[0], c.googleAsked);
        EXPECT_FALSE(defaults.contains(key));
        EXPECT_EQ(events.last(), c.ending);
    }

    // Google failing hands over to Baidu, which cannot be asked: the translation fails.
    google.setDefaultReply(CannedReply::withStatus(500));
    events.clear();
    const int asked = baidu.requestCount();
    // Only the app id is cleared here; the secret from the defaults stays, and Baidu is still not
    // asked.
    makeSession({{"BaiduAppId", ""}}).translate(request(EngineGoogle));
    ASSERT_TRUE(ended());
    EXPECT_EQ(baidu.requestCount(), asked);
    EXPECT_FALSE(defaults.contains(key));
    EXPECT_TRUE(events.last().startsWith("fail")) << events.join(", ").toStdString();
}

// Baidu's request carries its account (the app id and the signature): it goes over https or to
// this machine only. A plain-http host elsewhere is skipped like a missing account.
TEST_F(TranslationSessionTest, BaiduIsNotAskedOverPlainHttpToAnotherMachine)
{
    const QString key = QStringLiteral("2015-12-31");
    // An explicit http scheme, a host and port with no scheme, and an http address with a public
    // host name are each skipped as plain http to another machine.
    for (const char* host : {"http://192.0.2.1", "192.0.2.1:8080", "http://fanyi-api.baidu.com"}) {
        SCOPED_TRACE(host);
        defaults.removeObjectForKey(key);
        events.clear();
        connections.started.clear();
        const QList<int> before = requestCounts();
        makeSession({{"BaiduHost", host}, {"RequestTimeoutMs", "200"}})
            .translate(request(EngineBaidu));
        ASSERT_TRUE(ended());
        for (const QUrl& url : connections.started)
            EXPECT_NE(url.host(), QUrl(QStringLiteral("http://%1").arg(QLatin1String(host))).host())
                << url.toString().toStdString();
        EXPECT_EQ(google.requestCount() - before[0], 1);
        EXPECT_FALSE(defaults.contains(key));
        EXPECT_EQ(events.last(), "result bonjour | saved: yes");
        session.reset();
    }

    // With no engine left, the alert names the setting.
    google.setDefaultReply(CannedReply::withStatus(500));
    events.clear();
    // With Google failing, the failure lists Baidu's cause, which names the BaiduHost setting.
    makeSession({{"BaiduHost", "http://192.0.2.1"}}).translate(request(EngineGoogle));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(
        events.last().contains("\nBaidu: the setting BaiduHost would send the account over "
                               "plain http"))
        << events.join(", ").toStdString();
}

}  // namespace

namespace {

// Each engine asked names its own cause, the chosen one first: out of the box without a network
// the user reads that Google's host was not found, not only that Baidu has no account.
TEST_F(TranslationSessionTest, TheFailureSaysWhyEachEngineCouldNot)
{
    // A port on which connections are refused; pointing both hosts at it makes both engines fail
    // with "refused the connection".
    const QString closedPort = QString::number(FakeHttpServer::refusedPort());
    const QString refused = "127.0.0.1:" + closedPort;
    struct Case {
        const char* name;
        qint64 selection;
        QList<QPair<QByteArray, QString>> overrides;
        CannedReply google, baidu;
        QStringList lines;  // after "No engine could translate the text."; %1: the settings file
    };
    // A status of 500 counts as a refusal even with a good body; with both Baidu keys empty only
    // BaiduAppId is named; refused ports list the chosen Baidu first; a 102-byte Google reply
    // overruns a 64-byte bound while Baidu stays silent past 300 ms; a bound of 0 stands for the
    // default one, overrun by two bytes; a cut-off reply stays under a large bound; and an empty
    // own-server host skips Bing yet the translation succeeds.
    const Case cases[] = {
        {"both unusable",
         EngineGoogle,
         {},
         CannedReply::ok("\"ab\""),
         CannedReply::withStatus(500, kBaiduGood),
         {"Google: the service refused the request.", "Baidu: the service refused the request."}},
        {"out of the box without a network",
         EngineGoogle,
         {{"GoogleHost", "nohost.invalid"}, {"BaiduAppId", ""}, {"BaiduSecretKey", ""}},
         CannedReply::ok(kGoogleGood),
         CannedReply::ok(kBaiduGood),
         {"Google: the host nohost.invalid was not found. Check the network connection.",
          "Baidu: the setting BaiduAppId is empty. Set it in %1."}},
        {"neither reachable, baidu chosen",
         EngineBaidu,
         {{"GoogleHost", refused}, {"BaiduHost", refused}},
         CannedReply::ok(kGoogleGood),
         CannedReply::ok(kBaiduGood),
         {"Baidu: 127.0.0.1 refused the connection.", "Google: 127.0.0.1 refused the connection."}},
        {"google's reply too long, baidu silent past the time-out",
         EngineGoogle,
         {{"RequestTimeoutMs", "300"}, {"MaxReplyBytes", "64"}},
         CannedReply::ok("\"" + QByteArray(100, 'x') + "\""),
         CannedReply::neverAnswer(),
         {"Google: the reply was longer than 64 bytes (the setting MaxReplyBytes).",
          "Baidu: 127.0.0.1 did not answer in time."}},
        {"no bound set: the default one is named",
         EngineGoogle,
         {{"MaxReplyBytes", "0"}, {"BaiduAppId", ""}, {"BaiduSecretKey", ""}},
         CannedReply::ok("\"" + QByteArray(platform::UrlConnection::kDefaultMaxReplyBytes, 'x') +
                         "\""),
         CannedReply::ok(kBaiduGood),
         {"Google: the reply was longer than 524288 bytes (the setting MaxReplyBytes).",
          "Baidu: the setting BaiduAppId is empty. Set it in %1."}},
        {"google cut mid-body, baidu over plain http",
         EngineGoogle,
         {{"BaiduHost", "http://192.0.2.1"}, {"MaxReplyBytes", "32768"}},
         CannedReply::closeMidBody(kGoogleGood + QByteArray(200, ' ')),
         CannedReply::ok(kBaiduGood),
         {"Google: the connection to 127.0.0.1 failed. Check the network connection.",
          "Baidu: the setting BaiduHost would send the account over plain http. Set an https "
          "address in %1."}},
        {"no own server: bing is skipped without a request",
         EngineBing,
         {{"OwnServerHost", ""}},
         CannedReply::ok(kGoogleGood),
         CannedReply::ok(kBaiduGood),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        google.setDefaultReply(c.google);
        baidu.setDefaultReply(c.baidu);
        events.clear();
        connections.started.clear();
        makeSession(c.overrides).translate(request(c.selection));
        ASSERT_TRUE(ended());
        if (c.lines.isEmpty()) {
            EXPECT_EQ(events.last(), "result bonjour | saved: yes");
        } else {
            // The expected lines put the configuration file's path in place of %1, since the
            // message names where to set the key.
            const QString file = config.configuration().filePath();
            QStringList expected{"fail: No engine could translate the text."};
            for (const QString& line : c.lines) expected << QString(line).replace("%1", file);
            EXPECT_EQ(events.last(), expected.join('\n'));
        }
        // No request leaves for a service whose address is not set.
        for (const QUrl& url : connections.started)
            EXPECT_TRUE(url.isValid() && !url.host().isEmpty()) << url.toString().toStdString();
        session.reset();
        // Settled after the session is gone, so no request of this case is still pending when the
        // next case sets new replies.
        for (FakeHttpServer* server : servers) ASSERT_TRUE(server->settle());
    }
}

// The same lines in the user's language: every fixed text and the engine's name come from the
// string table.
TEST_F(TranslationSessionTest, TheFailureSpeaksTheUsersLanguage)
{
    // Restores English at scope exit, also when an ASSERT returns early, so later tests read
    // English messages.
    struct EnglishAgain {
        ~EnglishAgain() { platform::localization::load(QLocale(QLocale::English)); }
    } englishAgain;
    // With Baidu chosen, its missing-account line comes before Google's host-not-found line, both
    // taken from the Chinese string table.
    platform::localization::load(QLocale(QLocale::Chinese, QLocale::China));
    google.setDefaultReply(CannedReply::ok("\"" + QByteArray(100, 'x') + "\""));
    makeSession({{"GoogleHost", "nohost.invalid"}, {"BaiduAppId", ""}})
        .translate(request(EngineBaidu));
    ASSERT_TRUE(ended());
    EXPECT_EQ(events.last(), "fail: 没有引擎能翻译此文本。\n百度：设置项 BaiduAppId 为空。请在 " +
                                 config.configuration().filePath() +
                                 " 中设置。\n谷歌：找不到主机 nohost.invalid。请检查网络连接。");
    session.reset();

    // Google's reply is still the 102-byte body set above, now over a bound of 64, while Baidu
    // answers with status 500.
    baidu.setDefaultReply(CannedReply::withStatus(500));
    events.clear();
    makeSession({{"MaxReplyBytes", "64"}}).translate(request(EngineGoogle));
    ASSERT_TRUE(ended());
    EXPECT_EQ(events.last(),
              "fail: 没有引擎能翻译此文本。\n谷歌：回复超过了 64 字节（设置项 MaxReplyBytes）。\n"
              "百度：翻译服务拒绝了请求。");
}

// One session serves every translation of the screen: a later alert names only the engines
// that translation asked.
TEST_F(TranslationSessionTest, ALaterFailureNamesOnlyItsOwnEngines)
{
    // Both engines fail on every request and the same session translates twice; the second failure
    // must list two lines again, not four, so the causes from the first translation are not
    // carried over.
    google.setDefaultReply(CannedReply::withStatus(500));
    baidu.setDefaultReply(CannedReply::withStatus(500));
    TranslationSession& again = makeSession();
    for (const char* which : {"first", "second"}) {
        SCOPED_TRACE(which);
        events.clear();
        again.translate(request(EngineGoogle));
        ASSERT_TRUE(ended());
        EXPECT_EQ(events.last(),
                  "fail: No engine could translate the text.\nGoogle: the service refused the "
                  "request.\nBaidu: the service refused the request.");
    }
}

// ofConnectionError turns a connection error text into a cause plus a detail: the URL's host for
// most causes, and the bound passed in for a reply that was too long; in no case does the URL's
// port or query appear in the detail.
TEST(EngineFailure, CausesOfConnectionErrors)
{
    const QUrl url("https://translate.example:8443/t?q=secret");
    const struct {
        QString error;
        EngineFailure failure;
    } cases[] = {
        {"timed out", {EngineFailure::Cause::TimedOut, "translate.example"}},
        {"host not found", {EngineFailure::Cause::HostNotFound, "translate.example"}},
        {"connection refused", {EngineFailure::Cause::ConnectionRefused, "translate.example"}},
        {"the reply is longer than 32768 bytes", {EngineFailure::Cause::ReplyTooLong, "32768"}},
        {"the server closed the connection before the reply was complete",
         {EngineFailure::Cause::NoConnection, "translate.example"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineFailure::ofConnectionError(c.error, url, 32768), c.failure)
            << c.error.toStdString();
}

}  // namespace
