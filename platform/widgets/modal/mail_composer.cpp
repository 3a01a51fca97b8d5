/*
 * Builds "mailto:" URLs and hands a mail to the desktop's mail program through a UrlOpener.
 * present opens the URL once and tells the delegate the outcome on a later pass of the run loop.
 * dismiss marks the composer done and schedules its deletion. The two flags order these steps: a
 * dismissed composer cannot be presented, and a completion still queued when dismiss runs is
 * dropped.
 */
#include "platform/widgets/modal/mail_composer.h"

#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/network/url_opener.h"

namespace platform {

QUrl mailtoUrl(const QStringList& recipients, const QString& subject, const QString& body)
{
    // "@" is the one character an address keeps as it stands.
    QStringList addresses;
    for (const QString& recipient : recipients)
        if (!recipient.trimmed().isEmpty())
            addresses.append(
                QString::fromLatin1(QUrl::toPercentEncoding(recipient.trimmed(), "@")));
    QStringList fields;
    if (!subject.isEmpty())
        fields.append(QStringLiteral("subject=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    if (!body.isEmpty())
        fields.append(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)));
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // TolerantMode takes the already-escaped text as it is, so "%20" stays "%20" instead of
    // becoming "%2520".
    url.setPath(addresses.join(u','), QUrl::TolerantMode);
    if (!fields.isEmpty()) url.setQuery(fields.join(u'&'), QUrl::TolerantMode);
    return url;
}

bool MailComposeViewController::canSendMail()
{
    return canSendMail(SchemeHandlers::shared());
}

bool MailComposeViewController::canSendMail(const SchemeHandlers& handlers)
{
    // Only a Handled answer counts; every other answer gives false.
    return handlers.handlerFor(QStringLiteral("mailto")) == SchemeHandlers::Answer::Handled;
}

MailComposeViewController::MailComposeViewController(UrlOpener& opener, QObject* parent)
    : QObject(parent), mOpener(opener)
{
}

void MailComposeViewController::setMailComposeDelegate(MailComposeViewControllerDelegate* delegate)
{
    mDelegate.set(delegate);
}

void MailComposeViewController::present(bool /*animated*/)
{
    // Once only, and never after dismiss.
    if (mPresented || mDismissed) return;
    mPresented = true;
    const bool taken = mOpener.openURL(url());
    if (!taken) CONSOLE << "No mail program took the message";
    // The result is delivered later, so the delegate is never called inside present. The delegate
    // is read at delivery time. The completion is skipped if dismiss ran in between.
    runloop::postToMainThread(this, [this, taken] {
        if (mDismissed) return;
        if (MailComposeViewControllerDelegate* told = mailComposeDelegate())
            told->didFinishWithResult(this,
                                      taken ? MailComposeResult::Sent : MailComposeResult::Failed,
                                      taken ? QString() : QStringLiteral("no mail program"));
    });
}

void MailComposeViewController::dismiss(bool /*animated*/)
{
    // A second call does nothing, so deleteLater is scheduled once.
    if (mDismissed) return;
    mDismissed = true;
    deleteLater();
}

}  // namespace platform
