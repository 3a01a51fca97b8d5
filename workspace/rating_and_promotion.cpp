#include "rating_and_promotion.h"

#include "platform/configuration.h"
#include "platform/defaults.h"
#include "platform/device.h"
#include "platform/localization.h"
#include "platform/run_loop.h"
#include "platform/url_opener.h"
#include "store/settings_keys.h"
#include "workspace/rating_rules.h"

using platform::localized;

RatingAndPromotion::RatingAndPromotion(platform::Defaults& defaults, platform::UrlOpener& opener,
                                       const platform::Configuration& configuration,
                                       platform::AlertViewDelegate* alertDelegate, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_opener(opener),
      m_configuration(configuration),
      m_alertDelegate(alertDelegate),
      m_delayedCall(&platform::runloop::performAfterDelay)
{
}

void RatingAndPromotion::rateAccepted()
{
    // The flag is kept even when no program opens the store page.
    m_defaults.setBool(keys::RatedCurrentVersion, true);
    m_defaults.synchronize();
    m_opener.openURL(platform::reviewPageLinkForThisApp(m_configuration));
}

void RatingAndPromotion::showFeedbackPrompt()
{
    mRejectAlertView = new platform::AlertView(QString(), kFeedbackMessage, m_alertDelegate,
                                               kFeedbackMailButton, {kFeedbackDeclineButton}, this);
    mRejectAlertView->show();
}

bool RatingAndPromotion::clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex)
{
    if (!alertView) return false;
    if (alertView == mRejectAlertView) {
        if (buttonIndex == 0) sendEmail(true);
        return true;
    }
    if (alertView == mDownloadOtherAlert) {
        if (buttonIndex != 0 && !mOtherAppID.isEmpty())
            m_opener.openURL(platform::reviewPageLink(
                mOtherAppID, platform::DeviceProfile::current().systemVersion, m_configuration));
        return true;
    }
    return false;
}

void RatingAndPromotion::sendEmail(bool withRecipient)
{
    if (auto* composer =
            platform::presentAppMail(m_opener, m_configuration, withRecipient, this, this))
        m_mailComposer = composer;
}

void RatingAndPromotion::didFinishWithResult(platform::MailComposeViewController* controller,
                                             platform::MailComposeResult /*result*/,
                                             const QString& /*error*/)
{
    if (controller) controller->dismiss(true);
}

void RatingAndPromotion::schedulePromotion(QObject* context, std::function<void()> preGetOtherApp)
{
    mOtherAppID.clear();
    if (m_promotionScheduled) return;
    m_promotionScheduled = true;
    m_delayedCall(kPromotionDelayMs, context, std::move(preGetOtherApp));
}

platform::UrlConnection* RatingAndPromotion::doGetOtherApp()
{
    const int timeout = m_configuration.value(platform::config::RequestTimeoutMs);
    mOtherConn =
        platform::UrlConnection::start(buildPromotionRequest(m_configuration), this, timeout);
    return mOtherConn;
}

void RatingAndPromotion::didReceiveResponse(platform::UrlConnection* connection,
                                            const platform::UrlResponse& response)
{
    if (!connection || connection != mOtherConn) return;
    // The body is never read.
    connection->cancel();
    const std::optional<PromotionAnswer> answer = readPromotionAnswer(response.header("Content"));
    if (!answer) return;
    mOtherAppID = answer->appId;
    if (answer->message.isEmpty()) return;
    mDownloadOtherAlert = new platform::AlertView(QString(), answer->message, m_alertDelegate,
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
