// The main screen's rating prompt answers, feedback mail, promotion message and share sheet,
// against a fake own server on 127.0.0.1, a recording URL opener and a hand-run scheduler.
#include <functional>
#include <vector>

#include <QUrlQuery>

#include "main_screen_fixture.h"
#include "platform/widgets/modal/social_composer.h"
#include "platform/widgets/pasteboard.h"
#include "store/settings_keys.h"
#include "support/fake_http_server.h"
#include "support/manual_scheduler.h"
#include "support/recording_url_opener.h"
#include "support/scoped_env.h"
#include "support/shared_platform_services.h"
#include "support/wait.h"
#include "workspace/outreach/rating_and_promotion.h"
#include "workspace/outreach/share_channels.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

const QUrl kOwnReviewLink(QStringLiteral("itms-apps://itunes.apple.com/app/id284417353"));
const QUrl kSupportMail(QStringLiteral("mailto:support@parlance.example?subject=Parlance"));
// Exact text of the "Fail" alert expected when no program takes the mailto scheme; alertSaying
// compares messages whole, so this must match the app's text character for character.
const QString kMailFail =
    QStringLiteral("Fail To Send Email, Maybe you have not setted the Email Account");

// Adds a fake own server, a set of fake scheme handlers and a hand-run scheduler to
// MainScreenFixture. Each table test calls TearDown and SetUp again for every row, so every row
// starts from a fresh screen and settings.
class RatingAndSharingTest : public MainScreenFixture {
protected:
    // Runs both at test start and again for each table row, so anything it sets must be safe to
    // set twice.
    void SetUp() override
    {
        MainScreenFixture::SetUp();
        // Points the own server host at loopback and the promotion port at `own`, so the promotion
        // request reaches the fake server. StoreAppId matches the id inside kOwnReviewLink, so
        // changing one means changing the other.
        config.set({{"OwnServerHost", "127.0.0.1"},
                    {"PromotionPort", QString::number(own.port())},
                    {"StoreAppId", "284417353"},
                    {"SupportMailAddress", "support@parlance.example"}});
        // The default reply carries no Content header, which shows no promotion alert (see the "no
        // header" case); rows that want an alert set their own reply.
        own.setDefaultReply(CannedReply::ok("body never read"));
        // A table's cases run one after another in the same home.
        defaults->removeObjectForKey(keys::RatedCurrentVersion);
        // A new scheduler per SetUp, so pendingCount counts only the delay that show() queues for
        // this row; `time` owns it and `scheduler` only points at it.
        time = std::make_unique<testsupport::ManualScheduler>(
            testsupport::ManualScheduler::Scope::Handed);
        scheduler = time.get();
    }

