/*
 * Opens a mail composer with a localized "APP" subject and, when `toSupport` is set, the
 * configured support address as its only recipient. If the platform reports it cannot send mail,
 * it instead shows a localized failure alert owned by `parent` and returns nullptr, so no composer
 * is built.
 */
#include "app_mail.h"

#include "platform/core/configuration.h"
#include "platform/core/localization.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/mail_composer.h"
#include "rules/app_config.h"

namespace contact {

platform::MailComposeViewController* presentAppMail(
    platform::UrlOpener& opener, const platform::Configuration& configuration, bool toSupport,
    platform::MailComposeViewControllerDelegate* delegate, QObject* parent)
{
    // Checked before anything is built, so when mail cannot be sent the delegate is never attached
    // and will hear nothing.
    if (!platform::MailComposeViewController::canSendMail()) {
        auto* fail = new platform::AlertView(
            platform::localized(QStringLiteral("Fail")),
            platform::localized(
                QStringLiteral("Fail To Send Email, Maybe you have not setted the Email Account")),
            nullptr, platform::localized(QStringLiteral("OK")), {}, parent);
        fail->show();
        return nullptr;
    }
    auto* composer = new platform::MailComposeViewController(opener, parent);
    composer->setMailComposeDelegate(delegate);
    composer->setSubject(platform::localized(QStringLiteral("APP")));
    // Without `toSupport`, the recipients are left as the composer starts them.
    if (toSupport) composer->setToRecipients({configuration.value(app_config::SupportMailAddress)});
    // The delegate is set before presenting, so it is already in place for anything the composer
    // reports once shown.
    composer->present(true);
    return composer;
}

}  // namespace contact
