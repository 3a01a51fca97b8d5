#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/core/device.h"

namespace platform {

// What the app hears from its application loop. The loop makes the one delegate.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // Called once after launch; `options` holds what the app was launched with (a link given on
    // the command line arrives under "url").
    virtual bool didFinishLaunchingWithOptions(const QVariantMap& options) = 0;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
};

// The command line of the app: --device, --system-version, --help and an optional link.
struct LaunchArguments {
    DeviceProfile device;
    QVariantMap options;
    bool showHelp = false;
    bool showVersion = false;
    QString helpText;
    QString error;  // set when the arguments could not be used
};
LaunchArguments parseLaunchArguments(const QStringList& arguments);

// The factor a device window of `window` points is drawn at so that it and its frame (title bar
// and borders, `frame` points) fit in a screen's `available` area: 1 when it fits as it is, else
// the largest factor that fits, in hundredths, rounded down. The device's point layout is kept:
// the platform draws each point at that many pixels (view::setScale).
qreal fittingScale(const QSizeF& window, const QSizeF& available,
                   const QSizeF& frame = QSizeF(8, 40));

// Runs the app: makes the application, applies the launch arguments, makes the delegate, tells it
// that the app has launched and runs the main loop until the app quits. Returns the exit code.
// A device window that does not fit the primary screen's available area (fittingScale) is drawn
// scaled down as a whole: the platform lays its views out and draws them at that scale in real
// pixels (so input and what a screen reader sees follow), and the console says so. The offscreen
// platform's stand-in screen is no display to fit into unless a configuration file gives it.
int applicationMain(int argc, char** argv,
                    const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate);

}  // namespace platform
