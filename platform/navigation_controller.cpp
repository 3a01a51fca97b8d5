/*
 * Keeps a stack of screen controllers and shows the top one's view under a bar that holds a title,
 * a back button and an optional right button. Push and pop adopt or release controllers, then
 * refresh the bar and lay out the new top. They send will/did appear and disappear calls only
 * while this controller is visible, which its own did-appear sets and did-disappear clears. The
 * bar widgets exist only after loadView, so every bar or layout step first checks that the view is
 * loaded.
 */
#include "navigation_controller.h"

#include <QLabel>
#include <QPushButton>

#include "device.h"
#include "localization.h"
#include "view.h"

namespace platform {

// The root becomes the bottom entry, and pop never removes it, so the stack always holds at least
// this one controller.
NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(parent)
{
    adopt(root);
    m_stack.append(root);
}

// Popped controllers were already handed to deleteLater, so only those still on the stack are
// deleted here.
NavigationController::~NavigationController()
{
    // Screens go before the views they are drawn in.
    for (ViewController* controller : m_stack) delete controller;
}

// The Qt parent makes this object own the controller, and the back pointer lets the controller
// reach this one; pop clears it again.
void NavigationController::adopt(ViewController* controller)
{
    controller->setParent(this);
    controller->m_navigationController = this;
}

ViewController* NavigationController::topViewController() const
{
    return m_stack.isEmpty() ? nullptr : m_stack.last();
}

QList<ViewController*> NavigationController::viewControllers() const
{
    // Returns a copy, bottom first and top last.
    return m_stack;
}

QWidget* NavigationController::loadView()
{
    QWidget* root = ViewController::loadView();
    m_bar = new QWidget(root);
    m_bar->setObjectName(QStringLiteral("navigationBar"));
    view::setBackgroundColor(m_bar, QColor(247, 247, 247));
    // Sizes come from the device profile, not from the root widget; with a width of 375, the title
    // spans x 75 to 300, back 0 to 93.75 and right 281.25 to 375.
    const qreal width = DeviceProfile::current().bounds.width();
    view::setFrame(m_bar, QRectF(0, 0, width, kBarHeight));

    m_title = new QLabel(m_bar);
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    view::setFrame(m_title, QRectF(0.2 * width, 20, 0.6 * width, 44));

    m_back = new QPushButton(m_bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFlat(true);
    m_back->setAccessibleName(localized(QStringLiteral("Back")));
    view::setFrame(m_back, QRectF(0, 20, 0.25 * width, 44));
    // Pressing back does nothing when only the root is left, since pop then returns false; the
    // button is hidden then anyway.
    connect(m_back, &QPushButton::clicked, this, [this] { popViewControllerAnimated(true); });

    m_right = new QPushButton(m_bar);
    m_right->setObjectName(QStringLiteral("rightBarButton"));
    m_right->setFlat(true);
    m_right->hide();
    view::setFrame(m_right, QRectF(0.75 * width, 20, 0.25 * width, 44));

    return root;
}

void NavigationController::viewDidLoad()
{
    // Pushes made before loading are placed here, now that the bar exists.
    layoutTop();
    updateBar();
}

void NavigationController::layoutTop()
{
    if (!isViewLoaded()) return;
    ViewController* top = topViewController();
    if (!top) return;
    QWidget* content = top->view();
    QWidget* root = view();
    // A previous top's view stays a child of the root, hidden, so popping back to it needs no
    // reparenting.
    if (content->parentWidget() != root) content->setParent(root);
    const QSizeF bounds = DeviceProfile::current().bounds;
    // With the bar hidden, content starts at 0 and takes the full height.
    const qreal y = m_barHidden ? 0 : kBarHeight;
    view::setFrame(content, QRectF(0, y, bounds.width(), bounds.height() - y));
    content->show();
    // A freshly reparented view stacks above its siblings, so the bar is raised again to stay on
    // top.
    m_bar->raise();
}

void NavigationController::updateBar()
{
    if (!m_bar) return;
    m_bar->setVisible(!m_barHidden);
    ViewController* top = topViewController();
    // Drops the old top's title link, so its later title changes no longer rewrite the label.
    disconnect(m_titleWatch);
    if (top) {
        m_title->setText(top->title());
        m_titleWatch = connect(top, &ViewController::titleChanged, m_title, &QLabel::setText);
    }
    const bool canGoBack = m_stack.size() > 1;
    m_back->setVisible(canGoBack);
    if (canGoBack) {
        // The back text names the controller below the top, falling back to the localized "Back"
        // when that title is empty.
        const QString previous = m_stack.at(m_stack.size() - 2)->title();
        m_back->setText(QStringLiteral("\u2039 ") +
                        (previous.isEmpty() ? localized(QStringLiteral("Back")) : previous));
    }
    // Each bar update clears the right button, so it lasts only until the next push or pop.
    disconnect(m_rightAction);
    m_right->hide();
}

void NavigationController::setRightButton(const QString& text, QObject* context,
                                          std::function<void()> action)
{
    // Called for its effect: it loads the view so that the right button exists.
    view();
    disconnect(m_rightAction);
    m_right->setText(text);
    m_right->setAccessibleName(text);
    m_right->setVisible(!text.isEmpty());
    // Using `context` as the receiver drops the action along with that object; empty text leaves
    // the button hidden and without an action.
    if (!text.isEmpty()) m_rightAction = connect(m_right, &QPushButton::clicked, context, action);
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    ViewController* previous = topViewController();
    adopt(controller);
    if (m_visible && previous) previous->viewWillDisappear(animated);
    m_stack.append(controller);
    if (isViewLoaded()) {
        controller->view();  // loaded before it hears that it will appear
        if (m_visible) controller->viewWillAppear(animated);
        updateBar();
        layoutTop();
        // The previous view is hidden, not deleted, so a pop can show it again.
        if (previous && previous->isViewLoaded()) previous->view()->hide();
    }
    if (m_visible) {
        if (previous) previous->viewDidDisappear(animated);
        controller->viewDidAppear(animated);
    }
}

bool NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2) return false;
    // The leaving controller is taken off first, so updateBar and layoutTop already see the new
    // top.
    ViewController* leaving = m_stack.takeLast();
    ViewController* showing = topViewController();
    if (m_visible) {
        leaving->viewWillDisappear(animated);
        showing->viewWillAppear(animated);
    }
    if (isViewLoaded()) {
        if (leaving->isViewLoaded()) leaving->view()->hide();
        updateBar();
        layoutTop();
    }
    if (m_visible) {
        leaving->viewDidDisappear(animated);
        showing->viewDidAppear(animated);
    }
    leaving->m_navigationController = nullptr;
    // Deletion waits for the event loop, so a pop started from the leaving controller's own code
    // does not delete it under its caller.
    leaving->deleteLater();
    return true;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/)
{
    // The flag is kept even before loading; viewDidLoad applies it through updateBar and
    // layoutTop.
    m_barHidden = hidden;
    if (!isViewLoaded()) return;
    m_bar->setVisible(!hidden);
    layoutTop();
}

void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    // Set before forwarding, so a push made from the top's did-appear already sends appearance
    // calls.
    m_visible = true;
    if (ViewController* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    m_visible = false;
    if (ViewController* top = topViewController()) top->viewDidDisappear(animated);
}

}  // namespace platform
