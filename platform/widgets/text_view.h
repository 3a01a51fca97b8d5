#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include "platform/core/weak_delegate.h"

namespace platform {

class TextView;

// A range of a text in UTF-16 code units.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// What a text view asks before the user changes its text.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    // Whether the user may replace `range` of the text by `replacement` (typing, deleting,
    // pasting, cutting, dropping, input methods). Answering no leaves the text as it is; the
    // user can still select and copy it.
    virtual bool shouldChangeTextInRange(TextView* textView, TextRange range,
                                         const QString& replacement) = 0;
};

// An editable, scrolling text. Taking the focus makes it first responder and brings up its
// keyboard: unless its input view is set, its accessory view is shown at the foot of the window,
// above everything, and the keyboard-will-show notification is posted; giving up the focus
// takes the accessory away. Tab and Shift+Tab move the focus to the next or previous control; the
// focused view draws a focus ring. A text view with an input view (an empty one included) brings up
// no keyboard: on the desktop the input view itself is not drawn.
class TextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent = nullptr);
    ~TextView() override;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    QString text() const { return toPlainText(); }
    void setText(const QString& text);

    // The delegate must outlive the text view, or be a QObject (then it is dropped when gone).
    TextViewDelegate* delegate() const;
    void setDelegate(TextViewDelegate* delegate);

    // The text view owns both views. While the keyboard is up the accessory is a child of the
    // window; otherwise it is a hidden child of the text view.
    void setInputAccessoryView(QWidget* accessory);
    QWidget* inputView() const { return mInputView; }
    void setInputView(QWidget* inputView);

    // Whether its keyboard (the accessory) is up.
    bool isKeyboardShown() const { return mKeyboardShown; }

    void resignFirstResponder();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool allowsChange(TextRange range, const QString& replacement) const;
    TextRange selectedRange() const;
    void showKeyboard();
    void hideKeyboard();

    WeakDelegate<TextViewDelegate> mDelegate;
    QPointer<QWidget> mAccessory;
    QPointer<QWidget> mInputView;
    bool mKeyboardShown = false;
};

// Makes the platform's plain texts (text views, the composer's text) speak to assistive
// technology. Every text view does it when made; whoever makes a plain text before any text view
// does it first, as an interface once made for a widget stays.
void installTextAccessibility();

}  // namespace platform
