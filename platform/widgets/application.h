#pragma once

#include <functional>
#include <memory>
#include <optional>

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

// Runs the app: makes the application, applies the launch arguments, makes the delegate, tells it
// that the app has launched and runs the main loop until the app quits. Returns the exit code.
int applicationMain(int argc, char** argv,
                    const std::function<std::unique_ptr<ApplicationDelegate>()>& makeDelegate);

}  // namespace platform
