/*
 * Shows the main screen's rating prompt, the feedback prompt that follows a declined one, the
 * feedback mail and a promotion alert, and answers their taps as their delegate. A tap on the
 * rating prompt's OK marks the version rated and opens the store page. Its Cancel leads to the
 * feedback prompt, whose button 0 opens the mail. The promotion runs schedulePromotion, then
 * preGetOtherApp after the delay, then doGetOtherApp on the main loop. didReceiveResponse turns
 * the reply's header into the promoted id and an alert whose OK opens that app's store page. Each
 * dismissal is passed on as alertDismissed.
 */
#include "rating_and_promotion.h"

#include "contact/app_mail.h"
#include "contact/store_links.h"
#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "rules/app_config.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "workspace/outreach/rating_rules.h"

using platform::localized;

// The services are held by value in mServices, and the pointers in them are used for the whole
// life of the object.
RatingAndPromotion::RatingAndPromotion(const AppServices& services, QObject* parent)
    : QObject(parent), mServices(services)
{
}

RatingAndPromotion::~RatingAndPromotion()
{
    // The connection reports to this object: it may not outlive it still running.
    cancelRequests();
    // mPromotionTask is still 0 when schedulePromotion never ran; otherwise the cancel keeps
    // preGetOtherApp from running on a destroyed object.
    mServices.scheduler->cancel(mPromotionTask);
}

bool RatingAndPromotion::isRatingDue(qint64 counter) const
{
    // Counters 0, 10 and 20 are due and 15 is not; once RatedCurrentVersion is set, no counter is
    // due.
    return counter % 10 == 0 && !mServices.store->defaults().boolForKey(keys::RatedCurrentVersion);
}

void RatingAndPromotion::showRatingPrompt()
{
    showRatingPromptSaying(localized(QStringLiteral("Rate us and thank you very much!")));
}

void RatingAndPromotion::showPhotoRatingPrompt()
{
    showRatingPromptSaying(localized(QStringLiteral("Please rate us and thank you very much!")));
}

void RatingAndPromotion::showRatingPromptSaying(const QString& message)
{
    // Button 0 is Cancel and index 1 is OK, which is how clickedButtonAtIndex tells them apart.
    // Each call makes a new alert that replaces the one pointed to, so taps on an older prompt
    // still open match nothing.
    mRateAlertView =
        new platform::AlertView(QString(), message, this, localized(QStringLiteral("Cancel")),
                                {localized(QStringLiteral("OK"))}, this);
    mRateAlertView->show();
}

void RatingAndPromotion::rateAccepted()
{
    // The flag is kept even when no program opens the store page.
    platform::Defaults& defaults = mServices.store->defaults();
    // Once set, this flag makes isRatingDue false for every later counter, and it is synchronized
    // before the store page opens.
    defaults.setBool(keys::RatedCurrentVersion, true);
    defaults.synchronize();
    mServices.urlOpener->openURL(contact::reviewPageLinkForThisApp(*mServices.configuration));
}

void RatingAndPromotion::showFeedbackPrompt()
{
    // Unlike the rating prompt, the mail button is the cancel button here (index 0), and the
    // decline button is index 1.
    mRejectAlertView = new platform::AlertView(QString(), kFeedbackMessage, this,
                                               kFeedbackMailButton, {kFeedbackDeclineButton}, this);
    mRejectAlertView->show();
}

void RatingAndPromotion::clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex)
{
    if (!alertView) return;
    // A null alert, or one held by none of the three pointers, gets no answer.
    if (alertView == mRateAlertView) {
        // Any index other than 0 counts as OK.
        if (buttonIndex != 0)
            rateAccepted();
        else
            showFeedbackPrompt();
    } else if (alertView == mRejectAlertView) {
        // Index 0 is the mail button, and the mail is addressed with the recipient filled in.
        if (buttonIndex == 0) sendEmail(true);
    } else if (alertView == mDownloadOtherAlert) {
        // The store page opens only when a reply has set the promoted id, and schedulePromotion
        // clears that id again.
        if (buttonIndex != 0 && !mOtherAppID.isEmpty())
            mServices.urlOpener->openURL(contact::reviewPageLink(
                mOtherAppID, platform::DeviceProfile::current().systemVersion,
                *mServices.configuration));
    }
}

