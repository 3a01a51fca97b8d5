// What a screen reader is told, through Qt's accessibility interface: the modals' roles, names
// and descriptions, the events that make it read a list row by row and a changed row again,
// section headers as headings, and picker rows as selectable list items.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/listening_panel.h"
#include "platform/widgets/modal/social_composer.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view.h"
#include "support/accessibility_events.h"
#include "support/recording_url_opener.h"
#include "support/shown_window_test.h"

namespace view = platform::view;

namespace {

// Qt keeps and owns the interface it returns, so these tests never delete one; it can be null,
// which is why the modal roots are checked.
QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Adds nothing to the base fixture; the tests place their widgets in the `window` it provides.
class ScreenReaderTest : public testsupport::ShownWindowTest {};

// Alerts, sheets and the listening card were fillers: a screen reader said "Cancel, push button"
// without the message.
TEST_F(ScreenReaderTest, ModalsAreAlertsOrDialogsNamedByTitleAndDescribedByMessage)
{
    // Each case shows one modal and returns the widget whose accessible interface should carry the
    // role, name and description.
    struct Case {
        const char* name;
        std::function<QWidget*()> show;
        QAccessible::Role role;
        QString title;
        QString message;
    };
    // Declared outside the table so that the lambdas, which capture by reference, can fill them
    // and the modals stay alive through the checks. The card is owned here, while the QPointers
    // only watch their modals.
    QPointer<platform::AlertView> alert;
    QPointer<platform::AlertView> untitled;
    QPointer<platform::ActionSheet> sheet;
    std::unique_ptr<platform::ListeningPanel> card;
    testsupport::RecordingUrlOpener opener;
    QPointer<platform::SocialComposeViewController> composer;
    const Case cases[] = {
        {"alert",
         [&] {
             alert =
                 new platform::AlertView("Fail", "No connection to the server.", nullptr, "OK", {});
             alert->show();
             return alert->overlay();
         },
         QAccessible::AlertMessage, "Fail", "No connection to the server."},
        {"alert without a title",
         [&] {
             // With no title, the alert takes its message as the name and leaves the description
             // empty, as the expected values show.
             untitled = new platform::AlertView("", "Please do not translate too much.", nullptr,
                                                "OK", {});
             untitled->show();
             return untitled->overlay();
         },
         QAccessible::AlertMessage, "Please do not translate too much.", ""},
        {"action sheet",
         [&] {
             sheet = new platform::ActionSheet("Select OCR Mode", nullptr, "Cancel",
                                               {"Fast", "Normal"});
             sheet->showInView(&window);
             return sheet->overlay();
         },
         QAccessible::Dialog, "Select OCR Mode", ""},
        {"listening card",
         [&] {
             // The card's title comes from the constructor and its description from setMessage;
             // the widget checked is the card's parent, not the card itself.
             card = std::make_unique<platform::ListeningPanel>(&window, QPointF(187, 300),
                                                               "Speak now");
             card->setMessage("Listening for English");
             return card->card()->parentWidget();
         },
         QAccessible::Dialog, "Speak now", "Listening for English"},
        {"share composer",
         [&] {
             // The composer is built from a function that returns the share URL and from the
             // opener declared above; its dialog is named after the service.
             composer = platform::SocialComposeViewController::composeViewControllerForServiceType(
                 platform::SocialService::Twitter,
                 [](const QString&) { return QUrl("https://share.example/intent/tweet"); }, opener);
             composer->present(&window, true);
             return composer->overlay();
         },
         QAccessible::Dialog, "Twitter", ""},
    };
    // Each modal is queried right after it is shown, while the earlier ones stay up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* root = c.show();
        ASSERT_NE(root, nullptr);
        QAccessibleInterface* modal = accessible(root);
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->role(), c.role);
        EXPECT_EQ(modal->text(QAccessible::Name), c.title);
        EXPECT_EQ(modal->text(QAccessible::Description), c.message);
    }
}

// "Row 0" to "Row 4" under one titled section; a row's name can be changed.
class FiveRows final : public platform::TableViewDataSource {
public:
    // Every section has five rows and the same header.
    int numberOfRowsInSection(platform::TableView*, int) override { return 5; }
    QString titleForHeaderInSection(platform::TableView*, int) override { return "App Setting"; }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* table,
                                                   platform::IndexPath path) override
    {
        // A cell handed back under the identifier Cell is reused, otherwise a new one is made;
        // either way its text is set for this row.
        platform::TableViewCell* cell = table->dequeueReusableCellWithIdentifier("Cell");
        if (!cell)
            cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, "Cell");
        cell->textLabel()->setText(QStringLiteral("Row %1").arg(path.row));
        return cell;
    }
};

