#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "platform/widgets/view_controller.h"

namespace platform {

// The app's one window: the size of the device's main screen, showing the root screen's view.
class Window final : public QWidget {
    Q_OBJECT
public:
    explicit Window(const QRectF& frame);
    ~Window() override;

    ViewController* rootViewController() const { return mRoot; }
    // Takes ownership of `controller` and shows its view over the whole window.
    void setRootViewController(ViewController* controller);
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    // Shows the window and makes it the one that takes the keyboard; the root screen hears
    // that it appears.
    void makeKeyAndVisible();

    // The window that was last made key, if any.
    static Window* keyWindow();

private:
    ViewController* mRoot = nullptr;
    bool mRootAppeared = false;
};

}  // namespace platform
