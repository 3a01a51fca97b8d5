// A translation service on 127.0.0.1 that answers every request at once with a Google-style
// reply, for the translation benchmark: the request's own text in quotes (a translation as long
// as the text), or with "--word N" one unbroken word of N bytes in quotes. Prints its port, then
// serves until its input closes.
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype wordAt = arguments.indexOf(QStringLiteral("--word"));
    const qsizetype word = wordAt > 0 ? arguments.value(wordAt + 1).toLongLong() : 0;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, word] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, word] {
                *request += socket->readAll();
                const qsizetype head = request->indexOf("\r\n\r\n");
                if (head < 0) return;
                const QByteArray lower = request->left(head).toLower();
                const qsizetype at = lower.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : lower.mid(at + 15, lower.indexOf('\n', at) - at - 15).trimmed().toLongLong();
                if (request->size() < head + 4 + length) return;
                QByteArray body;
                if (word > 2) {
                    body = '"' + QByteArray(word - 2, 'a') + '"';
                } else {
                    const QUrlQuery form(QString::fromUtf8(request->mid(head + 4, length)));
                    body =
                        '"' +
                        form.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded).toUtf8() +
                        '"';
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                              "Connection: close\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
    std::printf("%u\n", unsigned(server.serverPort()));
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char c;
        if (std::fread(&c, 1, 1, stdin) != 1) app.quit();
    });
    return QCoreApplication::exec();
}