void RatingAndPromotion::didDismissWithButtonIndex(platform::AlertView* /*alertView*/,
                                                   int /*buttonIndex*/)
{
    // This fires alike for every alert that has this object as its delegate, whichever button
    // closed it.
    emit alertDismissed();
}

void RatingAndPromotion::sendEmail(bool withRecipient)
{
    // When no composer is made, mMailComposer keeps whatever it pointed to before.
    if (auto* composer = contact::presentAppMail(*mServices.urlOpener, *mServices.configuration,
                                                 withRecipient, this, this))
        mMailComposer = composer;
}

void RatingAndPromotion::didFinishWithResult(platform::MailComposeViewController* controller,
                                             platform::MailComposeResult /*result*/,
                                             const QString& /*error*/)
{
    // The composer is closed whatever the result, and neither the result nor the error is shown.
    if (controller) controller->dismiss(true);
}

void RatingAndPromotion::schedulePromotion()
{
    // The id is cleared on every call, even when the promotion is already scheduled and will not
    // be asked for again.
    mOtherAppID.clear();
    if (mPromotionScheduled) return;
    // This flag is never reset, so one object schedules the promotion at most once.
    mPromotionScheduled = true;
    // The task runs 20,000 ms later and is kept so that the destructor can cancel it.
    mPromotionTask =
        mServices.scheduler->schedule(kPromotionDelayMs, this, [this] { preGetOtherApp(); });
}

void RatingAndPromotion::preGetOtherApp()
{
    // Posting moves the request out of the scheduler's callback and onto a later pass of the main
    // run loop.
    platform::runloop::postToMainThread(this, [this] { doGetOtherApp(); });
}

void RatingAndPromotion::doGetOtherApp()
{
    const platform::HttpRequest request = buildPromotionRequest(*mServices.configuration);
    if (!request.url.isValid()) {
        // The default: no own server. The promotion is asked for once per launch, so this is
        // said once.
        CONSOLE << QStringLiteral(
                       "promotion: not asked for, %1 is not set (in %2 or the environment "
                       "variable %3)")
                       .arg(QLatin1String(app_config::OwnServerHost.name),
                            mServices.configuration->filePath(),
                            platform::Configuration::environmentName(
                                QLatin1String(app_config::OwnServerHost.name)));
        return;
    }
    const platform::Configuration& config = *mServices.configuration;
    // Any earlier promotion connection still open is cancelled first, so at most one reports to
    // this object.
    cancelRequests();
    // The timeout and the largest reply size come from the configuration, and the connection calls
    // back the delegate methods below.
    mOtherConn = mServices.connections->start(request, this,
                                              config.value(platform::config::RequestTimeoutMs),
                                              config.value(platform::config::MaxReplyBytes));
}

void RatingAndPromotion::cancelRequests()
{
    if (mOtherConn) mOtherConn->cancel();
}

void RatingAndPromotion::didReceiveResponse(platform::UrlConnection* connection,
                                            const platform::UrlResponse& response)
{
    // Replies from any other connection, including an earlier one that was cancelled, are dropped.
    if (!connection || connection != mOtherConn) return;
    // The body is never read.
    connection->cancel();
    const std::optional<PromotionAnswer> answer = readPromotionAnswer(response.header("Content"));
    // A reply without a readable header leaves the promoted id as it was and shows nothing.
    if (!answer) return;
    // The id is kept even when the message is empty and no alert shows.
    mOtherAppID = answer->appId;
    if (answer->message.isEmpty()) return;
    // Cancel is index 0 and OK is index 1, which matches the check in clickedButtonAtIndex.
    mDownloadOtherAlert = new platform::AlertView(QString(), answer->message, this,
                                                  localized(QStringLiteral("Cancel")),
                                                  {localized(QStringLiteral("OK"))}, this);
    mDownloadOtherAlert->show();
}

// The body and the end of the load go unused, because didReceiveResponse has already cancelled the
// connection.
void RatingAndPromotion::didReceiveData(platform::UrlConnection* /*connection*/,
                                        const QByteArray& /*data*/)
{
}

void RatingAndPromotion::connectionDidFinishLoading(platform::UrlConnection* /*connection*/) {}

// A promotion that fails shows nothing and is not asked for again.
void RatingAndPromotion::didFailWithError(platform::UrlConnection* /*connection*/,
                                          const QString& /*error*/)
{
}
