// The platform's controls outside a modal, as a keyboard user drives them: Enter presses a focused
// button as Space does, the engine switch is a radio group, a pushed screen takes the focus and
// Escape takes it back, and every focused control draws a ring that stands out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view.h"
#include "support/focus_ring.h"
#include "support/shown_window_test.h"
#include "support/wait.h"

namespace view = platform::view;

namespace {

QWidget* focus()
{
    return QApplication::focusWidget();
}

// A key as the keyboard sends it: to the widget with the focus (the active window when none has).
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = focus();
    QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key(key), modifiers);
}

class ControlKeyboardTest : public testsupport::ShownWindowTest {};

// Enter did nothing on a focused button outside a modal; Space pressed it.
TEST_F(ControlKeyboardTest, EnterAndSpacePressTheFocusedButtonOnce)
{
    auto* button = new platform::Button(&window);
    button->setText(QStringLiteral("Translate"));
    view::setFrame(button, QRectF(10, 10, 120, 44));
    button->show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        {"space", Qt::Key_Space, Qt::NoModifier, 1},
        {"return", Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"ctrl+return", Qt::Key_Return, Qt::ControlModifier, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        button->setFocus(Qt::TabFocusReason);
        press(c.key, c.modifiers);
        EXPECT_EQ(clicks, c.clicks);
    }
}

// Only the selected segment was a Tab stop and the arrows and Space left the selection as it
// was: Bing and Baidu could not be chosen from the keyboard.
TEST_F(ControlKeyboardTest, EngineSwitchIsARadioGroup)
{
    auto* before = new platform::Button(&window);
    before->setText(QStringLiteral("Before"));
    view::setFrame(before, QRectF(10, 10, 100, 40));
    auto* control = new platform::SegmentedControl(
        {QStringLiteral("Google"), QStringLiteral("Bing"), QStringLiteral("Baidu")}, &window);
    view::setFrame(control, QRectF(10, 60, 300, 30));
    control->setSelectedSegmentIndex(0);
    auto* after = new platform::Button(&window);
    after->setText(QStringLiteral("After"));
    view::setFrame(after, QRectF(10, 100, 100, 40));
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(control),
                       static_cast<QWidget*>(after)})
        w->show();
    QSignalSpy changes(control, &platform::SegmentedControl::valueChanged);

    before->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), control->segmentButton(0)) << "Tab enters at the selected segment";

    const struct {
        int key;
        int selected;
    } steps[] = {
        {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 0}, {Qt::Key_Left, 2},
        {Qt::Key_Up, 1},    {Qt::Key_Down, 2},  {Qt::Key_Space, 2},
    };
    int expectedChanges = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.selected);
        const int was = control->selectedSegmentIndex();
        press(s.key);
        EXPECT_EQ(control->selectedSegmentIndex(), s.selected);
        EXPECT_EQ(focus(), control->segmentButton(s.selected));
        if (s.selected != was) ++expectedChanges;
        EXPECT_EQ(changes.size(), expectedChanges);
        EXPECT_TRUE(control->segmentButton(s.selected)->isChecked());
    }

    // Tab leaves the group, Shift+Tab comes back to the selected segment.
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), after);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focus(), control->segmentButton(2));
    press(Qt::Key_Backtab);
    EXPECT_EQ(focus(), before);

    // Space picks a segment that has the focus but not the selection (focused from code).
    control->segmentButton(0)->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Space);
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
}

// The selected segment's ring was a faint dotted white line on the tint.
TEST_F(ControlKeyboardTest, EveryFocusedControlDrawsARingThatStandsOut)
{
    view::setBackgroundColor(&window, Qt::white);
    auto* plain = new platform::Button(&window);
    plain->setText(QStringLiteral("Share"));
    view::setFrame(plain, QRectF(10, 10, 100, 44));
    auto* green = new platform::Button(&window);
    green->setText(QStringLiteral("Export"));
    green->setTitleColor(Qt::red);
    view::setBackgroundColor(green, Qt::green);
    view::setCornerRadius(green, 10);
    view::setFrame(green, QRectF(120, 10, 100, 44));
    auto* control = new platform::SegmentedControl(
        {QStringLiteral("Google"), QStringLiteral("Bing"), QStringLiteral("Baidu")}, &window);
    view::setFrame(control, QRectF(10, 60, 300, 30));
    control->setSelectedSegmentIndex(0);
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();

    const struct {
        const char* name;
        QWidget* control;
    } cases[] = {
        {"plain button", plain},
        {"button on green", green},
        {"selected segment", control->segmentButton(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.control->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(testsupport::showsFocusRing(&window, c.control));
    }
    control->setSelectedSegmentIndex(1);
    control->segmentButton(0)->setFocus(Qt::OtherFocusReason);
    SCOPED_TRACE("segment not selected");
    EXPECT_TRUE(testsupport::showsFocusRing(&window, control->segmentButton(0)));
}

}  // namespace
