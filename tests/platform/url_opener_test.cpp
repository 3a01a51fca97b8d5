// Opening URLs on the desktop, the mail composer's hand-over and the social composer.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "platform/network/url_opener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/mail_composer.h"
#include "platform/widgets/modal/social_composer.h"
#include "support/recording_url_opener.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::SchemeHandlers;
using testsupport::FakeSchemeHandlers;
using testsupport::RecordingUrlOpener;

namespace {

// A stand-in for the desktop's xdg-mime: a shell script that writes its arguments to a file,
// then prints `output` and exits with `status`.
class FakeXdgMime {
public:
    // Writes a /bin/sh script into its own temporary directory. The script saves its whole
    // argument list on one line in the args file, prints `output` only when `output` is non-empty,
    // and exits with `status`.
    FakeXdgMime(const QByteArray& output, int status)
    {
        QFile script(path());
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(argsPath()) + "'\n");
        if (!output.isEmpty()) script.write("echo '" + output + "'\n");
        script.write("exit " + QByteArray::number(status) + "\n");
        script.close();
        // Permissions are set after close to owner read and execute. The execute bit is what lets
        // the handlers start the script.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QString path() const { return mDir.filePath(QStringLiteral("xdg-mime")); }
    QString argsPath() const { return mDir.filePath(QStringLiteral("args")); }
    // Returns the saved arguments with echo's trailing newline trimmed. If the script never ran,
    // the args file does not exist and the result is empty, which is how a row shows the tool was
    // not started.
    QByteArray arguments() const
    {
        QFile file(argsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }

private:
    // Owns the script and the args file and removes both when the object goes. Each loop iteration
    // therefore starts without an args file.
    QTemporaryDir mDir;
};

TEST(SchemeHandlersTest, AsksTheDesktopsMimeToolWithoutAShell)
{
    // Each row pairs the tool's output and exit status with a scheme and the expected answer. A
    // printed handler with status 0 gives Handled, no output gives Unhandled, and a non-zero
    // status gives Unknown. A scheme containing spaces and a semicolon is answered Unhandled
    // without the tool being run.
    struct Case {
        const char* name;
        QByteArray output;
        int status;
        const char* scheme;
        SchemeHandlers::Answer answer;
        bool asked;
    };
    const Case cases[] = {
        {"a mail program", "thunderbird.desktop", 0, "mailto", SchemeHandlers::Answer::Handled,
         true},
        {"none registered", "", 0, "mailto", SchemeHandlers::Answer::Unhandled, true},
        {"the tool fails", "", 3, "sms", SchemeHandlers::Answer::Unknown, true},
        {"not a scheme name", "x.desktop", 0, "mailto; rm -rf ~", SchemeHandlers::Answer::Unhandled,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tool per row, so a row whose tool never runs cannot read arguments left behind by
        // the row before it.
        FakeXdgMime tool(c.output, c.status);
        const platform::XdgSchemeHandlers handlers(tool.path());
        EXPECT_EQ(handlers.handlerFor(QLatin1String(c.scheme)), c.answer);
        // echo joins the arguments with spaces. For "sms" the file holds "query default
        // x-scheme-handler/sms", and a row with asked false expects nothing.
        EXPECT_EQ(tool.arguments(),
                  c.asked ? "query default x-scheme-handler/" + QByteArray(c.scheme) : "");
    }
    // Without the tool the desktop cannot be asked, and mail counts as not set up.
    const platform::XdgSchemeHandlers missing(QStringLiteral("parlance-no-such-xdg-mime-tool"));
    EXPECT_EQ(missing.handlerFor(QStringLiteral("mailto")), SchemeHandlers::Answer::Unknown);
    // canSendMail counts an Unknown answer as no mail program. A tool that names a handler makes
    // it true.
    EXPECT_FALSE(platform::MailComposeViewController::canSendMail(missing));
    FakeXdgMime mailer("thunderbird.desktop", 0);
    EXPECT_TRUE(platform::MailComposeViewController::canSendMail(
        platform::XdgSchemeHandlers(mailer.path())));
}

// Receives the URLs that QDesktopServices would hand to the desktop.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name "open". That is why the class carries Q_OBJECT
    // and the file includes its generated .moc at the end.
    void open(const QUrl& url) { urls.append(url); }
};

TEST(DesktopUrlOpenerTest, HandsOnOnlyWhatAProgramTakes)
{
    UrlSink sink;
    // Both schemes are routed to the sink, so anything the opener passes to QDesktopServices is
    // recorded here instead of reaching the desktop. The fake handlers know only "sms", so the
    // opener must refuse "itms-apps" itself.
    QDesktopServices::setUrlHandler(QStringLiteral("sms"), &sink, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("itms-apps"), &sink, "open");
    FakeSchemeHandlers handlers({QStringLiteral("sms")});
    platform::DesktopUrlOpener opener(&handlers);
    EXPECT_TRUE(opener.openURL(QUrl(QStringLiteral("sms:"))));
    EXPECT_FALSE(opener.openURL(QUrl(QStringLiteral("itms-apps://itunes.apple.com/app/id1"))));
    // An empty URL is refused too, so the sink ends up holding only the sms: URL.
    EXPECT_FALSE(opener.openURL(QUrl()));
    EXPECT_EQ(sink.urls, QList<QUrl>{QUrl(QStringLiteral("sms:"))});
    // URL handlers are process-wide, so they are removed while the sink still exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("sms"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("itms-apps"));
}

TEST(MailComposerTest, MailtoLinkEscapesEveryPart)
{
    // An empty body adds no body field. An empty recipient list or a single empty address leaves
    // the path empty. Spaces become %20.
    const struct {
        QStringList to;
        QString subject;
        QString body;
        QString expected;
    } cases[] = {
        {{"support@example.com"}, "Parlance", "", "mailto:support@example.com?subject=Parlance"},
        {{}, "Parlance 翻译", "", "mailto:?subject=Parlance%20%E7%BF%BB%E8%AF%91"},
        {{""}, "", "", "mailto:"},
        // A configured address cannot add a field of its own.
        {{"a@b.example?bcc=eve@x.example"},
         "A&B=C",
         "hi",
         "mailto:a@b.example%3Fbcc%3Deve@x.example?subject=A%26B%3DC&body=hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Comparing the FullyEncoded form checks every escape. For example, "A&B=C" must appear as
        // A%26B%3DC so that it stays one subject value.
        EXPECT_EQ(platform::mailtoUrl(c.to, c.subject, c.body).toString(QUrl::FullyEncoded),
                  c.expected);
    }
}

// Records each delegate call and dismisses the composer from inside the call. The test then waits
// for that dismissal to delete the composer.
class CompletionRecorder : public QObject, public platform::MailComposeViewControllerDelegate {
public:
    void didFinishWithResult(platform::MailComposeViewController* controller,
                             platform::MailComposeResult result, const QString& error) override
    {
        results.append(result);
        errors.append(error);
        controller->dismiss(true);
    }
    QList<platform::MailComposeResult> results;
    QStringList errors;
};

TEST(MailComposerTest, ReportsTheHandOverOnceAndGoesWhenDismissed)
{
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        RecordingUrlOpener opener;
        opener.accepts = taken;
        CompletionRecorder recorder;
        // A QPointer is used because the composer deletes itself; the pointer turning null is what
        // the test waits for.
        QPointer<platform::MailComposeViewController> composer =
            new platform::MailComposeViewController(opener);
        composer->setMailComposeDelegate(&recorder);
        composer->setSubject("Parlance");
        composer->setToRecipients({"support@example.com"});
        composer->present(true);
        composer->present(true);                  // once only
        EXPECT_TRUE(recorder.results.isEmpty());  // never inside present
        // Spins the event loop, where the hand-over and the delegate call take place. The
        // assertion ends the row if the composer never goes.
        ASSERT_TRUE(testsupport::waitUntil([&] { return composer.isNull(); }));
        // Exactly one URL reaches the opener despite the second present, whether or not the opener
        // takes it.
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("mailto:support@example.com?subject=Parlance")});
        EXPECT_EQ(recorder.results,
                  QList<platform::MailComposeResult>{taken ? platform::MailComposeResult::Sent
                                                           : platform::MailComposeResult::Failed});
        // The error text is empty exactly when the opener took the URL (Sent) and non-empty when
        // it refused (Failed).
        EXPECT_EQ(recorder.errors.first().isEmpty(), taken);
    }
}

