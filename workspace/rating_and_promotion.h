#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>  // alert_view.h holds its overlay in a QPointer<QWidget>

#include "platform/network/url_connection.h"
#include "platform/widgets/alert_view.h"
#include "platform/widgets/mail_composer.h"

namespace platform {
class Configuration;
class Defaults;
class UrlOpener;
}  // namespace platform

// The main screen's rating prompt answers, feedback prompt and mail, and promotion message.
//
// The alerts made here have the main screen as their delegate (`alertDelegate`), so that their
// going away cancels the screen's requests like every alert of it; the screen hands their taps
// back here. Main thread only.
class RatingAndPromotion final : public QObject,
                                 public platform::UrlConnectionDelegate,
                                 public platform::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    // Runs `fn` once after `ms` unless `context` has gone (tests run time forward with their own).
    using DelayedCall = std::function<void(int ms, QObject* context, std::function<void()> fn)>;

    RatingAndPromotion(platform::Defaults& defaults, platform::UrlOpener& opener,
                       const platform::Configuration& configuration,
                       platform::AlertViewDelegate* alertDelegate, QObject* parent = nullptr);

    void setDelayedCall(DelayedCall delayedCall) { mDelayedCall = std::move(delayedCall); }

    // "OK" on a rating prompt: marks this version as rated, saves at once, then opens the app's
    // store page. Nothing else starts.
    void rateAccepted();
    // "Cancel" on a rating prompt: a new feedback prompt.
    void showFeedbackPrompt();

    // A tap on an alert of the main screen; false when the alert is none of the feedback prompt
    // or the promotion alert.
    bool clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex);

    // The mail composer, to the support address when `withRecipient`; the "Fail" alert where no
    // mail program is set up.
    void sendEmail(bool withRecipient);
    void didFinishWithResult(platform::MailComposeViewController* controller,
                             platform::MailComposeResult result, const QString& error) override;

    // At the end of the main screen's load: clears the promoted id and, once per object, calls
    // `preGetOtherApp` after the promotion delay (with `context` as the delayed call's context).
    void schedulePromotion(QObject* context, std::function<void()> preGetOtherApp);
    // Starts the promotion request and returns its connection (the screen's `mOtherConn`).
    platform::UrlConnection* doGetOtherApp();

    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

    platform::AlertView* rejectAlert() const { return mRejectAlertView; }
    platform::AlertView* downloadOtherAlert() const { return mDownloadOtherAlert; }
    platform::MailComposeViewController* mailComposer() const { return mMailComposer; }
    QString otherAppId() const { return mOtherAppID; }

private:
    platform::Defaults& mDefaults;
    platform::UrlOpener& mOpener;
    const platform::Configuration& mConfiguration;
    platform::AlertViewDelegate* mAlertDelegate;
    DelayedCall mDelayedCall;
    bool mPromotionScheduled = false;

    QPointer<platform::AlertView> mRejectAlertView;     // the feedback prompt last shown
    QPointer<platform::AlertView> mDownloadOtherAlert;  // the promotion alert last shown
    QPointer<platform::MailComposeViewController> mMailComposer;
    QPointer<platform::UrlConnection> mOtherConn;  // the promotion request
    QString mOtherAppID;
};
