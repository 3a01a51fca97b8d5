#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>  // alert_view.h holds its overlay in a QPointer<QWidget>

#include "platform/widgets/action_sheet.h"
#include "platform/widgets/alert_view.h"
#include "platform/widgets/social_composer.h"

namespace platform {
class Configuration;
class UrlOpener;
class ViewController;
}  // namespace platform

// The main screen's share sheet and its channels: four social services through the social
// composer, and MMS through the pasteboard and the Messages app ("sms:").
//
// The sheet and the MMS alert have the main screen as their delegate (the MMS alert's going away
// cancels the screen's requests like every alert of it); the screen hands their taps back here.
// Main thread only.
class ShareChannels final : public QObject {
    Q_OBJECT
public:
    ShareChannels(platform::ViewController& screen, platform::UrlOpener& opener,
                  const platform::Configuration& configuration,
                  platform::AlertViewDelegate* alertDelegate,
                  platform::ActionSheetDelegate* sheetDelegate, QObject* parent = nullptr);

    // The "Share With" sheet, from the foot of the screen.
    void showShareActionSheet();
    // A tap on a sheet of the main screen: for the share sheet, buttons 0 to 4 run their channel
    // and the cancel button nothing. False when the sheet is not the share sheet.
    bool clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex);

    // The composer for `service` with the recommendation text; false when the service is not
    // available.
    bool sharePhotoWithType(platform::SocialService service);
    void sharePhotoWithFacebook();
    void sharePhotoWithTwitter();
    void sharePhotoSinaWeibo();
    void sharePhotoTencentWeibo();
    void sharePhotosWithMMS();

    // A tap on an alert of the main screen: for the MMS alert, "Open Message App" opens "sms:".
    // False when the alert is not the MMS alert.
    bool clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex);

    platform::ActionSheet* shareSheet() const { return mShareSheet; }
    platform::SocialComposeViewController* composer() const { return mShareVC; }
    platform::AlertView* openMMSAlert() const { return mOpenMMSAlertView; }

private:
    // One social channel: the composer, or the channel's "Please Login ..." alert.
    void shareWithChannel(int index);

    platform::ViewController& mScreen;
    platform::UrlOpener& mOpener;
    const platform::Configuration& mConfiguration;  // the share pages
    platform::AlertViewDelegate* mAlertDelegate;
    platform::ActionSheetDelegate* mSheetDelegate;

    QPointer<platform::ActionSheet> mShareSheet;
    QPointer<platform::SocialComposeViewController> mShareVC;
    QPointer<platform::AlertView> mOpenMMSAlertView;
};