TEST(SocialComposerTest, PostOpensThePageWithTheEditedTextCancelOpensNothing)
{
    testsupport::TemporaryHome home;
    RecordingUrlOpener opener;
    QWidget window;
    window.resize(375, 667);
    window.show();

    // Posting through the accessibility interface, as a screen reader would; its press is a
    // click that lands a moment later.
    const auto press = [](platform::Button* button) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        // The spy exists before the press so that the click, which lands later, is counted.
        // Waiting for exactly one click also shows the press is delivered once.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        ASSERT_TRUE(testsupport::waitUntil([&] { return clicked.count() == 1; }));
    };

    // A share page that takes the text as its "text" field.
    const auto page = [](const QString& text) {
        // toPercentEncoding escapes all but unreserved characters, so "a b" gives "text=a%20b".
        // TolerantMode keeps those escapes as given.
        QUrl url(QStringLiteral("https://twitter.com/intent/tweet"));
        url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)),
                     QUrl::TolerantMode);
        return url;
    };
    QPointer<platform::SocialComposeViewController> composer =
        platform::SocialComposeViewController::composeViewControllerForServiceType(
            platform::SocialService::Twitter, page, opener);
    ASSERT_NE(composer, nullptr);
    composer->setInitialText("Try the great app to do Translator: Parlance");
    composer->present(&window, true);
    ASSERT_TRUE(composer->isPresented());
    // Once the composer is presented the initial text is fixed: this call returns false and the
    // view keeps the first text.
    EXPECT_FALSE(composer->setInitialText("too late"));
    EXPECT_EQ(composer->textView()->toPlainText(), "Try the great app to do Translator: Parlance");
    EXPECT_EQ(composer->postButton()->accessibleName(), "Post");
    // The text gets typed keys and a direct insertion at its end. The post must carry what the
    // view holds, not the initial text.
    composer->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(composer->textView(), " hi");
    composer->textView()->insertPlainText(QStringLiteral(" 你好"));

    // No program takes the page: nothing happens, the composer and its text stay.
    opener.accepts = false;
    // The refused post still reaches the opener, which is why two URLs are recorded later on.
    press(composer->postButton());
    ASSERT_FALSE(composer.isNull());
    EXPECT_TRUE(composer->isPresented());
    opener.accepts = true;
    press(composer->postButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return composer.isNull(); }));
    ASSERT_EQ(opener.opened.size(), 2);
    // Fully decoding the "text" item gives back the edited text exactly, non-Latin words included.
    EXPECT_EQ(QUrlQuery(opener.opened.last()).queryItemValue("text", QUrl::FullyDecoded),
              "Try the great app to do Translator: Parlance hi 你好");
    EXPECT_EQ(opener.opened.last().host(), "twitter.com");

    composer = platform::SocialComposeViewController::composeViewControllerForServiceType(
        platform::SocialService::Twitter, page, opener);
    composer->present(&window, true);
    // Cancel closes the composer without opening anything, so the count stays at the two earlier
    // URLs.
    press(composer->cancelButton());
    ASSERT_TRUE(testsupport::waitUntil([&] { return composer.isNull(); }));
    EXPECT_EQ(opener.opened.size(), 2);
    // Without a share page: no composer.
    EXPECT_EQ(platform::SocialComposeViewController::composeViewControllerForServiceType(
                  platform::SocialService::TencentWeibo, {}, opener),
              nullptr);
}

}  // namespace

#include "url_opener_test.moc"
