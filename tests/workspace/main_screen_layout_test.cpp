/*
 * Checks mainScreenLayout, the pure function that maps screen bounds, device idiom and system
 * version string to every frame of the main screen. One test pins a 320 by 568 phone on version
 * 7.0 to exact numbers. The other runs a table of devices and versions through the proportional
 * formulas. Together they check the margin, bar and gap rules on phones and pads, on older and
 * newer systems.
 */
#include <gtest/gtest.h>

#include "main_screen_fixture.h"
#include "workspace/main_screen_layout.h"

using platform::Idiom;

namespace {

// The top-level numbers trace from W=320, H=568, T=20: the engine switch is at x=0.2·320=64 with
// width 0.6·320=192. The input area is 0.03·320=9.6 wide at its left, measures 0.94·320=300.8 by
// 0.26·568=147.68, and sits at y=T+44=64. The bottom bar starts at 64+0.71·568=467.28. The swap
// button is at y=0.3·568+0.875·64=226.4.
TEST(MainScreenLayout, WorkedExampleOfA320By568Phone)
{
    const MainScreenLayout l = mainScreenLayout({320, 568}, Idiom::Phone, "7.0");
    EXPECT_EQ(l.topMargin, 20);
    EXPECT_EQ(l.y0, 64);
    EXPECT_TRUE(sameFrame(l.engineSwitch, {64, 20, 192, 34}));
    EXPECT_TRUE(sameFrame(l.dailyButton, {271, 20, 34, 34}));
    EXPECT_TRUE(sameFrame(l.inputArea, {9.6, 64, 300.8, 147.68}));
    EXPECT_NEAR(l.inputSide, 42.56, 1e-9);
    EXPECT_TRUE(sameFrame(l.fromButton, {9.6, 223.04, 124.8, 56.8}));
    EXPECT_TRUE(sameFrame(l.swapButton, {137.6, 226.4, 48, 56.8}));
    EXPECT_TRUE(sameFrame(l.outputArea, {9.6, 291.2, 300.8, 147.68}));
    EXPECT_TRUE(sameFrame(l.bottomBar, {0, 467.28, 320, 40}));
    // Bottom buttons are 40 wide with gaps of 0.06·320=19.2, so button i sits at x=40i+19.2(i+1);
    // for i=4 that is 160+96=256.
    const qreal xs[] = {19.2, 78.4, 137.6, 196.8, 256};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sameFrame(l.bottomButtons[i], {xs[i], 0, 40, 40})) << i;

    // The parts inside the areas and buttons, from the same numbers.
    const qreal aw = 300.8, ah = 147.68, s = 42.56, bw = 124.8, bh = 56.8;
    // The input text is given in root coordinates at the input area's origin, while the parts
    // below are relative to the area or button that holds them.
    EXPECT_TRUE(sameFrame(l.inputText, {9.6, 64, 0.86 * aw, 0.98 * ah}));
    EXPECT_TRUE(sameFrame(l.voiceButton, {0.86 * aw, 5, s, s}));
    EXPECT_TRUE(sameFrame(l.photoButton, {0.86 * aw, s + 7, s, s}));
    EXPECT_TRUE(sameFrame(l.translateButton, {0.86 * aw, 2 * s + 8, s, s}));
    EXPECT_TRUE(sameFrame(l.fromLabel, {0, 0, 0.7 * bw, bh}));
    EXPECT_TRUE(sameFrame(l.fromFlag, {0.7 * bw, 0, 0.3 * bw, bh}));
    EXPECT_TRUE(sameFrame(l.toButton, {188.8, 223.04, bw, bh}));
    // The target button mirrors the source button: its flag comes first over 0.3 of the width and
    // its label follows.
    EXPECT_TRUE(sameFrame(l.toFlag, {0, 0, 0.3 * bw, bh}));
    EXPECT_TRUE(sameFrame(l.toLabel, {0.3 * bw, 0, 0.7 * bw, bh}));
    EXPECT_TRUE(sameFrame(l.outputText, {0, 5, 0.86 * aw, 0.98 * ah}));
    EXPECT_TRUE(sameFrame(l.copyButton, {0.86 * aw, 8, s, s}));
    EXPECT_TRUE(sameFrame(l.markButton, {0.86 * aw, s + 9, s, s}));
    EXPECT_TRUE(sameFrame(l.playButton, {0.86 * aw, 2 * s + 17, s, s}));
}

