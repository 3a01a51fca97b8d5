#include "platform/widgets/application.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/core/console.h"
#include "platform/core/localization.h"
#include "platform/core/paths.h"
#include "platform/core/single_instance.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform {

LaunchArguments parseLaunchArguments(const QStringList& arguments)
{
    LaunchArguments result;
    result.device = DeviceProfile::known().first();

    QStringList names;
    for (const auto& profile : DeviceProfile::known())
        names << QStringLiteral("%1 (%2 x %3%4)")
                     .arg(profile.name)
                     .arg(profile.bounds.width())
                     .arg(profile.bounds.height())
                     .arg(profile.isPad() ? QStringLiteral(", tablet") : QString());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Parlance, a translator."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption device(
        QStringLiteral("device"),
        QStringLiteral("The device to show: %1. Default: %2.")
            .arg(names.join(QStringLiteral(", ")), result.device.name),
        QStringLiteral("name"));
    const QCommandLineOption version(
        QStringLiteral("system-version"),
        QStringLiteral("The system version the device reports. Default: %1.")
            .arg(result.device.systemVersion),
        QStringLiteral("version"));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Shows the app's version."));
    parser.addOption(help);
    parser.addOption(versionOption);
    parser.addOption(device);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("A link to open with."),
                                 QStringLiteral("[url]"));
    // Made before any application object exists, the text cannot know the program's name.
    result.helpText =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("parlance"));

    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    result.showHelp = parser.isSet(help);
    result.showVersion = parser.isSet(versionOption);
    if (parser.isSet(device)) {
        const auto chosen = DeviceProfile::named(parser.value(device));
        if (!chosen) {
            result.error = QStringLiteral("Unknown device \"%1\"; known: %2")
                               .arg(parser.value(device), names.join(QStringLiteral(", ")));
            return result;
        }
        result.device = *chosen;
    }
    if (parser.isSet(version)) {
        const QString text = parser.value(version);
        static const QRegularExpression dotted(QStringLiteral("^\\d+(\\.\\d+)*$"));
        if (!dotted.match(text).hasMatch()) {
            result.error = QStringLiteral("A system version is numbers with points, like 7.1");
            return result;
        }
        result.device.systemVersion = text;
    }
    const QStringList rest = parser.positionalArguments();
    if (!rest.isEmpty()) result.options.insert(QStringLiteral("url"), rest.first());
    return result;
}

namespace {

// One app per data folder: two would each count records from the same stored counter and write
// over each other's. The lock lives until the process ends, after the store has closed.
InstanceLock& instanceLock()
{
    static InstanceLock lock(
        QDir(paths::dataDirectory()).filePath(QStringLiteral("parlance.lock")));
    return lock;
}

// Where the running app listens for a second start, to bring its window forward.
QString instanceSocketPath()
{
    return QDir(paths::dataDirectory()).filePath(QStringLiteral("parlance.socket"));
}

// Takes the data folder for this process. False when another app holds it: that app's window is
// asked to come forward. A lock that cannot be taken for any other reason (a folder or a link in
// its place, a file that cannot be written) guards nothing: this start runs, but the folder is
// refused to it, so the store keeps nothing and the user is told why.
bool takeDataFolder()
{
    paths::makeAppFolders();
    InstanceLock& lock = instanceLock();
    switch (lock.take()) {
    case InstanceLock::Outcome::Taken:
        return true;
    case InstanceLock::Outcome::Unavailable: {
        const QString file = QDir::toNativeSeparators(lock.path());
        setDataFolderRefusal(QStringLiteral("%1: %2").arg(file, lock.problem()));
        std::fprintf(stderr,
                     "The lock file %s cannot be used (%s). So that two copies of Parlance never "
                     "write the same history, this start keeps nothing. Remove or repair that "
                     "file and start Parlance again.\n",
                     qPrintable(file), qPrintable(lock.problem()));
        return true;
    }
    case InstanceLock::Outcome::HeldElsewhere:
        break;
    }
    const bool told = InstanceDoorbell::knock(instanceSocketPath());
    std::fprintf(stderr,
                 "Parlance is already running with the data folder %s (process %lld)%s. "
                 "This start leaves it alone.\n",
                 qPrintable(QDir::toNativeSeparators(paths::dataDirectory())),
                 static_cast<long long>(lock.holder()),
                 told ? "; its window was brought forward" : "");
    return false;
}

// Brings the window forward whenever a second start on the same data folder knocks.
void listenForSecondStarts(QObject* parent)
{
    auto* doorbell = new InstanceDoorbell(parent);
    if (!doorbell->listen(instanceSocketPath())) return;
    QObject::connect(doorbell, &InstanceDoorbell::knocked, doorbell, [] {
        CONSOLE << "A second start on this data folder: the window comes forward";
        if (Window* window = Window::keyWindow()) {
            if (window->isMinimized()) window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });
}

// SIGTERM (what a desktop session sends at log-out) and SIGINT end the app the way closing its
// window does: unwritten changes get their last try and their message, the doorbell's socket is
// removed, the store closes. The handler only writes the signal's number into a pipe (all a
// handler may safely do); the main loop reads it and closes the window.
int gSignalPipe[2] = {-1, -1};

void noteTerminationSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

void closeOnTerminationSignals(QObject* parent)
{
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
        unsigned char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) == 1) {
            CONSOLE << (byte == SIGTERM ? "SIGTERM" : "SIGINT")
                    << "received: the app closes as its window's close does";
            Window* window = Window::keyWindow();
            // A close held back (something could not be written) keeps the app running, as it
            // does for the user; the next signal closes it as a second close does.
            if (window && window->isVisible() && !window->close()) continue;
            QCoreApplication::quit();
        }
    });
    struct sigaction action {};
    action.sa_handler = noteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

