#include "platform/widgets/text_view.h"

#include <optional>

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

TextView::TextView(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab and Shift+Tab move the focus on, as in every other control: a tab character is no
    // text a translation needs, and a view that keeps Tab traps the keyboard.
    setTabChangesFocus(true);
    document()->setDocumentMargin(6);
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
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tintColor(), 2));
    painter.setBrush(Qt::NoBrush);
    const qreal radius = view::cornerRadius(this);
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), radius, radius);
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
