#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "platform/widgets/modal/social_composer.h"

namespace platform {
class Configuration;
class UrlOpener;
}  // namespace platform

namespace contact {

// The service's web share page with `text` filled in, or an invalid URL when the service has no
// web share page (the configuration's "<Service>SharePage" is empty or not an http(s) address).
// Facebook's page also gets the app's store page on the web as the link it shares.
QUrl sharePageUrl(platform::SocialService service, const QString& text,
                  const platform::Configuration& configuration);

// Whether the configuration names a web share page for `service`.
bool isShareAvailable(platform::SocialService service,
                      const platform::Configuration& configuration);

// A composer for `service` whose post opens the service's share page as `configuration` names it
// when the post is made; nullptr when the service has no share page. `configuration` outlives
// the composer.
platform::SocialComposeViewController* composeShare(platform::SocialService service,
                                                    const platform::Configuration& configuration,
                                                    platform::UrlOpener& opener,
                                                    QObject* parent = nullptr);

}  // namespace contact
