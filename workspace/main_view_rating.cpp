// The main screen's one alert handler and its promotion request; what they do lives in
// RatingAndPromotion and ShareChannels.
#include "main_view_controller.h"

#include "platform/core/configuration.h"
#include "platform/core/run_loop.h"
#include "platform/network/url_opener.h"
#include "rating_and_promotion.h"
#include "share_channels.h"
#include "store/common_action_class.h"

RatingAndPromotion& MainViewController::rating()
{
    if (!mRating)
        mRating = new RatingAndPromotion(store().defaults(), *mServices.urlOpener,
                                         *mServices.configuration, this, this);
    return *mRating;
}

// In this order: the MMS offer, the rating prompt, the feedback prompt, the promotion alert.
// Other alerts of the screen (progress, notices) get nothing here.
void MainViewController::clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex)
{
    if (!alertView || sharing().clickedButtonAtIndex(alertView, buttonIndex)) return;
    if (alertView == mRateAlertView) {
        if (buttonIndex != 0)
            rating().rateAccepted();
        else
            rating().showFeedbackPrompt();
        return;
    }
    rating().clickedButtonAtIndex(alertView, buttonIndex);
}

void MainViewController::preGetOtherApp()
{
    platform::runloop::postToMainThread(this, [this] { doGetOtherApp(); });
}

void MainViewController::doGetOtherApp()
{
    mOtherConn = rating().doGetOtherApp();
}
