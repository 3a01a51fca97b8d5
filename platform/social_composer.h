#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QPlainTextEdit;
#include <QWidget>

namespace platform {

class Button;
class Configuration;
class ModalKeyboard;
class UrlOpener;

// The social services a post can go to.
enum class SocialService { Facebook, Twitter, SinaWeibo, TencentWeibo };

// The service's name as the composer shows it ("Facebook", "Twitter", "Sina Weibo",
// "Tencent Weibo").
QString socialServiceName(SocialService service);

// The service's web share page with `text` filled in, or an invalid URL when the service has no
// web share page (the configuration's "<Service>SharePage" is empty or not an http(s) address).
// Facebook's page also gets the app's store page on the web as the link it shares.
QUrl sharePageUrl(SocialService service, const QString& text, const Configuration& configuration);

// A post to a social service, written in a small composer over the window: the service's name,
// the text (prefilled, editable), "Cancel" and "Post". While presented it holds the keyboard (see
// ModalKeyboard): Escape cancels, Ctrl+Enter posts. Posting opens the service's web share page
// with the text in the desktop's browser. A service without a web share page is not available:
// no composer is made for it.
//
// Life: once presented and closed, the composer deletes itself; hold it in a QPointer.
class SocialComposeViewController final : public QObject {
    Q_OBJECT
public:
    static bool isAvailableForServiceType(SocialService service,
                                          const Configuration& configuration);
    static bool isAvailableForServiceType(SocialService service);
    // A composer for `service` whose post goes through `opener`; nullptr when the service is not
    // available.
    static SocialComposeViewController* composeViewControllerForServiceType(
        SocialService service, UrlOpener& opener, QObject* parent = nullptr);
    ~SocialComposeViewController() override;

    SocialService serviceType() const { return mService; }
    // The text to post; while presented, as the user has edited it.
    QString text() const;
    // Sets the text before the composer is presented; false (and nothing changes) once it is.
    bool setInitialText(const QString& text);

    // Shows the composer over the window of `view` (the key window when null).
    void present(QWidget* view, bool animated);
    bool isPresented() const { return !mOverlay.isNull(); }
    // Opens the share page with the present text and closes the composer. Where no program
    // takes the page, an alert says so and the composer stays, with its text; returns whether
    // the page was opened.
    bool post();
    // Closes the composer without posting.
    void cancel();

    // The drawn composer while presented, for automation.
    QWidget* overlay() const { return mOverlay; }
    QPlainTextEdit* textView() const { return mTextView; }
    Button* postButton() const { return mPost; }
    Button* cancelButton() const { return mCancel; }

private:
    SocialComposeViewController(SocialService service, UrlOpener& opener, QObject* parent);
    void close();

    SocialService mService;
    UrlOpener& mOpener;
    QString mInitialText;
    QPointer<QWidget> mOverlay;
    QPlainTextEdit* mTextView = nullptr;
    Button* mPost = nullptr;
    Button* mCancel = nullptr;
    std::unique_ptr<ModalKeyboard> mKeyboard;
};

}  // namespace platform
