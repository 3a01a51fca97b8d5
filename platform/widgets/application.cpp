#include "platform/widgets/application.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTimer>

#include "platform/core/localization.h"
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

    if (!haveDisplay()) {
        std::fprintf(stderr, "%s\n", kNeedsDisplay);
        return 1;
    }
    gEarlierHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(gEarlierHandler);
    QApplication::setApplicationName(QStringLiteral("parlance"));
    QApplication::setApplicationDisplayName(QStringLiteral("Parlance"));
    QApplication::setApplicationVersion(QStringLiteral(PARLANCE_VERSION));
    DeviceProfile::setCurrent(launch.device);
    localization::load();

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
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    }
    const int code = QApplication::exec();
    delegate.reset();
    return code;
}

}  // namespace platform
