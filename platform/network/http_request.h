#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QUrl>

namespace platform {

// One HTTP request as the app builds it: plain data, so that building a request can be tested
// without a network. Headers are sent in the order given.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
        return {};
    }
    friend bool operator==(const HttpRequest&, const HttpRequest&) = default;
};

// Whether a credential (a key or a token) may travel to `url`: over https, or over plain http to
// this machine only (a loopback address or "localhost"). Anywhere else it would cross the network
// in the clear.
inline bool mayCarryCredential(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace platform
