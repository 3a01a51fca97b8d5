#include "platform/network/url_connection.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include "platform/core/console.h"
#include "platform/core/run_loop.h"

namespace platform {

namespace {

// The one manager of the process, made on first use on the main thread. It dies with the
// application object, taking any reply still open with it.
QNetworkAccessManager& manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *shared;
}

// Qt turns an HTTP error status into a reply error; for the app such a reply is complete.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

// The URL as it may be written to the console: no user info, no query, no fragment.
QString safeUrl(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Qt's error texts may quote the whole URL; a query can hold a key, so it is cut out.
QString scrubbed(QString text, const QUrl& url)
{
    const QString safe = safeUrl(url);
    for (const QString& form : {url.toString(QUrl::FullyEncoded), url.toString(),
                                url.toDisplayString(), QString::fromLatin1(url.toEncoded())}) {
        if (!form.isEmpty()) text.replace(form, safe);
    }
    for (const QString& query : {url.query(QUrl::FullyEncoded), url.query(QUrl::PrettyDecoded),
                                 url.query(QUrl::FullyDecoded)}) {
        if (!query.isEmpty()) text.replace(query, QStringLiteral("..."));
    }
    return text;
}

QString describe(QNetworkReply* reply, const QUrl& url)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection before the reply was complete");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    default:
        return scrubbed(reply->errorString(), url);
    }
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

UrlConnection::~UrlConnection()
{
    if (mReply) {
        mReply->disconnect(this);
        mReply->abort();
        mReply->deleteLater();
    }
}

void UrlConnection::begin()
{
    // Only web requests leave through here: a URL that came from outside must never read a local
    // file or a resource of the app. Reported on a later pass, as every failure is.
    const QString scheme = mRequest.url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!mDone) fail(QStringLiteral("not an http or https URL"));
            },
            Qt::QueuedConnection);
        return;
    }
    // The QUrl goes in untouched: the HTTP layer writes it out with toEncoded(), which keeps the
    // percent-encoding the request was built with.
    QNetworkRequest request(mRequest.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // The deadline below covers the whole exchange; Qt's own transfer time-out would restart with
    // every byte, so a server that dribbles could hold the request open for ever.
    request.setTransferTimeout(0);
    for (const auto& [name, value] : mRequest.headers) request.setRawHeader(name, value);

    const QByteArray method = mRequest.method.toUpper();
    // Qt would add this same default for a body without a type, with a warning on the console.
    if ((method == "POST" || method == "PUT") && mRequest.header("Content-Type").isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));

    QNetworkAccessManager& nam = manager();
    QNetworkReply* reply = nullptr;
    if (method == "GET" && mRequest.body.isEmpty())
        reply = nam.get(request);
    else if (method == "HEAD" && mRequest.body.isEmpty())
        reply = nam.head(request);
    else if (method == "POST")
        reply = nam.post(request, mRequest.body);
    else if (method == "PUT")
        reply = nam.put(request, mRequest.body);
    else if (method == "DELETE" && mRequest.body.isEmpty())
        reply = nam.deleteResource(request);
    else
        reply = nam.sendCustomRequest(request, mRequest.method, mRequest.body);

    mReply = reply;
    // Qt stops reading from the socket while its buffer is full, so memory stays bounded by the
    // cap even when the main thread is slow to drain it.
    reply->setReadBufferSize(mMaxReplyBytes + 1);
    mDeadline = Scheduler::current().schedule(mTimeoutMs, this, [this] {
        mDeadline = 0;
        if (!mDone) fail(QStringLiteral("timed out"));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &UrlConnection::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &UrlConnection::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UrlConnection::onFinished);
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
    if (mReply) {
        // Disconnected first: abort() reports its own finish synchronously.
        mReply->disconnect(this);
        mReply->abort();
        mReply->deleteLater();
        mReply = nullptr;
    }
    deleteLater();
}

void UrlConnection::onMetaDataChanged()
{
    if (mDone || !mReply) return;
    if (mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) deliverHead();
}

void UrlConnection::onReadyRead()
{
    if (mDone || !mReply) return;
    if (!deliverHead()) return;
    deliverData();
}

void UrlConnection::onFinished()
{
    if (mDone || !mReply) return;
    const QNetworkReply::NetworkError error = mReply->error();
    const bool hasStatus = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::NoError || (hasStatus && isHttpStatusError(error))) {
        if (!deliverHead() || !deliverData()) return;
        finish();
    } else {
        fail(describe(mReply, mRequest.url));
    }
}

bool UrlConnection::deliverHead()
{
    if (mHeadDelivered) return true;
    mHeadDelivered = true;
    bool declared = false;
    const qint64 length =
        mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
    if (declared && length > mMaxReplyBytes) {
        fail(QStringLiteral("the reply is longer than %1 bytes").arg(mMaxReplyBytes));
        return false;
    }
    UrlResponse response;
    response.statusCode = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = mReply->rawHeaderPairs();
    if (!mDelegate) return true;
    const QPointer<UrlConnection> self(this);
    mDelegate->didReceiveResponse(this, response);
    return self && !mDone;
}

bool UrlConnection::deliverData()
{
    const QByteArray data = mReply->readAll();
    mReceived += data.size();
    if (mReceived > mMaxReplyBytes) {
        fail(QStringLiteral("the reply is longer than %1 bytes").arg(mMaxReplyBytes));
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

void UrlConnection::fail(const QString& error)
{
    CONSOLE << "URL connection failed:" << QString::fromLatin1(mRequest.method)
            << safeUrl(mRequest.url) << "-" << error;
    release();
    if (mDelegate) mDelegate->didFailWithError(this, error);
}

}  // namespace platform
