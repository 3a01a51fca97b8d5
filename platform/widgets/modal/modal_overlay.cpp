/*
 * Three parts. First, detail helpers: the dimmed backdrop that takes every click, the rounded
 * card, and the fitting of button titles. Second, ModalKeyboard: a static stack of keyboards plus
 * one application-wide event filter that routes keys and focus changes to the keyboard on top of
 * the stack. Third, ModalView, the base of the button cards. Its present registers the view,
 * builds an overlay, lets the subclass fill it, then takes the keyboard, with Escape tapping the
 * cancel button and Enter the default button. Dismissing undoes this in order: it unregisters the
 * view, releases the keyboard, hides the overlay and defers its deletion, then calls dismissed.
 */
#include "platform/widgets/modal/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/core/device.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform {

namespace detail {

// A rounded card with a 12-point radius, then each hairline 0.5 points wide in translucent black.
void ModalCard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(view::pointBounds(this), 12, 12);
    painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
    for (const QLineF& line : lines) painter.drawLine(line);
}

bool titleFits(const QString& title, const QFont& font, qreal width)
{
    // The 16 points are 8 of padding on each side: at a width of 200, a title fits when its
    // advance is at most 184 points.
    return QFontMetricsF(view::pointFont(font)).horizontalAdvance(title) <= width - 16;
}

qreal fitButtonTitle(Button* button, qreal width, qreal height, qreal smallestSize)
{
    const QString title = button->text();
    QFont font = button->font();
    button->setTitleWraps(false);
    // The app's fonts are sized in points of the device; a title too wide loses a point at a
    // time.
    const QFont asGiven = view::pointFont(font);
    // Takes the pixel size when the font is set in pixels; otherwise takes the size the font
    // actually resolves to.
    int size = asGiven.pixelSize() > 0 ? asGiven.pixelSize() : QFontInfo(asGiven).pixelSize();
    // A 17-point title that fits only at 14 shrinks to 16, 15, 14 and stops. It never goes below
    // smallestSize.
    while (!titleFits(title, font, width) && size > smallestSize) {
        size -= 1;
        view::setFontSize(font, size);
    }
    button->setFont(font);
    if (titleFits(title, font, width)) return height;
    button->setTitleWraps(true);
    // The wrapped title is measured with the same 16 points of padding. Two lines needing 40
    // points give 56, or `height` if that is more.
    return std::max(
        height,
        std::ceil(Button::wrappedTitleHeight(title, view::pointFont(font), width - 16)) + 16);
}

namespace {
QWidget* hostWindow(QWidget* preferred)
{
    // Host's window first, then the key window, then the active window; all three may be null.
    if (preferred) return preferred->window();
    if (Window* key = Window::keyWindow()) return key;
    return QApplication::activeWindow();
}
}  // namespace

ModalOverlay::ModalOverlay(QWidget* host) : QWidget(hostWindow(host))
{
    // Clicks on the backdrop are not passed on to the window underneath.
    setAttribute(Qt::WA_NoMousePropagation);
    const QSizeF size =
        parentWidget() ? view::frame(parentWidget()).size() : DeviceProfile::current().bounds;
    view::setFrame(this, QRectF(QPointF(0, 0), size));
}

void ModalOverlay::present()
{
    show();
    // raise moves the overlay to the end of its parent's children, above every sibling; covers
    // relies on that order.
    raise();
}

void ModalOverlay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // 102 of 255, about 40 per cent black.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    // Press and release are both accepted, so no widget behind the backdrop reacts.
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

namespace {

QList<ModalKeyboard*>& keyboardStack()
{
    // The last entry is the keyboard holding the keys now.
    static QList<ModalKeyboard*> stack;
    return stack;
}

bool isInside(const QWidget* widget, const QWidget* root)
{
    return widget && root && (widget == root || root->isAncestorOf(widget));
}

bool isMultiLineEditor(const QWidget* widget)
{
    // Read-only editors do not count, so Enter in them confirms the modal.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) return !rich->isReadOnly();
    return false;
}

}  // namespace

