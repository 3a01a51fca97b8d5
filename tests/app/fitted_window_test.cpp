// The tablet window fitted to a small screen, as a user sees it on a real X server: the same
// picture as at full size, shrunk; what a screen reader reports lies where it is drawn and a
// click there presses it; a window manager puts the whole window, title bar and all, on screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "support/fake_http_server.h"
#include "support/temporary_home.h"
#include "support/wait.h"
#include "support/x_server.h"

namespace {

using testsupport::XServer;

// One object a screen reader sees.
struct Control {
    QString role;
    QString name;
    QRect extents;
};

const QString kPython = QStringLiteral("/usr/bin/python3");

QString controlsScript()
{
    return QDir(QStringLiteral(PARLANCE_TEST_DATA_DIR))
        .filePath(QStringLiteral("accessible_controls.py"));
}

// Whether AT-SPI can be read here: a session bus, its accessibility bus and pyatspi.
bool canReadAccessibility()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return false;
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    return probe.waitForFinished(10000) && probe.exitCode() == 0;
}

// A session bus of the test's own: the app finds the accessibility bus through it.
class SessionBus {
public:
    SessionBus()
    {
        mDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (mDaemon.waitForStarted(5000) && mDaemon.waitForReadyRead(5000))
            mAddress = QString::fromUtf8(mDaemon.readLine()).trimmed();
    }
    ~SessionBus()
    {
        mDaemon.terminate();
        if (!mDaemon.waitForFinished(3000)) mDaemon.kill();
        mDaemon.waitForFinished(2000);
    }
    QString address() const { return mAddress; }

private:
    QProcess mDaemon;
    QString mAddress;
};

// Waits `ms` while the test's own servers keep answering.
void pause(int ms)
{
    testsupport::waitUntil([] { return false; }, ms);
}

// A picture of `area` once the screen has settled: two grabs a moment apart agree but for a
// text cursor's blink (an animation or a repaint of a busy machine has ended), or the last one
// after `timeoutMs`.
QImage settledGrab(const XServer& server, const QRect& area, int timeoutMs = 15000)
{
    QImage before = server.grab(area);
    for (int waited = 0; waited < timeoutMs; waited += 400) {
        pause(400);
        QImage now = server.grab(area);
        if (!now.isNull() && testsupport::meanDifference(now, before) < 0.05) return now;
        before = std::move(now);
    }
    return before;
}

