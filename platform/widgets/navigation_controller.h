#pragma once

#include <QList>
#include <QPointer>

#include "platform/widgets/view_controller.h"

class QLabel;
class QPushButton;

namespace platform {

// One stack of screens under a navigation bar (title, back button, optional right button).
// The stack owns its screens; a popped screen is deleted once it has been told it disappeared.
// While the bar is shown, the top screen's view lies below it; while hidden, the view fills the
// whole window.
//
// From the keyboard: a pushed screen takes the focus (its first control that Tab reaches, else
// the back button) when the focus was in the stack's view, and popping it gives the focus back
// to the control that had it; Escape pops the top screen wherever the back button shows (a key
// a control of the screen uses itself stays there); the bar buttons draw the focus ring and take
// Enter as Space.
class NavigationController final : public ViewController {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 64;

    explicit NavigationController(ViewController* root, QObject* parent = nullptr);
    ~NavigationController() override;

    ViewController* topViewController() const;
    QList<ViewController*> viewControllers() const;

    void pushViewController(ViewController* controller, bool animated);
    // Pops the top screen (never the root); returns whether one was popped.
    bool popViewControllerAnimated(bool animated);

    bool isNavigationBarHidden() const { return mBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);
    QWidget* navigationBar() const { return mBar; }
    QPushButton* backButton() const { return mBack; }
    QPushButton* rightButton() const { return mRight; }
    // How a bar button's title is drawn: plain, or bold for the button that ends or confirms.
    enum class BarButtonStyle { Plain, Done };
    // Shows a right bar button with `text` for the top screen; an empty text removes it.
    void setRightButton(const QString& text, QObject* context, std::function<void()> action,
                        BarButtonStyle style = BarButtonStyle::Plain);
    // Whether `text` is drawn whole on `button` at its present width and font.
    static bool fitsWhole(const QPushButton* button, const QString& text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    QWidget* loadView() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutTop();
    void updateBar();
    void adopt(ViewController* controller);
    static void setBarButtonStyle(QPushButton* button, BarButtonStyle style);

    QList<ViewController*> mStack;
    // Where the focus was when each screen above the root was pushed, by stack level.
    QList<QPointer<QWidget>> mFocusBeforePush;
    QWidget* mBar = nullptr;
    QLabel* mTitle = nullptr;
    QPushButton* mBack = nullptr;
    QPushButton* mRight = nullptr;
    QMetaObject::Connection mRightAction;
    QMetaObject::Connection mTitleWatch;
    bool mBarHidden = false;
    bool mVisible = false;
};

}  // namespace platform
