#include "platform/widgets/navigation_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

// A flat bar button: the style draws no frame for a flat button, and with it no sign of the
// keyboard focus, so the bar draws the platform's ring itself. Enter presses it as Space does.
// As the platform's buttons, it is reached by Tab, but a click leaves the focus where it was.
// Handed the focus by a screen pushed with a click or a tap, it shows the ring only once a key
// is pressed there, as a list does.
class BarButton final : public QPushButton {
public:
    explicit BarButton(QWidget* parent) : QPushButton(parent) { setFocusPolicy(Qt::TabFocus); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus() || !mKeyFocus) return;
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), 8);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            mKeyFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason;
        QPushButton::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!mKeyFocus) {
            mKeyFocus = true;
            update();
        }
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            mods == Qt::NoModifier && !event->isAutoRepeat()) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

private:
    bool mKeyFocus = false;
};

bool isInside(const QWidget* widget, const QWidget* root)
{
    return widget && root && (widget == root || root->isAncestorOf(widget));
}

// Whether the user's last press was a key rather than a pointer button or a touch. A screen
// pushed by a key hands its first control the focus as Tab does, so a list shows the row the
// keys act on with its ring; one pushed by a click or a tap hands it on quietly, and the list
// shows no row chosen until a key moves in it, as a list opened by a tap does. Before any press
// the keyboard is assumed.
class LastPress final : public QObject {
public:
    static LastPress& watch()
    {
        static auto* made = [] {
            auto* filter = new LastPress;
            qApp->installEventFilter(filter);
            return filter;
        }();
        return *made;
    }
    bool wasKey() const { return mKey; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            mKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            mKey = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool mKey = true;
};

}  // namespace

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(parent)
{
    LastPress::watch();
    adopt(root);
    mStack.append(root);
}

NavigationController::~NavigationController()
{
    // Screens go before the views they are drawn in.
    for (ViewController* controller : mStack) delete controller;
}

void NavigationController::adopt(ViewController* controller)
{
    controller->setParent(this);
    controller->mNavigationController = this;
}

ViewController* NavigationController::topViewController() const
{
    return mStack.isEmpty() ? nullptr : mStack.last();
}

QList<ViewController*> NavigationController::viewControllers() const
{
    return mStack;
}

QWidget* NavigationController::loadView()
{
    QWidget* root = ViewController::loadView();
    mBar = new QWidget(root);
    mBar->setObjectName(QStringLiteral("navigationBar"));
    view::setBackgroundColor(mBar, QColor(247, 247, 247));
    const qreal width = DeviceProfile::current().bounds.width();
    view::setFrame(mBar, QRectF(0, 0, width, kBarHeight));

    mTitle = new QLabel(mBar);
    // A screen's title may come from a store (a sentence category's name): shown as it is.
    mTitle->setTextFormat(Qt::PlainText);
    mTitle->setAlignment(Qt::AlignCenter);
    QFont bold = mTitle->font();
    bold.setBold(true);
    mTitle->setFont(bold);
    view::setFrame(mTitle, QRectF(0.2 * width, 20, 0.6 * width, 44));

    installControlAccessibility();
    mBack = new BarButton(mBar);
    mBack->setObjectName(QStringLiteral("backButton"));
    mBack->setFlat(true);
    mBack->setAccessibleName(localized(QStringLiteral("Back")));
    view::setFrame(mBack, QRectF(0, 20, 0.25 * width, 44));
    connect(mBack, &QPushButton::clicked, this, [this] { popViewControllerAnimated(true); });
    // Escape is the back button wherever one is shown: a key the screen's controls leave unused
    // comes up to the window.
    root->installEventFilter(this);

    mRight = new BarButton(mBar);
    mRight->setObjectName(QStringLiteral("rightBarButton"));
    mRight->setFlat(true);
    mRight->hide();
    view::setFrame(mRight, QRectF(0.75 * width, 20, 0.25 * width, 44));

    return root;
}

void NavigationController::viewDidLoad()
{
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
    if (content->parentWidget() != root) content->setParent(root);
    const QSizeF bounds = DeviceProfile::current().bounds;
    const qreal y = mBarHidden ? 0 : kBarHeight;
    view::setFrame(content, QRectF(0, y, bounds.width(), bounds.height() - y));
    content->show();
    mBar->raise();
}

