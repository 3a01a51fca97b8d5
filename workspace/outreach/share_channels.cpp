/*
 * Shows the share sheet built from shareChannels and sends each tapped row to its channel. The
 * four social rows get a social composer holding the recommendation text, or a Fail alert when no
 * composer can be made. The MMS row puts the text on the pasteboard and shows an alert that can
 * open the messages app. Sheet rows are indexed by ChannelRow, which has to follow the order of
 * shareChannels because the titles come from it. Only the MMS alert has this object as its
 * delegate, so only its dismissal emits alertDismissed.
 */
#include "share_channels.h"

#include <QUrl>

#include "contact/share_pages.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/network/url_opener.h"
#include "platform/widgets/pasteboard.h"
#include "platform/widgets/view_controller.h"
#include "workspace/outreach/share_rules.h"

using platform::localized;

namespace {
// The channels' rows in the sheet.
enum ChannelRow {
    // Each value is both the channel's index in shareChannels and its row in the sheet; reordering
    // one without the other sends taps to the wrong channel.
    FacebookRow = 0,
    MmsRow = 1,
    TwitterRow = 2,
    SinaWeiboRow = 3,
    TencentWeiboRow = 4
};
}  // namespace

ShareChannels::ShareChannels(platform::ViewController& screen, platform::UrlOpener& opener,
                             const platform::Configuration& configuration,
                             platform::Pasteboard& pasteboard, QObject* parent)
    : QObject(parent),
      mScreen(screen),
      mOpener(opener),
      mConfiguration(configuration),
      mPasteboard(pasteboard)
{
}

void ShareChannels::showShareActionSheet()
{
    QStringList titles;
    // Titles are string-table keys and are localized as the sheet is built.
    for (const ShareChannel& channel : shareChannels()) titles.append(localized(channel.titleKey));
    mShareSheet = new platform::ActionSheet(localized(kShareSheetTitle), this,
                                            localized(QStringLiteral("Cancel")), titles, this);
    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    // The sheet is anchored to a strip 49 high along the bottom of the device bounds: with 320 by
    // 480 bounds the rect is (0, 431, 320, 49).
    mShareSheet->showFromRect(QRectF(0, bounds.height() - 49, bounds.width(), 49), mScreen.view(),
                              true);
}

void ShareChannels::clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex)
{
    // Taps from any sheet other than the last one shown are ignored.
    if (!actionSheet || actionSheet != mShareSheet) return;
    switch (buttonIndex) {
    case FacebookRow:
        sharePhotoWithFacebook();
        break;
    case MmsRow:
        sharePhotosWithMMS();
        break;
    case TwitterRow:
        sharePhotoWithTwitter();
        break;
    case SinaWeiboRow:
        sharePhotoSinaWeibo();
        break;
    case TencentWeiboRow:
        sharePhotoTencentWeibo();
        break;
    default:
        break;  // the cancel button
    }
}

bool ShareChannels::sharePhotoWithType(platform::SocialService service)
{
    // The new composer is made before the old one is touched, so a failed attempt leaves a
    // composer that is already open in place.
    platform::SocialComposeViewController* composer =
        contact::composeShare(service, mConfiguration, mOpener, this);
    if (!composer) return false;
    // The composer last made is the one kept; an earlier one still open is closed.
    if (mShareVC) mShareVC->cancel();
    mShareVC = composer;
    composer->setInitialText(recommendationText(kSocialSentenceKey));
    composer->present(mScreen.view(), true);
    return true;
}

void ShareChannels::shareWithChannel(int index)
{
    // at() throws std::out_of_range outside 0 to 4, and the row constants stay within that range.
    const ShareChannel& channel = shareChannels().at(index);
    // Both the MMS entry, which has no service, and a service that gets its composer return here
    // without an alert.
    if (!channel.service || sharePhotoWithType(*channel.service)) return;
    // This alert has no delegate, so its dismissal does not emit alertDismissed.
    auto* fail =
        new platform::AlertView(localized(QStringLiteral("Fail")), localized(channel.loginHintKey),
                                nullptr, localized(QStringLiteral("OK")), {}, this);
    fail->show();
}

void ShareChannels::sharePhotoWithFacebook()
{
    shareWithChannel(FacebookRow);
}

void ShareChannels::sharePhotoWithTwitter()
{
    shareWithChannel(TwitterRow);
}

void ShareChannels::sharePhotoSinaWeibo()
{
    shareWithChannel(SinaWeiboRow);
}

void ShareChannels::sharePhotoTencentWeibo()
{
    shareWithChannel(TencentWeiboRow);
}

void ShareChannels::sharePhotosWithMMS()
{
    // The text goes onto the pasteboard before the alert shows, so it stays there even if the user
    // cancels.
    mPasteboard.setString(recommendationText(kMmsSentenceKey));
    mOpenMMSAlertView = new platform::AlertView(
        localized(kMmsAlertTitle), localized(kMmsAlertMessage), this,
        localized(QStringLiteral("Cancel")), {localized(kOpenMessageAppButton)}, this);
    mOpenMMSAlertView->show();
}

void ShareChannels::clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex)
{
    // Taps on any alert other than the last MMS alert are ignored.
    if (!alertView || alertView != mOpenMMSAlertView) return;
    // No recipient and no body: the user pastes the text there.
    if (buttonIndex == 1) mOpener.openURL(QUrl(QStringLiteral("sms:")));
}

void ShareChannels::didDismissWithButtonIndex(platform::AlertView* /*alertView*/,
                                              int /*buttonIndex*/)
{
    // Only the MMS alert names this object as its delegate, so only its dismissals arrive here.
    emit alertDismissed();
}
