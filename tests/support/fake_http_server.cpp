#include "fake_http_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/network/url_connection.h"
#include "wait.h"

namespace testsupport {

namespace {

// Past this a request head is treated as garbage rather than awaited.
constexpr qsizetype kMaxHeadBytes = 1 << 20;
// The path of `settle`'s own requests, which are answered but not recorded.
constexpr char kSentinelPath[] = "/.settle-sentinel";

// Any status not listed gets the phrase "Status". Only the number is taken from the reply, never
// checked against the list.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Header names are compared without regard to case, so "content-length" counts as
// "Content-Length".
bool hasHeader(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QByteArray replyHead(const CannedReply& reply)
{
    // For status 404 the first line is "HTTP/1.1 404 Not Found\r\n".
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    // Content-Length is added only when the caller gave neither it nor Transfer-Encoding. A 5-byte
    // body then gets "Content-Length: 5".
    if (!hasHeader(reply.headers, "Content-Length") &&
        !hasHeader(reply.headers, "Transfer-Encoding"))
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // "Connection: close" is the default, since respond closes the socket after each reply.
    if (!hasHeader(reply.headers, "Connection")) head += "Connection: close\r\n";
    return head + "\r\n";
}

// Parses a complete request head (without the blank line); false when it is not HTTP.
bool parseHead(const QByteArray& head, RecordedRequest& request)
{
    // The head is split on '\n' alone. The '\r' left at the end of each header line is cut off in
    // the loop below.
    const QList<QByteArray> lines = head.split('\n');
    // The request line must have exactly three parts, such as "GET /a?b=1 HTTP/1.1".
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty() ||
        !requestLine[2].startsWith("HTTP/"))
        return false;
    request.method = requestLine[0];
    request.target = requestLine[1];
    // A target of "/a?b=1" gives the path "/a" and the query "b=1". With no '?', the query is a
    // null array.
    const qsizetype mark = request.target.indexOf('?');
    request.path = mark < 0 ? request.target : request.target.left(mark);
    request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // A header line with no colon, or one that begins with a colon, makes the whole head
        // invalid, and read answers it with 400.
        if (colon <= 0) return false;
        // Values are trimmed, and repeated names are all kept in the order they came.
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}

}  // namespace

// The first header with a matching name wins. A missing header gives a null array, which read
// tests with isNull.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

CannedReply CannedReply::ok(const QByteArray& body, const HeaderList& headers)
{
    return withStatus(200, body, headers);
}

CannedReply CannedReply::withStatus(int status, const QByteArray& body, const HeaderList& headers)
{
    CannedReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = headers;
    return reply;
}

CannedReply CannedReply::neverAnswer()
{
    CannedReply reply;
    reply.mode = Mode::NeverAnswer;
    return reply;
}

CannedReply CannedReply::closeWithoutAnswer()
{
    CannedReply reply;
    reply.mode = Mode::CloseWithoutAnswer;
    return reply;
}

CannedReply CannedReply::dribble(const QByteArray& body, int intervalMs)
{
    // Dribble replies always carry status 200.
    CannedReply reply = ok(body);
    reply.mode = Mode::Dribble;
    reply.dribbleMs = intervalMs;
    return reply;
}

CannedReply CannedReply::closeMidBody(const QByteArray& body, const HeaderList& headers)
{
    // The Content-Length that replyHead adds is that of the full body, while respond sends only
    // half of it.
    CannedReply reply = ok(body, headers);
    reply.mode = Mode::CloseMidBody;
    return reply;
}

FakeHttpServer::FakeHttpServer()
    : mServer(std::make_unique<QTcpServer>()), mDefaultReply(CannedReply::withStatus(404))
{
    // The lambda's context is mServer, so the connection goes away with the server.
    QObject::connect(mServer.get(), &QTcpServer::newConnection, mServer.get(),
                     [this] { accept(); });
    // Port 0 lets the system choose a free port. If listening fails, the whole test process is
    // aborted.
    if (!mServer->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeHttpServer: cannot listen on 127.0.0.1: %s",
               qPrintable(mServer->errorString()));
}

FakeHttpServer::~FakeHttpServer()
{
    // Sockets die with the server; they must not call back into this half-destroyed object.
    for (QTcpSocket* socket : mServer->findChildren<QTcpSocket*>())
        socket->disconnect(mServer.get());
    // The server stops listening before it is deleted with its sockets.
    mServer->close();
    mServer.reset();
}

void FakeHttpServer::setReply(const QByteArray& method, const QByteArray& path,
                              const CannedReply& reply)
{
    // The key has the form "GET /path". With an empty method the key becomes " /path", which
    // replyFor tries for any method.
    mReplies.insert(method + ' ' + path, reply);
}

void FakeHttpServer::setDefaultReply(const CannedReply& reply)
{
    mDefaultReply = reply;
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    // pathAndQuery is appended as it stands, so it should start with '/'.
    return QUrl(QStringLiteral("http://%1%2").arg(hostAndPort(), pathAndQuery));
}

QString FakeHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

quint16 FakeHttpServer::port() const
{
    return mServer->serverPort();
}

RecordedRequest FakeHttpServer::lastRequest() const
{
    return mRequests.isEmpty() ? RecordedRequest() : mRequests.last();
}

bool FakeHttpServer::waitForRequests(int n, int timeoutMs) const
{
    return waitUntil([this, n] { return mRequests.size() >= n; }, timeoutMs);
}

// The port was free when the probe took it and is closed on return, so a connection to it should
// meet no listener.
quint16 FakeHttpServer::refusedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) qFatal("FakeHttpServer: no free port");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeHttpServer::accept()
{
    // The loop takes every connection that is waiting, not just one per signal.
    while (QTcpSocket* socket = mServer->nextPendingConnection()) {
        // Being present in mPending marks a socket whose request is not yet complete.
        mPending.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, mServer.get(),
                         [this, socket] { read(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, mServer.get(), [this, socket] {
            mPending.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came before the readyRead connection was made would never raise the signal,
        // so they are read here.
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void FakeHttpServer::read(QTcpSocket* socket)
{
    // Everything is read, even when it will be ignored, so the socket's buffer is emptied.
    // mBytesReceived counts those ignored bytes too.
    const QByteArray bytes = socket->readAll();
    mBytesReceived += bytes.size();
    if (!mPending.contains(socket)) return;  // its request is complete; later bytes are ignored
    QByteArray& buffer = mPending[socket];
    buffer += bytes;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // A head longer than 1 MiB with no blank line gets 400 rather than more waiting.
        if (buffer.size() > kMaxHeadBytes) {
            mPending.remove(socket);
            respond(socket, CannedReply::withStatus(400));
        }
        return;
    }

    RecordedRequest request;
    bool good = parseHead(buffer.left(headEnd), request);
    qsizetype length = 0;
    // With no Content-Length the length is 0. A value that is not a number clears good and leads
    // to 400.
    if (good && !request.header("Content-Length").isNull())
        length = request.header("Content-Length").trimmed().toLongLong(&good);
    // Chunked bodies are not read, and a negative length is refused.
    if (good && (length < 0 || !request.header("Transfer-Encoding").isNull())) good = false;
    if (!good) {
        mPending.remove(socket);
        respond(socket, CannedReply::withStatus(400));
        return;
    }
    // The 4 skips the "\r\n\r\n" that ends the head.
    const qsizetype bodyStart = headEnd + 4;
    // With Content-Length 10 and 6 body bytes so far, the buffer is kept and the next readyRead
    // adds the rest.
    if (buffer.size() - bodyStart < length) return;  // the rest of the body is still coming
    // Bytes beyond the stated length are dropped.
    request.body = buffer.mid(bodyStart, length);
    mPending.remove(socket);

    // The sentinel's request is answered but counted neither in mRequests nor in mRepliesDue.
    if (request.path == kSentinelPath) {
        respond(socket, CannedReply::ok("settled"));
        return;
    }
    mRequests.append(request);
    const CannedReply reply = replyFor(request);
    if (reply.delayMs > 0) {
        // Counted as due even when the client has gone and its socket with it.
        QTimer::singleShot(reply.delayMs, mServer.get(),
                           [this, socket = QPointer<QTcpSocket>(socket), reply] {
                               ++mRepliesDue;
                               // The QPointer is null once the socket has been deleted after its
                               // client disconnected.
                               if (socket) respond(socket, reply);
                           });
    } else {
        ++mRepliesDue;
        respond(socket, reply);
    }
}

bool FakeHttpServer::settle(int timeoutMs)
{
    // The sentinel only notes that its request ended, whether it finished or failed.
    struct Sentinel final : platform::UrlConnectionDelegate {
        void didReceiveResponse(platform::UrlConnection*, const platform::UrlResponse&) override {}
        void didReceiveData(platform::UrlConnection*, const QByteArray&) override {}
        void connectionDidFinishLoading(platform::UrlConnection*) override { ended = true; }
        void didFailWithError(platform::UrlConnection*, const QString&) override { ended = true; }
        bool ended = false;
    } sentinel;
    platform::HttpRequest request;
    request.url = url(QString::fromLatin1(kSentinelPath));
    QPointer<platform::UrlConnection> connection =
        platform::UrlConnection::start(request, &sentinel, timeoutMs);
    // Its deletion is posted after every event that was posted before it.
    const bool through =
        waitUntil([&] { return sentinel.ended && connection.isNull(); }, timeoutMs + 1000);
    // A connection still alive after the wait is cancelled, so it cannot call back into the
    // sentinel on this stack.
    if (connection) connection->cancel();
    return through;
}

void FakeHttpServer::respond(QTcpSocket* socket, const CannedReply& reply)
{
    switch (reply.mode) {
    case CannedReply::Mode::NeverAnswer:
        // The socket stays open with nothing written, so the client has to time out.
        return;
    case CannedReply::Mode::CloseWithoutAnswer:
        // Nothing is written, and the socket is closed below.
        break;
    case CannedReply::Mode::Answer:
        socket->write(replyHead(reply) + reply.body);
        break;
    case CannedReply::Mode::CloseMidBody:
        // A 10-byte body sends 5 bytes, while the head promises 10.
        socket->write(replyHead(reply) + reply.body.left(reply.body.size() / 2));
        break;
    case CannedReply::Mode::Dribble:
        socket->write(replyHead(reply));
        // dribble closes the socket itself after the last byte.
        dribble(socket, reply.body, reply.dribbleMs);
        return;
    }
    socket->disconnectFromHost();  // after what was written has gone out
}

void FakeHttpServer::dribble(QTcpSocket* socket, const QByteArray& rest, int intervalMs)
{
    // Once all bytes are out, the connection closes, as respond does for the other modes.
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // The timer's context is the socket, so no tick fires once the socket is deleted.
    QTimer::singleShot(intervalMs, socket, [this, socket, rest, intervalMs] {
        // Sending stops when the client has closed the connection.
        if (socket->state() != QAbstractSocket::ConnectedState) return;
        socket->write(rest.left(1));
        dribble(socket, rest.mid(1), intervalMs);
    });
}

CannedReply FakeHttpServer::replyFor(const RecordedRequest& request) const
{
    // An exact match on method and path is tried first, then a reply set for the path under any
    // method.
    if (const auto it = mReplies.constFind(request.method + ' ' + request.path);
        it != mReplies.cend())
        return *it;
    if (const auto it = mReplies.constFind(' ' + request.path); it != mReplies.cend()) return *it;
    return mDefaultReply;
}

}  // namespace testsupport