// History and Settings rows took no focus and sent no focus event: Down and Up moved the
// selection in silence. Headers were plain labels.
TEST_F(ScreenReaderTest, AListReportsItsSelectedRowAsTheFocusAndHeadersAsHeadings)
{
    FiveRows rows;
    platform::TableView table;
    table.setParent(&window);
    view::setFrame(&table, QRectF(0, 0, 375, 400));
    table.setDataSource(&rows);
    table.show();
    QAccessibleInterface* list = accessible(&table);
    ASSERT_GT(list->childCount(), 1);
    // Child 0 of the list's interface is the section header, reported as a heading and named by
    // the header's title.
    QAccessibleInterface* header = list->child(0);
    EXPECT_EQ(header->role(), QAccessible::Heading);
    EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("App Setting"));

    testsupport::AccessibilityEventLog log;
    // Taking focus selects row 0. Pending events are processed before the log is read, and the
    // last focus event must name row 0's cell, not the table.
    table.setFocus(Qt::TabFocusReason);
    const auto cell = [&](int row) { return table.cellForRowAtIndexPath({0, row}); };
    ASSERT_EQ(table.indexPathForSelectedRow(), (platform::IndexPath{0, 0}));
    QCoreApplication::processEvents();
    ASSERT_FALSE(log.about(QAccessible::Focus).isEmpty());
    EXPECT_EQ(log.about(QAccessible::Focus).last(), cell(0)) << "the focus ends on the row";
    EXPECT_TRUE(accessible(cell(0))->state().focused);
    // The focus is also checked from the list's side, through focusChild.
    EXPECT_EQ(list->focusChild() ? list->focusChild()->object() : nullptr, cell(0));

    const struct {
        int key;
        int row;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row);
        log.clear();
        QTest::keyClick(&table, Qt::Key(s.key));
        EXPECT_EQ(log.about(QAccessible::Focus), QList<QObject*>{cell(s.row)});
        EXPECT_TRUE(accessible(cell(s.row))->state().focused);
        EXPECT_FALSE(accessible(cell(0))->state().focused);
    }

    // A row whose setting changed is read again.
    log.clear();
    // Renaming a shown cell must send one NameChanged event, for that cell alone.
    cell(1)->setAccessibleName(QStringLiteral("Current Background: Gray"));
    EXPECT_EQ(log.about(QAccessible::NameChanged), QList<QObject*>{cell(1)});
}

// Rows named before they joined their wheel (as the language picker names them) were fillers,
// none of them selected.
class NamedRows final : public platform::PickerViewDataSource, public platform::PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(platform::PickerView*) override { return 1; }
    int numberOfRowsInComponent(platform::PickerView*, int) override { return 5; }
    // A reused container is renamed each time, so it never keeps the name of the row it showed
    // before. A new container is named before the picker places it in the wheel.
    QWidget* viewForRow(platform::PickerView*, int row, int, QWidget* reusing) override
    {
        QWidget* container = reusing ? reusing : new QWidget;
        view::setFrame(container, QRectF(0, 0, 150, 44));
        container->setAccessibleName(QStringLiteral("Language %1").arg(row));
        return container;
    }
};

TEST_F(ScreenReaderTest, PickerRowsNamedBeforeTheyAreShownAreSelectableListItems)
{
    NamedRows rows;
    platform::PickerView picker(&window);
    view::setFrame(&picker, QRectF(0, 300, 300, 216));
    picker.setDelegate(&rows);
    picker.setDataSource(&rows);
    picker.show();
    // Row 1 is selected without a turn, so rows 0 to 2 all have views and only row 1 should report
    // the selected state.
    picker.selectRow(1, 0, false);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        QWidget* shown = picker.viewForRow(row, 0);
        ASSERT_NE(shown, nullptr);
        QAccessibleInterface* item = accessible(shown);
        // Each shown row is a list item named by its data source, although it is a plain widget.
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), QStringLiteral("Language %1").arg(row));
        EXPECT_EQ(item->state().selected, row == 1);
    }
}

}  // namespace
