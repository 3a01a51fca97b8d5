#pragma once

#include <array>

#include <QRectF>
#include <QSizeF>
#include <QString>

#include "platform/core/device.h"

// Every frame of the main screen, worked out from the main screen's bounds (W x H), the device
// idiom and the system version. Frames are in their parent's coordinates (named beside each)
// and fractional: nothing is rounded.
struct MainScreenLayout {
    qreal topMargin = 0;   // T: 10 below system version 7.0, else 20; doubled on a tablet
    qreal y0 = 0;          // Y0 = T + 44: top of the input area
    qreal inputSide = 0;   // s of the input area's square buttons
    qreal outputSide = 0;  // s of the result area's square buttons

    // On the screen's view.
    QRectF engineSwitch;
    // The daily-sentence button: a square as high as the engine switch, centred in the room
    // the switch leaves on its right.
    QRectF dailyButton;
    QRectF inputArea;
    QRectF inputText;
    QRectF fromButton;
    QRectF swapButton;
    QRectF toButton;
    QRectF outputArea;
    QRectF bottomBar;
    // In the input area.
    QRectF voiceButton;
    QRectF photoButton;
    QRectF translateButton;
    // In the source button.
    QRectF fromLabel;
    QRectF fromFlag;
    // In the target button.
    QRectF toFlag;
    QRectF toLabel;
    // In the result area.
    QRectF outputText;
    QRectF copyButton;
    QRectF markButton;
    QRectF playButton;
    // In the bottom bar, from the left: settings, font size, marks, history, share.
    std::array<QRectF, 5> bottomButtons;
};

// A device that reports no idiom counts as a phone.
MainScreenLayout mainScreenLayout(QSizeF bounds, platform::Idiom idiom,
                                  const QString& systemVersion);
