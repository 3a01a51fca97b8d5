#include "platform/widgets/text_view.h"

#include <optional>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include "platform/core/notification_center.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

struct Edit {
    TextRange range;
    QString replacement;
};

// Context menu entries that change the text, by the names the text control gives them.
const QStringList& editingActionNames()
{
    static const QStringList names{QStringLiteral("edit-cut"), QStringLiteral("edit-delete"),
                                   QStringLiteral("edit-undo"), QStringLiteral("edit-redo")};
    return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Accessibility. A plain text reads and changes as Qt's own reading of it does (its value, its
// cursor and selection, its text by offsets); under a modal's backdrop, where neither a click nor
// a key reaches it, a screen reader moves no cursor and changes no text either.

namespace {

class PlainTextAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public QAccessibleEditableTextInterface {
public:
    explicit PlainTextAccessible(QPlainTextEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.readOnly = edit()->isReadOnly();
        s.editable = !s.readOnly;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return edit()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
        } else if (editable()) {
            edit()->setPlainText(text);
        }
    }

    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor cursor = edit()->textCursor();
        const bool has = index == 0 && cursor.hasSelection();
        *start = has ? cursor.selectionStart() : 0;
        *end = has ? cursor.selectionEnd() : 0;
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0 || !reachable()) return;
        QTextCursor cursor = edit()->textCursor();
        cursor.clearSelection();
        edit()->setTextCursor(cursor);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0 || !reachable()) return;
        edit()->setTextCursor(span(start, end));
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        if (reachable()) edit()->setTextCursor(span(position, position));
    }
    QString text(int start, int end) const override
    {
        return edit()->toPlainText().mid(start, qMax(0, end - start));
    }
    int characterCount() const override { return int(edit()->toPlainText().size()); }
    QRect characterRect(int offset) const override
    {
        QRect at = edit()->cursorRect(span(offset, offset));
        at.setWidth(QFontMetrics(edit()->font()).horizontalAdvance(text(offset, offset + 1)));
        return QRect(edit()->viewport()->mapToGlobal(at.topLeft()), at.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = edit()->viewport()->mapFromGlobal(point);
        if (!edit()->viewport()->rect().contains(local)) return -1;
        return edit()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int /*start*/, int /*end*/) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        // One run of one font: no attributes to tell.
        *start = 0;
        *end = characterCount();
        Q_UNUSED(offset);
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override
    {
        if (!editable()) return;
        QTextCursor cursor = span(start, end);
        cursor.insertText(text);
    }

private:
    // Whether a click or a key would reach the text now.
    bool reachable() const { return !ModalKeyboard::covers(widget()); }
    bool editable() const { return !edit()->isReadOnly() && reachable(); }
    // A cursor of the text over [start, end], each end kept inside the text.
    QTextCursor span(int start, int end) const
    {
        const int last = characterCount();
        QTextCursor cursor(edit()->document());
        cursor.setPosition(qBound(0, start, last));
        cursor.setPosition(qBound(0, end, last), QTextCursor::KeepAnchor);
        return cursor;
    }
};

QAccessibleInterface* textAccessibleFactory(const QString& /*key*/, QObject* object)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(object)) return new PlainTextAccessible(edit);
    return nullptr;
}

}  // namespace

void installTextAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&textAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent)
{
    installTextAccessibility();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab and Shift+Tab move the focus on, as in every other control: a tab character is no
    // text a translation needs, and a view that keeps Tab traps the keyboard.
    setTabChangesFocus(true);
    document()->setDocumentMargin(view::toPixels(6));
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    view::useChineseFace(this);
}

TextView::~TextView()
{
    // While the keyboard is up the accessory lives in the window, not under this view.
    if (mAccessory && mAccessory->parentWidget() != this) delete mAccessory.data();
}

namespace {

// Longer than any line a text view holds: a run of this many characters without a place to
// break a line in it has to be broken anywhere.
constexpr qsizetype kLongestRunWrappedAtWords = 256;

// Whether some run of `text` between two places where a line may break is longer than
// `limit` characters.
bool hasUnbreakableRunLongerThan(const QString& text, qsizetype limit)
{
    if (text.size() <= limit) return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - last > limit) return true;
        last = at;
    }
    return text.size() - last > limit;
}

}  // namespace

void TextView::setText(const QString& text)
{
    // Laying out a line by word boundaries looks ahead to the end of the word, so one unbroken
    // word of some hundred thousand characters (a hostile or broken reply) takes time that grows
    // with the square of its length: seconds on the main thread. Such a text wraps anywhere,
    // which costs time in proportion to its length; every other text wraps at word boundaries.
    // A change of the mode lays the text out again: the old text goes first, so that neither
    // text is ever laid out in the other's mode.
    const QTextOption::WrapMode wrap = hasUnbreakableRunLongerThan(text, kLongestRunWrappedAtWords)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wrap != wordWrapMode()) {
        clear();
        setWordWrapMode(wrap);
    }
    setPlainText(text);
}

