#include "platform/widgets/window.h"

#include "platform/core/localization.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {
QPointer<Window>& keyWindowRef()
{
    static QPointer<Window> window;
    return window;
}
}  // namespace

Window::Window(const QRectF& frame)
{
    setWindowTitle(localized(QStringLiteral("APP")));
    view::setFrame(this, frame);
    setFixedSize(view::pixelRect(frame).size());
    // Placed by the window manager, title bar and all, not at the frame's origin: a window that
    // asks for a position of its own is put with its title bar above the screen by some.
    setAttribute(Qt::WA_Moved, false);
}

Window::~Window()
{
    delete mRoot;
}

void Window::setRootViewController(ViewController* controller)
{
    if (mRoot == controller) return;
    delete mRoot;
    mRoot = controller;
    mRootAppeared = false;
    if (!mRoot) return;
    QWidget* content = mRoot->view();
    content->setParent(this);
    view::setFrame(content, QRectF(QPointF(0, 0), view::frame(this).size()));
    content->show();
    if (isVisible()) {
        mRoot->viewWillAppear(false);
        mRoot->viewDidAppear(false);
        mRootAppeared = true;
    }
}

void Window::setBackgroundColor(const QColor& color) { view::setBackgroundColor(this, color); }

QColor Window::backgroundColor() const { return view::backgroundColor(this); }

void Window::makeKeyAndVisible()
{
    keyWindowRef() = this;
    const bool appear = mRoot && !mRootAppeared;
    if (appear) mRoot->viewWillAppear(false);
    show();
    activateWindow();
    if (appear) {
        mRootAppeared = true;
        mRoot->viewDidAppear(false);
    }
}

Window* Window::keyWindow() { return keyWindowRef(); }

}  // namespace platform
