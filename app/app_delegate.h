#pragma once

#include <memory>

#include "platform/widgets/application.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"

class AppScreenFactory;
class SavingWatch;

// Turns a launch into the running app: the shared services, resolved once and handed to the
// screens, the window, the navigation root with the main screen, and the hosted-service
// clients, configured once before the window is shown.
class AppDelegate final : public platform::ApplicationDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    platform::Window* window() const { return mWindow.get(); }
    void setWindow(std::unique_ptr<platform::Window> window);
    const AppServices& services() const { return mServices; }

    bool didFinishLaunchingWithOptions(const QVariantMap& options) override;

private:
    NetworkConnectionFactory mConnections;
    AppServices mServices;
    std::unique_ptr<AppScreenFactory> mScreens;  // reads mServices
    std::unique_ptr<platform::Window> mWindow;
    std::unique_ptr<SavingWatch> mSavingWatch;  // watches mWindow; goes first
};
