/*
 * Answers the main screen's rating prompt, shows the feedback prompt and its mail, and runs the
 * promotion request and its alert. The rating's "OK" records the rated flag and opens the store
 * page, while its "Cancel" raises a feedback prompt whose taps come back through
 * clickedButtonAtIndex. schedulePromotion arms a one-time delayed call of the screen's function,
 * and doGetOtherApp starts the request. The answer's header, read in didReceiveResponse, sets the
 * promoted id and may raise the promotion alert, whose tap opens that id's store page. Alerts are
 * recognised by the QPointer fields, so an alert that has been destroyed no longer matches.
 */
#include "rating_and_promotion.h"

#include "contact/app_mail.h"
#include "contact/store_links.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "workspace/rating_rules.h"

using platform::localized;

// The delayed call defaults to the run loop's performAfterDelay until setDelayedCall replaces it.
RatingAndPromotion::RatingAndPromotion(platform::Defaults& defaults, platform::UrlOpener& opener,
                                       const platform::Configuration& configuration,
                                       platform::AlertViewDelegate* alertDelegate, QObject* parent)
    : QObject(parent),
      mDefaults(defaults),
      mOpener(opener),
      mConfiguration(configuration),
      mAlertDelegate(alertDelegate),
      mDelayedCall(&platform::runloop::performAfterDelay)
{
}

void RatingAndPromotion::rateAccepted()
{
    // The flag is kept even when no program opens the store page.
    mDefaults.setBool(keys::RatedCurrentVersion, true);
    // The flag is written at once, before the opener is asked for the page.
    mDefaults.synchronize();
    mOpener.openURL(contact::reviewPageLinkForThisApp(mConfiguration));
}

void RatingAndPromotion::showFeedbackPrompt()
{
    mRejectAlertView = new platform::AlertView(QString(), kFeedbackMessage, mAlertDelegate,
                                               kFeedbackMailButton, {kFeedbackDeclineButton}, this);
    mRejectAlertView->show();
}

bool RatingAndPromotion::clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex)
{
    if (!alertView) return false;
    if (alertView == mRejectAlertView) {
        // Only index 0 sends mail, to the support address, but every tap on this alert counts as
        // handled.
        if (buttonIndex == 0) sendEmail(true);
        return true;
    }
    if (alertView == mDownloadOtherAlert) {
        // Any index but 0 opens the promoted app's store page, and only once an id has been read.
        if (buttonIndex != 0 && !mOtherAppID.isEmpty())
            mOpener.openURL(contact::reviewPageLink(
                mOtherAppID, platform::DeviceProfile::current().systemVersion, mConfiguration));
        return true;
    }
    return false;
}

void RatingAndPromotion::sendEmail(bool withRecipient)
{
    // A null composer leaves the previous mMailComposer in place.
    if (auto* composer =
            contact::presentAppMail(mOpener, mConfiguration, withRecipient, this, this))
        mMailComposer = composer;
}

void RatingAndPromotion::didFinishWithResult(platform::MailComposeViewController* controller,
                                             platform::MailComposeResult /*result*/,
                                             const QString& /*error*/)
{
    // The composer is dismissed whatever the result or error.
    if (controller) controller->dismiss(true);
}

void RatingAndPromotion::schedulePromotion(QObject* context, std::function<void()> preGetOtherApp)
{
    // The id is cleared on every call, even when a promotion is already scheduled and nothing new
    // is armed.
    mOtherAppID.clear();
    if (mPromotionScheduled) return;
    mPromotionScheduled = true;
    mDelayedCall(kPromotionDelayMs, context, std::move(preGetOtherApp));
}

platform::UrlConnection* RatingAndPromotion::doGetOtherApp()
{
    const int timeout = mConfiguration.value(platform::config::RequestTimeoutMs);
    mOtherConn =
        platform::UrlConnection::start(buildPromotionRequest(mConfiguration), this, timeout);
    return mOtherConn;
}

void RatingAndPromotion::didReceiveResponse(platform::UrlConnection* connection,
                                            const platform::UrlResponse& response)
{
    // Responses from any other connection are ignored, and so are responses that arrive after
    // mOtherConn has gone.
    if (!connection || connection != mOtherConn) return;
    // The body is never read.
    connection->cancel();
    const std::optional<PromotionAnswer> answer = readPromotionAnswer(response.header("Content"));
    if (!answer) return;
    // The id is kept even without a message, and only a non-empty message raises the alert.
    mOtherAppID = answer->appId;
    if (answer->message.isEmpty()) return;
    mDownloadOtherAlert = new platform::AlertView(QString(), answer->message, mAlertDelegate,
                                                  localized(QStringLiteral("Cancel")),
                                                  {localized(QStringLiteral("OK"))}, this);
    mDownloadOtherAlert->show();
}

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
