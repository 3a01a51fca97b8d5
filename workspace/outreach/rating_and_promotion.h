#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>  // alert_view.h holds its overlay in a QPointer<QWidget>

#include "platform/core/run_loop.h"
#include "platform/network/url_connection.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/mail_composer.h"
#include "rules/app_services.h"

// The main screen's rating prompts, feedback prompt and mail, and promotion message.
//
// It is the delegate of every alert it shows and answers their taps itself; each of them going
// away is reported by `alertDismissed`, so that the screen can cancel its requests as it does
// for every alert of it. Time comes from the services' scheduler, requests from their
// connection factory. Main thread only.
class RatingAndPromotion final : public QObject,
                                 public platform::AlertViewDelegate,
                                 public platform::UrlConnectionDelegate,
                                 public platform::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    // `services` outlive this object.
    explicit RatingAndPromotion(const AppServices& services, QObject* parent = nullptr);
    ~RatingAndPromotion() override;

    // Whether the translation counted as `counter` asks for a rating first: every tenth one
    // while this version is not rated.
    bool isRatingDue(qint64 counter) const;
    // The rating prompt of the translate button ("Rate us ...").
    void showRatingPrompt();
    // The rating prompt of the photo button ("Please rate us ...").
    void showPhotoRatingPrompt();
    // "OK" on a rating prompt: marks this version as rated, saves at once, then opens the app's
    // store page. Nothing else starts.
    void rateAccepted();
    // "Cancel" on a rating prompt: a new feedback prompt.
    void showFeedbackPrompt();

    void clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    void didDismissWithButtonIndex(platform::AlertView* alertView, int buttonIndex) override;

    // The mail composer, to the support address when `withRecipient`; the "Fail" alert where no
    // mail program is set up.
    void sendEmail(bool withRecipient);
    void didFinishWithResult(platform::MailComposeViewController* controller,
                             platform::MailComposeResult result, const QString& error) override;

    // At the end of the main screen's load: clears the promoted id and, once per object, calls
    // `preGetOtherApp` after the promotion delay.
    void schedulePromotion();
    // Asks for the promotion on a later pass of the main run loop.
    void preGetOtherApp();
    // Starts the promotion request; without an own server set up nothing is sent and the
    // console says which setting is missing.
    void doGetOtherApp();
    // Cancels the promotion request if it is open.
    void cancelRequests();

    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

    platform::AlertView* ratingPrompt() const { return mRateAlertView; }
    platform::AlertView* rejectAlert() const { return mRejectAlertView; }
    platform::AlertView* downloadOtherAlert() const { return mDownloadOtherAlert; }
    platform::MailComposeViewController* mailComposer() const { return mMailComposer; }
    platform::UrlConnection* promotionConnection() const { return mOtherConn; }
    QString otherAppId() const { return mOtherAppID; }

Q_SIGNALS:
    // An alert shown here has left the screen.
    void alertDismissed();

private:
    void showRatingPromptSaying(const QString& message);

    AppServices mServices;
    platform::Scheduler::TaskId mPromotionTask = 0;
    bool mPromotionScheduled = false;

    QPointer<platform::AlertView> mRateAlertView;       // the rating prompt last shown
    QPointer<platform::AlertView> mRejectAlertView;     // the feedback prompt last shown
    QPointer<platform::AlertView> mDownloadOtherAlert;  // the promotion alert last shown
    QPointer<platform::MailComposeViewController> mMailComposer;
    QPointer<platform::UrlConnection> mOtherConn;  // the promotion request
    QString mOtherAppID;
};
