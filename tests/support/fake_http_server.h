#pragma once

#include <memory>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the server, byte for byte where it matters.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;   // the request target as sent: path and query, still encoded
    QByteArray path;     // the target before "?"
    QByteArray query;    // the raw text after "?" (empty when there is none)
    HeaderList headers;  // in the order sent
    QByteArray body;

    // The value of the first header `name` (case-insensitive), or a null array when absent.
    QByteArray header(const QByteArray& name) const;
};

// What the server does with a request.
struct CannedReply {
    enum class Mode {
        Answer,              // the whole reply
        NeverAnswer,         // keep the connection open and send nothing
        CloseWithoutAnswer,  // close the connection at once
        CloseMidBody,        // the head (full Content-Length) and half the body, then close
        Dribble,             // the head, then the body one byte every `dribbleMs`
    };

    int status = 200;
    // Sent in this order; Content-Length (unless a Transfer-Encoding is given) and Connection are
    // added unless given.
    HeaderList headers;
    QByteArray body;
    Mode mode = Mode::Answer;
    int delayMs = 0;  // wait this long after the request before doing the above
    int dribbleMs = 0;

    static CannedReply ok(const QByteArray& body, const HeaderList& headers = {});
    static CannedReply withStatus(int status, const QByteArray& body = {},
                                  const HeaderList& headers = {});
    static CannedReply neverAnswer();
    static CannedReply closeWithoutAnswer();
    static CannedReply closeMidBody(const QByteArray& body, const HeaderList& headers = {});
    static CannedReply dribble(const QByteArray& body, int intervalMs);
};

// A small HTTP/1.1 server on 127.0.0.1 and a free port, listening from construction to
// destruction, run by the test's own event loop (so a test waits with waitUntil or
// waitForRequests, never by blocking). One request per connection, answered with
// "Connection: close"; request bodies need a Content-Length.
class FakeHttpServer final {
public:
    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // The reply for `method` (empty: any method) and `path` (without the query).
    void setReply(const QByteArray& method, const QByteArray& path, const CannedReply& reply);
    // The reply for everything else; at first a 404 with an empty body.
    void setDefaultReply(const CannedReply& reply);

    // "http://127.0.0.1:<port>" followed by `pathAndQuery` as written (percent-escapes kept).
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    QString hostAndPort() const;  // "127.0.0.1:<port>"
    quint16 port() const;

    int requestCount() const { return int(mRequests.size()); }
    RecordedRequest lastRequest() const;  // an empty request when none has come
    QList<RecordedRequest> requests() const { return mRequests; }
    // Runs the event loop until `n` requests in all have come; false after `timeoutMs`.
    bool waitForRequests(int n, int timeoutMs = 5000) const;
    // Bytes read from every connection so far, complete requests or not.
    qint64 bytesReceived() const { return mBytesReceived; }
    // Requests whose reply is due: answered, closed or held as their canned reply says, after
    // its delay, whether or not the client still listened by then.
    int repliesDue() const { return mRepliesDue; }
    // Proves that everything this server sent before has reached the app: a request of the
    // test's own goes all the way through the app's connection layer (its end and its
    // connection's deletion delivered), and what was posted before it has been delivered too.
    // The sentinel request is not recorded. False when it did not come through in time.
    bool settle(int timeoutMs = 5000);

    // A port on 127.0.0.1 where nothing listens: bound, then closed again.
    static quint16 refusedPort();

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const CannedReply& reply);
    void dribble(QTcpSocket* socket, const QByteArray& rest, int intervalMs);
    CannedReply replyFor(const RecordedRequest& request) const;

    std::unique_ptr<QTcpServer> mServer;
    QHash<QByteArray, CannedReply> mReplies;  // key: method + ' ' + path
    CannedReply mDefaultReply;
    QHash<QTcpSocket*, QByteArray> mPending;  // bytes of requests not yet complete
    QList<RecordedRequest> mRequests;
    qint64 mBytesReceived = 0;
    int mRepliesDue = 0;
};

}  // namespace testsupport
