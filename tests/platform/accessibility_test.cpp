// Every platform control as a screen reader meets it: through Qt's accessibility interface it has
// a name and a role, and its default action does exactly what a click does.
#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/listening_panel.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/modal/social_composer.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"
#include "support/recording_url_opener.h"
#include "support/shown_window_test.h"
#include "support/wait.h"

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

// Three rows, "Row 0" to "Row 2"; logs the rows chosen.
class ThreeRows final : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    QStringList chosen;
    int numberOfRowsInSection(platform::TableView*, int) override { return 3; }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* table,
                                                   platform::IndexPath path) override
    {
        platform::TableViewCell* cell = table->dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView*, platform::IndexPath path) override
    {
        chosen << QStringLiteral("row %1").arg(path.row);
    }
};

// A screen of every kind of control, each telling `heard` what reached it: a button, a bar's push
// button, a table and a picker. Under a modal's backdrop no click reaches them, and a screen
// reader's actions must not either.
class BehindModalTest : public AccessibilityTest {
protected:
    void SetUp() override
    {
        AccessibilityTest::SetUp();
        mark = new platform::Button(&window);
        mark->setText(QStringLiteral("Mark"));
        platform::view::setFrame(mark, QRectF(10, 10, 80, 40));
        QObject::connect(mark, &QAbstractButton::clicked, [this] { heard << "mark"; });
        back = new QPushButton(QStringLiteral("Back"), &window);
        platform::view::setFrame(back, QRectF(100, 10, 80, 40));
        QObject::connect(back, &QAbstractButton::clicked, [this] { heard << "back"; });
        table = new platform::TableView(platform::TableViewStyle::Plain, &window);
        platform::view::setFrame(table, QRectF(0, 60, 375, 200));
        table->setDelegate(&rows);
        table->setDataSource(&rows);
        picker = new platform::PickerView(&window);
        platform::view::setFrame(picker, QRectF(0, 300, 300, 216));
        picker->setDelegate(&wheel);
        picker->setDataSource(&wheel);
        notes = new platform::TextView(&window);
        platform::view::setFrame(notes, QRectF(0, 520, 375, 100));
        notes->setText(QStringLiteral("Hello"));
        for (QWidget* control : QList<QWidget*>{mark, back, table, picker, notes}) control->show();
    }

    // The screen's controls as a screen reader finds them: name and item.
    QList<std::pair<QString, QAccessibleInterface*>> controlsBehind() const
    {
        return {{"mark", accessible(mark)},
                {"back", accessible(back)},
                {"row 1", accessible(table)->child(1)},
                {"picker row 2", accessible(picker->viewForRow(2, 0))}};
    }

    // Presses every control of the screen through its accessible press action; answers what
    // reached the screen (the picker's turn once its wheel has come to rest).
    QStringList pressEverythingBehind()
    {
        heard.clear();
        rows.chosen.clear();
        wheel.turns.clear();
        for (const auto& [name, item] : controlsBehind()) {
            SCOPED_TRACE(name.toStdString());
            invoke(item, QAccessibleActionInterface::pressAction());
        }
        scheduler.advance(1000);
        QStringList reached = heard;
        reached << rows.chosen;
        if (!wheel.turns.isEmpty()) reached << QStringLiteral("picker ") + wheel.turns.join(',');
        return reached;
    }

    QStringList offeredPresses() const
    {
        QStringList offered;
        for (const auto& [name, item] : controlsBehind())
            if (item->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::pressAction()))
                offered << name;
        return offered;
    }

    const QStringList everything{"mark", "back", "row 1", "picker 0:2"};
    QStringList heard;
    ThreeRows rows;
    Rows wheel;
    platform::Button* mark = nullptr;
    QPushButton* back = nullptr;
    platform::TableView* table = nullptr;
    platform::PickerView* picker = nullptr;
    platform::TextView* notes = nullptr;
};

// Every way a screen reader changes a text: its value, the editing actions, the cursor.
struct TextChange {
    const char* name;
    std::function<void(QAccessibleInterface*)> change;
    QString after;  // the text, from "Hello"
    int cursor;     // the cursor after it, when the change is the cursor's
};
const TextChange kTextChanges[] = {
    {"value", [](QAccessibleInterface* t) { t->setText(QAccessible::Value, "Bye"); }, "Bye", -1},
    {"insert", [](QAccessibleInterface* t) { t->editableTextInterface()->insertText(5, " you"); },
     "Hello you", -1},
    {"delete", [](QAccessibleInterface* t) { t->editableTextInterface()->deleteText(0, 2); }, "llo",
     -1},
    {"replace",
     [](QAccessibleInterface* t) { t->editableTextInterface()->replaceText(0, 5, "Hi"); }, "Hi",
     -1},
    {"cursor", [](QAccessibleInterface* t) { t->textInterface()->setCursorPosition(4); }, "Hello",
     4},
};

