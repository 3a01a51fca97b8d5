/*
 * Starts a private Xvfb in the constructor and learns its display number over a pipe passed with
 * -displayfd; on any failure it records an error instead. isRunning depends only on a display
 * number having been read, and it gates the window manager, tool runs and screen grabs, all of
 * which reach the server through environment(). The destructor stops the window manager before the
 * server, asking first and killing only if that takes too long. meanDifference compares two grabs
 * pixel by pixel.
 */
#include "support/x_server.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

#include <cstdlib>

namespace testsupport {

XServer::XServer(QSize screen, int depth) : mScreen(screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        mError = QStringLiteral("Xvfb is not installed");
        return;
    }
    // fds[0] is the read end kept here; fds[1] is the write end whose number is handed to Xvfb
    // after -displayfd.
    int fds[2];
    if (pipe(fds) != 0) {
        mError = QStringLiteral("no pipe for -displayfd");
        return;
    }
    // The write end must survive into the server; the read end stays here.
    mServer.setChildProcessModifier([fd = fds[0]] { ::close(fd); });
    // Xvfb's error output goes to this process's stderr, so start-up problems show in the test
    // log.
    mServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -nolisten tcp keeps the server on its local socket, and -noreset stops it from resetting
    // when its last client disconnects.
    mServer.start(xvfb,
                  {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("%1x%2x%3").arg(screen.width()).arg(screen.height()).arg(depth),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(fds[1]);
    // This process's copy of the write end is already closed, so the read below reaches end of
    // file if the server dies before writing.
    if (!mServer.waitForStarted(5000)) {
        ::close(fds[0]);
        mError = QStringLiteral("Xvfb did not start");
        return;
    }
    // Xvfb writes its display number and a newline once it accepts connections.
    QByteArray number;
    // Bytes are read one at a time up to the newline; for example, "99\n" gives the display ":99".
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.append(c);
    ::close(fds[0]);
    // With no number the server never became ready, so it is killed rather than left running
    // without a display.
    if (number.isEmpty()) {
        mError = QStringLiteral("Xvfb gave no display number");
        mServer.kill();
        mServer.waitForFinished(2000);
        return;
    }
    // From here on isRunning is true; every earlier return leaves mDisplay empty.
    mDisplay = QStringLiteral(":") + QString::fromLatin1(number);
}

XServer::~XServer()
{
    // terminate asks the process to stop; kill follows only if it has not finished within the
    // wait.
    if (mWindowManager.state() != QProcess::NotRunning) {
        mWindowManager.terminate();
        if (!mWindowManager.waitForFinished(2000)) mWindowManager.kill();
        mWindowManager.waitForFinished(2000);
    }
    // The server is stopped after the window manager, which is one of its clients.
    if (mServer.state() != QProcess::NotRunning) {
        mServer.terminate();
        if (!mServer.waitForFinished(3000)) mServer.kill();
        mServer.waitForFinished(2000);
    }
}

// base is taken by value, so the caller's environment is left as it was; WAYLAND_DISPLAY is
// dropped so that children see only this X server.
QProcessEnvironment XServer::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), mDisplay);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

bool XServer::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    // Without a running server or an openbox binary there is nothing to start.
    if (!isRunning() || openbox.isEmpty()) return false;
    mWindowManager.setProcessEnvironment(environment());
    mWindowManager.setStandardOutputFile(QProcess::nullDevice());
    mWindowManager.setStandardErrorFile(QProcess::nullDevice());
    mWindowManager.start(openbox, {QStringLiteral("--sm-disable")});
    if (!mWindowManager.waitForStarted(5000)) return false;
    // openbox owns the screen's WM_S0 selection once it manages windows; xprop then names it.
    const QDeadlineTimer deadline(5000);
    // Polls every 50 ms for up to 5 s. xprop's answer contains "window id" only once the root
    // carries _NET_SUPPORTING_WM_CHECK with a window, and any other output counts as not ready
    // yet.
    while (!deadline.hasExpired()) {
        if (run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")))
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString XServer::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    if (!isRunning()) return {};
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    // A timeout, a crash or a non-zero exit all give an empty string, the same as a tool that
    // printed nothing.
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QImage XServer::grab(const QRect& area) const
{
    if (!isRunning()) return {};
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-display"), mDisplay, QStringLiteral("-window"),
                  QStringLiteral("root"), QStringLiteral("png:-")});
    // The whole root window comes back as PNG on standard output; only a zero exit code within 15
    // s counts.
    if (!import.waitForFinished(15000) || import.exitCode() != 0) return {};
    // The grab is converted to RGB32 to match the format meanDifference converts both images to.
    QImage screen = QImage::fromData(import.readAllStandardOutput(), "PNG")
                        .convertToFormat(QImage::Format_RGB32);
    // A null area means the whole screen.
    return area.isNull() ? screen : screen.copy(area);
}

double meanDifference(const QImage& a, const QImage& b)
{
    // Pictures of different sizes, or a null first picture, give the maximum of 255.
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            // Each pixel adds its red, green and blue differences; alpha is ignored.
            sum += std::abs(qRed(p[col]) - qRed(q[col])) +
                   std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    // Dividing by three channels per pixel gives the per-channel mean; for example, a 1x1 pair
    // differing by 30 in red only gives 30 / 3 = 10.
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace testsupport
