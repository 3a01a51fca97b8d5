/*
 * Tests view transitions with time driven by a ManualScheduler, so every step of an animation
 * happens inside scheduler.advance. transition::push runs a change inside a closure and animates
 * from the old look to the new. A push in slides the panel itself while view::frame already
 * reports the final frame. A push out hides the panel at once and slides a QLabel snapshot of the
 * old look away, removing it at the end. The fixture's snapshots lists those labels so the tests
 * can count them.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "platform/core/run_loop.h"
#include "platform/widgets/transition.h"
#include "platform/widgets/view.h"
#include "support/manual_scheduler.h"

namespace view = platform::view;
namespace transition = platform::transition;

namespace {

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel starts without a parent, so the push-in test can show it for the first time
        // inside the change closure.
        view::setFrame(&window, QRectF(0, 0, 320, 568));
        panel = new QWidget;
        view::setFrame(panel, QRectF(0, 0, 320, 260));
        window.show();
    }
    // findChildren searches recursively, and the only labels under the window here are transition
    // snapshots.
    QList<QLabel*> snapshots() const { return window.findChildren<QLabel*>(); }
    // Declared before the widgets; members are destroyed in reverse order, so the scheduler
    // outlives them.
    testsupport::ManualScheduler scheduler;
    QWidget window;
    QWidget* panel = nullptr;
};

TEST_F(TransitionTest, APushInKeepsTheFrameAndEndsExactlyThere)
{
    // The half-pixel y checks that the frame keeps its fraction while the widget's integer
    // geometry rounds it.
    const QRectF target(0, 308.5, 320, 260);
    transition::push(panel, transition::Subtype::FromTop, "in", [&] {
        panel->setParent(&window);
        view::setFrame(panel, target);
        panel->show();
    });
    EXPECT_EQ(transition::runningKey(panel), QStringLiteral("in"));
    EXPECT_EQ(transition::runningSubtype(panel), transition::Subtype::FromTop);
    // FromTop starts the panel above its target, so its y is below 308.
    EXPECT_LT(panel->y(), 308) << "the new look comes in from above";
    EXPECT_EQ(view::frame(panel), target) << "the frame is the one set, not the moving one";
    EXPECT_TRUE(snapshots().isEmpty()) << "nothing was shown before";

    // On its way the panel follows the eased curve, frame by frame.
    const int frames = 10;
    // Ten frames into the default duration, the expected y is the target less the panel's height
    // of 260, scaled by the eased distance still left.
    scheduler.advance(frames * platform::Animation::kFrameMs);
    EXPECT_EQ(transition::runningKey(panel), QStringLiteral("in"));
    const qreal progress = transition::easeInEaseOut().valueForProgress(
        qreal(frames * platform::Animation::kFrameMs) / transition::kDefaultDurationMs);
    // For example, at an eased value of 0.3 the panel sits at 308.5 - 260 * 0.7 = 126.5; one pixel
    // of slack covers integer geometry.
    EXPECT_NEAR(panel->y(), 308.5 - 260 * (1 - progress), 1);
    // One millisecond short of the full duration the transition still runs; one more frame ends
    // it.
    scheduler.advance(transition::kDefaultDurationMs - frames * platform::Animation::kFrameMs - 1);
    EXPECT_EQ(transition::runningKey(panel), QStringLiteral("in")) << "not over before its time";
    scheduler.advance(platform::Animation::kFrameMs);
    EXPECT_TRUE(transition::runningKey(panel).isNull());
    EXPECT_EQ(panel->geometry(), target.toRect());
    EXPECT_EQ(view::frame(panel), target);
}

TEST_F(TransitionTest, APushOutSlidesASnapshotAwayAndRemovesIt)
{
    panel->setParent(&window);
    view::setFrame(panel, QRectF(0, 308, 320, 260));
    panel->show();
    // Setting alpha 0 inside the change makes this an exit: the panel is hidden at once, and a
    // snapshot does the moving.
    transition::push(panel, transition::Subtype::FromBottom, "out",
                     [&] { view::setAlpha(panel, 0); });
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(snapshots().size(), 1) << "the old look is still seen leaving";
    EXPECT_EQ(transition::runningKey(panel), QStringLiteral("out"));
    EXPECT_EQ(transition::runningSubtype(panel), transition::Subtype::FromBottom);
    // Advancing a frame past the duration makes sure the last step has run.
    scheduler.advance(transition::kDefaultDurationMs + platform::Animation::kFrameMs);
    EXPECT_TRUE(snapshots().isEmpty());
    EXPECT_TRUE(transition::runningKey(panel).isNull());

    // A view that is gone before the end takes its snapshot with it.
    view::setAlpha(panel, 1);
    transition::push(panel, transition::Subtype::FromBottom, "out",
                     [&] { view::setAlpha(panel, 0); });
    // Deleting the panel mid-flight must remove its snapshot at once, without any time passing.
    delete panel;
    EXPECT_TRUE(snapshots().isEmpty());
}

TEST_F(TransitionTest, ALaterPushEndsTheEarlierOne)
{
    transition::push(panel, transition::Subtype::FromTop, "first", [&] {
        panel->setParent(&window);
        view::setFrame(panel, QRectF(0, 308, 320, 260));
        panel->show();
    });
    // The second push starts before any time passes. The first is completed at its frame, not left
    // mid-slide, as the geometry check shows.
    transition::push(panel, transition::Subtype::FromBottom, "second",
                     [&] { view::setAlpha(panel, 0); });
    EXPECT_EQ(transition::runningKey(panel), QStringLiteral("second"));
    EXPECT_EQ(panel->geometry(), QRect(0, 308, 320, 260)) << "the first ended at its frame";
}

TEST(Transition, EasesInAndOutSymmetrically)
{
    const QEasingCurve curve = transition::easeInEaseOut();
    // A symmetric ease-in-ease-out: halfway maps to halfway, early progress lags behind, and
    // opposite points sum to 1.
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(curve.valueForProgress(0.1), 0.1);
    EXPECT_NEAR(curve.valueForProgress(0.25) + curve.valueForProgress(0.75), 1.0, 1e-3);
    EXPECT_DOUBLE_EQ(curve.valueForProgress(1.0), 1.0);
}

}  // namespace
