/*
 * Tests UrlConnection against a local FakeHttpServer, with Recorder as the delegate.
 * UrlConnection::start begins a connection, which reports response, then data, then finish or
 * failure to its delegate. The tests watch through QPointer that it deletes itself afterwards. The
 * cases cover complete and incomplete replies, schemes that must not be fetched, the reply size
 * cap, and a deadline kept on a ManualScheduler. They also check that the query stays out of error
 * texts and console lines, that cancelling from outside or inside callbacks is handled, that
 * requests reach the server as sent, and that nothing is cached. A final test checks the fake
 * server on a request sent in pieces.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/network/url_connection.h"
#include "support/fake_http_server.h"
#include "support/manual_scheduler.h"
#include "support/wait.h"

using platform::HttpRequest;
using platform::UrlConnection;
using platform::UrlResponse;
using testsupport::CannedReply;
using testsupport::FakeHttpServer;

namespace {

// Records what one or more connections report, and lets a test act from inside a callback.
class Recorder final : public platform::UrlConnectionDelegate {
public:
    // One callback as it arrived. The connection is kept so trace can filter by it when several
    // connections share a recorder.
    struct Event {
        UrlConnection* connection;
        QString kind;  // "response", "data", "finish", "failure"
    };

    void didReceiveResponse(UrlConnection* connection, const UrlResponse& r) override
    {
        // Only the latest response and error are kept, while body collects every data chunk.
        response = r;
        record(connection, QStringLiteral("response"));
    }
    void didReceiveData(UrlConnection* connection, const QByteArray& data) override
    {
        body += data;
        record(connection, QStringLiteral("data"));
    }
    void connectionDidFinishLoading(UrlConnection* connection) override
    {
        record(connection, QStringLiteral("finish"));
    }
    void didFailWithError(UrlConnection* connection, const QString& e) override
    {
        error = e;
        record(connection, QStringLiteral("failure"));
    }

    // The kinds of events in order, a run of data events written once: "response data finish".
    QString trace(UrlConnection* only = nullptr) const
    {
        QStringList kinds;
        for (const Event& event : events) {
            // With a filter, other connections' events are skipped before merging, so data runs
            // merge per connection.
            if (only && event.connection != only) continue;
            // kinds.value(-1) gives an empty string for the first event, so a leading data event
            // is still written.
            if (event.kind == QLatin1String("data") && kinds.value(kinds.size() - 1) == "data")
                continue;
            kinds << event.kind;
        }
        return kinds.join(' ');
    }
    bool ended() const
    {
        // Ended means the last event is finish or failure. With a shared recorder, this is true as
        // soon as any connection's end is the latest event.
        return !events.isEmpty() &&
               (events.last().kind == QLatin1String("finish") ||
                events.last().kind == QLatin1String("failure"));
    }
    bool waitForEnd(int timeoutMs = 5000) const
    {
        return testsupport::waitUntil([this] { return ended(); }, timeoutMs);
    }

    // Called after the event is recorded, so a callback sees its own event in events and may
    // cancel connections or start new ones.
    std::function<void(UrlConnection*, const QString& kind)> onEvent;
    QList<Event> events;
    UrlResponse response;
    QByteArray body;
    QString error;

private:
    void record(UrlConnection* connection, const QString& kind)
    {
        events.append({connection, kind});
        if (onEvent) onEvent(connection, kind);
    }
};

// A request with only the URL set; method, headers and body keep the HttpRequest defaults.
HttpRequest get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

// Index of the first header whose name matches without regard to case, or -1. The tests compare
// indexes to check header order.
qsizetype indexOfHeader(const testsupport::HeaderList& headers, const QByteArray& name)
{
    for (qsizetype i = 0; i < headers.size(); ++i)
        if (headers[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

class UrlConnectionTest : public ::testing::Test {
protected:
    // Lets every event already on its way arrive: a later connection to the same server has
    // gone all the way through.
    void settle() { ASSERT_TRUE(server.settle()); }

    // Each test gets a fresh server. recorder serves the tests that need a single delegate
    // throughout.
    FakeHttpServer server;
    Recorder recorder;
};

TEST_F(UrlConnectionTest, CompleteRepliesArriveAsHeadThenDataThenFinish)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString trace;
    };
    // 300 KiB is large enough to arrive in several pieces, which trace folds into one data entry.
    const QByteArray large(300 * 1024, 'x');
    const Case cases[] = {
        {"small", 200, "hello world", "response data finish"},
        {"empty", 200, "", "response finish"},
        {"large, in pieces", 200, large, "response data finish"},
        {"server error", 500, "oops", "response data finish"},
        {"not found", 404, "", "response finish"},
        {"redirect, not followed", 302, "moved", "response data finish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case carries a Location header, so the 302 case checks that redirects are reported
        // and not followed. The value full of + and = checks that header values come through
        // verbatim.
        server.setReply("GET", "/reply",
                        CannedReply::withStatus(c.status, c.body,
                                                {{"Content", "ok+=+some text+=+42"},
                                                 {"X-Second", "2"},
                                                 {"Location", server.url("/else").toEncoded()}}));
        Recorder r;
        const int before = server.requestCount();
        QPointer<UrlConnection> connection = UrlConnection::start(get(server.url("/reply")), &r);
        ASSERT_TRUE(r.waitForEnd());
        EXPECT_EQ(r.trace(), c.trace);
        EXPECT_EQ(r.response.statusCode, c.status);
        // Header lookup ignores case: content finds Content.
        EXPECT_EQ(r.response.header("content"), "ok+=+some text+=+42");
        EXPECT_LT(indexOfHeader(r.response.headers, "Content"),
                  indexOfHeader(r.response.headers, "X-Second"));
        EXPECT_EQ(r.body, c.body);
        // Exactly one request reached the server, so the 302 was not followed.
        EXPECT_EQ(server.requestCount(), before + 1);
        EXPECT_TRUE(testsupport::waitUntil([&] { return connection.isNull(); }))
            << "a finished connection deletes itself";
    }
}

TEST_F(UrlConnectionTest, IncompleteExchangesFail)
{
    struct Case {
        const char* name;
        std::function<QUrl()> setUp;
        int timeoutMs;
        QString trace;
    };
    const Case cases[] = {
        {"refused",
         [] {
             // A port the fake server reports as refused, so the connect fails before any head.
             return QUrl(
                 QStringLiteral("http://127.0.0.1:%1/x").arg(FakeHttpServer::refusedPort()));
         },
         UrlConnection::kDefaultTimeoutMs, "failure"},
        {"closed without an answer",
         [this] {
             server.setReply("", "/close", CannedReply::closeWithoutAnswer());
             return server.url("/close");
         },
         UrlConnection::kDefaultTimeoutMs, "failure"},
        {"closed mid-body",
         [this] {
             // A head and part of the body come before the close, so failure follows response and
             // data.
             server.setReply("", "/cut", CannedReply::closeMidBody(QByteArray(4000, 'b')));
             return server.url("/cut");
         },
         UrlConnection::kDefaultTimeoutMs, "response data failure"},
        {"never answered, short time-out",
         [this] {
             server.setReply("", "/silent", CannedReply::neverAnswer());
             return server.url("/silent");
         },
         300, "failure"},
        {"a steady dribble past the deadline",
         [this] {
             // Every byte comes well within the deadline; the whole reply does not.
             server.setReply("", "/dribble", CannedReply::dribble(QByteArray(200, 'd'), 20));
             return server.url("/dribble");
         },
         300, "response data failure"},
        {"head after the time-out",
         [this] {
             CannedReply late = CannedReply::ok("late");
             // A delay of 1500 ms against a 300 ms time-out: the deadline passes before any head,
             // so failure is the only event.
             late.delayMs = 1500;
             server.setReply("", "/late", late);
             return server.url("/late");
         },
         300, "failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        QPointer<UrlConnection> connection =
            UrlConnection::start(get(c.setUp()), &r, c.timeoutMs);
        // The 10 s wait leaves room for the cases that use the default time-out.
        ASSERT_TRUE(r.waitForEnd(10'000));
        EXPECT_EQ(r.trace(), c.trace);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(testsupport::waitUntil([&] { return connection.isNull(); }));
    }
}

// Only web requests go out: a URL of any other scheme fails without reading anything.
TEST_F(UrlConnectionTest, OnlyHttpAndHttpsUrlsAreFetched)
{
    // A real file in a temporary folder, so a file URL would have something to read; the empty
    // body shows nothing was read.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath(QStringLiteral("hostname")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("private-host");
    secret.close();
    // A file, a resource, inline data, an ftp URL to the fake server's own port and an empty URL
    // must all fail the same way.
    const QUrl urls[] = {
        QUrl::fromLocalFile(secret.fileName()),
        QUrl(QStringLiteral("qrc:/nothing")),
        QUrl(QStringLiteral("data:text/plain,hello")),
        QUrl(QStringLiteral("ftp://127.0.0.1:%1/x").arg(server.port())),
        QUrl(),
    };
    for (const QUrl& url : urls) {
        SCOPED_TRACE(url.toString().toStdString());
        Recorder r;
        QPointer<UrlConnection> connection = UrlConnection::start(get(url), &r, 3000);
        EXPECT_TRUE(r.events.isEmpty());  // reported on a later pass, never from inside start
        ASSERT_TRUE(r.waitForEnd());
        EXPECT_EQ(r.trace(), "failure");
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(testsupport::waitUntil([&] { return connection.isNull(); }));
    }
    // No request reached the server, not even from the ftp URL that names its port.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(UrlConnectionTest, RepliesAreTakenUpToTheCapOnly)
{
    // The cap is start's fourth argument; the delegate must never receive more than this many
    // bytes.
    constexpr qint64 cap = 4096;
    // A chunked body declares no length: the cap must hold while it streams in.
    auto chunked = [](const QByteArray& body) {
        // One chunk: the size in hex, CRLF, the data, CRLF, then the final zero-size chunk.
        return QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    };
    struct Case {
        const char* name;
        CannedReply reply;
        QString trace;
        qsizetype delivered;  // bytes handed to the delegate
    };
    // A body of exactly the cap goes through whole. A declared length one byte over fails before
    // any response. The streamed and dribbled bodies only have to end in failure without going
    // over the cap.
    const Case cases[] = {
        {"exactly the cap", CannedReply::ok(QByteArray(cap, 'a')), "response data finish", cap},
        {"declared one byte over", CannedReply::ok(QByteArray(cap + 1, 'a')), "failure", 0},
        {"streamed over, no length",
         CannedReply::ok(chunked(QByteArray(cap * 64, 'b')), {{"Transfer-Encoding", "chunked"}}),
         "", -1},
        {"dribbled over", CannedReply::dribble(QByteArray(cap + 50, 'c'), 0), "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        server.setReply("", "/big", c.reply);
        UrlConnection::start(get(server.url("/big")), &r, UrlConnection::kDefaultTimeoutMs, cap);
        ASSERT_TRUE(r.waitForEnd(10'000));
        EXPECT_LE(r.body.size(), cap);
        // A delivered of -1 marks cases whose trace depends on how much arrived before the cap was
        // hit.
        if (c.delivered >= 0) {
            EXPECT_EQ(r.trace(), c.trace);
            EXPECT_EQ(r.body.size(), c.delivered);
        } else {
            EXPECT_EQ(r.events.last().kind, "failure");
        }
        // Every failure here must begin with the too-long message.
        if (r.events.last().kind == QLatin1String("failure")) {
            EXPECT_TRUE(r.error.startsWith(platform::UrlConnection::kReplyTooLong))
                << r.error.toStdString();
        }
    }
}

TEST_F(UrlConnectionTest, DefaultTimeOutOutlastsAShortOne)
{
    server.setReply("", "/silent", CannedReply::neverAnswer());
    QPointer<UrlConnection> connection =
        UrlConnection::start(get(server.url("/silent")), &recorder);
    // Waits until the server holds the first request, so that connection is really in flight
    // before the short one starts.
    ASSERT_TRUE(server.waitForRequests(1));
    // A connection with a short time-out, started after it, gives up first.
    Recorder brief;
    UrlConnection::start(get(server.url("/silent")), &brief, 300);
    ASSERT_TRUE(brief.waitForEnd());
    EXPECT_EQ(brief.trace(), "failure");
    // The connection on the default time-out has reported nothing when the short one has already
    // given up.
    EXPECT_EQ(recorder.trace(), "");
    ASSERT_FALSE(connection.isNull());
    EXPECT_FALSE(connection->isFinished());
    // Cancelled here so it does not outlive the test.
    connection->cancel();
}

// The deadline is a task of the scheduler in force: it falls due on the scheduler's time, to the
// millisecond, and a connection that ends by itself or is cancelled leaves no task behind.
TEST_F(UrlConnectionTest, TheDeadlineKeepsTheSchedulersTime)
{
    // Made at the start of the test, so the deadlines of the connections started below are its
    // tasks.
    testsupport::ManualScheduler scheduler;
    server.setReply("", "/silent", CannedReply::neverAnswer());
    server.setReply("GET", "/reply", CannedReply::ok("body"));

    QPointer<UrlConnection> silent =
        UrlConnection::start(get(server.url("/silent")), &recorder, 5000);
    ASSERT_TRUE(server.waitForRequests(1));
    // 4999 ms of scheduler time, one short of the 5000 ms deadline, leaves the connection alive;
    // the next millisecond fails it with the text timed out.
    scheduler.advance(4999);
    EXPECT_EQ(recorder.trace(), "");
    ASSERT_FALSE(silent.isNull());
    scheduler.advance(1);
    EXPECT_EQ(recorder.trace(), "failure");
    EXPECT_EQ(recorder.error, "timed out");

    Recorder answered;
    UrlConnection::start(get(server.url("/reply")), &answered, 5000);
    ASSERT_TRUE(answered.waitForEnd());
    EXPECT_EQ(answered.trace(), "response data finish");
    Recorder cancelled;
    UrlConnection::start(get(server.url("/silent")), &cancelled, 5000)->cancel();
    // Neither the finished connection nor the cancelled one leaves a deadline task behind.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // Advancing far past any deadline confirms that the cancelled connection never reports.
    scheduler.advance(10'000);
    EXPECT_EQ(cancelled.trace(), "");
}

TEST_F(UrlConnectionTest, FailureTextsAndConsoleKeepTheQueryOut)
{
    // Qt's own error texts quote the URL for some kinds of failure; the query must not survive.
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:%1/t?appid=SECRET123&q=hi")
            .arg(FakeHttpServer::refusedPort()),
        QStringLiteral("file:///no/such/folder/t?appid=SECRET123"),
        QStringLiteral("unknown://127.0.0.1/t?appid=SECRET123"),
    };
    // Static because the handler must be a capture-less lambda to convert to QtMessageHandler, and
    // such a lambda cannot reach a local.
    static QStringList messages;
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        messages.clear();
        // The old handler is put back before any ASSERT can return early, so a failure does not
        // leave console output captured.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages << text; });
        Recorder r;
        UrlConnection::start(get(QUrl(url)), &r);
        const bool ended = r.waitForEnd();
        qInstallMessageHandler(previous);

        ASSERT_TRUE(ended);
        EXPECT_EQ(r.trace(), "failure");
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(r.error.contains("SECRET123")) << r.error.toStdString();
        EXPECT_FALSE(messages.isEmpty()) << "a failure leaves a console line";
        for (const QString& message : messages)
            EXPECT_FALSE(message.contains("SECRET123")) << message.toStdString();
    }
}

TEST_F(UrlConnectionTest, CancelledConnectionsReportNothing)
{
    server.setReply("GET", "/reply", CannedReply::ok("body"));
    QPointer<UrlConnection> connection = UrlConnection::start(get(server.url("/reply")), &recorder);
    // A second cancel on the same connection does nothing more.
    connection->cancel();
    connection->cancel();
    // settle lets any reply already underway arrive, so the empty trace shows that the cancel
    // held.
    settle();
    EXPECT_EQ(recorder.trace(), "");
    EXPECT_TRUE(connection.isNull()) << "a cancelled connection deletes itself";
}

TEST_F(UrlConnectionTest, CancelInsideTheFinishIsHarmless)
{
    server.setReply("GET", "/reply", CannedReply::ok("body"));
    // Cancelling twice inside the finish callback, when the connection already counts as finished,
    // must add no events and still let it delete itself.
    recorder.onEvent = [](UrlConnection* connection, const QString& kind) {
        if (kind != QLatin1String("finish")) return;
        EXPECT_TRUE(connection->isFinished());
        connection->cancel();
        connection->cancel();
    };
    QPointer<UrlConnection> connection = UrlConnection::start(get(server.url("/reply")), &recorder);
    ASSERT_TRUE(recorder.waitForEnd());
    settle();
    EXPECT_EQ(recorder.trace(), "response data finish");
    EXPECT_EQ(recorder.body, "body");
    EXPECT_TRUE(connection.isNull());
}

TEST_F(UrlConnectionTest, CancelInsideACallbackEndsTheConnection)
{
    // The reply is sent in one piece, so more of it is already on its way when the delegate
    // cancels. The nested pass over deferred deletions may delete the connection while its own
    // callback still runs.
    server.setReply("GET", "/reply", CannedReply::ok(QByteArray(300 * 1024, 'y')));
    for (const QString& kind : {QStringLiteral("response"), QStringLiteral("data")}) {
        SCOPED_TRACE(kind.toStdString());
        Recorder r;
        r.onEvent = [kind](UrlConnection* connection, const QString& now) {
            if (now != kind) return;
            connection->cancel();
            // Running deferred deletions at once can delete the connection while its own callback
            // is still running; it must report nothing more after that.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        QPointer<UrlConnection> connection = UrlConnection::start(get(server.url("/reply")), &r);
        ASSERT_TRUE(testsupport::waitUntil([&] { return r.trace().endsWith(kind); }));
        settle();
        // A cancel on response leaves only response. A cancel on data leaves exactly one data
        // event, so no piece already on its way is reported after the cancel.
        EXPECT_EQ(r.trace(), kind == "response" ? "response" : "response data");
        EXPECT_EQ(r.events.size(), kind == "response" ? 1 : 2);
        EXPECT_TRUE(connection.isNull());
    }
}

TEST_F(UrlConnectionTest, CallbacksMayCancelOthersAndStartNewConnections)
{
    server.setReply("GET", "/reply", CannedReply::ok("body"));
    QPointer<UrlConnection> first;
    QPointer<UrlConnection> second;
    QPointer<UrlConnection> third;
    Recorder thirdRecorder;
    // Whichever of the two connections reports first cancels the other and starts a third; the
    // third check makes this happen only once.
    recorder.onEvent = [&](UrlConnection* connection, const QString&) {
        if (third) return;
        QPointer<UrlConnection>& other = connection == first ? second : first;
        if (other) other->cancel();
        third = UrlConnection::start(get(server.url("/reply")), &thirdRecorder);
    };
    first = UrlConnection::start(get(server.url("/reply")), &recorder);
    second = UrlConnection::start(get(server.url("/reply")), &recorder);
    // Raw pointers are kept because the QPointers turn null when the connections delete
    // themselves, and trace filters by address.
    UrlConnection* const firstRaw = first;
    UrlConnection* const secondRaw = second;

    ASSERT_TRUE(recorder.waitForEnd());
    ASSERT_TRUE(thirdRecorder.waitForEnd());
    settle();
    const QString traces[] = {recorder.trace(firstRaw), recorder.trace(secondRaw)};
    // Either connection may win the race; the one that loses reports nothing.
    EXPECT_TRUE((traces[0] == "response data finish" && traces[1].isEmpty()) ||
                (traces[1] == "response data finish" && traces[0].isEmpty()))
        << traces[0].toStdString() << " / " << traces[1].toStdString();
    EXPECT_EQ(thirdRecorder.trace(), "response data finish");
}

TEST_F(UrlConnectionTest, RequestsReachTheServerAsSent)
{
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray target;
        QByteArray body;
    };
    // Targets with percent-escapes must reach the server byte for byte, neither re-encoded nor
    // decoded.
    const Case cases[] = {
        {"GET with an encoded query", "GET", "/t?q=%22a%5Bb%5D%22&s=1%2B2%20x&e=%E4%BD%A0", ""},
        {"POST with a body", "POST", "/translate_a/t?client=p",
         "client=p&text=%22hi%22&sl=en&tl=zh-CN"},
        {"POST without a body keeps its query", "POST", "/p?k=%5B1%5D", ""},
        {"bare path", "GET", "/", ""},
        {"large body", "POST", "/upload", QByteArray(512 * 1024, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.method = c.method;
        // fromEncoded keeps the escapes in target exactly as written.
        request.url = QUrl::fromEncoded("http://" + server.hostAndPort().toLatin1() + c.target);
        // Four headers whose order and values, + and = included, must arrive unchanged.
        request.headers = {{"X-First", "1"},
                           {"Content-Type", "application/x-www-form-urlencoded;charset=utf-8"},
                           {"User-Agent", "Parlance test"},
                           {"X-Last", "z +=+ y"}};
        request.body = c.body;
        Recorder r;
        UrlConnection::start(request, &r);
        ASSERT_TRUE(r.waitForEnd());

        const testsupport::RecordedRequest got = server.lastRequest();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.target, c.target);
        EXPECT_EQ(got.body, c.body);
        const QByteArray names[] = {"X-First", "Content-Type", "User-Agent", "X-Last"};
        qsizetype previous = -1;
        for (const QByteArray& name : names) {
            const qsizetype at = indexOfHeader(got.headers, name);
            // Each header must come after the one before it; a missing header gives -1 and fails
            // this check.
            EXPECT_GT(at, previous) << name.toStdString() << " out of order or missing";
            EXPECT_EQ(got.header(name), request.header(name));
            previous = at;
        }
    }
}

TEST_F(UrlConnectionTest, NothingIsCachedAndNoCookieIsKept)
{
    server.setReply("GET", "/reply",
                    CannedReply::ok("body", {{"Set-Cookie", "session=abc; Path=/"},
                                             {"Cache-Control", "public, max-age=3600"}}));
    // Both identical requests reach the server despite the cacheable reply, and the second carries
    // no cookie from the first reply's Set-Cookie.
    for (int i = 1; i <= 2; ++i) {
        Recorder r;
        UrlConnection::start(get(server.url("/reply")), &r);
        ASSERT_TRUE(r.waitForEnd());
        EXPECT_EQ(r.trace(), "response data finish");
        EXPECT_EQ(server.requestCount(), i);
        EXPECT_TRUE(server.lastRequest().header("Cookie").isNull());
    }
}

// The server that every network test leans on must cope with a request that trickles in.
TEST(FakeHttpServerTest, RecordsARequestThatArrivesInPieces)
{
    FakeHttpServer server;
    server.setReply("POST", "/a", CannedReply::ok("fine", {{"X-Reply", "1"}}));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray request =
        "POST /a?b=%5B1%5D&c HTTP/1.1\r\nHost: x\r\nX-One: 1\r\nContent-Length: 11\r\n\r\n"
        "hello world";
    // Seven bytes at a time, each confirmed by the server's byte count, so the request line,
    // headers and body are split across many reads.
    for (qsizetype at = 0; at < request.size(); at += 7) {
        const QByteArray piece = request.mid(at, 7);
        socket.write(piece);
        socket.flush();
        // The server has read this piece before the next one is sent.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return server.bytesReceived() == at + piece.size(); }));
    }
    ASSERT_TRUE(server.waitForRequests(1));
    // The reply is read only after the socket is unconnected, so it is complete.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
    const QByteArray reply = socket.readAll();

    const testsupport::RecordedRequest got = server.lastRequest();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/a?b=%5B1%5D&c");
    EXPECT_EQ(got.path, "/a");
    EXPECT_EQ(got.query, "b=%5B1%5D&c");
    const testsupport::HeaderList headers = {
        {"Host", "x"}, {"X-One", "1"}, {"Content-Length", "11"}};
    // The headers are recorded in order and exactly as sent, Host included.
    EXPECT_EQ(got.headers, headers);
    EXPECT_EQ(got.body, "hello world");
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 200 OK\r\nX-Reply: 1\r\n")) << reply.toStdString();
    EXPECT_TRUE(reply.endsWith("\r\n\r\nfine")) << reply.toStdString();
}

}  // namespace
