#pragma once

#include <QObject>

namespace platform {
class Configuration;
class MailComposeViewController;
class MailComposeViewControllerDelegate;
class UrlOpener;
}  // namespace platform

namespace contact {

// The app's mail ("APP" as the subject), to the support address when `toSupport`, presented at
// once with `delegate` told of its end. Where the desktop has no mail program it shows the
// "Fail To Send Email" alert instead and answers nothing.
platform::MailComposeViewController* presentAppMail(
    platform::UrlOpener& opener, const platform::Configuration& configuration, bool toSupport,
    platform::MailComposeViewControllerDelegate* delegate, QObject* parent);

}  // namespace contact