// The program shown on `server`, with a fake Google service, readable by a screen reader.
class ShownApp {
public:
    ShownApp(const XServer& server, const SessionBus& bus, const testsupport::TemporaryHome& home,
             const QString& googleHost)
        : mServer(server)
    {
        QProcessEnvironment env = server.environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
        env.insert(QStringLiteral("PARLANCE_GOOGLE_HOST"), googleHost);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("PARLANCE_QUIT_AFTER_FIRST_FRAME"));
        mEnv = env;
        // The accessibility bus and its registry start on first use. A program that asks for
        // them while they are still starting is left unregistered, and Qt never asks again: a
        // reader's first question brings them up before the program starts.
        QProcess warm;
        warm.setProcessEnvironment(env);
        warm.start(kPython, {QStringLiteral("-c"),
                             QStringLiteral("import pyatspi; pyatspi.Registry.getDesktop(0)")});
        warm.waitForFinished(20000);
        mApp.setProcessEnvironment(env);
        mApp.setProcessChannelMode(QProcess::MergedChannels);
        mApp.start(QStringLiteral(PARLANCE_APP_BINARY), {"--device", "tablet"});
    }
    ~ShownApp()
    {
        mApp.terminate();
        if (!mApp.waitForFinished(5000)) mApp.kill();
        mApp.waitForFinished(2000);
    }

    QString output() { return QString::fromUtf8(mApp.readAll()); }

    // What the screen reader sees now.
    QList<Control> controls() const
    {
        QProcess script;
        script.setProcessEnvironment(mEnv);
        script.start(kPython, {controlsScript(), QStringLiteral("parlance")});
        QList<Control> found;
        if (!script.waitForFinished(20000) || script.exitCode() != 0) return found;
        for (const QString& line : QString::fromUtf8(script.readAllStandardOutput()).split('\n')) {
            const QStringList f = line.split('\t');
            if (f.size() != 6) continue;
            found.append(
                {f[0], f[1], QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt())});
        }
        return found;
    }

    std::optional<Control> control(const QString& role, const QString& name) const
    {
        for (const Control& c : controls())
            if (c.role == role && c.name == name) return c;
        return std::nullopt;
    }

    // Waits until the screen reader sees `role` named `name`.
    std::optional<Control> waitFor(const QString& role, const QString& name, int timeoutMs = 20000)
    {
        std::optional<Control> found;
        testsupport::waitUntil([&] { return (found = control(role, name)).has_value(); },
                               timeoutMs);
        return found;
    }

    // The window's client area on the screen.
    QRect window() const
    {
        const QString id = windowId();
        if (id.isEmpty()) return {};
        const QString info = mServer.run(QStringLiteral("xwininfo"), {"-id", id});
        const auto value = [&](const char* label) {
            const QRegularExpression re(QString::fromLatin1(label) +
                                        QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
                     value("Height"));
    }

    QString windowId() const
    {
        return mServer
            .run(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Parlance$"})
            .section('\n', 0, 0)
            .trimmed();
    }

    // A click of the pointer at the middle of what the screen reader reports.
    void click(const Control& control) const
    {
        const QPoint at = control.extents.center();
        mServer.run(QStringLiteral("xdotool"),
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        // Away again, so that no control is drawn hovered in a picture.
        mServer.run(QStringLiteral("xdotool"),
                    {"mousemove", QString::number(mServer.screenSize().width() - 1),
                     QString::number(mServer.screenSize().height() - 1)});
    }

    void type(const QString& text) const
    {
        mServer.run(QStringLiteral("xdotool"), {"type", "--delay", "30", text});
    }
    void key(const QString& name) const { mServer.run(QStringLiteral("xdotool"), {"key", name}); }

private:
    const XServer& mServer;
    QProcessEnvironment mEnv;
    QProcess mApp;
};

// What one run shows: the main screen with a result, the language picker and the history list,
// each as a picture of the window.
struct Walk {
    QRect window;
    QImage result;
    QImage picker;
    QImage history;
    QList<Control> mainControls;
    bool translated = false;
    bool pickerShown = false;
    bool historyShown = false;
};

// Translates a sentence, opens the picker and closes it, then opens the history, as a user
// does with the pointer: each click at the middle of what the screen reader reports.
Walk walkThrough(const XServer& server, testsupport::FakeHttpServer& google)
{
    Walk walk;
    SessionBus bus;
    testsupport::TemporaryHome home;
    ShownApp app(server, bus, home, google.hostAndPort());
    const auto source = app.waitFor(QStringLiteral("text"), QStringLiteral("Source text"));
    if (!source) {
        ADD_FAILURE() << "the main screen was not seen: " << app.output().toStdString();
        return walk;
    }
    pause(500);
    walk.window = app.window();
    walk.mainControls = app.controls();

    app.click(*source);
    app.type(QStringLiteral("Good morning"));
    if (const auto translate =
            app.control(QStringLiteral("push button"), QStringLiteral("Translate")))
        app.click(*translate);
    walk.translated = google.waitForRequests(1, 10000);
    pause(500);
    walk.result = settledGrab(server, walk.window);

    if (const auto from = app.control(QStringLiteral("push button"),
                                      QStringLiteral("Source language: English"))) {
        app.click(*from);
        walk.pickerShown =
            app.waitFor(QStringLiteral("push button"), QStringLiteral("Done"), 20000).has_value();
        walk.picker = settledGrab(server, walk.window);
        app.key(QStringLiteral("Escape"));
        pause(1000);
    }
    if (const auto history =
            app.control(QStringLiteral("push button"), QStringLiteral("History"))) {
        app.click(*history);
        walk.historyShown =
            app.waitFor(QStringLiteral("push button"), QStringLiteral("Back"), 20000).has_value();
        walk.history = settledGrab(server, walk.window);
    }
    return walk;
}

void keep(const QImage& picture, const QString& name)
{
    const QString path = QDir(QStringLiteral(PARLANCE_TEST_BINARY_DIR)).filePath(name);
    if (!picture.save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

TEST(FittedWindow, IsTheFullSizeWindowShrunkAndAScreenReaderFindsItsControlsWhereTheyAre)
{
    if (!canReadAccessibility()) GTEST_SKIP() << "no session bus or pyatspi to read AT-SPI";
    testsupport::FakeHttpServer google;
    google.setDefaultReply(testsupport::CannedReply::ok(R"("Bonjour")"));
    XServer large(QSize(1600, 1200));
    ASSERT_TRUE(large.isRunning()) << large.error().toStdString();
    const Walk full = walkThrough(large, google);
    ASSERT_EQ(full.window.size(), QSize(768, 1024));
    EXPECT_TRUE(full.translated);

    const struct {
        QSize screen;
        QSize window;  // 768 x 1024 points at the fitting scale
        const char* name;
    } screens[] = {{{1366, 768}, {545, 727}, "1366x768"},     // 71 %
                   {{1280, 1024}, {737, 983}, "1280x1024"}};  // 96 %
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        XServer small(screen.screen);
        ASSERT_TRUE(small.isRunning()) << small.error().toStdString();
        const Walk fitted = walkThrough(small, google);
        ASSERT_EQ(fitted.window.size(), screen.window);
        EXPECT_TRUE(fitted.translated);

        // Every control the screen reader reports lies inside the window as drawn.
        ASSERT_FALSE(fitted.mainControls.isEmpty());
        for (const Control& c : fitted.mainControls) {
            if (c.role == QLatin1String("application")) continue;
            EXPECT_TRUE(fitted.window.contains(c.extents))
                << c.role.toStdString() << " \"" << c.name.toStdString() << "\" at "
                << c.extents.x() << "," << c.extents.y() << " " << c.extents.width() << "x"
                << c.extents.height();
        }
        // Clicks at the reported middles pressed the controls: the picker came, then the
        // history.
        EXPECT_TRUE(fitted.pickerShown);
        EXPECT_TRUE(fitted.historyShown);

        const struct {
            const char* name;
            QImage fullSize;
            QImage fittedShot;
        } pictures[] = {{"result", full.result, fitted.result},
                        {"picker", full.picker, fitted.picker},
                        {"history", full.history, fitted.history}};
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.name);
            ASSERT_FALSE(p.fullSize.isNull());
            ASSERT_FALSE(p.fittedShot.isNull());
            const QImage shrunk = p.fullSize.scaled(p.fittedShot.size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation);
            const double difference = testsupport::meanDifference(shrunk, p.fittedShot);
            std::printf("%s, %s: mean difference %.2f\n", screen.name, p.name, difference);
            keep(p.fittedShot, QStringLiteral("fitted-%1-%2.png")
                                   .arg(QLatin1String(screen.name), QLatin1String(p.name)));
            EXPECT_LT(difference, 6.0);
        }
        if (screen.screen == QSize(1366, 768))
            keep(fitted.result, QStringLiteral("main-tablet-scaled.png"));
    }
}

// openbox places the fitted window with its frame, title bar included, inside the screen.
TEST(FittedWindow, AWindowManagerPlacesItWithItsTitleBarOnTheScreen)
{
    XServer laptop(QSize(1366, 768));
    ASSERT_TRUE(laptop.isRunning()) << laptop.error().toStdString();
    if (!laptop.startWindowManager()) GTEST_SKIP() << "openbox could not be started";
    testsupport::TemporaryHome home;
    QProcessEnvironment env = laptop.environment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
    env.remove(QStringLiteral("PARLANCE_QUIT_AFTER_FIRST_FRAME"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(PARLANCE_APP_BINARY), {"--device", "tablet"});
    QString id;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            id = laptop
                     .run(QStringLiteral("xdotool"),
                          {"search", "--onlyvisible", "--name", "^Parlance$"})
                     .section('\n', 0, 0)
                     .trimmed();
            return !id.isEmpty() &&
                   laptop.run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"})
                       .contains('=');
        },
        20000))
        << QString::fromUtf8(app.readAll()).toStdString();
    pause(500);

    const QString info = laptop.run(QStringLiteral("xwininfo"), {"-id", id});
    const auto value = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    const QRect client(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                       value("Width"), value("Height"));
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QStringList extents =
        laptop.run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"})
            .section('=', 1)
            .split(',');
    ASSERT_EQ(extents.size(), 4);
    const int left = extents[0].trimmed().toInt();
    const int right = extents[1].trimmed().toInt();
    const int top = extents[2].trimmed().toInt();
    const int bottom = extents[3].trimmed().toInt();
    EXPECT_GT(top, 0) << "openbox draws a title bar";
    const QRect frame = client.adjusted(-left, -top, right, bottom);
    EXPECT_TRUE(QRect(QPoint(0, 0), laptop.screenSize()).contains(frame))
        << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
        << frame.height();

    app.terminate();
    if (!app.waitForFinished(5000)) app.kill();
    app.waitForFinished(2000);
}

}  // namespace
