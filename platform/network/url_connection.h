#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include "platform/core/run_loop.h"
#include "platform/network/http_exchange.h"
#include "platform/network/http_request.h"

namespace platform {

class UrlConnection;

// The head of an HTTP response.
struct UrlResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The value of the header `name` (case-insensitive), or a null array when absent.
    QByteArray header(const QByteArray& name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

// What a connection tells its delegate, always on the main thread and never from inside start().
// For one connection the order is: the response head (at most once: redirects are not followed,
// a 3xx is a reply like any other), data in pieces, then exactly one of finish or failure.
// Nothing arrives after cancel(). A callback may cancel this or any other connection and start
// new ones.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void didReceiveResponse(UrlConnection* connection, const UrlResponse& response) = 0;
    virtual void didReceiveData(UrlConnection* connection, const QByteArray& data) = 0;
    virtual void connectionDidFinishLoading(UrlConnection* connection) = 0;
    // The request ended without a complete reply: refused, reset, closed mid-body, timed out
    // (`error` is then UrlConnection::kTimedOut), host not found (kHostNotFound), a body longer
    // than the bound (begins with kReplyTooLong). `error` is a short reason that never holds the
    // URL's query.
    virtual void didFailWithError(UrlConnection* connection, const QString& error) = 0;
};

// One asynchronous HTTP exchange on the main run loop, over one process-wide network manager.
// The URL goes out as encoded, headers in the order given (a name given twice keeps its last
// value); nothing is cached, no cookie is sent or kept. A reply with an HTTP error status is a
// complete reply (it finishes, it does not fail).
//
// A connection deletes itself (deleteLater) once it has delivered its last event or has been
// cancelled, so holders keep it in a QPointer. cancel() is harmless on a finished connection
// and when called twice.
//
// Qt Network is loaded with the first connection that goes out (the network module, see
// platform/core/shared_module.h), on a worker thread; when it cannot be loaded, every connection
// fails as one that cannot reach its server would.
class UrlConnection final : public QObject, private HttpExchangeEvents {
    Q_OBJECT
public:
    // The deadline used unless a connection is given another: 60 s.
    static constexpr int kDefaultTimeoutMs = 60'000;
    // The largest reply body taken unless a connection is given another: 512 KiB, far above any
    // translation of a few hundred characters.
    static constexpr qint64 kDefaultMaxReplyBytes = 512 * 1024;
    // The failure reason of a request that met its deadline.
    static constexpr QLatin1String kTimedOut{"timed out"};
    // How the failure reason of a reply whose body passed `maxReplyBytes` begins (the bound
    // follows it).
    static constexpr QLatin1String kReplyTooLong{"the reply is longer than"};
    // The failure reasons of a host name that does not resolve and of a refused connection.
    static constexpr QLatin1String kHostNotFound = kHostNotFoundFailure;
    static constexpr QLatin1String kConnectionRefused = kConnectionRefusedFailure;

    // Makes and starts a connection; main thread only. `delegate` (may be null) must outlive it or
    // cancel it first. `timeoutMs` is the whole request's deadline, counted from now: a reply not
    // complete by then fails as timed out, however steadily its bytes arrive. `maxReplyBytes`
    // bounds the body: a longer one is cut off and fails, and no byte past the bound is delivered.
    // A value of 0 or less means the default for either.
    static UrlConnection* start(const HttpRequest& request, UrlConnectionDelegate* delegate,
                                int timeoutMs = kDefaultTimeoutMs,
                                qint64 maxReplyBytes = kDefaultMaxReplyBytes);

    void cancel();
    bool isFinished() const { return mDone; }
    const HttpRequest& request() const { return mRequest; }
    // The bound the body is held to (the default when 0 or less was given).
    qint64 maxReplyBytes() const { return mMaxReplyBytes; }

    ~UrlConnection() override;
    UrlConnection(const UrlConnection&) = delete;
    UrlConnection& operator=(const UrlConnection&) = delete;

private:
    UrlConnection(const HttpRequest& request, UrlConnectionDelegate* delegate, int timeoutMs,
                  qint64 maxReplyBytes);
    void begin();
    void startExchange();  // once the network module is in
    void failLater(const QString& error);
    void exchangeHeadArrived() override;
    void exchangeDataArrived() override;
    void exchangeEnded() override;
    // Each returns false when the connection has ended meanwhile (the delegate cancelled it).
    bool deliverHead();
    bool deliverData();
    void finish();
    void fail(const QString& error);
    // Fails with the reason of a reply longer than the bound (kReplyTooLong, then the bound).
    void failTooLong();
    // Marks the connection done and lets go of the reply; no callback follows.
    void release();

    HttpRequest mRequest;
    UrlConnectionDelegate* mDelegate;
    int mTimeoutMs;
    qint64 mMaxReplyBytes;
    qint64 mReceived = 0;
    Scheduler::TaskId mDeadline = 0;  // on the scheduler in force when it began; 0: none
    std::unique_ptr<HttpExchange> mExchange;
    bool mDone = false;
    bool mHeadDelivered = false;
};

}  // namespace platform
