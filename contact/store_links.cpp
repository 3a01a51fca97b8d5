#include "store_links.h"

#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "rules/app_config.h"

namespace contact {

namespace {

// "itms-apps://<host>" from a configured host; an empty or unusable host gives an invalid URL,
// and a configured value can bring in no path or query of its own.
QUrl storeUrl(const QString& host)
{
    QUrl url;
    url.setScheme(QStringLiteral("itms-apps"));
    url.setAuthority(host.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return url;
}

}  // namespace

QUrl reviewPageLink(const QString& appId, const QString& systemVersion,
                    const platform::Configuration& configuration)
{
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(appId));
    if (platform::compareVersions(systemVersion, QStringLiteral("7.0")) < 0) {
        QUrl url = storeUrl(configuration.value(app_config::StoreReviewHost));
        if (url.isEmpty()) return {};
        url.setPath(QStringLiteral("/WebObjects/MZStore.woa/wa/viewContentsUserReviews"));
        url.setQuery(QStringLiteral("type=Purple+Software&id=") + id, QUrl::TolerantMode);
        return url;
    }
    QUrl url = storeUrl(configuration.value(app_config::StoreHost));
    if (url.isEmpty()) return {};
    url.setPath(QStringLiteral("/app/id") + id, QUrl::TolerantMode);
    return url;
}

QUrl reviewPageLinkForThisApp(const platform::Configuration& configuration)
{
    return reviewPageLink(configuration.value(app_config::StoreAppId),
                          platform::DeviceProfile::current().systemVersion, configuration);
}

}  // namespace contact
