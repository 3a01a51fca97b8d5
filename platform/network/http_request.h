#pragma once

#include <cstring>

#include <arpa/inet.h>

#include <QByteArray>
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
    // QUrl keeps an address host in its canonical form ("127.1" reads as "127.0.0.1", brackets
    // gone), so the plain address parsers see what a connection would reach.
    const QByteArray text = host.toLatin1();
    unsigned char address[16];
    if (::inet_pton(AF_INET, text.constData(), address) == 1) return address[0] == 127;
    if (::inet_pton(AF_INET6, text.constData(), address) != 1) return false;
    static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr unsigned char kMappedV4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(address, kLoopback, 16) == 0) return true;
    return std::memcmp(address, kMappedV4, 12) == 0 && address[12] == 127;
}

}  // namespace platform
