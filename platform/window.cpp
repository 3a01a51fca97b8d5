/*
 * Keeps the app's window, which owns its root screen, fits that screen's view over its whole frame
 * and tells the screen it appears once per root: at once when set on a visible window, else on the
 * next makeKeyAndVisible.
 */
#include "window.h"

#include "localization.h"
#include "view.h"

namespace platform {

namespace {
// A guarded static, so keyWindow answers null once that window is deleted.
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
    setFixedSize(frame.size().toSize());
}

Window::~Window() { delete m_root; }

void Window::setRootViewController(ViewController* controller)
{
    if (m_root == controller) return;
    delete m_root;
    m_root = controller;
    // A new root has not been told it appears, so the next makeKeyAndVisible will tell it.
    m_rootAppeared = false;
    if (!m_root) return;
    QWidget* content = m_root->view();
    content->setParent(this);
    view::setFrame(content, QRectF(QPointF(0, 0), view::frame(this).size()));
    content->show();
    if (isVisible()) {
        m_root->viewWillAppear(false);
        m_root->viewDidAppear(false);
        m_rootAppeared = true;
    }
}

void Window::setBackgroundColor(const QColor& color) { view::setBackgroundColor(this, color); }

QColor Window::backgroundColor() const { return view::backgroundColor(this); }

void Window::makeKeyAndVisible()
{
    keyWindowRef() = this;
    const bool appear = m_root && !m_rootAppeared;
    if (appear) m_root->viewWillAppear(false);
    show();
    activateWindow();
    if (appear) {
        m_rootAppeared = true;
        m_root->viewDidAppear(false);
    }
}

Window* Window::keyWindow() { return keyWindowRef(); }

}  // namespace platform
