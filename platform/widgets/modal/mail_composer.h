#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/core/weak_delegate.h"

namespace platform {

class MailComposeViewController;
class SchemeHandlers;
class UrlOpener;

// How a mail composer ended. On the desktop the message is handed to the user's mail program,
// which the user finishes there: `Sent` says that the program took it, `Failed` that none did.
enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// What a mail composer tells the object that presented it, on the main thread.
class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // The composer is done; the delegate dismisses it. `error` is empty unless `result` is
    // `Failed`.
    virtual void didFinishWithResult(MailComposeViewController* controller,
                                     MailComposeResult result, const QString& error) = 0;
};

// "mailto:" with the recipients, then the subject and the body as query fields. Every part is
// escaped, so that a recipient or a subject can bring in no field of its own.
QUrl mailtoUrl(const QStringList& recipients, const QString& subject, const QString& body);

// A mail to write. On the desktop, presenting it hands a "mailto:" link to the desktop's mail
// program; the completion comes once the hand-over is done, on a later pass of the run loop.
//
// Life: after `dismiss` the composer deletes itself; hold it in a QPointer.
class MailComposeViewController final : public QObject {
    Q_OBJECT
public:
    // Whether the desktop has a program for "mailto:" links. Without the desktop's MIME tool it
    // cannot tell, and answers no.
    static bool canSendMail();
    static bool canSendMail(const SchemeHandlers& handlers);

    explicit MailComposeViewController(UrlOpener& opener, QObject* parent = nullptr);

    MailComposeViewControllerDelegate* mailComposeDelegate() const { return mDelegate.get(); }
    void setMailComposeDelegate(MailComposeViewControllerDelegate* delegate);

    QString subject() const { return mSubject; }
    void setSubject(const QString& subject) { mSubject = subject; }
    void setToRecipients(const QStringList& recipients) { mRecipients = recipients; }

    QUrl url() const { return mailtoUrl(mRecipients, mSubject, QString()); }

    // Hands the mail to the mail program; once only.
    void present(bool animated);
    bool isPresented() const { return mPresented; }
    // Ends the composer; it deletes itself on a later pass of the run loop.
    void dismiss(bool animated);

private:
    UrlOpener& mOpener;
    WeakDelegate<MailComposeViewControllerDelegate> mDelegate;
    QString mSubject;
    QStringList mRecipients;
    bool mPresented = false;
    bool mDismissed = false;
};

}  // namespace platform
