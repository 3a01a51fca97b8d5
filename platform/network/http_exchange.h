#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "platform/network/http_request.h"

// The seam between a URL connection and the network module (libparlance_network.so), the one
// part of the platform built on Qt Network, loaded with the first connection. Classes with
// virtual functions only, and inline helpers: the module and the program share no symbol.

namespace platform {

// The failure reasons a caller tells apart (`HttpExchange::failure`).
inline constexpr QLatin1String kHostNotFoundFailure{"host not found"};
inline constexpr QLatin1String kConnectionRefusedFailure{"connection refused"};

// What an exchange tells its connection, on the main thread, as the reply comes in. Never from
// inside startExchange(), and nothing after the exchange has been deleted.
class HttpExchangeEvents {
public:
    virtual void exchangeHeadArrived() = 0;  // the status line and the headers are in
    virtual void exchangeDataArrived() = 0;  // more of the body can be read
    virtual void exchangeEnded() = 0;        // the exchange is over: see failure()

protected:
    ~HttpExchangeEvents() = default;
};

// One HTTP exchange in flight. Deleting it aborts it.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    // Whether the reply's status line has arrived.
    virtual bool hasStatus() const = 0;
    virtual int statusCode() const = 0;
    virtual QList<QPair<QByteArray, QByteArray>> headers() const = 0;
    // The length the reply declares for its body; -1 when it declares none.
    virtual qint64 declaredLength() const = 0;
    // The body received since the last call.
    virtual QByteArray readAll() = 0;
    // Once ended: empty when the reply is complete (a reply with an HTTP error status is
    // complete), else a short reason that never holds the URL's query ("connection refused",
    // "host not found", "timed out", the server closed the connection early, ...).
    virtual QString failure() const = 0;
};

// The network module's interface.
class NetworkBackend {
public:
    // Sends `request` (an http or https URL) over the process's one network manager: the URL as
    // encoded, the headers in the order given, no cache, no cookies, redirects not followed, no
    // transfer time-out of its own. At most `readBufferSize` bytes are held unread.
    virtual HttpExchange* startExchange(const HttpRequest& request, qint64 readBufferSize,
                                        HttpExchangeEvents* events) = 0;

protected:
    ~NetworkBackend() = default;
};

// The module's one export: its interface when it was built for `interfaceVersion`, else null.
constexpr int kNetworkBackendVersion = 1;
constexpr char kNetworkModuleName[] = "parlance_network";
constexpr char kNetworkModuleEntry[] = "parlance_network_backend";
using NetworkBackendEntry = NetworkBackend* (*)(int interfaceVersion);

// The URL as it may be written to the console: no user info, no query, no fragment. One without
// a scheme or a host is not written at all: read as a path, its query (the user's text, a key)
// would be written whole.
inline QString loggableUrl(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return QStringLiteral("(a URL without a scheme or host)");
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

}  // namespace platform