qreal fittingScale(const QSizeF& window, const QSizeF& available, const QSizeF& frame)
{
    if (window.isEmpty() || available.isEmpty()) return 1;
    const QSizeF needed = window + frame;
    if (needed.width() <= available.width() && needed.height() <= available.height()) return 1;
    const qreal scale = std::min((available.width() - frame.width()) / window.width(),
                                 (available.height() - frame.height()) / window.height());
    return std::clamp(std::floor(scale * 100) / 100, 0.1, 1.0);
}

namespace {

// The offscreen platform's own 800 x 600 stand-in screen is nothing a user sees.
bool hasScreenToFit()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return true;
    return qgetenv("QT_QPA_PLATFORM").contains("configfile");
}

// Draws the device window at the scale that fits it in the primary screen's available area, and
// says so.
void fitToScreen(const DeviceProfile& device)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !hasScreenToFit()) return;
    const QSize area = screen->availableSize();
    const qreal scale = fittingScale(device.bounds, area);
    if (scale >= 1) return;
    view::setScale(scale);
    CONSOLE << QStringLiteral(
                   "The %1 window (%2 x %3 points) is drawn at %4 % to fit the screen "
                   "(%5 x %6 available)")
                   .arg(device.name)
                   .arg(device.bounds.width())
                   .arg(device.bounds.height())
                   .arg(qRound(scale * 100))
                   .arg(area.width())
                   .arg(area.height());
}

}  // namespace

namespace {

const char kNeedsDisplay[] =
    "Parlance needs a display to show its window: start it with scripts/setup.sh run, which uses "
    "Xvfb when there is none, or set DISPLAY.";

// Whether Qt has a platform to start on: a named platform plugin, an X display or a Wayland one.
bool haveDisplay()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

QtMessageHandler gEarlierHandler = nullptr;

// While the GUI application is made: Qt ends the process with a fatal message (and a core) when
// no platform plugin starts, as with a display that is named but cannot be reached. That is said
// in the app's own words instead, and the process ends normally.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNeedsDisplay);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (gEarlierHandler) gEarlierHandler(type, context, message);
}

}  // namespace

int applicationMain(int argc, char** argv,
                    const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate)
{
    // The arguments are read before the GUI application exists, so that the help, the version and
    // a usage error need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const LaunchArguments launch = parseLaunchArguments(arguments);
    if (!launch.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(launch.error), qPrintable(launch.helpText));
        return 2;
    }
    if (launch.showHelp) {
        std::fprintf(stdout, "%s", qPrintable(launch.helpText));
        return 0;
    }
    if (launch.showVersion) {
        std::fprintf(stdout, "parlance %s\n", PARLANCE_VERSION);
        return 0;
    }

    // Without a usable home every folder of the app would be relative to wherever it runs, or
    // at the root: it keeps nothing there and does not start.
    if (const QString problem = paths::homeProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    if (!haveDisplay()) {
        std::fprintf(stderr, "%s\n", kNeedsDisplay);
        return 1;
    }
    gEarlierHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(gEarlierHandler);
    fitToScreen(launch.device);
    QApplication::setApplicationName(QStringLiteral("parlance"));
    QApplication::setApplicationDisplayName(QStringLiteral("Parlance"));
    QApplication::setApplicationVersion(QStringLiteral(PARLANCE_VERSION));
    DeviceProfile::setCurrent(launch.device);
    localization::load();

    if (!takeDataFolder()) return 1;
    // A start refused its folder must not take over the doorbell of one that holds it.
    if (dataFolderRefusal().isEmpty()) listenForSecondStarts(&app);
    closeOnTerminationSignals(&app);

    std::unique_ptr<ApplicationDelegate> delegate = makeDelegate();
    ApplicationDelegate* events = delegate.get();
    bool wasHidden = false;
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app,
                     [events, &wasHidden](Qt::ApplicationState state) {
                         switch (state) {
                         case Qt::ApplicationActive:
                             if (wasHidden) events->applicationWillEnterForeground();
                             wasHidden = false;
                             events->applicationDidBecomeActive();
                             break;
                         case Qt::ApplicationInactive:
                             events->applicationWillResignActive();
                             break;
                         case Qt::ApplicationHidden:
                         case Qt::ApplicationSuspended:
                             if (!wasHidden) events->applicationDidEnterBackground();
                             wasHidden = true;
                             break;
                         }
                     });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [events] { events->applicationWillTerminate(); });

    delegate->didFinishLaunchingWithOptions(launch.options);

    // For the start-up benchmark: leave as soon as the first frame has been drawn.
    if (qEnvironmentVariableIsSet("PARLANCE_QUIT_AFTER_FIRST_FRAME")) {
        if (Window* window = Window::keyWindow()) {
            window->repaint();
            // For a look at the process as its first frame leaves it (what it has loaded): it
            // stops itself here until it is continued.
            if (qEnvironmentVariableIsSet("PARLANCE_STOP_AT_FIRST_FRAME")) ::raise(SIGSTOP);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    }
    const int code = QApplication::exec();
    delegate.reset();
    return code;
}

}  // namespace platform
