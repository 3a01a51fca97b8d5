#include "platform/network/url_connection.h"

#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include "platform/core/console.h"
#include "platform/core/run_loop.h"
#include "platform/core/shared_module.h"

namespace platform {

namespace {

// Qt Network and what it brings (Kerberos among them) are loaded with the first connection, on a
// worker thread: loading and relocating them takes a few milliseconds that the main thread spends
// drawing meanwhile. Connections started before the module is in wait for it (main thread).
enum class ModuleState { NotLoaded, Loading, Loaded };
ModuleState g_moduleState = ModuleState::NotLoaded;
NetworkBackend* g_backend = nullptr;  // once Loaded; null when the module could not be loaded

QList<QPointer<UrlConnection>>& waitingForModule()
{
    static QList<QPointer<UrlConnection>> waiting;
    return waiting;
}

// Any thread; the first call loads the module.
NetworkBackend* loadBackend()
{
    static SharedModule module(QString::fromLatin1(kNetworkModuleName), kNetworkModuleEntry);
    static NetworkBackend* const loaded = []() -> NetworkBackend* {
        const auto entry = reinterpret_cast<NetworkBackendEntry>(module.entry());
        NetworkBackend* backend = entry ? entry(kNetworkBackendVersion) : nullptr;
        if (entry && !backend)
            CONSOLE << "The module" << module.loadedFrom()
                    << "was built for another version of the app: network requests fail";
        return backend;
    }();
    return loaded;
}

}  // namespace

QByteArray UrlResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

UrlConnection* UrlConnection::start(const HttpRequest& request, UrlConnectionDelegate* delegate,
                                    int timeoutMs, qint64 maxReplyBytes)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    auto* connection =
        new UrlConnection(request, delegate, timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs,
                          maxReplyBytes > 0 ? maxReplyBytes : kDefaultMaxReplyBytes);
    connection->begin();
    return connection;
}

UrlConnection::UrlConnection(const HttpRequest& request, UrlConnectionDelegate* delegate,
                             int timeoutMs, qint64 maxReplyBytes)
    : mRequest(request), mDelegate(delegate), mTimeoutMs(timeoutMs), mMaxReplyBytes(maxReplyBytes)
{
}

// Deleting the exchange aborts it.
UrlConnection::~UrlConnection() = default;

void UrlConnection::begin()
{
    // Only web requests leave through here: a URL that came from outside must never read a local
    // file or a resource of the app. Reported on a later pass, as every failure is.
    const QString scheme = mRequest.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        failLater(QStringLiteral("not an http or https URL"));
        return;
    }
    // The deadline counts from now, the module's loading included.
    mDeadline = Scheduler::current().schedule(mTimeoutMs, this, [this] {
        mDeadline = 0;
        if (!mDone) fail(kTimedOut);
    });
    if (g_moduleState == ModuleState::Loaded) {
        startExchange();
        return;
    }
    waitingForModule().append(this);
    if (g_moduleState == ModuleState::Loading) return;
    g_moduleState = ModuleState::Loading;
    QObject* mainThread = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([mainThread] {
        NetworkBackend* backend = loadBackend();
        runloop::postToMainThread(mainThread, [backend] {
            g_backend = backend;
            g_moduleState = ModuleState::Loaded;
            const QList<QPointer<UrlConnection>> waiting = std::exchange(waitingForModule(), {});
            for (const QPointer<UrlConnection>& connection : waiting)
                if (connection && !connection->mDone) connection->startExchange();
        });
    });
}

void UrlConnection::startExchange()
{
    if (!g_backend) {
        fail(QStringLiteral("the network module could not be loaded"));
        return;
    }
    // Qt stops reading while its buffer is full, so memory stays bounded by the cap even when the
    // main thread is slow to drain it.
    mExchange.reset(g_backend->startExchange(mRequest, mMaxReplyBytes + 1, this));
}

void UrlConnection::failLater(const QString& error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!mDone) fail(error);
        },
        Qt::QueuedConnection);
}

void UrlConnection::cancel()
{
    if (mDone) return;
    release();
}

void UrlConnection::release()
{
    mDone = true;
    // Ids are unique across schedulers: should the scheduler have changed since, this cancels
    // nothing, and the deadline, bound to this connection, runs into a connection that is done.
    if (mDeadline) Scheduler::current().cancel(mDeadline);
    mDeadline = 0;
    mExchange.reset();  // aborts it; no event follows
    deleteLater();
}

void UrlConnection::exchangeHeadArrived()
{
    if (mDone || !mExchange) return;
    deliverHead();
}

void UrlConnection::exchangeDataArrived()
{
    if (mDone || !mExchange) return;
    if (!deliverHead()) return;
    deliverData();
}

void UrlConnection::exchangeEnded()
{
    if (mDone || !mExchange) return;
    const QString failure = mExchange->failure();
    if (failure.isEmpty()) {
        if (!deliverHead() || !deliverData()) return;
        finish();
    } else {
        fail(failure);
    }
}

bool UrlConnection::deliverHead()
{
    if (mHeadDelivered) return true;
    mHeadDelivered = true;
    const qint64 length = mExchange->declaredLength();
    if (length > mMaxReplyBytes) {
        failTooLong();
        return false;
    }
    UrlResponse response;
    response.statusCode = mExchange->statusCode();
    response.headers = mExchange->headers();
    if (!mDelegate) return true;
    const QPointer<UrlConnection> self(this);
    mDelegate->didReceiveResponse(this, response);
    return self && !mDone;
}

bool UrlConnection::deliverData()
{
    const QByteArray data = mExchange->readAll();
    mReceived += data.size();
    if (mReceived > mMaxReplyBytes) {
        failTooLong();
        return false;
    }
    if (data.isEmpty() || !mDelegate) return true;
    const QPointer<UrlConnection> self(this);
    mDelegate->didReceiveData(this, data);
    return self && !mDone;
}

void UrlConnection::finish()
{
    // Released before the call: the delegate may run a nested loop that deletes this.
    release();
    if (mDelegate) mDelegate->connectionDidFinishLoading(this);
}

void UrlConnection::failTooLong()
{
    fail(QStringLiteral("%1 %2 bytes").arg(kReplyTooLong).arg(mMaxReplyBytes));
}

void UrlConnection::fail(const QString& error)
{
    CONSOLE << "URL connection failed:" << QString::fromLatin1(mRequest.method)
            << loggableUrl(mRequest.url) << "-" << error;
    release();
    if (mDelegate) mDelegate->didFailWithError(this, error);
}

}  // namespace platform