    // The main screen as the app shows it, with its promotion delay run by the test.
    void show()
    {
        // The 375 by 667 window is what ShareSheetAndItsChannels relies on when it checks the
        // sheet's rectangle.
        platform::DeviceProfile::setCurrent(device("phone"));
        window = std::make_unique<platform::Window>(QRectF(0, 0, 375, 667));
        // Hands the screen the manual scheduler and the recording opener, so every delay waits for
        // time->advance and every opened URL lands in opener.opened.
        services = testsupport::withSharedPlatformServices({store.get(), &config.configuration(),
                                                            &platform::Clock::current(),
                                                            &connections, time.get(), &opener});
        screen = new MainViewController(services);
        navigation = new platform::NavigationController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    // The rating prompt of the tenth translation.
    platform::AlertView* ratingPrompt()
    {
        // With nine translations stored, the next one is the tenth, and that one brings the rating
        // prompt instead of translating.
        store->setTotalCount(9);
        screen->viewDidAppear(false);
        screen->inputView()->setText("hello");
        screen->doTranslatorWithAll();
        // Null when no prompt was shown; callers assert on it.
        return screen->rateAlert();
    }

    // Taps `index` of `alert` and lets it go away.
    static void tap(platform::AlertView* alert, int index)
    {
        // The tapped alert is deleted after it closes. Waiting for the QPointer to go null means
        // the delegate's handling of the tap has finished before the caller checks anything.
        const QPointer<platform::AlertView> held(alert);
        alert->tapButton(index);
        // As a gtest fatal assertion in a helper, a timeout here only returns from tap; the
        // calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return held.isNull(); }));
    }

    // Runs the promotion delay and waits for the reply to have been read.
    void runPromotion()
    {
        // Exactly one queued task is expected: the promotion delay from show(). Two would mean the
        // delay was queued twice.
        ASSERT_EQ(time->pendingCount(), 1);
        const int before = own.requestCount();
        // Advances 19 999 of the 20 000, checks that no connection exists yet, then the last unit
        // fires it. This proves the request waits the full delay.
        time->advance(20'000 - 1);
        EXPECT_EQ(screen->rating().promotionConnection(), nullptr);  // not before the delay
        time->advance(1);
        ASSERT_NE(screen->rating().promotionConnection(), nullptr);
        // Waits first for the server to see one more request, then settles so the reply has been
        // read before callers look for alerts.
        ASSERT_TRUE(own.waitForRequests(before + 1));
        ASSERT_TRUE(own.settle());
    }

    // Linear search of the visible alerts for an exact message. It returns the first match or
    // null, and it finds alerts the code under test creates without handing them back.
    static platform::AlertView* alertSaying(const QString& message)
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            if (alert->message() == message) return alert;
        return nullptr;
    }

    // Schemes listed here count as having a program. "mailto" is present by default, so mail works
    // unless a row or test clears it.
    testsupport::FakeSchemeHandlers handlers{{QStringLiteral("mailto")}};
    FakeHttpServer own;
    std::unique_ptr<testsupport::ManualScheduler> time;
};

// Which alert reaches which branch, and what each button does there.
TEST_F(RatingAndSharingTest, EachAlertReachesItsBranch)
{
    // make builds the alert under test, button is the index tapped, mailProgram says whether a
    // mailto handler exists, and opened and rated are the URLs and saved flag expected afterwards.
    struct Case {
        const char* name;
        std::function<platform::AlertView*()> make;
        int button;
        bool mailProgram;
        QList<QUrl> opened;
        bool rated;
        QString newAlert;  // the message of an alert that the tap brings, if any
    };
    const auto rating = [this] { return ratingPrompt(); };
    // The feedback alert is reached by declining the rating prompt with button 0.
    const auto feedback = [this]() -> platform::AlertView* {
        tap(ratingPrompt(), 0);
        return screen->rating().rejectAlert();
    };
    const auto promotion = [this]() -> platform::AlertView* {
        // "New%20app+=+987654" splits at "+=+" into the message "New app" and the id 987654, which
        // gives the `promoted` link below.
        own.setDefaultReply(CannedReply::ok({}, {{"Content", "New%20app+=+987654"}}));
        runPromotion();
        return screen->rating().downloadOtherAlert();
    };
    const auto mms = [this]() -> platform::AlertView* {
        screen->sharing().sharePhotosWithMMS();
        return screen->sharing().openMMSAlert();
    };
    const auto progress = [this]() -> platform::AlertView* {
        screen->addProgressView();
        return screen->progressAlert();
    };
    const QUrl promoted("itms-apps://itunes.apple.com/app/id987654");
    // Only "rating OK" sets the rated flag. The rating Cancel and mail-less feedback rows each end
    // with a new alert instead of fewer alerts.
    const Case cases[] = {
        {"rating OK", rating, 1, true, {kOwnReviewLink}, true, {}},
        {"rating Cancel",
         rating,
         0,
         true,
         {},
         false,
         "不喜欢我们吗？能否给我们一个反馈信息，我们会根据您的反馈信息来整改"},
        {"feedback OK", feedback, 0, true, {kSupportMail}, false, {}},
        {"feedback OK without mail", feedback, 0, false, {}, false, kMailFail},
        {"feedback 取消", feedback, 1, true, {}, false, {}},
        {"promotion OK", promotion, 1, true, {promoted}, false, {}},
        {"promotion Cancel", promotion, 0, true, {}, false, {}},
        {"MMS Open Message App", mms, 1, true, {QUrl("sms:")}, false, {}},
        {"MMS Cancel", mms, 0, true, {}, false, {}},
        {"progress Cancel", progress, 0, true, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rebuild matters: SetUp removes RatedCurrentVersion, so each row's `rated` check
        // starts from false.
        TearDown();
        SetUp();
        show();
        opener.opened.clear();
        handlers.handled = c.mailProgram ? QSet<QString>{"mailto"} : QSet<QString>{};
        platform::AlertView* alert = c.make();
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(alert->isVisible());
        // Counted before the tap. The tapped alert leaves, so the count drops by one, or stays
        // equal when the tap brings a new alert.
        const qsizetype before = platform::AlertView::visibleAlerts().size();
        tap(alert, c.button);
        // Runs posted events, so URL opens and new alerts that the tap posts happen before the
        // checks.
        testsupport::deliverPosted();
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(defaults->boolForKey(keys::RatedCurrentVersion), c.rated);
        const QList<platform::AlertView*> shown = platform::AlertView::visibleAlerts();
        if (c.newAlert.isEmpty()) {
            EXPECT_EQ(shown.size(), before - 1);
        } else {
            // Relies on a newly shown alert being last in visibleAlerts.
            ASSERT_EQ(shown.size(), before);
            EXPECT_EQ(shown.last()->message(), c.newAlert);
        }
    }
}

TEST_F(RatingAndSharingTest, FeedbackAndMailFailureTexts)
{
    show();
    tap(ratingPrompt(), 0);
    platform::AlertView* feedback = screen->rating().rejectAlert();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->title(), "");
    EXPECT_EQ(feedback->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(feedback->buttonTitleAtIndex(1), "取消");
    // The rating object, not the screen, answers this alert's buttons.
    EXPECT_EQ(feedback->delegate(), &screen->rating());

    // With no mailto program, OK brings the "Fail" alert. Its null delegate means its own OK does
    // nothing further.
    handlers.handled.clear();
    tap(feedback, 0);
    platform::AlertView* fail = alertSaying(kMailFail);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->title(), "Fail");
    EXPECT_EQ(fail->buttonTitleAtIndex(0), "OK");
    EXPECT_EQ(fail->delegate(), nullptr);
    EXPECT_EQ(screen->rating().mailComposer(), nullptr);

    // With a mail program the composer hands over the mail and goes, telling nothing more.
    handlers.handled.insert("mailto");
    // Called directly rather than through the feedback alert.
    screen->rating().sendEmail(false);
    QPointer<platform::MailComposeViewController> composer = screen->rating().mailComposer();
    ASSERT_NE(composer, nullptr);
    // The composer deletes itself after handing over the mail.
    ASSERT_TRUE(waitUntil([&] { return composer.isNull(); }));
    // This URL carries only the subject and no recipient, unlike kSupportMail, which the alert
    // path opens.
    EXPECT_EQ(opener.opened.last(), QUrl("mailto:?subject=Parlance"));
    // The earlier "Fail" alert is still up; nothing in this test dismisses it.
    EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1);  // the "Fail" alert of before
}