TextViewDelegate* TextView::delegate() const
{
    return mDelegate.get();
}

void TextView::setDelegate(TextViewDelegate* delegate)
{
    mDelegate.set(delegate);
}

void TextView::setInputAccessoryView(QWidget* accessory)
{
    if (mAccessory == accessory) return;
    delete mAccessory.data();
    mAccessory = accessory;
    if (!accessory) return;
    accessory->setParent(this);
    accessory->hide();
    if (mKeyboardShown) showKeyboard();
}

void TextView::setInputView(QWidget* inputView)
{
    if (mInputView == inputView) return;
    delete mInputView.data();
    mInputView = inputView;
    if (inputView) {
        inputView->setParent(this);
        inputView->hide();
    }
}

void TextView::resignFirstResponder()
{
    view::resignFirstResponder(this);
}

bool TextView::allowsChange(TextRange range, const QString& replacement) const
{
    TextViewDelegate* asked = delegate();
    return !asked ||
           asked->shouldChangeTextInRange(const_cast<TextView*>(this), range, replacement);
}

TextRange TextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::keyPressEvent(QKeyEvent* event)
{
    if (!delegate()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const TextRange selection = selectedRange();
    const qsizetype position = textCursor().position();
    const qsizetype length = document()->characterCount() - 1;
    const auto deletion = [&](qsizetype from, qsizetype count) -> std::optional<Edit> {
        if (selection.length > 0) return Edit{selection, {}};
        if (count <= 0 || from < 0 || from + count > length) return std::nullopt;
        return Edit{{from, count}, {}};
    };

    std::optional<Edit> edit;
    if (event->matches(QKeySequence::Cut)) {
        if (selection.length > 0) edit = Edit{selection, {}};
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        edit = Edit{selection, {}};
    } else if (event->key() == Qt::Key_Backspace ||
               event->matches(QKeySequence::DeleteStartOfWord)) {
        edit = deletion(position - 1, 1);
    } else if (event->key() == Qt::Key_Delete || event->matches(QKeySequence::DeleteEndOfWord) ||
               event->matches(QKeySequence::DeleteEndOfLine) ||
               event->matches(QKeySequence::DeleteCompleteLine)) {
        edit = deletion(position, 1);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        edit = Edit{selection, QStringLiteral("\n")};
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        edit = Edit{selection, event->text()};
    }
    // Pasting reaches insertFromMimeData, which asks on its own.
    if (edit && !allowsChange(edit->range, edit->replacement)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextView::inputMethodEvent(QInputMethodEvent* event)
{
    const bool changes = !event->commitString().isEmpty() || !event->preeditString().isEmpty() ||
                         event->replacementLength() != 0;
    if (changes && !allowsChange(selectedRange(), event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TextView::canInsertFromMimeData(const QMimeData* source) const
{
    if (!QPlainTextEdit::canInsertFromMimeData(source)) return false;
    return allowsChange(selectedRange(), source->text());
}

void TextView::insertFromMimeData(const QMimeData* source)
{
    if (!source || !allowsChange(selectedRange(), source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!allowsChange(selectedRange(), QString())) {
        for (QAction* action : menu->actions())
            if (editingActionNames().contains(action->objectName())) action->setEnabled(false);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus()) return;
    // The focus ring, as the other controls draw it.
    QPainter painter(viewport());
    view::drawInPoints(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tintColor(), 2));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = view::cornerRadius(this);
    painter.drawRoundedRect(view::pointBounds(viewport()).adjusted(1, 1, -1, -1), radius, radius);
}

void TextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (!mKeyboardShown && !mInputView) showKeyboard();
}

void TextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Another window or a popup taking the focus for a while keeps this view first responder.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    hideKeyboard();
}

void TextView::showKeyboard()
{
    mKeyboardShown = true;
    NotificationCenter::defaultCenter().postNotification(kKeyboardWillShowNotification, this);
    if (!mAccessory || !mKeyboardShown) return;  // a handler may have taken the focus away
    QWidget* host = window();
    if (host == this) return;
    const QRectF own = view::frame(mAccessory);
    const qreal hostHeight = view::frame(host).height();
    mAccessory->setParent(host);
    view::setFrame(mAccessory, QRectF(0, hostHeight - own.height(), own.width(), own.height()));
    mAccessory->show();
    mAccessory->raise();
}

void TextView::hideKeyboard()
{
    mKeyboardShown = false;
    if (!mAccessory) return;
    mAccessory->hide();
    mAccessory->setParent(this);
}

}  // namespace platform
