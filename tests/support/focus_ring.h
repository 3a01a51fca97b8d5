#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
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

// How many pixels of `withFocus` stand out from the same pixel of `without` by at least
// `ratio`. A ring that shows is at least one such pixel thick all the way round, so a caller
// compares the answer with the perimeter of the picture.
inline int pixelsThatStandOut(const QImage& withFocus, const QImage& without, double ratio = 3.0)
{
    if (withFocus.size() != without.size()) return 0;
    int count = 0;
    for (int y = 0; y < withFocus.height(); ++y)
        for (int x = 0; x < withFocus.width(); ++x)
            if (contrastRatio(withFocus.pixelColor(x, y), without.pixelColor(x, y)) >= ratio)
                ++count;
    return count;
}

// Whether the focused `control` of `window` draws a ring that stands out at least 3:1 from
// what the same place shows without the focus, around the control's whole edge (as many such
// pixels as the control's perimeter). The control has the focus when called and keeps it.
inline ::testing::AssertionResult showsFocusRing(QWidget* window, QWidget* control)
{
    if (!control->hasFocus()) return ::testing::AssertionFailure() << "not focused";
    const QRect area(control->mapTo(window, QPoint(0, 0)), control->size());
    const QImage withFocus = window->grab(area).toImage();
    control->clearFocus();
    const QImage without = window->grab(area).toImage();
    control->setFocus(Qt::TabFocusReason);
    const int standing = pixelsThatStandOut(withFocus, without);
    const int perimeter = 2 * (withFocus.width() + withFocus.height());
    if (standing >= perimeter) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << control->metaObject()->className() << " \"" << control->accessibleName().toStdString()
           << "\": " << standing << " pixels stand out 3:1, a ring round it needs " << perimeter;
}

}  // namespace testsupport
