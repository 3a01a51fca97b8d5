#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace testsupport {

// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
inline double contrastRatio(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of `withFocus` that stand out from the same pixel of `without` by at least `ratio`:
// their count and the rectangle that bounds them.
struct StandingOut {
    int count = 0;
    QRect bounds;
};

inline StandingOut pixelsThatStandOut(const QImage& withFocus, const QImage& without,
                                      double ratio = 3.0)
{
    StandingOut found;
    if (withFocus.size() != without.size()) return found;
    for (int y = 0; y < withFocus.height(); ++y)
        for (int x = 0; x < withFocus.width(); ++x)
            if (contrastRatio(withFocus.pixelColor(x, y), without.pixelColor(x, y)) >= ratio) {
                ++found.count;
                found.bounds |= QRect(x, y, 1, 1);
            }
    return found;
}

// Whether the focused `control` of `window` draws a ring that stands out at least 3:1 from what
// the same place shows without the focus: pixels that stand out round a box of some size, at
// least as many as the box's perimeter (a line one pixel thick all the way round; a dotted or
// partial line has fewer). The control has the focus when called and keeps it.
inline ::testing::AssertionResult showsFocusRing(QWidget* window, QWidget* control)
{
    if (!control->hasFocus()) return ::testing::AssertionFailure() << "not focused";
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    const QImage withFocus = window->grab(area).toImage();
    control->clearFocus();
    const QImage without = window->grab(area).toImage();
    control->setFocus(Qt::TabFocusReason);
    const StandingOut standing = pixelsThatStandOut(withFocus, without);
    const QRect box = standing.bounds;
    const int perimeter = 2 * (box.width() + box.height());
    if (box.width() >= 8 && box.height() >= 8 && standing.count >= perimeter)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << control->metaObject()->className() << " \"" << control->accessibleName().toStdString()
           << "\": " << standing.count << " pixels stand out 3:1 in a box of " << box.width()
           << " x " << box.height() << ", a ring round it needs " << perimeter;
}

}  // namespace testsupport
