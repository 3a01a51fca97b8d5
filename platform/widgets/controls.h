#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPainter;

namespace platform {

// The tint of controls (bar button titles, the segmented control's outline and selection).
QColor tintColor();

// The keyboard focus ring, drawn just inside `bounds`: a dark line outside a white one, so that
// one of the two stands out (at least 3:1) against any background, light or dark, plain or tinted.
void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius);

// A picture in a view. Like the device's image view it does not take touches unless told to;
// a view that does not take touches passes them on to the view behind and, with them, the touches
// of its children.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode {
        ScaleToFill,     // stretched over the bounds
        ScaleAspectFit,  // as large as fits, centred, keeping its proportions
        Center,          // at its own size, centred
    };

    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QPixmap& image, QWidget* parent = nullptr);
    ImageView(const ImageView&) = delete;
    ImageView& operator=(const ImageView&) = delete;

    QPixmap image() const { return mImage; }
    // A null pixmap (a missing picture) shows nothing.
    void setImage(const QPixmap& image);
    void setContentMode(ContentMode mode);

    bool isUserInteractionEnabled() const;
    void setUserInteractionEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap mImage;
    ContentMode mMode = ContentMode::ScaleToFill;
};

// A button that fires `clicked` when a touch ends inside it, or at once when a screen reader
// invokes its press action. It draws, from back to front, its
// background colour (rounded by the corner radius), its background image stretched over its
// bounds, its image at its own size (shrunk to fit), its title, and a shade while pressed. A
// click does not take the keyboard away from a text view. From the keyboard, Space and Enter
// (Return or the keypad's) both press the focused button.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    QPixmap image() const { return mImage; }
    void setImage(const QPixmap& image);
    void setBackgroundImage(const QPixmap& image);
    QColor titleColor() const { return mTitleColor; }
    void setTitleColor(const QColor& color);
    // Whether a title too wide for one line is broken into lines (8 points in from each side,
    // between words, inside a word longer than a line); by default it stays on one line.
    bool titleWraps() const { return mTitleWraps; }
    void setTitleWraps(bool wraps);
    // The height of `title` broken into lines of `width` in `font`, as a wrapping title is.
    static qreal wrappedTitleHeight(const QString& title, const QFont& font, qreal width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap mImage;
    QPixmap mBackgroundImage;
    QColor mTitleColor;
    bool mTitleWraps = false;
};

// A one-line text, cut with an ellipsis at the end when it is too wide (unless word wrap is on),
// shown as plain text unless its text format is set otherwise.
// Like the device's label it does not take touches unless told to. With
// `adjustsFontSizeToFitWidth` a text wider than the label is drawn in a smaller font, down to a
// third of the label's font, and cut only below that.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    bool adjustsFontSizeToFitWidth() const { return mAdjusts; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    // The font the text is drawn with at the label's present width.
    QFont fittedFont() const;
    // The text as drawn at the label's present width: cut with an ellipsis when it does not fit
    // even in the fitted font (one-line labels only; others answer their text).
    QString shownText() const;

    bool isUserInteractionEnabled() const;
    void setUserInteractionEnabled(bool enabled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mAdjusts = false;
};

// A row of mutually exclusive segments. `valueChanged` fires only when the user picks a segment
// other than the selected one; setting the selection in code fires nothing. A screen reader sees
// a group of radio buttons, exactly one checked when a segment is selected; the press and toggle
// actions of a segment are a click on it. From the keyboard it is a radio group: one Tab stop (the
// selected segment, the first when none is), the arrow keys move to the next or previous segment
// and pick it (Left and Up back, Right and Down on, round at the ends), Space picks the focused
// segment.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList& items, QWidget* parent = nullptr);
    SegmentedControl(const SegmentedControl&) = delete;
    SegmentedControl& operator=(const SegmentedControl&) = delete;

    int numberOfSegments() const { return int(mSegments.size()); }
    QString titleForSegmentAtIndex(int index) const;
    // -1 when no segment is selected.
    int selectedSegmentIndex() const { return mSelected; }
    // An index outside the segments selects none.
    void setSelectedSegmentIndex(int index);
    // The segment's button, for automation; nullptr outside the segments.
    QAbstractButton* segmentButton(int index) const;

Q_SIGNALS:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int index);
    void layoutSegments();

    QList<QAbstractButton*> mSegments;
    int mSelected = -1;
};

// A bar of buttons with plain titles, separated by flexible spaces where asked. Its buttons
// never take the keyboard focus, so tapping them leaves the first responder as it is.
class Toolbar : public QWidget {
    Q_OBJECT
public:
    explicit Toolbar(QWidget* parent = nullptr);
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    // Appends a plain button titled `title` (also its accessible name).
    Button* addItem(const QString& title);
    // Appends a space that takes what room is left, shared with other flexible spaces.
    void addFlexibleSpace();
    QList<Button*> items() const { return mItems; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Button*> mItems;
};

// Makes the controls, and the plain push buttons the platform draws, speak to assistive
// technology as they look and act. Every control does it when made; whoever makes a push button
// before any control does it first, as an interface once made for a widget stays.
void installControlAccessibility();

// Gives `widget` the role `role` for assistive technology (an alert, a dialog, a heading), with
// what Qt reads of a plain widget otherwise: its accessible name and description. An interface
// made for the widget before (setting its name makes one) is dropped, so the role holds from now.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

}  // namespace platform
