#pragma once

#include <memory>

#include "platform/application.h"
#include "platform/window.h"

// Turns a launch into the running app: the window, the navigation root with the main screen,
// and the hosted-service clients, configured once before the window is shown.
class AppDelegate final : public platform::ApplicationDelegate {
public:
    AppDelegate() = default;
    ~AppDelegate() override;

    platform::Window* window() const { return m_window.get(); }
    void setWindow(std::unique_ptr<platform::Window> window);

    bool didFinishLaunchingWithOptions(const QVariantMap& options) override;

private:
    std::unique_ptr<platform::Window> m_window;
};
