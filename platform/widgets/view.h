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

void setFrame(QWidget* view, const QRectF& frame);
// The frame last set, or the widget's geometry when none was. While a transition moves the view
// (transition.h), the frame is still the one set, not the moving geometry.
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
