/*
 * Reads the leading integer of a text or a variant, and formats a double with six fixed fraction
 * digits. The text reader walks the characters once and stops at the 64-bit ends rather than
 * wrapping.
 */
#include "platform/core/values.h"

#include <limits>

namespace platform {

qint64 integerValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        const int digit = c - u'0';
        // Tested before multiplying so the value never passes the maximum: for
        // "9223372036854775808", 922337203685477580 exceeds (max - 8) / 10 = 922337203685477579,
        // so the maximum is answered.
        if (value > (max - digit) / 10) return negative ? std::numeric_limits<qint64>::min() : max;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

qint64 integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return integerValue(value.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<qint64>(value.toDouble());
    default:
        return 0;
    }
}

QString formatFixed6(double value)
{
    // QString::number never applies the locale, so the point stays a point.
    return QString::number(value, 'f', 6);
}

}  // namespace platform