// Sees every key and focus change of the application while a modal holds the keyboard.
class ModalKeyboardFilter final : public QObject {
public:
    static ModalKeyboardFilter& instance()
    {
        // Made and installed on the first take; the filter then stays for the life of the
        // application.
        static auto* filter = [] {
            auto* made = new ModalKeyboardFilter;
            qApp->installEventFilter(made);
            connect(qApp, &QApplication::focusChanged, made,
                    [made](QWidget* /*old*/, QWidget* now) { made->focusMoved(now); });
            return made;
        }();
        return *filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ModalKeyboard* top = ModalKeyboard::current();
        if (!top || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* root = top->root();
        // Events for other windows, or when no modal holds the keyboard, pass through untouched.
        if (!root || widget->window() != root->window()) return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // Kept for focusMoved, because focusChanged does not carry the reason.
            mLastFocusReason = static_cast<QFocusEvent*>(event)->reason();
            return false;
        case QEvent::KeyPress:
            // Every key press in the window goes to the top keyboard, whether the widget is inside
            // root or not.
            return top->handleKey(widget, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
            // Nothing behind the modal hears a key, nor starts a shortcut of its own (a button's
            // mnemonic comes as a shortcut to the button, not as a key).
            return !isInside(widget, root);
        default:
            return false;
        }
    }

private:
    void focusMoved(QWidget* now)
    {
        ModalKeyboard* top = ModalKeyboard::current();
        // Only a focus moving out of root, within root's own window, is checked.
        if (!top || !now || !top->root() || isInside(now, top->root())) return;
        if (now->window() != top->root()->window()) return;
        // A click outside a modal that leaves the mouse alone may take the focus; anything else
        // (code, a key) is sent back.
        if (mLastFocusReason == Qt::MouseFocusReason) return;
        top->focusFirst(nullptr, Qt::OtherFocusReason);
    }

    Qt::FocusReason mLastFocusReason = Qt::OtherFocusReason;
};

ModalKeyboard::ModalKeyboard(QWidget* root, std::function<void()> cancel,
                             std::function<void()> confirm)
    : mRoot(root), mCancel(std::move(cancel)), mConfirm(std::move(confirm))
{
}

ModalKeyboard::~ModalKeyboard()
{
    release();
}

ModalKeyboard* ModalKeyboard::current()
{
    return keyboardStack().isEmpty() ? nullptr : keyboardStack().last();
}

bool ModalKeyboard::covers(const QWidget* widget)
{
    // A window's children are listed in stacking order once raise has run. With children [toolbar,
    // content, overlay], a button in content climbs to content, whose index 1 is below the
    // overlay's 2, so it is covered. A widget added after the overlay sits above it and is not
    // covered. The window itself counts as covered.
    if (!widget) return false;
    for (const ModalKeyboard* keyboard : std::as_const(keyboardStack())) {
        // Only a backdrop (or a root said to be over the whole window, as the camera is) takes the
        // clicks; it is a child of the window, and covers the window's children stacked below it
        // and all they hold.
        QWidget* overlay = keyboard->mRoot.data();
        if (!overlay || (!keyboard->mCoversWindow && !qobject_cast<detail::ModalOverlay*>(overlay)))
            continue;
        if (overlay->isHidden() || isInside(widget, overlay)) continue;
        const QWidget* window = overlay->parentWidget();
        if (!window || widget->window() != overlay->window()) continue;
        if (widget == window) return true;
        const QWidget* top = widget;
        while (top && top->parentWidget() != window) top = top->parentWidget();
        if (!top) continue;
        const QObjectList& stacked = window->children();
        if (stacked.indexOf(static_cast<const QObject*>(top)) < stacked.indexOf(overlay))
            return true;
    }
    return false;
}

void ModalKeyboard::take(QWidget* first)
{
    // Only one take while holding, and only with a root.
    if (mHolding || !mRoot) return;
    // Makes sure the filter exists before the first key can arrive.
    ModalKeyboardFilter::instance();
    mHolding = true;
    mPrevious = QApplication::focusWidget();
    // Focus already inside root is not remembered, because release could not send it anywhere
    // outside.
    if (isInside(mPrevious, mRoot)) mPrevious = nullptr;
    keyboardStack().append(this);
    // The keyboard is pushed before the focus moves, so focusMoved sees this modal on top and
    // leaves the new focus in root alone.
    focusFirst(first, Qt::OtherFocusReason);
}

void ModalKeyboard::release()
{
    if (!mHolding) return;
    mHolding = false;
    QList<ModalKeyboard*>& stack = keyboardStack();
    // The index is taken before removal. With [A, B, C], releasing B gives index 1, and after
    // removal stack.at(1) is C, the one above.
    const qsizetype at = stack.indexOf(this);
    stack.removeAll(this);
    if (at >= 0 && at < stack.size()) {
        // One above this one holds the keyboard: it gives the focus back to where this one
        // would have.
        if (isInside(stack.at(at)->mPrevious, mRoot)) stack.at(at)->mPrevious = mPrevious;
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // Focus is restored only when it is in root or nowhere. A focus the user already moved
    // outside, by mouse, is left where it is.
    const bool focusHere = !focus || isInside(focus, mRoot);
    if (mPrevious && focusHere && mPrevious->isVisible() && mPrevious->isEnabled()) {
        mPrevious->setFocus(Qt::OtherFocusReason);
    } else if (focusHere && focus) {
        // What had the focus is gone: the focus leaves the modal all the same.
        focus->clearFocus();
        // The keyboard below, now on top, gets the focus it would have had.
        if (ModalKeyboard* below = current()) below->focusFirst(nullptr, Qt::OtherFocusReason);
    }
}

QList<QWidget*> ModalKeyboard::focusChain() const
{
    QList<QWidget*> chain;
    if (!mRoot) return chain;
    QWidget* widget = mRoot;
    // Walks the widget focus ring from root until it comes back to root. Widgets outside root,
    // hidden, disabled or with a focus proxy are skipped, and contains keeps each widget listed
    // once.
    do {
        if (isInside(widget, mRoot) && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->isVisible() && widget->isEnabled() &&
            !chain.contains(widget))
            chain.append(widget);
        widget = widget->nextInFocusChain();
    } while (widget && widget != mRoot);
    return chain;
}

void ModalKeyboard::focusFirst(QWidget* preferred, Qt::FocusReason reason)
{
    const QList<QWidget*> chain = focusChain();
    // Preferred is used only when it is in the chain; chain.value(0) answers nullptr for an empty
    // chain.
    QWidget* target = preferred && chain.contains(preferred) ? preferred : chain.value(0);
    if (target) {
        target->setFocus(reason);
    } else if (mRoot) {
        // A modal with no control yet still takes the keys away from what is behind it.
        if (QWidget* focus = QApplication::focusWidget();
            focus && focus->window() == mRoot->window() && !isInside(focus, mRoot))
            focus->clearFocus();
    }
}

void ModalKeyboard::moveFocus(bool forward)
{
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty()) return;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    // In a chain of 3, forward from index 2 wraps to 0, and backward from 0 gives (0 + 2) % 3 = 2.
    // A focus outside the chain starts at the first or the last control.
    qsizetype next = 0;
    if (at < 0)
        next = forward ? 0 : chain.size() - 1;
    else
        next = (at + (forward ? 1 : chain.size() - 1)) % chain.size();
    chain.at(next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool ModalKeyboard::handleKey(QWidget* receiver, QKeyEvent* event)
{
    const bool inside = isInside(receiver, mRoot);
    // Keypad keys count as the plain ones: Escape and Enter from the keypad match.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    // Tab with Ctrl, Alt or Meta is not cycled here; it is handled by the rules below.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        moveFocus(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // A copy runs, so the callback may destroy this keyboard, by dismissing the modal, without
        // destroying the function while it is running.
        if (const auto cancel = mCancel) cancel();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Plain Enter in an editable multi-line text reaches the editor and breaks the line;
        // Ctrl+Enter confirms.
        if (inside && isMultiLineEditor(receiver) && !(mods & Qt::ControlModifier)) return false;
        if (auto* button = qobject_cast<QAbstractButton*>(receiver); button && inside) {
            button->click();
            return true;
        }
        // Enter elsewhere, including from a widget outside root, confirms.
        if (const auto confirm = mConfirm) confirm();
        return true;
    }
    // Other keys inside root reach their control as usual.
    if (inside) return false;
    // A key a control of the modal left unused, on its way up to the window, ends here. A key
    // meant for a widget behind the modal is dropped, and the modal takes the focus back.
    if (!isInside(QApplication::focusWidget(), mRoot)) focusFirst(nullptr, Qt::OtherFocusReason);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
QList<ModalView*>& registry()
{
    // Views that are presented and not yet dismissed or destroyed, oldest first.
    static QList<ModalView*> shown;
    return shown;
}
}  // namespace

ModalView::ModalView(QStringList buttonTitles, int cancelIndex, QObject* parent)
    : QObject(parent), mButtonTitles(std::move(buttonTitles)), mCancelIndex(cancelIndex)
{
}

ModalView::~ModalView()
{
    // A view deleted while shown: the keyboard is given back first, then the overlay is deleted at
    // once, and dismissed is never called.
    mKeyboard.reset();
    registry().removeAll(this);
    delete mOverlay.data();
}

QString ModalView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < mButtonTitles.size() ? mButtonTitles.at(index) : QString();
}

Button* ModalView::buttonAtIndex(int index) const
{
    return index >= 0 && index < mButtons.size() ? mButtons.at(index) : nullptr;
}

QList<ModalView*> ModalView::visibleModals()
{
    return registry();
}

void ModalView::present(QWidget* host)
{
    if (mVisible) return;
    mVisible = true;
    registry().append(this);
    auto* overlay = new detail::ModalOverlay(host);
    // One slot per title, all null until buildContent fills them through makeButton.
    mButtons = QList<Button*>(mButtonTitles.size(), nullptr);
    mOverlay = overlay;
    buildContent(overlay);
    overlay->present();
    // The callbacks check self and do nothing once the view is gone.
    const QPointer<ModalView> self(this);
    mKeyboard = std::make_unique<ModalKeyboard>(
        overlay,
        [self] {
            if (self && self->cancelButtonIndex() >= 0) self->tapButton(self->cancelButtonIndex());
        },
        [self] {
            if (self && self->defaultButtonIndex() >= 0)
                self->tapButton(self->defaultButtonIndex());
        });
    // With no default button, buttonAtIndex(-1) is null, so the focus starts on the first control
    // that takes it.
    mKeyboard->take(buttonAtIndex(defaultButtonIndex()));
}

int ModalView::defaultButtonIndex() const
{
    // Titles [Cancel, OK] with cancel at 0 give 0; [A, B] with no cancel give 0; no titles give
    // -1.
    if (mCancelIndex >= 0) return mCancelIndex;
    return mButtonTitles.isEmpty() ? -1 : 0;
}

Button* ModalView::makeButton(QWidget* parent, int index, const QFont& font)
{
    auto* button = new Button(parent);
    button->setText(mButtonTitles.at(index));
    button->setAccessibleName(mButtonTitles.at(index));
    button->setFont(font);
    connect(button, &QAbstractButton::clicked, this, [this, index] { tapButton(index); });
    // Stored at its index, so buttonAtIndex and the keyboard's first focus find it.
    mButtons[index] = button;
    return button;
}

void ModalView::tapButton(int index)
{
    if (!mVisible || index < 0 || index >= mButtonTitles.size()) return;
    // The delegate may delete the view, or dismiss it, inside clicked; both checks stop a second
    // dismissal.
    const QPointer<ModalView> self(this);
    clicked(index);
    if (self && mVisible) dismissWithClickedButtonIndex(index, true);
}

void ModalView::dismissWithClickedButtonIndex(int index, bool /*animated*/)
{
    if (!mVisible) return;
    // The flag is cleared first, so a call made again from within this one does nothing.
    mVisible = false;
    registry().removeAll(this);
    mButtons.clear();
    // The keyboard is released while the overlay still exists, so focus can go back before the
    // overlay hides.
    mKeyboard.reset();
    if (mOverlay) {
        // The tap that got here may still be running inside one of the overlay's buttons.
        mOverlay->hide();
        // Deletion is deferred for the reason above; clearing the pointer stops the destructor
        // from deleting the overlay again.
        mOverlay->deleteLater();
        mOverlay = nullptr;
    }
    // Runs last, after the view is off screen and unregistered.
    dismissed(index);
}

void ModalView::dismissed(int /*index*/)
{
    deleteLater();
}

}  // namespace platform
