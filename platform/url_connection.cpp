#include "url_connection.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include "console.h"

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
    : m_request(request),
      m_delegate(delegate),
      m_timeoutMs(timeoutMs),
      m_maxReplyBytes(maxReplyBytes)
{
}

UrlConnection::~UrlConnection()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UrlConnection::begin()
{
    // The QUrl goes in untouched: the HTTP layer writes it out with toEncoded(), which keeps the
    // percent-encoding the request was built with.
    QNetworkRequest request(m_request.url);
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
    for (const auto& [name, value] : m_request.headers)
        request.setRawHeader(name, value);

    const QByteArray method = m_request.method.toUpper();
    // Qt would add this same default for a body without a type, with a warning on the console.
    if ((method == "POST" || method == "PUT") && m_request.header("Content-Type").isNull())
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));

    QNetworkAccessManager& nam = manager();
    QNetworkReply* reply = nullptr;
    if (method == "GET" && m_request.body.isEmpty())
        reply = nam.get(request);
    else if (method == "HEAD" && m_request.body.isEmpty())
        reply = nam.head(request);
    else if (method == "POST")
        reply = nam.post(request, m_request.body);
    else if (method == "PUT")
        reply = nam.put(request, m_request.body);
    else if (method == "DELETE" && m_request.body.isEmpty())
        reply = nam.deleteResource(request);
    else
        reply = nam.sendCustomRequest(request, m_request.method, m_request.body);

    m_reply = reply;
    // Qt stops reading from the socket while its buffer is full, so memory stays bounded by the
    // cap even when the main thread is slow to drain it.
    reply->setReadBufferSize(m_maxReplyBytes + 1);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (!m_done) fail(QStringLiteral("timed out"));
    });
    m_deadline->start(m_timeoutMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, &UrlConnection::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &UrlConnection::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UrlConnection::onFinished);
}

void UrlConnection::cancel()
{
    if (m_done) return;
    release();
}

void UrlConnection::release()
{
    m_done = true;
    if (m_deadline) m_deadline->stop();
    if (m_reply) {
        // Disconnected first: abort() reports its own finish synchronously.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    deleteLater();
}

void UrlConnection::onMetaDataChanged()
{
    if (m_done || !m_reply) return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) deliverHead();
}

void UrlConnection::onReadyRead()
{
    if (m_done || !m_reply) return;
    if (!deliverHead()) return;
    deliverData();
}

void UrlConnection::onFinished()
{
    if (m_done || !m_reply) return;
    const QNetworkReply::NetworkError error = m_reply->error();
    const bool hasStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (error == QNetworkReply::NoError || (hasStatus && isHttpStatusError(error))) {
        if (!deliverHead() || !deliverData()) return;
        finish();
    } else {
        fail(describe(m_reply, m_request.url));
    }
}

bool UrlConnection::deliverHead()
{
    if (m_headDelivered) return true;
    m_headDelivered = true;
    bool declared = false;
    const qint64 length =
        m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
    if (declared && length > m_maxReplyBytes) {
        fail(QStringLiteral("the reply is longer than %1 bytes").arg(m_maxReplyBytes));
        return false;
    }
    UrlResponse response;
    response.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = m_reply->rawHeaderPairs();
    if (!m_delegate) return true;
    const QPointer<UrlConnection> self(this);
    m_delegate->didReceiveResponse(this, response);
    return self && !m_done;
}

bool UrlConnection::deliverData()
{
    const QByteArray data = m_reply->readAll();
    m_received += data.size();
    if (m_received > m_maxReplyBytes) {
        fail(QStringLiteral("the reply is longer than %1 bytes").arg(m_maxReplyBytes));
        return false;
    }
    if (data.isEmpty() || !m_delegate) return true;
    const QPointer<UrlConnection> self(this);
    m_delegate->didReceiveData(this, data);
    return self && !m_done;
}

void UrlConnection::finish()
{
    // Released before the call: the delegate may run a nested loop that deletes this.
    release();
    if (m_delegate) m_delegate->connectionDidFinishLoading(this);
}

void UrlConnection::fail(const QString& error)
{
    CONSOLE << "URL connection failed:" << QString::fromLatin1(m_request.method)
            << safeUrl(m_request.url) << "-" << error;
    release();
    if (m_delegate) m_delegate->didFailWithError(this, error);
}

}  // namespace platform
