// Every platform control as a screen reader meets it: through Qt's accessibility interface it has
// a name and a role, and its default action does exactly what a click does.
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"
#include "support/shown_window_test.h"

using platform::ActionSheet;
using platform::AlertView;

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The action a screen reader invokes first.
QString defaultAction(QAccessibleInterface* item)
{
    QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr;
    return actions && !actions->actionNames().isEmpty() ? actions->actionNames().first()
                                                        : QString();
}

void invoke(QAccessibleInterface* item, const QString& action)
{
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->actionInterface(), nullptr);
    item->actionInterface()->doAction(action);
}

// Which segments read as checked.
QList<int> checkedSegments(QAccessibleInterface* group)
{
    QList<int> checked;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->state().checked) checked << i;
    return checked;
}

class Rows final : public platform::PickerViewDataSource, public platform::PickerViewDelegate {
public:
    QStringList turns;
    int numberOfComponentsInPickerView(platform::PickerView*) override { return 1; }
    int numberOfRowsInComponent(platform::PickerView*, int) override { return 5; }
    QWidget* viewForRow(platform::PickerView*, int row, int, QWidget* reusing) override
    {
        QWidget* container = reusing;
        if (!container) {
            container = new QWidget;
            platform::view::setFrame(container, QRectF(0, 0, 150, 44));
            new platform::Label(container);
        }
        container->findChild<QLabel*>()->setText(QStringLiteral("Row %1").arg(row));
        return container;
    }
    void didSelectRow(platform::PickerView*, int row, int component) override
    {
        turns << QStringLiteral("%1:%2").arg(component).arg(row);
    }
};

class SheetLog final : public platform::AlertViewDelegate, public platform::ActionSheetDelegate {
public:
    QStringList log;
    void clickedButtonAtIndex(AlertView*, int index) override
    {
        log << QStringLiteral("alert:%1").arg(index);
    }
    void clickedButtonAtIndex(ActionSheet*, int index) override
    {
        log << QStringLiteral("sheet:%1").arg(index);
    }
};

class AccessibilityTest : public testsupport::ShownWindowTest {};

// Each kind of button: its name, its role, and that its default action is a click.
TEST_F(AccessibilityTest, EveryButtonPressesAsAClickDoes)
{
    SheetLog delegate;
    struct Case {
        const char* name;
        // Makes the control on `window` and answers it with what its click is heard by.
        std::function<QAbstractButton*(QStringList& heard)> make;
        const char* heardAfterPress;
    };
    const Case cases[] = {
        {"Translate",
         [&](QStringList& heard) {
             auto* button = new platform::Button(&window);
             button->setText(QStringLiteral("Translate"));
             button->show();
             QObject::connect(button, &QAbstractButton::clicked, [&heard] { heard << "clicked"; });
             return button;
         },
         "clicked"},
        {"Swap languages",  // an image button: no title, a picture and an accessible name
         [&](QStringList& heard) {
             auto* button = new platform::Button(&window);
             QPixmap picture(20, 20);
             picture.fill(Qt::blue);
             button->setImage(picture);
             button->setAccessibleName(QStringLiteral("Swap languages"));
             button->show();
             QObject::connect(button, &QAbstractButton::clicked, [&heard] { heard << "clicked"; });
             return button;
         },
         "clicked"},
        {"Done",
         [&](QStringList& heard) {
             auto* toolbar = new platform::Toolbar(&window);
             platform::Button* item = toolbar->addItem(QStringLiteral("Done"));
             toolbar->show();
             QObject::connect(item, &QAbstractButton::clicked, [&heard] { heard << "clicked"; });
             return item;
         },
         "clicked"},
        {"OK",
         [&](QStringList&) {
             auto* alert = new AlertView("Rate", QString(), &delegate, "Cancel", {"OK"});
             alert->show();
             return alert->buttonAtIndex(1);
         },
         "alert:1"},
        {"Big",
         [&](QStringList&) {
             auto* sheet = new ActionSheet("Set Fonts", &delegate, "Cancel", {"Small", "Big"});
             sheet->showInView(&window);
             return sheet->buttonAtIndex(1);
         },
         "sheet:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.log.clear();
        QStringList heard;
        QPointer<QAbstractButton> button = c.make(heard);
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* item = accessible(button);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), QLatin1String(c.name));
        EXPECT_EQ(item->role(), QAccessible::Button);
        EXPECT_FALSE(item->state().checkable);
        ASSERT_EQ(defaultAction(item), QAccessibleActionInterface::pressAction());
        invoke(item, QAccessibleActionInterface::pressAction());
        // At once, as a click: no animation time has to pass.
        heard << delegate.log;
        EXPECT_EQ(heard, QStringList{QLatin1String(c.heardAfterPress)});
        scheduler.advance(0);
        EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
        EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
        delete button.data();
    }

    // A disabled button offers no press and ignores one.
    platform::Button disabled(&window);
    disabled.setText(QStringLiteral("Off"));
    disabled.setEnabled(false);
    QSignalSpy clicks(&disabled, &QAbstractButton::clicked);
    EXPECT_FALSE(accessible(&disabled)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    invoke(accessible(&disabled), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 0);
}

