#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>  // alert_view.h holds its overlay in a QPointer<QWidget>

#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/social_composer.h"

namespace platform {
class Configuration;
class Pasteboard;
class UrlOpener;
class ViewController;
}  // namespace platform

// The main screen's share sheet and its channels: four social services through the social
// composer, and MMS through the pasteboard and the Messages app ("sms:").
//
// It is the delegate of its sheet and of the MMS alert and answers their taps itself; the MMS
// alert going away is reported by `alertDismissed`, so that the screen can cancel its requests as
// it does for every alert of it. Main thread only.
class ShareChannels final : public QObject,
                            public platform::AlertViewDelegate,
                            public platform::ActionSheetDelegate {
    Q_OBJECT
public:
    // `screen` is the main screen, over whose view the sheet and the composers show.
    ShareChannels(platform::ViewController& screen, platform::UrlOpener& opener,
                  const platform::Configuration& configuration, platform::Pasteboard& pasteboard,
                  QObject* parent = nullptr);

    // The "Share With" sheet, from the foot of the screen.
    void showShareActionSheet();
    // A tap on the share sheet: buttons 0 to 4 run their channel, the cancel button nothing.
    void clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex) override;

    // The composer for `service` with the recommendation text; false when the service is not
    // available.
    bool sharePhotoWithType(platform::SocialService service);
    void sharePhotoWithFacebook();
    void sharePhotoWithTwitter();
    void sharePhotoSinaWeibo();
    void sharePhotoTencentWeibo();
    void sharePhotosWithMMS();

    // A tap on the MMS alert: "Open Message App" opens "sms:".
    void clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    void didDismissWithButtonIndex(platform::AlertView* alertView, int buttonIndex) override;

    platform::ActionSheet* shareSheet() const { return mShareSheet; }
    platform::SocialComposeViewController* composer() const { return mShareVC; }
    platform::AlertView* openMMSAlert() const { return mOpenMMSAlertView; }

Q_SIGNALS:
    // The MMS alert has left the screen.
    void alertDismissed();

private:
    // One social channel: the composer, or the channel's "Please Login ..." alert.
    void shareWithChannel(int index);

    platform::ViewController& mScreen;
    platform::UrlOpener& mOpener;
    const platform::Configuration& mConfiguration;  // the share pages
    platform::Pasteboard& mPasteboard;

    QPointer<platform::ActionSheet> mShareSheet;
    QPointer<platform::SocialComposeViewController> mShareVC;
    QPointer<platform::AlertView> mOpenMMSAlertView;
};