TEST_F(BehindModalTest, AnAlertLeavesNothingBehindItToPressUntilItGoes)
{
    SheetLog delegate;
    QPointer<AlertView> alert =
        new AlertView("Rate", "Would you rate the app?", &delegate, "Cancel", {"Rate"});
    alert->show();
    EXPECT_TRUE(offeredPresses().isEmpty());
    EXPECT_TRUE(pressEverythingBehind().isEmpty());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(accessible(table)->child(1)->state().selected);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    ASSERT_TRUE(alert->isVisible());
    QAccessibleInterface* text = accessible(notes);
    ASSERT_NE(text->textInterface(), nullptr);
    ASSERT_NE(text->editableTextInterface(), nullptr);
    for (const TextChange& c : kTextChanges) {
        SCOPED_TRACE(c.name);
        notes->setText(QStringLiteral("Hello"));
        notes->moveCursor(QTextCursor::Start);
        c.change(text);
        EXPECT_EQ(notes->text(), QStringLiteral("Hello"));
        EXPECT_EQ(notes->textCursor().position(), 0);
        EXPECT_EQ(text->text(QAccessible::Value), QStringLiteral("Hello")) << "still read";
    }

    // The alert's own buttons press through the same interface.
    QAccessibleInterface* rate = accessible(alert->buttonAtIndex(1));
    EXPECT_EQ(defaultAction(rate), QAccessibleActionInterface::pressAction());
    invoke(rate, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(delegate.log, QStringList{"alert:1"});
    EXPECT_FALSE(alert && alert->isVisible());

    // With the alert gone everything behind works again.
    EXPECT_EQ(offeredPresses(), (QStringList{"mark", "back", "row 1", "picker row 2"}));
    EXPECT_EQ(pressEverythingBehind(), everything);
    EXPECT_EQ(table->indexPathForSelectedRow(), (platform::IndexPath{0, 1}));
    for (const TextChange& c : kTextChanges) {
        SCOPED_TRACE(c.name);
        notes->setText(QStringLiteral("Hello"));
        notes->moveCursor(QTextCursor::Start);
        c.change(text);
        EXPECT_EQ(notes->text(), c.after);
        EXPECT_EQ(text->text(QAccessible::Value), c.after);
        if (c.cursor >= 0) {
            EXPECT_EQ(notes->textCursor().position(), c.cursor);
        }
    }
}

// Every modal over a backdrop covers the screen; a panel that is not over the whole window leaves
// the screen to a screen reader as it leaves it to the mouse. The modal's own control presses.
TEST_F(BehindModalTest, EveryBackdropCoversTheScreenAndAPanelDoesNot)
{
    SheetLog delegate;
    testsupport::RecordingUrlOpener opener;
    struct Case {
        const char* name;
        // Puts the modal up; answers its own control and a check that its press was heard.
        std::function<std::pair<QWidget*, std::function<bool()>>()> present;
        std::function<void()> takeDown;
        bool covers;
    };
    QPointer<ActionSheet> sheet;
    std::unique_ptr<platform::ListeningPanel> listening;
    QPointer<platform::SocialComposeViewController> composer;
    std::unique_ptr<QWidget> panel;
    std::unique_ptr<platform::ModalKeyboard> panelKeyboard;
    int listeningTaps = 0;
    int panelTaps = 0;
    const Case cases[] = {
        {"action sheet",
         [&]() -> std::pair<QWidget*, std::function<bool()>> {
             sheet = new ActionSheet("Share With", &delegate, "Cancel", {"Facebook"});
             sheet->showInView(&window);
             return {sheet->buttonAtIndex(0), [&] { return delegate.log.contains("sheet:0"); }};
         },
         [&] { delete sheet.data(); }, true},
        {"listening card",
         [&]() -> std::pair<QWidget*, std::function<bool()>> {
             listening = std::make_unique<platform::ListeningPanel>(&window, QPointF(160, 280),
                                                                    QStringLiteral("Listening"));
             QObject::connect(listening.get(), &platform::ListeningPanel::buttonTapped,
                              [&] { ++listeningTaps; });
             return {listening->button(), [&] { return listeningTaps == 1; }};
         },
         [&] { listening.reset(); }, true},
        {"composer",
         [&]() -> std::pair<QWidget*, std::function<bool()>> {
             composer = platform::SocialComposeViewController::composeViewControllerForServiceType(
                 platform::SocialService::Twitter,
                 [](const QString&) { return QUrl("https://share.example/intent/tweet"); }, opener);
             composer->present(&window, true);
             return {composer->postButton(), [&] { return opener.opened.size() == 1; }};
         },
         [&] { delete composer.data(); }, true},
        {"panel over part of the window",
         [&]() -> std::pair<QWidget*, std::function<bool()>> {
             panel = std::make_unique<QWidget>(&window);
             platform::view::setFrame(panel.get(), QRectF(0, 520, 375, 140));
             auto* done = new platform::Button(panel.get());
             done->setText(QStringLiteral("Done"));
             platform::view::setFrame(done, QRectF(10, 10, 80, 40));
             QObject::connect(done, &QAbstractButton::clicked, [&] { ++panelTaps; });
             panel->show();
             panelKeyboard =
                 std::make_unique<platform::ModalKeyboard>(panel.get(), nullptr, nullptr);
             panelKeyboard->take();
             return {done, [&] { return panelTaps == 1; }};
         },
         [&] {
             panelKeyboard.reset();
             panel.reset();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [own, pressed] = c.present();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(pressEverythingBehind(), c.covers ? QStringList() : everything);
        invoke(accessible(own), QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(pressed());
        c.takeDown();
        testsupport::deliverPosted();
        picker->selectRow(0, 0, false);
    }
}

// An alert over a modal covers that modal as well: the composer under it takes no press, and
// takes one again once the alert goes.
TEST_F(BehindModalTest, AnAlertOverAComposerCoversTheComposer)
{
    testsupport::RecordingUrlOpener opener;
    QPointer<platform::SocialComposeViewController> composer =
        platform::SocialComposeViewController::composeViewControllerForServiceType(
            platform::SocialService::Twitter,
            [](const QString&) { return QUrl("https://share.example/intent/tweet"); }, opener);
    composer->present(&window, true);
    QPointer<AlertView> alert = new AlertView("Fail", "m", nullptr, "OK", {});
    alert->show();
    invoke(accessible(composer->cancelButton()), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(composer->isPresented());
    invoke(accessible(alert->buttonAtIndex(0)), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(alert && alert->isVisible());
    invoke(accessible(composer->cancelButton()), QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(composer.isNull() || !composer->isPresented());
    delete composer.data();
}

}  // namespace
