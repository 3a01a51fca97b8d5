/*
 * Keeps a view's frame, corner radius and background colour as dynamic properties on the widget.
 * The frame is also applied as rounded integer geometry, and the background as the palette's
 * Window colour.
 */
#include "view.h"

#include <cmath>

#include <QApplication>

namespace platform::view {

namespace {
constexpr auto kFrame = "parlanceFrame";
constexpr auto kRadius = "parlanceCornerRadius";
constexpr auto kBackground = "parlanceBackground";
}  // namespace

void setFrame(QWidget* view, const QRectF& frame)
{
    view->setProperty(kFrame, frame);
    view->setGeometry(frame.toRect());
}

QRectF frame(const QWidget* view)
{
    const QVariant stored = view->property(kFrame);
    // The stored fractional frame is returned only while the geometry still equals its rounding.
    // Once the widget has been moved or resized directly, for example by move(), the live geometry
    // wins.
    if (stored.isValid() && stored.toRectF().toRect() == view->geometry()) return stored.toRectF();
    return QRectF(view->geometry());
}

void setCornerRadius(QWidget* view, qreal radius)
{
    view->setProperty(kRadius, radius);
    view->update();
}

qreal cornerRadius(const QWidget* view) { return view->property(kRadius).toReal(); }

void setBackgroundColor(QWidget* view, const QColor& color)
{
    view->setProperty(kBackground, color);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    // With a fully transparent colour, auto-fill stays off and whatever lies behind the widget
    // shows through.
    view->setAutoFillBackground(color.alpha() > 0);
    view->update();
}

QColor backgroundColor(const QWidget* view)
{
    const QVariant stored = view->property(kBackground);
    return stored.isValid() ? stored.value<QColor>() : QColor(Qt::transparent);
}

QWidget* findFirstResponder(QWidget* root)
{
    if (!root) return nullptr;
    if (root->hasFocus()) return root;
    // The walk is depth-first in child order; QObject children that are not widgets are skipped.
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (QWidget* found = findFirstResponder(widget)) return found;
    }
    return nullptr;
}

void resignFirstResponder(QWidget* view)
{
    if (view && view->hasFocus()) view->clearFocus();
}

}  // namespace platform::view
