#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace testsupport {

// A real X server (Xvfb) of its own for one test: what the user sees (drawing, scaling, fonts,
// focus, a window manager's placement) is checked there, since the offscreen platform fits and
// paints nothing. The server listens on a display number it picks itself (-displayfd), only on
// its local socket, and is stopped with the object.
class XServer {
public:
    explicit XServer(QSize screen, int depth = 24);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // False when Xvfb is missing or did not start; `error()` says why.
    bool isRunning() const { return !mDisplay.isEmpty(); }
    QString error() const { return mError; }
    // ":N"
    QString display() const { return mDisplay; }
    QSize screenSize() const { return mScreen; }

    // `base` with DISPLAY set to this server and the xcb platform chosen.
    QProcessEnvironment environment(
        QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Starts a window manager (openbox) on the server; false when none could be started.
    bool startWindowManager();

    // A picture of the whole screen, or of `area` of it (ImageMagick's `import`); null on failure.
    QImage grab(const QRect& area = QRect()) const;

    // Runs a tool (xdotool, xwininfo, ...) against this server and answers its standard output;
    // empty when it failed or is missing.
    QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;

private:
    QSize mScreen;
    QString mDisplay;
    QString mError;
    QProcess mServer;
    QProcess mWindowManager;
};

// The mean absolute difference of two pictures of one size, per channel, from 0 to 255.
double meanDifference(const QImage& a, const QImage& b);

}  // namespace testsupport
