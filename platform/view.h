#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

namespace platform {

// Views are plain Qt widgets. These helpers give them what the screens expect of a view on the
// device: a frame in fractional points (kept exactly, drawn at the nearest pixel), a layer
// corner radius and a background colour.
namespace view {

void setFrame(QWidget* view, const QRectF& frame);
// The frame last set, or the widget's geometry when none was.
QRectF frame(const QWidget* view);

void setCornerRadius(QWidget* view, qreal radius);
qreal cornerRadius(const QWidget* view);

void setBackgroundColor(QWidget* view, const QColor& color);
QColor backgroundColor(const QWidget* view);

// The view that is first responder (has the keyboard focus) in the tree under `root`: `root`
// itself, else the first answer of its children in order, depth first; nullptr when none.
QWidget* findFirstResponder(QWidget* root);
// Makes `view` give up first-responder status; nothing when it does not hold it.
void resignFirstResponder(QWidget* view);

}  // namespace view
}  // namespace platform
