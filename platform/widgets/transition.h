#pragma once

#include <functional>

#include <QEasingCurve>
#include <QString>

class QWidget;

namespace platform::transition {

// Where the new look of a view comes in from.
enum class Subtype { FromTop, FromBottom };

constexpr int kDefaultDurationMs = 300;

// The timing of the device's ease-in-ease-out curve.
QEasingCurve easeInEaseOut();

// Runs `change` on `view` (showing it, hiding it, giving it an alpha, ...) as a push: the look the
// view had before slides out toward the far side while its new look slides in from `subtype`'s
// side, over `durationMs`. The view's frame stays the one set all along. A later push on the same
// view ends the earlier one at once.
void push(QWidget* view, Subtype subtype, const QString& key, const std::function<void()>& change,
          int durationMs = kDefaultDurationMs);

// The key of the push running on `view`, or a null text when none is.
QString runningKey(const QWidget* view);
// The subtype of the push running on `view`; FromTop when none is.
Subtype runningSubtype(const QWidget* view);

}  // namespace platform::transition
