#pragma once

#include <QString>
#include <QUrl>

namespace platform {
class Configuration;
}

namespace contact {

// The store's page for an app: below system version 7.0 its review list, from 7.0 on the app's
// page (the versions compared as numbers). The hosts are the configuration's "StoreReviewHost"
// and "StoreHost". The id is put in escaped, so that whatever it holds it stays one value of
// the link; an id of digits is unchanged.
QUrl reviewPageLink(const QString& appId, const QString& systemVersion,
                    const platform::Configuration& configuration);
// The link for the configured app id ("StoreAppId") on this run's device.
QUrl reviewPageLinkForThisApp(const platform::Configuration& configuration);

}  // namespace contact