// The top margin, the input area's top and the bottom bar by device and system version.
TEST(MainScreenLayout, MarginsAndBarsFollowDeviceAndSystemVersion)
{
    struct Case {
        QSizeF bounds;
        Idiom idiom;
        const char* version;
        qreal T;
        qreal barFactor;
        qreal barSide;
        qreal gapFactor;
    };
    // In this table T is 20 on phones at version 7 or later and 10 below that, and 40 and 20 on
    // pads. The bar starts 0.71·H below y0 only on phones at least 568 tall; otherwise it uses
    // 0.675·H.
    const Case cases[] = {
        {{320, 568}, Idiom::Phone, "7.0", 20, 0.71, 40, 0.06},
        {{320, 568}, Idiom::Phone, "6.1.3", 10, 0.71, 40, 0.06},
        {{320, 567}, Idiom::Phone, "7.1", 20, 0.675, 40, 0.06},
        {{320, 480}, Idiom::Phone, "6.0", 10, 0.675, 40, 0.06},
        {{375, 667}, Idiom::Phone, "10", 20, 0.71, 40, 0.06},
        {{414, 736}, Idiom::Unspecified, "7.1", 20, 0.71, 40, 0.06},  // no idiom: a phone
        {{768, 1024}, Idiom::Pad, "7.1", 40, 0.675, 88, 0.072},
        {{768, 1024}, Idiom::Pad, "6.9.9", 20, 0.675, 88, 0.072},
        {{1024, 768}, Idiom::Pad, "8", 40, 0.675, 88, 0.072},  // H below 568: still 0.675
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bounds.width() << "x" << c.bounds.height() << " v" << c.version);
        const qreal W = c.bounds.width(), H = c.bounds.height();
        const MainScreenLayout l = mainScreenLayout(c.bounds, c.idiom, c.version);
        EXPECT_EQ(l.topMargin, c.T);
        EXPECT_EQ(l.y0, c.T + 44);
        EXPECT_TRUE(sameFrame(l.engineSwitch, {0.2 * W, c.T, 0.6 * W, 34}));
        // The daily-sentence button stays in the top row, clear of the switch and the edge.
        EXPECT_EQ(l.dailyButton.top(), c.T);
        EXPECT_EQ(l.dailyButton.size(), QSizeF(34, 34));
        EXPECT_GT(l.dailyButton.left(), l.engineSwitch.right());
        EXPECT_LT(l.dailyButton.right(), W);
        // The button is centred at 0.9·W with side 34, so for W=320 its left edge is 288−17=271,
        // right of the switch's end at 256.
        EXPECT_NEAR(l.dailyButton.center().x(), 0.9 * W, 1e-9);
        EXPECT_TRUE(sameFrame(l.inputArea, {0.03 * W, c.T + 44, 0.94 * W, 0.26 * H}));
        EXPECT_TRUE(sameFrame(l.bottomBar, {0, c.T + 44 + c.barFactor * H, W, c.barSide}));
        const qreal g = c.gapFactor * W;
        EXPECT_TRUE(
            sameFrame(l.bottomButtons[4], {4 * c.barSide + 5 * g, 0, c.barSide, c.barSide}));
        EXPECT_TRUE(
            sameFrame(l.swapButton, {0.43 * W, 0.3 * H + 0.875 * (c.T + 44), 0.15 * W, 0.1 * H}));
    }
}

}  // namespace
