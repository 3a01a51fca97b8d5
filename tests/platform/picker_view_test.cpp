/*
 * Drives PickerView through a data source that counts how many row labels it makes and how many it
 * is handed back for reuse, and logs the selections the picker reports. The fixture puts two
 * wheels side by side in a picker 216 pixels high, so the middle band is centred at y 108. Every
 * animated turn moves only when the test advances the manual scheduler. The tests cover layout,
 * turns made in code that are never reported, and how the selection is kept in range when a wheel
 * reloads with fewer rows. They also cover user turns, by call, by mouse wheel and by click, which
 * are reported once the wheel stops.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "platform/widgets/picker_view.h"
#include "platform/widgets/view.h"
#include "support/manual_scheduler.h"

using platform::PickerView;

namespace {

// Wheels of `rows[c]` rows; row views are labels "c:r"; logs the user's turns and which views
// it was offered for reuse.
class Source final : public platform::PickerViewDataSource, public platform::PickerViewDelegate {
public:
    // Rows per wheel; the reload test changes rows[1] before it reloads wheel 1.
    QList<int> rows{20, 5};
    QStringList turns;
    int made = 0;
    int reused = 0;

    int numberOfComponentsInPickerView(PickerView*) override { return int(rows.size()); }
    int numberOfRowsInComponent(PickerView*, int component) override
    {
        // A wheel past the end of the list has zero rows, which is why wheel 2 reports 0.
        return rows.value(component, 0);
    }
    QWidget* viewForRow(PickerView*, int row, int component, QWidget* reusing) override
    {
        // A view handed back as a label is relabelled and counted in reused; anything else,
        // including null, gets a fresh 100 by 44 label counted in made.
        auto* label = qobject_cast<QLabel*>(reusing);
        if (label) {
            ++reused;
        } else {
            ++made;
            label = new QLabel;
            platform::view::setFrame(label, QRectF(0, 0, 100, 44));
        }
        label->setText(QStringLiteral("%1:%2").arg(component).arg(row));
        return label;
    }
    void didSelectRow(PickerView*, int row, int component) override
    {
        turns << QStringLiteral("%1:%2").arg(component).arg(row);
    }
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::view::setFrame(&window, QRectF(0, 0, 320, 300));
        picker = new PickerView(&window);
        platform::view::setFrame(picker, QRectF(0, 0, 320, 216));
        picker->setDelegate(&source);
        picker->setDataSource(&source);
        window.show();
    }
    QString shownText(int row, int component) const
    {
        // Empty when the row has no view, for example when it is far out of sight.
        auto* label = qobject_cast<QLabel*>(picker->viewForRow(row, component));
        return label ? label->text() : QString();
    }
    // While it lives it is the current scheduler, so the picker's turns move only when a test
    // calls advance.
    testsupport::ManualScheduler scheduler;  // first made, last gone
    QWidget window;
    Source source;
    PickerView* picker = nullptr;
};

// Longer than any turn of a wheel.
constexpr int kTurnTimeMs = 1000;

TEST_F(PickerTest, WheelsShareTheWidthAndShowTheirRowsAroundTheBand)
{
    ASSERT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 20);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    // Two wheels split the 320 pixels evenly, so wheel 1 starts at x 160 and is 160 wide.
    EXPECT_EQ(platform::view::frame(picker->componentView(1)), QRectF(160, 0, 160, 216));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(shownText(0, 0), QStringLiteral("0:0"));
    // The selected row sits in the middle band.
    EXPECT_EQ(platform::view::frame(picker->viewForRow(0, 0)).center().y(), 108);
    // With 44-pixel rows and row 0 in the band, row 15 would be centred at 108 + 15 × 44 = 768,
    // far below the 216-pixel picker.
    EXPECT_EQ(picker->viewForRow(15, 0), nullptr) << "rows far out of sight have no view";
}

TEST_F(PickerTest, TurningInCodeIsNotReportedAndKeepsRowsInRange)
{
    picker->selectRow(12, 0, false);
    // Wheel 1 has 5 rows, so row 99 is clamped to the last one, 4.
    picker->selectRow(99, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 12);
    EXPECT_EQ(picker->selectedRowInComponent(1), 4);
    EXPECT_EQ(shownText(12, 0), QStringLiteral("0:12"));
    EXPECT_EQ(platform::view::frame(picker->viewForRow(12, 0)).center().y(), 108);
    EXPECT_GT(source.reused, 0) << "rows that left the sight are offered again";

    // When animated, the selection reports the target at once, while the rows move only with the
    // scheduler's time.
    picker->selectRow(3, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3) << "the target row, while still turning";
    EXPECT_TRUE(picker->isTurning(0));
    scheduler.advance(100);
    EXPECT_TRUE(picker->isTurning(0)) << "a turn takes a while";
    const QWidget* moving = picker->viewForRow(3, 0);
    ASSERT_NE(moving, nullptr);
    EXPECT_NE(platform::view::frame(moving).center().y(), 108) << "between its rows";
    scheduler.advance(kTurnTimeMs);
    EXPECT_FALSE(picker->isTurning(0));
    EXPECT_EQ(platform::view::frame(picker->viewForRow(3, 0)).center().y(), 108);
    EXPECT_TRUE(source.turns.isEmpty());
}

TEST_F(PickerTest, ReloadingKeepsTheRowNumberWithinTheNewRows)
{
    struct Case {
        int selected;
        int newCount;
        int expected;
    };
    // Each case is {selected, new count, expected}: row 4 of 1 row falls back to row 0, row 4 of 3
    // rows to the last row 2, and with no rows the selection is -1 and there is nothing to show.
    const Case cases[] = {{3, 5, 3}, {4, 1, 0}, {2, 41, 2}, {4, 3, 2}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.newCount);
        // Each case starts again from five rows, so the row it selects is in range before the
        // second reload.
        source.rows[1] = 5;
        picker->reloadComponent(1);
        picker->selectRow(c.selected, 1, false);
        source.rows[1] = c.newCount;
        picker->reloadComponent(1);
        EXPECT_EQ(picker->numberOfRowsInComponent(1), c.newCount);
        EXPECT_EQ(picker->selectedRowInComponent(1), c.expected);
        if (c.expected >= 0) {
            EXPECT_EQ(shownText(c.expected, 1), QStringLiteral("1:%1").arg(c.expected));
        }
    }
    EXPECT_TRUE(source.turns.isEmpty());
}

TEST_F(PickerTest, TheUsersTurnsAreReportedOnceTheyComeToRest)
{
    // turnToRow stands for a user's turn, so unlike selectRow it is reported, but only once the
    // wheel has stopped.
    picker->turnToRow(7, 0);
    EXPECT_TRUE(source.turns.isEmpty()) << "not while the wheel still moves";
    scheduler.advance(100);
    EXPECT_TRUE(source.turns.isEmpty()) << "not while the wheel still moves";
    scheduler.advance(kTurnTimeMs);
    EXPECT_EQ(source.turns, QStringList{"0:7"});

    // One notch of the mouse wheel turns one row.
    QWidget* wheel = picker->componentView(1);
    // An angle delta of -120 is one notch of the mouse wheel. The point (50, 108) is in wheel 1's
    // coordinates and falls on the band, and the notch moves wheel 1 from row 0 to row 1.
    QWheelEvent down(QPointF(50, 108), wheel->mapToGlobal(QPointF(50, 108)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(wheel, &down);
    scheduler.advance(kTurnTimeMs);
    ASSERT_EQ(source.turns.size(), 2);
    EXPECT_EQ(source.turns.last(), QStringLiteral("1:1"));

    // A click on the row below the band turns to it.
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(50, 108 + 44));
    scheduler.advance(kTurnTimeMs);
    // The click at y 108 + 44 lies one row below the band's centre, so from row 1 it turns to row
    // 2, which is reported as 1:2.
    ASSERT_EQ(source.turns.size(), 3);
    EXPECT_EQ(source.turns.last(), QStringLiteral("1:2"));
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
}

}  // namespace
