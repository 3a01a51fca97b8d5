#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

class QLocale;
class QPainter;

namespace platform {

// Views are plain Qt widgets. These helpers give them what the screens expect of a view on the
// device: a frame in fractional points (kept exactly, drawn at the nearest pixel), a layer
// corner radius, a background colour and an alpha.
namespace view {

// How many pixels of the window one point is: 1, unless the device window is too large for the
// screen and is drawn smaller as a whole. Set once at start, before any view is made: frames,
// fonts and everything this layer draws follow it, so that the widgets' real geometry (what
// input, grabs and a screen reader see) is in pixels while the screens keep working in points.
// Also makes the default font and the style's measures (scroll bars, margins) follow it; back at
// 1, both are as they were.
void setScale(qreal scale);
qreal scale();
// `points` in pixels of the window.
qreal toPixels(qreal points);
// A position of a widget's own pixels (an event's) in its points.
QPointF toPoints(const QPointF& pixels);
// A rectangle of pixels (a geometry) in points.
QRectF toPoints(const QRectF& pixels);
// The pixel rectangle a frame in points is drawn at: each edge at its nearest pixel, so that
// views that meet in points meet on screen. At scale 1 it is `frame.toRect()`.
QRect pixelRect(const QRectF& frame);
// Makes `painter` (on a widget) draw in the widget's points: its own drawing then keeps its
// measures in points, and texts drawn with `pointFont` keep the lines they have at full size.
void drawInPoints(QPainter& painter);
// The widget's own extent as it is drawn, in points: at scale 1 its `rect()`.
QRectF pointBounds(const QWidget* widget);
// `font` (a widget's font, sized in pixels of the window) at its size in points, for drawing
// under `drawInPoints` and for measuring texts against frames in points.
QFont pointFont(const QFont& font);
// Sets `font`'s size to `size` points (rounded to whole points, as a device does), drawn at the
// window's scale.
void setFontSize(QFont& font, qreal size);
// `widget`'s contents margins, given in points.
void setContentsMargins(QWidget* widget, qreal left, qreal top, qreal right, qreal bottom);

void setFrame(QWidget* view, const QRectF& frame);
// The frame last set, or the widget's geometry (in points) when none was. While a transition
// moves the view (transition.h), the frame is still the one set, not the moving geometry. A
// window's frame keeps the origin it was given wherever the window manager places it.
QRectF frame(const QWidget* view);
// While a view is marked moving, `frame` keeps answering the frame set (transitions move views).
void setMoving(QWidget* view, bool moving);

void setCornerRadius(QWidget* view, qreal radius);
qreal cornerRadius(const QWidget* view);

void setBackgroundColor(QWidget* view, const QColor& color);
QColor backgroundColor(const QWidget* view);

// Views of this layer that paint their own background (with the corner radius) mark themselves
// so that a background colour does not also fill their whole rectangle.
void setPaintsOwnBackground(QWidget* view);
// Fills `view`'s background colour into its bounds, rounded by its corner radius. The corner
// radius never clips what is drawn afterwards.
void paintBackground(const QWidget* view, QPainter& painter);

// 0 hides the view (it is neither drawn nor touched), 1 shows it fully, values between draw it
// translucent. A view that was hidden otherwise stays hidden.
void setAlpha(QWidget* view, qreal alpha);
qreal alpha(const QWidget* view);

// A font of `family` at `size` points; one point is one pixel of the device window. Like every
// font of this layer, it draws Han characters its family lacks in the Simplified Chinese face
// (see `withChineseFace`).
QFont font(const QString& family, qreal size);
// The platform's default text font at `size` points.
QFont systemFont(qreal size);
// `font` with the face the system prefers for Simplified Chinese put right after its own
// family: characters the family lacks that this face has (Han, Chinese punctuation) are drawn
// in it, as a phone's system font draws them, and not in whatever face the font search meets
// first (often a Japanese one, whose forms of many characters differ and whose first use maps
// in a face of its own beside it). The family asked for stays first, so `family()` and
// the Latin text are unchanged. Answers `font` as it is when the system names no such face.
QFont withChineseFace(QFont font);
// Gives `widget` the families of `withChineseFace` only: its size and weight still follow its
// parent.
void useChineseFace(QWidget* widget);
// The face `withChineseFace` adds (for instance "Noto Sans CJK SC"), or empty when the system
// names none that the font database holds, or when the process's locale is Chinese, Japanese or
// Korean: Qt then draws Han in that language's own face.
QString chineseFaceFamily();
// The same for a given locale.
QString chineseFaceFamilyFor(const QLocale& locale);

// The view that is first responder (has the keyboard focus) in the tree under `root`: `root`
// itself, else the first answer of its children in order, depth first; nullptr when none.
QWidget* findFirstResponder(QWidget* root);
// Makes `view` give up first-responder status; nothing when it does not hold it.
void resignFirstResponder(QWidget* view);

}  // namespace view

// The platform's named colours.
namespace color {
inline QColor gray()
{
    return QColor::fromRgbF(0.5, 0.5, 0.5);
}
inline QColor magenta()
{
    return QColor::fromRgbF(1.0, 0.0, 1.0);
}
inline QColor brown()
{
    return QColor::fromRgbF(0.6, 0.4, 0.2);
}
inline QColor white()
{
    return QColor::fromRgbF(1.0, 1.0, 1.0);
}
inline QColor clear()
{
    return QColor(Qt::transparent);
}
}  // namespace color

}  // namespace platform
