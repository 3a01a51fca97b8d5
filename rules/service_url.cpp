#include "service_url.h"

QUrl serviceUrl(const QString& authority, const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setAuthority(authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    url.setPath(path, QUrl::StrictMode);
    return url;
}
