/*
 * Gives GoogleTest PrintTo overloads for five Qt types: texts and byte arrays in double quotes,
 * string lists as bracketed quoted items, rectangles as (x, y, width, height), and variants
 * through their string form.
 */
#pragma once

// Lets GoogleTest print Qt values readably in failure messages. Included into every test.
#include <ostream>

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    // No comma before the first item.
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << v.toString().toStdString();
}