TEST_F(RatingAndSharingTest, RatedFlagIsSavedAtOnceAndEndsThePrompts)
{
    // A store page that no program opens still leaves the app rated.
    opener.accepts = false;
    show();
    tap(ratingPrompt(), 1);
    EXPECT_EQ(opener.opened, QList<QUrl>{kOwnReviewLink});
    // Reads a fresh Defaults from the same file, so the flag must already be on disk, not only in
    // memory.
    EXPECT_TRUE(platform::Defaults(defaults->filePath()).boolForKey(keys::RatedCurrentVersion));
    // Nothing else started: the translation the prompt stood for waits for the next tap.
    EXPECT_EQ(screen->progressAlert(), nullptr);

    // Nineteen stored makes the next translation the twentieth. Once the app is rated there is no
    // prompt and the translation starts, which shows the progress alert.
    store->setTotalCount(19);
    screen->viewDidAppear(false);
    screen->doTranslatorWithAll();
    EXPECT_EQ(screen->rateAlert(), nullptr);
    EXPECT_NE(screen->progressAlert(), nullptr);
}

TEST_F(RatingAndSharingTest, PromotionAnswersFromTheOwnServer)
{
    struct Case {
        const char* name;
        testsupport::HeaderList headers;
        QString message;  // empty: no alert
        QString appId;
    };
    // After percent-decoding, "Hi%2B%3D%2B7" reads "Hi+=+7" and splits like an unescaped
    // separator. The "empty message" row keeps its id but shows no alert. A bad or cut escape
    // yields neither message nor id.
    const Case cases[] = {
        {"two parts",
         {{"Content", "Try%20our%20dictionary+=+123456"}},
         "Try our dictionary",
         "123456"},
        {"Chinese",
         {{"Content", "%E8%AF%95%E8%AF%95%E6%96%B0%E5%BA%94%E7%94%A8+=+42"}},
         "试试新应用",
         "42"},
        {"escaped separator", {{"Content", "Hi%2B%3D%2B7"}}, "Hi", "7"},
        {"one part", {{"Content", "just%20a%20message"}}, "", ""},
        {"three parts", {{"Content", "a+=+1+=+2"}}, "", ""},
        {"empty message with an id", {{"Content", "+=+555"}}, "", "555"},
        {"bad escape", {{"Content", "Hi%ZZ+=+9"}}, "", ""},
        {"cut escape", {{"Content", "Hi+=+9%2"}}, "", ""},
        {"no header", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        own.setDefaultReply(CannedReply::ok("ignored", c.headers));
        show();
        const int before = own.requestCount();
        runPromotion();
        EXPECT_EQ(own.requestCount(), before + 1);
        EXPECT_EQ(own.lastRequest().method, "GET");
        // The path is fixed and does not depend on the configured app id.
        EXPECT_EQ(own.lastRequest().target, "/AAAAAppID");
        platform::AlertView* alert = screen->rating().downloadOtherAlert();
        // An alert appears exactly when the decoded message is non-empty.
        EXPECT_EQ(alert != nullptr, !c.message.isEmpty());
        if (alert) {
            EXPECT_EQ(alert->message(), c.message);
            EXPECT_EQ(alert->title(), "");
            EXPECT_EQ(alert->buttonTitleAtIndex(0), "Cancel");
            EXPECT_EQ(alert->buttonTitleAtIndex(1), "OK");
        }
        // The id is stored even when no alert shows, as in the "555" row.
        EXPECT_EQ(screen->rating().otherAppId(), c.appId);
        EXPECT_TRUE(platform::AlertView::visibleAlerts().size() == (alert ? 1 : 0));
    }
}

// Neither the saved rated flag nor repeated viewDidAppear calls change the count: runPromotion
// still finds exactly one pending delay.
TEST_F(RatingAndSharingTest, OnePromotionPerLoadWhetherRatedOrNot)
{
    defaults->setBool(keys::RatedCurrentVersion, true);
    show();
    screen->viewDidAppear(false);
    screen->viewDidAppear(false);
    runPromotion();
    // Settles again so that any late second request would be counted.
    ASSERT_TRUE(own.settle());
    EXPECT_EQ(own.requestCount(), 1);
}

TEST_F(RatingAndSharingTest, WithoutAnOwnServerNothingIsAskedAndTheConsoleSaysWhy)
{
    config.set("OwnServerHost", QString());
    // Static because a QtMessageHandler is a plain function pointer, so the lambda cannot capture.
    // It is cleared because a static persists between runs.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { lines.append(line); });
    show();
    ASSERT_EQ(time->pendingCount(), 1);
    // Runs the full delay, then anything it queued, so a request would have been made by now if
    // one were going to be.
    time->advance(20'000);
    ASSERT_TRUE(time->runUntilIdle());
    testsupport::deliverPosted();
    // Restores the previous handler before the assertions, so gtest output and later tests log
    // normally.
    qInstallMessageHandler(previous);
    EXPECT_EQ(screen->rating().promotionConnection(), nullptr);
    ASSERT_TRUE(own.settle());
    EXPECT_EQ(own.requestCount(), 0);
    // Exactly one console line names OwnServerHost, and it points to the PARLANCE_OWN_SERVER_HOST
    // variable. No connection-failure line appears, because no connection is tried.
    const QStringList said = lines.filter("OwnServerHost");
    ASSERT_EQ(said.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(said.first().contains("PARLANCE_OWN_SERVER_HOST")) << said.first().toStdString();
    EXPECT_FALSE(lines.join('|').contains("URL connection failed"))
        << lines.join('|').toStdString();
}

TEST_F(RatingAndSharingTest, ShareSheetAndItsChannels)
{
    // The share sheet's composer reads the process's own configuration, not the screen's.
    testsupport::ScopedEnv env;
    // Only the Twitter page is set; the Sina page is empty. Both Weibo rows below end in a login
    // "Fail" alert rather than a composer.
    env.set("PARLANCE_TWITTER_SHARE_PAGE", "https://share.example/intent/tweet");
    env.set("PARLANCE_SINA_WEIBO_SHARE_PAGE", "");
    show();
    // Bottom button 4 opens the share sheet.
    screen->bottomButton(4)->click();
    platform::ActionSheet* sheet = screen->sharing().shareSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Share With");
    QStringList titles;
    for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.append(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(titles,
              QStringList({"Facebook", "MMS", "Twitter", "Sina Weibo", "Tencent Weibo", "Cancel"}));
    // The sheet is shown from the bottom 49-point strip of the 375 by 667 window, so y is 667 - 49
    // = 618.
    EXPECT_EQ(sheet->presentedFromRect(), QRectF(0, 667 - 49, 375, 49));
    // The cancel button does nothing.
    sheet->tapButton(5);
    testsupport::deliverPosted();
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(screen->sharing().composer(), nullptr);

    struct Case {
        int button;
        QString failMessage;  // empty: a composer
    };
    // Indexes follow the titles above: 2 Twitter, 3 Sina Weibo, 4 Tencent Weibo, 0 Facebook.
    const Case cases[] = {
        {2, {}},
        {3, "Please Login Sina Weibo first: Setting -> Sina Weibo"},
        {4, "Please Login Tencent Weibo first: Setting -> Tencent Weibo"},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The sheet is shown again for each row, since tapping a button closes it.
        screen->sharing().showShareActionSheet();
        screen->sharing().shareSheet()->tapButton(c.button);
        testsupport::deliverPosted();
        QPointer<platform::SocialComposeViewController> composer = screen->sharing().composer();
        if (!c.failMessage.isEmpty()) {
            platform::AlertView* fail = alertSaying(c.failMessage);
            ASSERT_NE(fail, nullptr);
            EXPECT_EQ(fail->title(), "Fail");
            EXPECT_EQ(fail->delegate(), nullptr);
            EXPECT_EQ(composer, nullptr);
            // Dismissed so the next row starts with no leftover alert.
            tap(fail, 0);
            continue;
        }
        ASSERT_NE(composer, nullptr);
        EXPECT_TRUE(composer->isPresented());
        EXPECT_EQ(composer->text(), "Try the great app to do Translator: Parlance");
        opener.opened.clear();
        // Posting opens one URL. Twitter carries the text in its "text" item and Facebook in
        // "quote", decoded fully for comparison.
        ASSERT_TRUE(composer->post());
        ASSERT_EQ(opener.opened.size(), 1);
        EXPECT_EQ(QUrlQuery(opener.opened.first())
                      .queryItemValue(c.button == 2 ? "text" : "quote", QUrl::FullyDecoded),
                  "Try the great app to do Translator: Parlance");
        if (c.button == 2) {
            EXPECT_EQ(opener.opened.first().host(), "share.example");
        }
        // The composer deletes itself after posting.
        ASSERT_TRUE(waitUntil([&] { return composer.isNull(); }));
    }
}

TEST_F(RatingAndSharingTest, MmsCopiesTheTextBeforeOfferingTheMessagesApp)
{
    show();
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        // Preset to other text, so the check below proves the MMS choice itself copied the
        // recommendation.
        platform::Pasteboard::general().setString("something else");
        screen->sharing().showShareActionSheet();
        // Button 1 is MMS.
        screen->sharing().shareSheet()->tapButton(1);
        platform::AlertView* offer = screen->sharing().openMMSAlert();
        ASSERT_NE(offer, nullptr);
        // The MMS text spells "APP" in capitals, unlike the social text, because it uses its own
        // key.
        EXPECT_EQ(platform::Pasteboard::general().string(),
                  "Try the great APP to do Translator: Parlance");
        EXPECT_EQ(offer->title(), "Want To Send Message?");
        EXPECT_EQ(offer->message(),
                  "Contents have been copied into clipboard. You can open Message app and PASTE "
                  "them to text inputbox to send them");
        EXPECT_EQ(offer->buttonTitleAtIndex(0), "Cancel");
        EXPECT_EQ(offer->buttonTitleAtIndex(1), "Open Message App");
        opener.opened.clear();
        tap(offer, button);
        // Only "Open Message App" opens sms:, and the clipboard keeps the text whichever button is
        // tapped.
        EXPECT_EQ(opener.opened, button == 1 ? QList<QUrl>{QUrl("sms:")} : QList<QUrl>{});
        EXPECT_EQ(platform::Pasteboard::general().string(),
                  "Try the great APP to do Translator: Parlance");
    }
}

}  // namespace
