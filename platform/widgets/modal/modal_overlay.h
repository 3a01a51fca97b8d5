#pragma once

#include <QLineF>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QFont;
class QKeyEvent;

namespace platform {

class Button;

namespace detail {

// The dimmed backdrop of an alert or an action sheet: it covers a whole window, above every
// other child of it, and takes every touch so that nothing behind it can be tapped.
class ModalOverlay final : public QWidget {
    Q_OBJECT
public:
    // Covers `host`'s window; without one, the key window, else the active window, else it is a
    // window of its own of the device's size.
    explicit ModalOverlay(QWidget* host);
    ModalOverlay(const ModalOverlay&) = delete;
    ModalOverlay& operator=(const ModalOverlay&) = delete;

    // Shows it above everything.
    void present();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The rounded white card of an alert, a sheet or a composer, with hairlines (in the card's own
// coordinates) between its parts.
class ModalCard : public QWidget {
public:
    using QWidget::QWidget;
    QList<QLineF> lines;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives `button` (titled, with its font set) a font and wrapping that show its whole title in
// `width`: the font as set when the title fits, else shrunk by a point at a time down to
// `smallestSize` points, else that size with the title broken into lines. Answers the height
// the button needs: `height`, or more for a title of several lines.
qreal fitButtonTitle(Button* button, qreal width, qreal height, qreal smallestSize = 13);
// Whether `title` fits on one line of `width` (8 points in from each side) in `font`.
bool titleFits(const QString& title, const QFont& font, qreal width);

}  // namespace detail

// The keyboard of a modal while it is up. From `take` until it is destroyed (or `release`d):
// the focus moves into `root` and stays there; Tab and Shift+Tab cycle through the controls of
// `root` that take the focus; Escape calls `cancel` and Enter calls `confirm` (either may be
// empty, then the key does nothing); no key reaches a widget of the same window outside `root`.
// Enter on a focused button inside `root` presses that button, as desktop dialogs do; in an
// editable multi-line text Enter breaks the line and Ctrl+Enter confirms. Releasing gives the
// focus back to the widget that had it before, when it is still there.
//
// Modals stack: the newest holds the keyboard, and the one below holds it again when that one
// goes. A modal that is not over the whole window (the language picker) leaves the mouse alone:
// a click outside it may move the focus out; keys still come to the modal.
class ModalKeyboard final : public QObject {
    Q_OBJECT
public:
    ModalKeyboard(QWidget* root, std::function<void()> cancel, std::function<void()> confirm);
    ~ModalKeyboard() override;
    ModalKeyboard(const ModalKeyboard&) = delete;
    ModalKeyboard& operator=(const ModalKeyboard&) = delete;

    // Takes the keyboard, giving the focus to `first` (a widget in root; the first control of
    // root that takes the focus when null).
    void take(QWidget* first = nullptr);
    // Gives the keyboard back at once (as destroying does).
    void release();
    QWidget* root() const { return mRoot; }
    // Says that `root` lies over the whole of its window, a child of it stacked above the rest,
    // and takes every click there (as the camera does): then it covers what lies behind it as a
    // backdrop does. A modal on a dimmed backdrop says so by being one.
    void setCoversWindow(bool covers) { mCoversWindow = covers; }

    // The modal holding the keyboard now; nullptr when none does.
    static ModalKeyboard* current();
    // Whether `widget` lies under the dimmed backdrop of a modal that holds the keyboard, where
    // no click reaches it. The platform's accessible controls offer and do no action there, so
    // that a screen reader cannot press what the mouse cannot. A modal that leaves the mouse
    // alone (one not over the whole window) covers nothing.
    static bool covers(const QWidget* widget);

private:
    friend class ModalKeyboardFilter;
    // The controls of `root` that Tab visits, in focus order.
    QList<QWidget*> focusChain() const;
    // A key for a widget of root's window; true when it is used up here.
    bool handleKey(QWidget* receiver, QKeyEvent* event);
    void focusFirst(QWidget* preferred, Qt::FocusReason reason);
    void moveFocus(bool forward);

    QPointer<QWidget> mRoot;
    std::function<void()> mCancel;
    std::function<void()> mConfirm;
    QPointer<QWidget> mPrevious;
    bool mHolding = false;
    bool mCoversWindow = false;
};

// What every modal card of buttons (alerts, action sheets and the sheets built on them) shares:
// its button titles by index, being on screen over a dimmed backdrop, taps by index, and going
// away. A subclass lays out its card and says what a tap and a dismissal tell its delegate.
//
// Life: once shown and dismissed, the view deletes itself on a later pass of the run loop (after
// `dismissed` has run); hold it in a QPointer. A view that is never shown lives with its QObject
// parent. Deleting a shown view takes it off the screen without telling anyone.
class ModalView : public QObject {
    Q_OBJECT
public:
    ~ModalView() override;
    ModalView(const ModalView&) = delete;
    ModalView& operator=(const ModalView&) = delete;

    int numberOfButtons() const { return int(mButtonTitles.size()); }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return mCancelIndex; }
    QString buttonTitleAtIndex(int index) const;

    bool isVisible() const { return mVisible; }
    // Acts as the user tapping the button at `index`: the delegate hears the tap while the view
    // is still on screen, then the view is dismissed with that index (unless the delegate
    // dismissed it already). Nothing when the view is not shown or has no such button.
    void tapButton(int index);
    // Takes the view off the screen as if button `index` had been tapped, without telling of a
    // tap. Nothing when the view is not shown.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The drawn view while it is shown (its buttons carry their titles as accessible names).
    QWidget* overlay() const { return mOverlay; }
    // The button at `index` while shown; nullptr otherwise.
    Button* buttonAtIndex(int index) const;

    // Every modal view on screen, oldest first.
    static QList<ModalView*> visibleModals();
    // Those of one kind, oldest first.
    template <typename Kind>
    static QList<Kind*> visibleOfKind()
    {
        QList<Kind*> found;
        for (ModalView* modal : visibleModals())
            if (auto* kind = qobject_cast<Kind*>(modal)) found.append(kind);
        return found;
    }

protected:
    // `buttonTitles` by index; `cancelIndex` is -1 or one of them.
    ModalView(QStringList buttonTitles, int cancelIndex, QObject* parent);

    // Puts the view on screen over `host`'s window (see ModalOverlay); nothing when it is shown.
    void present(QWidget* host);
    // Builds the card on `overlay`, making every button with `makeButton`.
    virtual void buildContent(detail::ModalOverlay* overlay) = 0;
    // Tells the delegate of a tap on `index`.
    virtual void clicked(int index) = 0;
    // The view has left the screen; by default it deletes itself on a later pass.
    virtual void dismissed(int index);

    // The button of `index`, titled and named by its title, in `parent`; a click on it taps it.
    Button* makeButton(QWidget* parent, int index, const QFont& font);
    // The buttons made for the present showing, by index.
    const QList<Button*>& buttons() const { return mButtons; }
    // The button Enter presses and the focus starts on; -1 for none. By default the cancel
    // button, else the first.
    virtual int defaultButtonIndex() const;

private:
    QStringList mButtonTitles;
    int mCancelIndex = -1;
    bool mVisible = false;
    QPointer<detail::ModalOverlay> mOverlay;
    QList<Button*> mButtons;
    std::unique_ptr<ModalKeyboard> mKeyboard;
};

}  // namespace platform
