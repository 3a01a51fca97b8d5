#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QPlainTextEdit;
#include <QWidget>

namespace platform {

class Button;
class ModalKeyboard;
class UrlOpener;

// The social services a post can go to.
enum class SocialService { Facebook, Twitter, SinaWeibo, TencentWeibo };

// The service's name as the composer shows it ("Facebook", "Twitter", "Sina Weibo",
// "Tencent Weibo").
QString socialServiceName(SocialService service);

// A post to a social service, written in a small composer over the window: the service's name,
// the text (prefilled, editable), "Cancel" and "Post". While presented it holds the keyboard (see
// ModalKeyboard): Escape cancels, Ctrl+Enter posts. Posting opens the service's web share page
// with the text in the desktop's browser.
//
// Life: once presented and closed, the composer deletes itself; hold it in a QPointer.
class SocialComposeViewController final : public QObject {
    Q_OBJECT
public:
    // The web page a post opens, given the post's text (a share page with the text filled in).
    using SharePage = std::function<QUrl(const QString& text)>;
    // A composer for `service` whose post opens `sharePage` through `opener`; nullptr when there
    // is no share page (the service is not available).
    static SocialComposeViewController* composeViewControllerForServiceType(
        SocialService service, SharePage sharePage, UrlOpener& opener, QObject* parent = nullptr);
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
    SocialComposeViewController(SocialService service, SharePage sharePage, UrlOpener& opener,
                                QObject* parent);
    void close();

    SocialService mService;
    SharePage mSharePage;
    UrlOpener& mOpener;
    QString mInitialText;
    QPointer<QWidget> mOverlay;
    QPlainTextEdit* mTextView = nullptr;
    Button* mPost = nullptr;
    Button* mCancel = nullptr;
    std::unique_ptr<ModalKeyboard> mKeyboard;
};

}  // namespace platform
