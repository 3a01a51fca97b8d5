// The network module: HTTP exchanges over Qt Network, loaded with the first URL connection.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "platform/network/http_exchange.h"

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

// Qt's error texts may quote the whole URL; a query can hold a key, so it is cut out.
QString scrubbed(QString text, const QUrl& url)
{
    const QString safe = loggableUrl(url);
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
        return kConnectionRefusedFailure;
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection before the reply was complete");
    case QNetworkReply::HostNotFoundError:
        return kHostNotFoundFailure;
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    default:
        return scrubbed(reply->errorString(), url);
    }
}

class QtHttpExchange final : public HttpExchange {
public:
    QtHttpExchange(QNetworkReply* reply, const QUrl& url, HttpExchangeEvents* events)
        : mReply(reply), mUrl(url)
    {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &mContext, [this, events] {
            if (hasStatus()) events->exchangeHeadArrived();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &mContext,
                         [events] { events->exchangeDataArrived(); });
        QObject::connect(reply, &QNetworkReply::finished, &mContext,
                         [events] { events->exchangeEnded(); });
    }
    ~QtHttpExchange() override
    {
        if (!mReply) return;
        // Disconnected first: abort() reports its own finish synchronously.
        mReply->disconnect(&mContext);
        mReply->abort();
        mReply->deleteLater();
    }

    bool hasStatus() const override
    {
        return mReply && mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }
    int statusCode() const override
    {
        return mReply ? mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }
    QList<QPair<QByteArray, QByteArray>> headers() const override
    {
        return mReply ? mReply->rawHeaderPairs() : QList<QPair<QByteArray, QByteArray>>{};
    }
    qint64 declaredLength() const override
    {
        if (!mReply) return -1;
        bool declared = false;
        const qint64 length =
            mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declared);
        return declared ? length : -1;
    }
    QByteArray readAll() override { return mReply ? mReply->readAll() : QByteArray(); }
    QString failure() const override
    {
        if (!mReply) return QStringLiteral("the reply was lost");
        const QNetworkReply::NetworkError error = mReply->error();
        if (error == QNetworkReply::NoError || (hasStatus() && isHttpStatusError(error))) return {};
        return describe(mReply, mUrl);
    }

private:
    QObject mContext;  // the receiver of the reply's signals
    QPointer<QNetworkReply> mReply;
    QUrl mUrl;
};

class QtNetworkBackend final : public NetworkBackend {
public:
    HttpExchange* startExchange(const HttpRequest& source, qint64 readBufferSize,
                                HttpExchangeEvents* events) override
    {
        // The QUrl goes in untouched: the HTTP layer writes it out with toEncoded(), which keeps
        // the percent-encoding the request was built with.
        QNetworkRequest request(source.url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        // The connection's own deadline covers the whole exchange; Qt's transfer time-out would
        // restart with every byte, so a server that dribbles could hold the request for ever.
        request.setTransferTimeout(0);
        for (const auto& [name, value] : source.headers) request.setRawHeader(name, value);

        const QByteArray method = source.method.toUpper();
        // Qt would add this same default for a body without a type, with a console warning.
        if ((method == "POST" || method == "PUT") && source.header("Content-Type").isNull())
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));

        QNetworkAccessManager& nam = manager();
        QNetworkReply* reply = nullptr;
        if (method == "GET" && source.body.isEmpty())
            reply = nam.get(request);
        else if (method == "HEAD" && source.body.isEmpty())
            reply = nam.head(request);
        else if (method == "POST")
            reply = nam.post(request, source.body);
        else if (method == "PUT")
            reply = nam.put(request, source.body);
        else if (method == "DELETE" && source.body.isEmpty())
            reply = nam.deleteResource(request);
        else
            reply = nam.sendCustomRequest(request, source.method, source.body);

        // Qt stops reading from the socket while its buffer is full, so memory stays bounded by
        // the caller's cap even when the main thread is slow to drain it.
        reply->setReadBufferSize(readBufferSize);
        return new QtHttpExchange(reply, source.url, events);
    }
};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) platform::NetworkBackend*
parlance_network_backend(int interfaceVersion)
{
    static platform::QtNetworkBackend backend;
    return interfaceVersion == platform::kNetworkBackendVersion ? &backend : nullptr;
}
