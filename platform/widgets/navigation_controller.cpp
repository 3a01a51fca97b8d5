#include "platform/widgets/navigation_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"

namespace platform {

NavigationController::NavigationController(ViewController* root, QObject* parent)
    : ViewController(parent)
{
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
    mBack = new QPushButton(mBar);
    mBack->setObjectName(QStringLiteral("backButton"));
    mBack->setFlat(true);
    mBack->setAccessibleName(localized(QStringLiteral("Back")));
    view::setFrame(mBack, QRectF(0, 20, 0.25 * width, 44));
    connect(mBack, &QPushButton::clicked, this, [this] { popViewControllerAnimated(true); });

    mRight = new QPushButton(mBar);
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

void NavigationController::pushViewController(ViewController* controller, bool animated)
{
    ViewController* previous = topViewController();
    adopt(controller);
    if (mVisible && previous) previous->viewWillDisappear(animated);
    mStack.append(controller);
    if (isViewLoaded()) {
        controller->view();  // loaded before it hears that it will appear
        if (mVisible) controller->viewWillAppear(animated);
        updateBar();
        layoutTop();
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
    if (mVisible) {
        leaving->viewWillDisappear(animated);
        showing->viewWillAppear(animated);
    }
    if (isViewLoaded()) {
        if (leaving->isViewLoaded()) leaving->view()->hide();
        updateBar();
        layoutTop();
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