void NavigationController::updateBar()
{
    if (!mBar) return;
    mBar->setVisible(!mBarHidden);
    ViewController* top = topViewController();
    disconnect(mTitleWatch);
    if (top) {
        mTitle->setText(top->title());
        mTitleWatch = connect(top, &ViewController::titleChanged, mTitle, &QLabel::setText);
    }
    const bool canGoBack = mStack.size() > 1;
    mBack->setVisible(canGoBack);
    if (canGoBack) {
        // The previous screen's title, or "Back" when it has none or it does not fit whole.
        const QString arrow = QStringLiteral("\u2039 ");
        QString previous = mStack.at(mStack.size() - 2)->title();
        // A title may come from a store (a sentence category's name): an "&" in it is drawn as
        // it is, never taken as the button's shortcut letter.
        previous.replace(u'&', QStringLiteral("&&"));
        const QString titled = arrow + previous;
        mBack->setText(!previous.isEmpty() && fitsWhole(mBack, titled)
                           ? titled
                           : arrow + localized(QStringLiteral("Back")));
    }
    disconnect(mRightAction);
    mRight->hide();
    setBarButtonStyle(mRight, BarButtonStyle::Plain);
}

bool NavigationController::fitsWhole(const QPushButton* button, const QString& text)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    option.text = text;
    const QSize textSize = button->fontMetrics().size(Qt::TextShowMnemonic, text);
    const QSize needed =
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, button);
    return needed.width() <= button->width();
}

void NavigationController::setBarButtonStyle(QPushButton* button, BarButtonStyle style)
{
    QFont font = button->font();
    font.setBold(style == BarButtonStyle::Done);
    button->setFont(font);
}

void NavigationController::setRightButton(const QString& text, QObject* context,
                                          std::function<void()> action, BarButtonStyle style)
{
    view();
    disconnect(mRightAction);
    setBarButtonStyle(mRight, style);
    mRight->setText(text);
    mRight->setAccessibleName(text);
    mRight->setVisible(!text.isEmpty());
    if (!text.isEmpty()) mRightAction = connect(mRight, &QPushButton::clicked, context, action);
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            mStack.size() > 1 && !mBarHidden && mBack->isVisible()) {
            popViewControllerAnimated(true);
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    ViewController* previous = topViewController();
    QWidget* focus = QApplication::focusWidget();
    const bool focusHere =
        isViewLoaded() && (isInside(focus, view()) || (focus && focus == view()->window()) ||
                           (!focus && view()->isActiveWindow()));
    mFocusBeforePush.append(focusHere ? focus : nullptr);
    adopt(controller);
    if (mVisible && previous) previous->viewWillDisappear(animated);
    mStack.append(controller);
    if (isViewLoaded()) {
        controller->view();  // loaded before it hears that it will appear
        if (mVisible) controller->viewWillAppear(animated);
        updateBar();
        layoutTop();
        // The focus moves before the screen under it hides: hiding the focused control would
        // pass the focus on as Tab does, whatever the user pressed.
        if (focusHere) {
            QWidget* first = nullptr;
            for (QWidget* w = controller->view()->nextInFocusChain();
                 w && w != controller->view() && !first; w = w->nextInFocusChain())
                if (isInside(w, controller->view()) && (w->focusPolicy() & Qt::TabFocus) &&
                    !w->focusProxy() && w->isVisible() && w->isEnabled())
                    first = w;
            if (!first && mBack->isVisible()) first = mBack;
            if (first)
                first->setFocus(LastPress::watch().wasKey() ? Qt::TabFocusReason
                                                            : Qt::OtherFocusReason);
        }
        if (previous && previous->isViewLoaded()) previous->view()->hide();
    }
    if (mVisible) {
        if (previous) previous->viewDidDisappear(animated);
        controller->viewDidAppear(animated);
    }
}

bool NavigationController::popViewControllerAnimated(bool animated)
{
    if (mStack.size() < 2) return false;
    ViewController* leaving = mStack.takeLast();
    ViewController* showing = topViewController();
    const QPointer<QWidget> before =
        mFocusBeforePush.isEmpty() ? nullptr : mFocusBeforePush.takeLast();
    QWidget* focus = QApplication::focusWidget();
    const bool focusLeaving = isViewLoaded() && (isInside(focus, view()) || !focus);
    if (mVisible) {
        leaving->viewWillDisappear(animated);
        showing->viewWillAppear(animated);
    }
    if (isViewLoaded()) {
        if (leaving->isViewLoaded()) leaving->view()->hide();
        updateBar();
        layoutTop();
        if (focusLeaving && before && before->isVisible() && before->isEnabled())
            before->setFocus(Qt::TabFocusReason);
    }
    if (mVisible) {
        leaving->viewDidDisappear(animated);
        showing->viewDidAppear(animated);
    }
    leaving->mNavigationController = nullptr;
    leaving->deleteLater();
    return true;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/)
{
    mBarHidden = hidden;
    if (!isViewLoaded()) return;
    mBar->setVisible(!hidden);
    layoutTop();
}

void NavigationController::viewWillAppear(bool animated)
{
    if (ViewController* top = topViewController()) top->viewWillAppear(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    mVisible = true;
    if (ViewController* top = topViewController()) top->viewDidAppear(animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController* top = topViewController()) top->viewWillDisappear(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    mVisible = false;
    if (ViewController* top = topViewController()) top->viewDidDisappear(animated);
}

}  // namespace platform
