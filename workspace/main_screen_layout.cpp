/*
 * Works out every frame of the main screen from its bounds, idiom and system version as plain
 * arithmetic, with nothing rounded. Going down the screen there is a top band holding the engine
 * switch and daily button, the input area at Y0, the language buttons at Y0 + 0.28H, the result
 * area at Y0 + 0.4H and the bottom bar at Y0 + f·H. Frames of children are relative to their
 * container.
 */
#include "main_screen_layout.h"

namespace {

// The square buttons of a text area of height `ah` have the side (ah - 20) / 3.
qreal buttonSide(qreal areaHeight)
{
    // On a 320 x 568 phone the area height is 0.26·568 = 147.68, so s = (147.68 − 20) / 3 = 42.56.
    return (areaHeight - 20) / 3;
}

}  // namespace

MainScreenLayout mainScreenLayout(QSizeF bounds, platform::Idiom idiom,
                                  const QString& systemVersion)
{
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    const bool pad = idiom == platform::Idiom::Pad;

    MainScreenLayout l;
    // compareVersions below zero means the version is older than 7.0. For example "6.1" gives 10
    // and "7.0" gives 20.
    const qreal margin =
        platform::compareVersions(systemVersion, QStringLiteral("7.0")) < 0 ? 10 : 20;
    l.topMargin = pad ? 2 * margin : margin;
    l.y0 = l.topMargin + 44;
    const qreal Y0 = l.y0;

    l.engineSwitch = QRectF(0.2 * W, l.topMargin, 0.6 * W, 34);
    const qreal switchRight = l.engineSwitch.right();
    // For W = 320, the switch runs from 64 to 256. That leaves 64 points, so the 34-point square
    // starts at 256 + (64 − 34) / 2 = 271.
    l.dailyButton = QRectF(switchRight + (W - switchRight - 34) / 2, l.topMargin, 34, 34);

    l.inputArea = QRectF(0.03 * W, Y0, 0.94 * W, 0.26 * H);
    const qreal aw = l.inputArea.width();
    const qreal ah = l.inputArea.height();
    const qreal s = buttonSide(ah);
    l.inputSide = s;
    l.inputText = QRectF(0.03 * W, Y0, 0.86 * aw, 0.98 * ah);
    l.voiceButton = QRectF(0.86 * aw, 5, s, s);
    l.photoButton = QRectF(0.86 * aw, s + 7, s, s);
    // 2·(ah − 20)/3 + 8 is 2s + 8. The three buttons sit at 5, s + 7 and 2s + 8, leaving gaps of 2
    // and 1.
    l.translateButton = QRectF(0.86 * aw, 2 * (ah - 20) / 3 + 8, s, s);

    l.fromButton = QRectF(0.03 * W, Y0 + 0.28 * H, 0.39 * W, 0.1 * H);
    const qreal bw = l.fromButton.width();
    const qreal bh = l.fromButton.height();
    l.fromLabel = QRectF(0, 0, 0.7 * bw, bh);
    l.fromFlag = QRectF(0.7 * bw, 0, 0.3 * bw, bh);
    // Its top is not Y0 + 0.28H: the swap button sits a little lower than the language buttons.
    l.swapButton = QRectF(0.43 * W, 0.3 * H + 0.875 * Y0, 0.15 * W, 0.1 * H);
    l.toButton = QRectF(0.59 * W, Y0 + 0.28 * H, 0.39 * W, 0.1 * H);
    // The target button mirrors the source button, with the flag on the left and the label on the
    // right. It uses the source button's bw and bh because both buttons are 0.39W x 0.1H.
    l.toFlag = QRectF(0, 0, 0.3 * bw, bh);
    l.toLabel = QRectF(0.3 * bw, 0, 0.7 * bw, bh);

    l.outputArea = QRectF(0.03 * W, Y0 + 0.4 * H, 0.94 * W, 0.26 * H);
    const qreal ow = l.outputArea.width();
    const qreal oh = l.outputArea.height();
    const qreal os = buttonSide(oh);
    l.outputSide = os;
    l.outputText = QRectF(0, 5, 0.86 * ow, 0.98 * oh);
    l.copyButton = QRectF(0.86 * ow, 8, os, os);
    l.markButton = QRectF(0.86 * ow, os + 9, os, os);
    // The buttons sit at 8, os + 9 and 2·os + 17, leaving gaps of 1 and 8.
    l.playButton = QRectF(0.86 * ow, 2 * (oh - 20) / 3 + 17, os, os);

    const qreal B = pad ? 88 : 40;
    const qreal g = (pad ? 0.072 : 0.06) * W;
    // Only phones shorter than 568 use 0.675. A 568-high phone gives 0.71·568 = 403.28 below Y0.
    const qreal f = pad || H < 568 ? 0.675 : 0.71;
    l.bottomBar = QRectF(0, Y0 + f * H, W, B);
    // Each button is preceded by a gap g. For W = 320 on a phone, g = 19.2 and the fifth button
    // starts at 4·40 + 5·19.2 = 256, ending at 296.
    for (int i = 1; i <= 5; ++i) l.bottomButtons[i - 1] = QRectF((i - 1) * B + i * g, 0, B, B);

    return l;
}
