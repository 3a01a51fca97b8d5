#pragma once

#include <QRectF>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"

namespace testsupport {

// A fixture with a shown, active window of the given frame over a manual scheduler; every alert
// or sheet still on screen when a test ends is deleted with it.
class ShownWindowTest : public ::testing::Test {
protected:
    explicit ShownWindowTest(const QRectF& frame = QRectF(0, 0, 375, 667)) : window(frame) {}

    void SetUp() override
    {
        window.makeKeyAndVisible();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        for (platform::ModalView* modal : platform::ModalView::visibleModals()) delete modal;
    }

    ManualScheduler scheduler;
    platform::Window window;
};

}  // namespace testsupport
