#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// The leading decimal integer of a text, the way the app reads numbers back from stored texts:
// leading white space and one sign are allowed, reading stops at the first non-digit, a fraction
// is cut off, a text without a leading number gives 0, and values beyond the 64-bit range stop
// at its ends.
qint64 integerValue(const QString& text);
// The same for a value that may hold a number or a text; anything else gives 0.
qint64 integerValue(const QVariant& value);

// "%f": the integer part, a point and exactly six fraction digits, whatever the locale.
QString formatFixed6(double value);

}  // namespace platform
