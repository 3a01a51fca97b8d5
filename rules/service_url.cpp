#include "service_url.h"

QUrl serviceUrl(const QString& address, const QString& path)
{
    QString scheme = QStringLiteral("http");
    QString authority = address;
    if (const qsizetype mark = address.indexOf(QLatin1String("://")); mark >= 0) {
        scheme = address.left(mark).toLower();
        authority = address.mid(mark + 3);
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    }
    QUrl url;
    url.setScheme(scheme);
    url.setAuthority(authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    url.setPath(path, QUrl::StrictMode);
    return url;
}