// The engine switch reads as a group of radio buttons with exactly one checked; each action a
// screen reader can invoke on a segment selects it as a click does, with one change signal.
TEST_F(AccessibilityTest, EngineSwitchSegmentsAreRadioButtonsThatSelectAsAClickDoes)
{
    platform::SegmentedControl control({"Google", "Bing", "Baidu"}, &window);
    platform::view::setFrame(&control, QRectF(10, 10, 300, 30));
    control.setSelectedSegmentIndex(0);
    control.show();
    QSignalSpy changes(&control, &platform::SegmentedControl::valueChanged);

    QAccessibleInterface* group = accessible(&control);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    ASSERT_EQ(group->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* segment = group->child(i);
        EXPECT_EQ(segment->role(), QAccessible::RadioButton);
        EXPECT_EQ(segment->text(QAccessible::Name), control.titleForSegmentAtIndex(i));
        EXPECT_TRUE(segment->state().checkable);
    }
    EXPECT_EQ(checkedSegments(group), QList<int>{0});

    struct Step {
        int segment;
        QString action;
        int selected;
        int changesSoFar;
    };
    const Step steps[] = {
        {2, QAccessibleActionInterface::toggleAction(), 2, 1},  // once left two checked
        {1, QAccessibleActionInterface::pressAction(), 1, 2},
        {1, QAccessibleActionInterface::toggleAction(), 1, 2},  // the selected one stays
        {1, QAccessibleActionInterface::pressAction(), 1, 2},
        {0, QAccessibleActionInterface::toggleAction(), 0, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.action.toStdString() << " on " << s.segment);
        QAccessibleInterface* segment = group->child(s.segment);
        EXPECT_EQ(defaultAction(segment), QAccessibleActionInterface::pressAction());
        invoke(segment, s.action);
        EXPECT_EQ(control.selectedSegmentIndex(), s.selected);
        EXPECT_EQ(checkedSegments(group), QList<int>{s.selected});
        EXPECT_EQ(changes.count(), s.changesSoFar);
    }

    // A click and the screen reader's action end the same.
    QTest::mouseClick(control.segmentButton(2), Qt::LeftButton);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(checkedSegments(group), QList<int>{2});
    EXPECT_EQ(changes.count(), 4);
}

// A picker row reads as an item of its wheel's list, selected when the wheel is turned to it;
// its action turns the wheel there and reports the turn, as a click on the row does.
TEST_F(AccessibilityTest, PickerRowsSelectAsAClickDoes)
{
    Rows rows;
    platform::PickerView picker(&window);
    platform::view::setFrame(&picker, QRectF(0, 300, 300, 216));
    picker.setDelegate(&rows);
    picker.setDataSource(&rows);
    picker.show();

    QAccessibleInterface* wheel = accessible(picker.componentView(0));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->role(), QAccessible::List);
    QWidget* second = picker.viewForRow(2, 0);
    ASSERT_NE(second, nullptr);
    QAccessibleInterface* row = accessible(second);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Row 2"));
    EXPECT_TRUE(row->state().selectable);
    EXPECT_FALSE(row->state().selected);
    EXPECT_TRUE(accessible(picker.viewForRow(0, 0))->state().selected);

    ASSERT_EQ(defaultAction(row), QAccessibleActionInterface::pressAction());
    invoke(row, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(picker.selectedRowInComponent(0), 2);
    EXPECT_TRUE(rows.turns.isEmpty()) << "reported once the wheel comes to rest";
    scheduler.advance(1000);
    EXPECT_EQ(rows.turns, QStringList{"0:2"});
    EXPECT_TRUE(accessible(picker.viewForRow(2, 0))->state().selected);

    // The selected row's action changes nothing, as a click on the band does.
    invoke(accessible(picker.viewForRow(2, 0)), QAccessibleActionInterface::pressAction());
    scheduler.advance(1000);
    EXPECT_EQ(rows.turns, QStringList{"0:2"});
}

}  // namespace
