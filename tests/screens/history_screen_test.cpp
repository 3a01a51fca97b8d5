/*
 * Drives the history and mark list screen end to end through a real window and navigation stack.
 * It checks what the rows show, how a chosen record is handed to the store, and how records are
 * deleted, cleared and exported. Each test fills the store's history or mark dictionary with
 * records built by record() before calling open(). open() builds a window for a device profile and
 * pushes the list over a Root. Rows are read through the accessibility interface. Exports finish
 * in the background, so tests wait until another screen replaces the list before they check the
 * sharing folder.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThreadPool>
#include <QWheelEvent>

#include "platform/core/device.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/window.h"
#include "screens/export_to_computer_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "store/common_action_class.h"
#include "support/separator_records.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::Dictionary;

namespace {

// Builds one stored record as fields joined by "+=+": a leading "1", the time as seconds since the
// epoch printed with %f, the source and target language codes, the input, the "[Google]" tag and
// the output.
QString record(int hour, const QString& from, const QString& to, const QString& input,
               const QString& output)
{
    // A QDateTime built without a time spec is local time, so the seconds value shifts with the
    // time zone while the clock time the list shows stays hour:05:09, e.g. "13:05:09" for hour 13.
    const double time = double(QDateTime(QDate(2026, 5, 1), QTime(hour, 5, 9)).toSecsSinceEpoch());
    // Tests append "+=+engine+=+text" to this string to give a record a later result.
    return QStringList{"1", QString::asprintf("%f", time), from, to, input, "[Google]", output}
        .join("+=+");
}

// The main screen's stand-in: the root under the list.
class Root final : public platform::ViewController {};

// The fixture holds one temporary home, a defaults database and a store over it. A test may call
// open() more than once, and each call replaces the window.
class HistoryScreenTest : public ::testing::Test {
protected:
    // Saves the current device profile, because open() changes the process-wide profile. The
    // sharing folder path is kept for the export checks.
    void SetUp() override
    {
        mPreviousDevice = platform::DeviceProfile::current();
        defaults = std::make_unique<platform::Defaults>(home.file("defaults.sqlite"));
        store = std::make_unique<CommonActionClass>(*defaults, home.file("Documents"), QString());
        sharing = store->sharingFolderPath();
    }
    // Order matters here. Alerts left showing are deleted first so none carries into the next
    // test's visibleAlerts() checks. The window goes before store and defaults because the list
    // was built on *store. The device profile is restored last.
    void TearDown() override
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) delete alert;
        window.reset();
        store.reset();
        defaults.reset();
        platform::DeviceProfile::setCurrent(mPreviousDevice);
    }

    // Makes the named profile current, then builds a window of that profile's size with a
    // navigation controller over a Root. It pushes a new list for type without animation, so the
    // list is on top as soon as open() returns. A second call assigns a new window, which destroys
    // the earlier one through the unique_ptr.
    void open(qint64 type, const char* device = "phone")
    {
        // named() is dereferenced without a check, so device must name a known profile.
        const platform::DeviceProfile profile = *platform::DeviceProfile::named(device);
        platform::DeviceProfile::setCurrent(profile);
        window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        root = new Root;
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        list = new HistoryTableViewController(*store, type);
        navigation->pushViewController(list, false);
    }

    // Reads each row's accessible name and keeps its first two lines, the source and target lines,
    // e.g. "[English] ten\n[French] dix". The engine tag and time that follow are checked
    // separately.
    QStringList shownRows() const
    {
        QStringList rows;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list->tableView());
        for (int i = 0; i < table->childCount(); ++i)
            rows << table->child(i)->text(QAccessible::Name).section('\n', 0, 1);
        return rows;
    }
    void press(QAbstractButton* button) { button->click(); }
    // The navigation bar's right button is the list's Action button, which shows or hides the
    // action panel.
    void tapAction() { navigation->rightButton()->click(); }
    // Returns the whole file from the sharing folder as UTF-8, or an empty string when it cannot
    // be opened, so a missing file compares the same as an empty one.
    QString sharedFile(const QString& name) const
    {
        QFile file(QDir(sharing).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Declared first, so it is destroyed last, after store and defaults whose files lie under it.
    testsupport::TemporaryHome home;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    QString sharing;
    // Declared after store, so even without the reset in TearDown it would be destroyed before the
    // store it was built on.
    std::unique_ptr<platform::Window> window;
    platform::NavigationController* navigation = nullptr;
    Root* root = nullptr;
    HistoryTableViewController* list = nullptr;

private:
    // The profile that was current before the test, restored in TearDown.
    platform::DeviceProfile mPreviousDevice;
};

// Keys are ordered as integers, newest first: "100", "10", "9". A descending string order would
// instead give "9", "100", "10".
TEST_F(HistoryScreenTest, ListsNewestFirstByIntegerKeyWithEveryRecordShown)
{
    Dictionary history;
    history.insert("9", record(13, "en", "zh-CHS", "nine", "九"));
    history.insert("10", record(14, "en", "fr", "ten", "dix") + "+=+bing+=+dix!");
    history.insert("100", record(0, "zh-CHS", "en", "一百", "hundred"));
    store->setHistoryDictionary(history);
    open(records::HistoryList);

    EXPECT_EQ(list->title(), QStringLiteral("History List"));
    EXPECT_EQ(navigation->rightButton()->text(), QStringLiteral("Action"));
    EXPECT_TRUE(navigation->rightButton()->isVisible());
    EXPECT_TRUE(navigation->rightButton()->font().bold()) << "the done style";
    EXPECT_EQ(list->mHistoryKeys(), (QStringList{"100", "10", "9"}));
    EXPECT_EQ(shownRows(), (QStringList{"[Chinese (Simplified)] 一百\n[English] hundred",
                                        "[English] ten\n[French] dix",
                                        "[English] nine\n[Chinese (Simplified)] 九"}))
        << "a record with a later result shows its first result like any other row";
    // section('\n', 2) keeps the third line onward: the engine tag and then the time of record
    // "100", made with hour 0.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list->tableView());
    EXPECT_EQ(table->child(0)->text(QAccessible::Name).section('\n', 2),
              QStringLiteral("[Google]\n2026-05-01 00:05:09"));
    // Row 2 holds key "9"; its fourth line is the time alone, from hour 13.
    EXPECT_EQ(table->child(2)->text(QAccessible::Name).section('\n', 3),
              QStringLiteral("2026-05-01 13:05:09"));
    // Index paths are section then row, so this is the second row's height.
    EXPECT_DOUBLE_EQ(list->tableView()->rectForRowAtIndexPath({0, 1}).height(), 133.4);
}

// Under the navigation bar the list ends the toolbar's height above the window's foot, on
// every device: no row is drawn below the window.
TEST_F(HistoryScreenTest, TheListEndsAboveTheWindowsFootOnEveryDevice)
{
    // Opens the list on every known profile in turn. The window is reset at the end of each pass
    // so only one window exists at a time.
    for (const platform::DeviceProfile& profile : platform::DeviceProfile::known()) {
        SCOPED_TRACE(profile.name.toStdString());
        open(records::HistoryList, profile.name.toLatin1().constData());
        QWidget* table = list->tableView();
        // The table's rectangle in window coordinates must start right under the navigation bar
        // and span the window's full width.
        const QRect inWindow(table->mapTo(window.get(), QPoint(0, 0)), table->size());
        EXPECT_EQ(
            inWindow,
            QRect(0, platform::NavigationController::kBarHeight, int(profile.bounds.width()),
                  int(profile.bounds.height()) - 49 - platform::NavigationController::kBarHeight));
        window.reset();
    }
}

// Pressing a row through accessibility hands its record to the store (both languages, input,
// output and the back-from-history flag) and pops back to the root.
TEST_F(HistoryScreenTest, ChoosingAMarkHandsItOverAndGoesBack)
{
    Dictionary marks;
    // The output keeps its leading space and line breaks, so the test can see they pass through
    // unchanged.
    marks.insert("4", record(9, "en", "ja", "Thank you very much", " ありがとう \n OR \n どうも"));
    store->setMarkDictionary(marks);
    open(records::MarkList);
    EXPECT_EQ(list->title(), QStringLiteral("Mark List"));

    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(list->tableView())->child(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text(QAccessible::Name)
                    .contains(QStringLiteral("[Japanese]  ありがとう \n OR \n どうも")))
        << "line breaks stay inside the row's text";
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(store->mIsBackFromHis());
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("en"));
    EXPECT_EQ(store->getToLanguage(), QStringLiteral("ja"));
    EXPECT_EQ(store->mInputStr(), QStringLiteral("Thank you very much"));
    EXPECT_EQ(store->mOutputStr(), QStringLiteral(" ありがとう \n OR \n どうも"));
    // The list is popped after the hand-over, leaving the root on top.
    EXPECT_EQ(navigation->topViewController(), root);
}

// A record the app wrote reads back whole in its row, in the hand-over to the main screen and
// in the export, whatever its texts hold.
TEST_F(HistoryScreenTest, TextsHoldingTheSeparatorShowHandOverAndExportWhole)
{
    const double time = double(QDateTime(QDate(2026, 5, 1), QTime(13, 5, 9)).toSecsSinceEpoch());
    // Each case pairs a source and a result that hold separator text with a kind; ResultAll cases
    // go to the mark list and the others to history.
    const QList<testsupport::SeparatorRecord> cases = testsupport::separatorRecords();
    // Indexed by the list type, so these two-element arrays rely on the two types being 0 and 1.
    Dictionary all[2];
    QString exported[2];
    // Walks the cases backwards and gives case i the key i + 1, so each export string is built
    // highest key first, matching the list's newest-first export. With three history cases, for
    // example, the string lists key 3, then 2, then 1.
    for (qsizetype i = cases.size() - 1; i >= 0; --i) {
        const testsupport::SeparatorRecord& c = cases[i];
        SCOPED_TRACE(c.name);
        const qint64 type = c.kind == ResultAll ? records::MarkList : records::HistoryList;
        const QString stored = testsupport::storedRecord(c, "en", "zh-CHS", time);
        Dictionary one;
        one.insert("1", stored);
        all[type].insert(QString::number(i + 1), stored);
        // Records in an export are joined by " \r\n ", with nothing before the first.
        if (!exported[type].isEmpty()) exported[type] += " \r\n ";
        exported[type] += "2026-05-01 13:05:09 : \r\n    From: [English] " + c.source +
                          " \r\n    to: [Chinese (Simplified)] " + c.result;
        // Each case is also shown alone, under key "1", so that row 0 is that case.
        type == records::MarkList ? store->setMarkDictionary(one)
                                  : store->setHistoryDictionary(one);
        open(type);
        EXPECT_EQ(shownRows(),
                  QStringList{"[English] " + c.source + "\n[Chinese (Simplified)] " + c.result});
        QAccessibleInterface* row =
            QAccessible::queryAccessibleInterface(list->tableView())->child(0);
        ASSERT_NE(row, nullptr);
        // The third line is the engine tag that engineTag() gives for the case's kind.
        EXPECT_EQ(row->text(QAccessible::Name).section('\n', 2, 2), engineTag(c.kind));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(store->mInputStr(), c.source);
        EXPECT_EQ(store->mOutputStr(), c.result);
    }
    // Then each whole list is exported once and compared with the string built above.
    for (const qint64 type : {records::HistoryList, records::MarkList}) {
        type == records::MarkList ? store->setMarkDictionary(all[type])
                                  : store->setHistoryDictionary(all[type]);
        open(type);
        // exportRecords() returns before the file is written; the help screen replacing the list
        // marks the end of the export.
        list->exportRecords();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->topViewController() != list; }));
        // ListType(type) turns the qint64 back into the enum that exportFileName() takes.
        EXPECT_EQ(sharedFile(records::exportFileName(records::ListType(type))), exported[type]);
    }
}

TEST_F(HistoryScreenTest, TheActionPanelSwitchesEditingAndLeavesWithTheList)
{
    Dictionary history;
    history.insert("1", record(8, "en", "de", "one", "eins"));
    store->setHistoryDictionary(history);
    open(records::HistoryList);
    EXPECT_FALSE(list->isEditViewShown());
    // The panel's picture (3 MB decoded) is not made for a list that is only read.
    auto* picture = list->mEditView()->findChild<platform::ImageView*>("actionPanelPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->image().isNull());

    // The first tap shows the panel inside the navigation controller's view, and only then is its
    // picture built.
    tapAction();
    ASSERT_TRUE(list->isEditViewShown());
    QWidget* panel = list->mEditView();
    EXPECT_EQ(panel->parentWidget(), navigation->view());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(picture->image().isNull()) << "the panel shows its picture";
    EXPECT_EQ(list->clearButton()->accessibleName(), QStringLiteral("Clear"));
    EXPECT_EQ(list->exportButton()->accessibleName(), QStringLiteral("Export"));

    // Edit closes the panel and puts the table in editing mode, which gives row 0 a delete button.
    press(list->editButton());
    EXPECT_FALSE(list->isEditViewShown());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(list->tableView()->isEditing());
    ASSERT_NE(list->tableView()->cellForRowAtIndexPath({0, 0})->deleteButton(), nullptr);

    tapAction();  // ends editing and shows the panel
    EXPECT_FALSE(list->tableView()->isEditing());
    EXPECT_TRUE(list->isEditViewShown());
    // A second tap with the panel up hides it again.
    tapAction();
    EXPECT_FALSE(list->isEditViewShown());

    // Going back while the panel is up takes it away with the list.
    tapAction();
    // The QPointer turns null once the panel is deleted; the wait allows that deletion to happen
    // later than the click.
    QPointer<QWidget> watched = panel;
    navigation->backButton()->click();
    EXPECT_FALSE(watched && watched->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return watched.isNull(); }));
    // With the root on top, the right button is hidden.
    EXPECT_FALSE(navigation->rightButton()->isVisible());
}

// Three ways of deleting must each write the dictionary back to the store at once, not only change
// the table.
TEST_F(HistoryScreenTest, DeletionWritesTheListBack)
{
    Dictionary history;
    // Keys 1 to 3 made with hours 1 to 3, so the list shows 3, 2, 1.
    for (int key : {1, 2, 3})
        history.insert(QString::number(key), record(key, "en", "fr", QString::number(key), "b"));
    store->setHistoryDictionary(history);
    open(records::HistoryList);
    platform::TableView* table = list->tableView();

    // The delete control of editing mode removes "3" (the top row).
    list->editRecords();
    table->cellForRowAtIndexPath({0, 0})->deleteButton()->click();
    // Removing the top row removes key "3": the store keeps "1" and "2", and the list shows "2"
    // then "1".
    EXPECT_EQ(store->getHistoryDictionary()->keys(), (QStringList{"1", "2"}));
    EXPECT_EQ(list->mHistoryKeys(), (QStringList{"2", "1"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);

    // The Delete key on the selected row, out of editing mode.
    list->showEditView();
    list->showEditView();
    // Row 1 now holds key "1", so the Delete key leaves only "2".
    table->selectRowAtIndexPath(platform::IndexPath{0, 1}, false,
                                platform::TableViewScrollPosition::None);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(table, &del);
    EXPECT_EQ(store->getHistoryDictionary()->keys(), (QStringList{"2"}));

    // A swipe's "Delete" on the only row leaves an empty list, stored as such.
    table->setSwipedRow(platform::IndexPath{0, 0});
    table->cellForRowAtIndexPath({0, 0})->deleteButton()->click();
    // The emptied list is stored as an empty dictionary, not as a missing value.
    ASSERT_TRUE(store->getHistoryDictionary().has_value());
    EXPECT_TRUE(store->getHistoryDictionary()->isEmpty());
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

// Each case fills the mark list, asks to clear and taps one alert button; index 0 is Cancel and 1
// is OK, as the titles checked below show.
TEST_F(HistoryScreenTest, ClearingAsksFirstAlsoForAnEmptyList)
{
    struct Case {
        const char* name;
        int records;
        int button;
        int left;
    };
    const QList<Case> cases = {
        {"OK clears", 3, 1, 0}, {"Cancel keeps", 3, 0, 3}, {"an empty list", 0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary marks;
        for (int key = 1; key <= c.records; ++key)
            marks.insert(QString::number(key), record(key, "en", "it", "x", "y"));
        store->setMarkDictionary(marks);
        open(records::MarkList);
        list->clearAllRecords();
        platform::AlertView* alert = list->clearAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), QStringLiteral("Alert"));
        EXPECT_EQ(alert->message(), QStringLiteral("Are you ready to clear all the records"));
        EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Cancel"));
        EXPECT_EQ(alert->buttonTitleAtIndex(1), QStringLiteral("OK"));
        // For example, "Cancel keeps" taps 0 and expects all 3 records left in both the store and
        // the table.
        alert->tapButton(c.button);
        ASSERT_TRUE(store->getMarkDictionary().has_value()) << "the key stays present";
        EXPECT_EQ(store->getMarkDictionary()->size(), c.left);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), c.left);
        // Reset so the next case's open() starts from no window.
        window.reset();
    }
}

TEST_F(HistoryScreenTest, ExportWritesTheFileAndTheHelpEmptiesTheFolderWhenLeft)
{
    Dictionary history;
    history.insert("7", record(13, "en", "zh-CHS", "Good morning", "早上好"));
    // Key 12 is the newest, so it is exported first. Its later "baidu" result is left out: the
    // file carries only "Thanks".
    history.insert("12", record(14, "zh-CHS", "en", "谢谢", "Thanks") + "+=+baidu+=+Thank you");
    store->setHistoryDictionary(history);
    // The user removed the folder from outside: the export makes it again.
    QDir(sharing).removeRecursively();
    open(records::HistoryList);
    list->showEditView();
    press(list->exportButton());

    EXPECT_FALSE(list->isEditViewShown());
    // With no override cursor this expression reads as the arrow, so the check passes only if a
    // wait cursor is set by the time the button press returns.
    EXPECT_EQ(QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                : Qt::ArrowCursor,
              Qt::WaitCursor)
        << "the pointer is busy while the file is written";
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() != list; }));
    // The cursor is restored by the time the help screen is up.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Each record is written as "time : \r\n    From: [lang] input \r\n    to: [lang] output", and
    // records are joined by " \r\n ".
    EXPECT_EQ(sharedFile("History.txt"),
              QStringLiteral("2026-05-01 14:05:09 : \r\n    From: [Chinese (Simplified)] 谢谢 \r\n"
                             "    to: [English] Thanks \r\n 2026-05-01 13:05:09 : \r\n    From: "
                             "[English] Good morning \r\n    to: [Chinese (Simplified)] 早上好"));
    auto* help = dynamic_cast<ExportToComputerViewController*>(navigation->topViewController());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->helpLabel()->text().contains(sharing))
        << "the desktop help names this machine's folder";
    EXPECT_FALSE(help->pictureView()->image().isNull());

    // Going back from the help empties the sharing folder but keeps the folder itself, and the
    // list's Action button is back.
    navigation->backButton()->click();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_TRUE(QFileInfo(sharing).isDir());
    EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(navigation->rightButton()->text(), QStringLiteral("Action"));
}

// With no marks stored, exporting leaves an earlier Mark.txt as it was, yet the help screen is
// still pushed and no alert is raised.
TEST_F(HistoryScreenTest, ExportOfNothingWritesNothingButStillHelps)
{
    // mkpath(".") makes the sharing folder itself, which may not exist yet.
    QDir(sharing).mkpath(".");
    QFile earlier(QDir(sharing).filePath("Mark.txt"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    open(records::MarkList);
    list->exportRecords();
    ASSERT_TRUE(testsupport::waitUntil([&] { return navigation->topViewController() != list; }));
    EXPECT_EQ(sharedFile("Mark.txt"), QStringLiteral("earlier"));
    EXPECT_NE(dynamic_cast<ExportToComputerViewController*>(navigation->topViewController()),
              nullptr);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
}

// Leaving the list while its export runs stops the export: the busy pointer goes with the
// screen, and nothing is reported to a screen that is gone.
TEST_F(HistoryScreenTest, LeavingWhileAnExportRunsGivesThePointerBack)
{
    // A large list, so the export still has work left when the window is reset.
    Dictionary history;
    for (int i = 1; i <= 2000; ++i)
        history.insert(QString::number(i),
                       record(i % 24, "en", "zh-CHS", "Good morning", "早上好"));
    store->setHistoryDictionary(history);
    open(records::HistoryList);
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The export's running state and the wait cursor are both set before exportRecordsToTxtFile()
    // returns.
    ASSERT_TRUE(list->exportRecordsToTxtFile());
    EXPECT_TRUE(list->isExporting());
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);

    // Destroying the window takes the list with it. The cursor must be restored at that point, not
    // when the worker finishes.
    window.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Lets the worker finish and delivers whatever it posted. The finished export must then
    // neither set the cursor again nor show an alert.
    QThreadPool::globalInstance()->waitForDone();
    testsupport::deliverPosted();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
}

// Two ways to block the write of Mark.txt: a plain file at the sharing folder's own path, or a
// non-empty directory named Mark.txt inside the folder.
TEST_F(HistoryScreenTest, AnExportThatCannotBeWrittenSaysWhyAndClaimsNoFile)
{
    struct Case {
        const char* name;
        bool fileAtTheFolder;  // else a folder where the file should be
    };
    for (const Case c : {Case{"a file where the folder should be", true},
                         Case{"a folder where the file should be", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from the folder as the store makes it, whatever the previous case left
        // there.
        store->emptySharingFolder();
        Dictionary marks;
        marks.insert("1", record(9, "en", "fr", "Good night", "Bonne nuit"));
        store->setMarkDictionary(marks);
        if (c.fileAtTheFolder) {
            QDir(sharing).removeRecursively();
            QFile blocker(sharing);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else {
            // mkpath makes Mark.txt/inner, so Mark.txt is a directory with content and cannot be
            // opened as a file.
            ASSERT_TRUE(QDir(sharing).mkpath("Mark.txt/inner"));
        }
        open(records::MarkList);
        list->exportRecords();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->topViewController() != list; }));

        // The alert and the help screen both appear. The help names the intended path without
        // saying that a file is there.
        const QList<platform::AlertView*> alerts = platform::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->title(), QStringLiteral("Fail"));
        EXPECT_TRUE(alerts.first()->message().startsWith(QStringLiteral("Export failed\n")));
        EXPECT_TRUE(alerts.first()->message().contains(QDir(sharing).filePath("Mark.txt")))
            << "the message names where the file should have gone";
        auto* help = dynamic_cast<ExportToComputerViewController*>(navigation->topViewController());
        ASSERT_NE(help, nullptr) << "the help screen follows an export whatever it wrote";
        EXPECT_FALSE(help->helpLabel()->text().contains(QStringLiteral("exported file is in")))
            << "no help points at a file that is not there";
        EXPECT_TRUE(help->helpLabel()->text().contains(QDir(sharing).filePath("Mark.txt")));
        // Alerts are deleted here because the next case counts them again.
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) delete alert;
        window.reset();
    }
}

// After an export, whatever the user left at the sharing path is turned, on leaving the help, into
// an empty real directory. A symbolic link is removed as a link, so the folder it points to and
// keep.txt inside it survive.
TEST_F(HistoryScreenTest, LeavingTheHelpEmptiesTheFolderAndRemovesALinkNotItsTarget)
{
    enum class Found { Files, LinkToAFolderOutside, AFile };
    for (const Found found : {Found::Files, Found::LinkToAFolderOutside, Found::AFile}) {
        // The enum's number names the case in failure output.
        SCOPED_TRACE(int(found));
        store->emptySharingFolder();
        // outside lies in the home but not under the sharing folder, and holds one file to check
        // afterwards.
        const QString outside = home.file("outside");
        QDir(outside).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside));
        QFile kept(QDir(outside).filePath("keep.txt"));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.close();
        open(records::HistoryList);
        list->exportRecords();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->topViewController() != list; }));
        // What the user left in the folder meanwhile.
        QDir(sharing).removeRecursively();
        switch (found) {
        case Found::Files:
            ASSERT_TRUE(QDir(sharing).mkpath("inner"));
            // A nested file, so emptying the folder has to recurse.
            QFile(QDir(sharing).filePath("inner/copy.txt")).open(QIODevice::WriteOnly);
            break;
        case Found::LinkToAFolderOutside:
            // Makes the sharing path a symbolic link to outside.
            ASSERT_TRUE(QFile::link(outside, sharing));
            break;
        case Found::AFile:
            QFile(sharing).open(QIODevice::WriteOnly);
            break;
        }
        navigation->backButton()->click();
        EXPECT_TRUE(QFileInfo(sharing).isDir());
        EXPECT_FALSE(QFileInfo(sharing).isSymLink());
        EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        EXPECT_TRUE(QFile::exists(QDir(outside).filePath("keep.txt")))
            << "a link's target is left alone";
        window.reset();
    }
}

}  // namespace

namespace {

// The list reads its keys a window at a time: rows far down, and deletions there, show and
// remove the records under the right keys.
TEST_F(HistoryScreenTest, RowsBeyondTheFirstWindowShowAndDeleteTheirOwnRecords)
{
    // Keys 1 to 700, so row r shows key 700 - r; for example, row 520 shows "text 180".
    Dictionary history;
    for (int key = 1; key <= 700; ++key)
        history.insert(QString::number(key),
                       record(10, "en", "fr", QStringLiteral("text %1").arg(key), "texte"));
    store->setHistoryDictionary(history);
    open(records::HistoryList);
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 700);

    // Scrolls the row to the top first so that its cell exists, then reads the first line of the
    // cell's accessible text. An empty string means no cell.
    const auto inputOf = [&](int row) {
        list->tableView()->scrollToRowAtIndexPath({0, row}, platform::TableViewScrollPosition::Top,
                                                  false);
        platform::TableViewCell* cell = list->tableView()->cellForRowAtIndexPath({0, row});
        return cell ? cell->accessibleText().section('\n', 0, 0) : QString();
    };
    // Rows far apart and out of order, so the reads jump between windows of keys.
    for (const int row : {0, 300, 699, 5, 520}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(inputOf(row), QStringLiteral("[English] text %1").arg(700 - row));
    }

    // Deleting row 520 removes key 180, and the rows after it move up one. Row 520 then shows 179,
    // row 519 still shows 181, and the last row, 698, shows key 1.
    ASSERT_TRUE(list->tableView()->commitDelete({0, 520}));
    EXPECT_FALSE(store->getHistoryDictionary()->contains("180"));
    EXPECT_EQ(store->getHistoryDictionary()->size(), 699);
    EXPECT_EQ(inputOf(520), QStringLiteral("[English] text 179"));
    EXPECT_EQ(inputOf(519), QStringLiteral("[English] text 181"));
    EXPECT_EQ(inputOf(698), QStringLiteral("[English] text 1"));
    EXPECT_EQ(inputOf(0), QStringLiteral("[English] text 700"));

    // Deletes one after another inside the window the list holds, and at its upper edge: each
    // row keeps showing the record that now stands at its place.
    const struct {
        int row;
        const char* gone;
        int above;
        int below;
    } deletes[] = {{400, "300", 301, 299}, {400, "299", 301, 298}, {340, "360", 361, 359}};
    qsizetype size = 699;
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.row);
        // Reading the row first scrolls it into view, so the delete happens inside the window of
        // keys the list holds.
        inputOf(d.row);
        ASSERT_TRUE(list->tableView()->commitDelete({0, d.row}));
        EXPECT_FALSE(store->getHistoryDictionary()->contains(d.gone));
        EXPECT_EQ(store->getHistoryDictionary()->size(), --size);
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), size);
        EXPECT_EQ(inputOf(d.row - 1), QStringLiteral("[English] text %1").arg(d.above));
        EXPECT_EQ(inputOf(d.row), QStringLiteral("[English] text %1").arg(d.below));
    }
}

// A row draws its two lines over a clear background without a style of its own: a style sheet
// on each row's text views gave every row a style to build and polish, and pulled in the style
// sheet machinery, on the list's first open.
TEST_F(HistoryScreenTest, RowsKeepTheApplicationsStyleAndDrawTheirLinesOverAClearBackground)
{
    // Three rows, with row 1 selected. Each row is checked for widgets with a style of their own
    // and for its background showing through the lines.
    Dictionary history;
    for (int key = 1; key <= 3; ++key)
        history.insert(QString::number(key), record(9, "en", "zh-CHS", "Where is the station?",
                                                    QStringLiteral("最近的地铁站在哪里？")));
    store->setHistoryDictionary(history);
    open(records::HistoryList);
    // A selected row shows its selection colour through its lines as well.
    list->tableView()->selectRowAtIndexPath(platform::IndexPath{0, 1}, false,
                                            platform::TableViewScrollPosition::None);
    const QList<platform::TableViewCell*> cells = list->tableView()->visibleCells();
    ASSERT_EQ(cells.size(), 3);
    for (platform::TableViewCell* cell : cells) {
        for (QWidget* widget : cell->findChildren<QWidget*>())
            EXPECT_EQ(widget->style(), QApplication::style())
                << widget->metaObject()->className() << " has a style of its own";
        // grab() renders the cell and its children into one image.
        const QImage drawn = cell->grab().toImage();
        // The row's own background, in its lower right corner where no view lies.
        const QRgb row = drawn.pixel(drawn.width() - 3, drawn.height() - 4);
        const QList<platform::TextView*> lines = cell->findChildren<platform::TextView*>();
        ASSERT_EQ(lines.size(), 2);
        for (platform::TextView* line : lines) {
            // The far corner of the line, past its text: the row shows through.
            const QPoint corner = line->mapTo(cell, QPoint(line->width() - 3, line->height() - 3));
            EXPECT_EQ(drawn.pixel(corner), row) << std::hex << drawn.pixel(corner) << " " << row;
        }
    }
}

// A language line longer than its frame scrolls under the mouse wheel, as the device's text view
// does under a finger, and the list stays; over a line with nothing more to show, or once the
// line is at its end, the wheel scrolls the list. A click still chooses the row.
TEST_F(HistoryScreenTest, TheWheelScrollsALongLanguageLineThenTheList)
{
    // Long enough to run past its line on the small phone profile, so that the line has somewhere
    // to scroll.
    const QString longResult = QStringLiteral(
        "We meet at eight tomorrow morning in the big room on the third floor, so please be on "
        "time and bring the notes from last week.");
    Dictionary history;
    for (int key = 1; key <= 8; ++key)
        history.insert(QString::number(key),
                       record(9, "zh-CHS", "en", QStringLiteral("你好"), longResult));
    store->setHistoryDictionary(history);
    open(records::HistoryList, "phone-small");
    // Lets the list lay out its rows before the first cell is looked up.
    QCoreApplication::processEvents();
    platform::TableView* table = list->tableView();
    platform::TableViewCell* cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    const QList<platform::TextView*> lines = cell->findChildren<platform::TextView*>();
    ASSERT_EQ(lines.size(), 2);
    // The line holding longResult is the target; the other line is the source.
    platform::TextView* source =
        lines.at(0)->text().contains(longResult) ? lines.at(1) : lines.at(0);
    platform::TextView* target = source == lines.at(0) ? lines.at(1) : lines.at(0);
    ASSERT_TRUE(target->text().endsWith(longResult));

    // The wheel as the window hands it on: to the widget under the pointer that takes mouse
    // events (the row's content: its language lines take none), then to each parent in turn
    // while it is not taken.
    const auto wheel = [&](platform::TextView* over, int notches) {
        // Sends one wheel event of 120 per notch, the usual step of one notch, with negative
        // values scrolling down. Delivery starts at the line's parent and climbs until a widget
        // accepts the event or a window is reached.
        const QPoint global = over->mapToGlobal(over->rect().center());
        for (QWidget* widget = over->parentWidget(); widget; widget = widget->parentWidget()) {
            const QPointF at = widget->mapFromGlobal(QPointF(global));
            QWheelEvent event(at, QPointF(global), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Ignored before sending, so isAccepted() reports only what the receiver did.
            event.ignore();
            QCoreApplication::sendEvent(widget, &event);
            if (event.isAccepted() || widget->isWindow()) break;
        }
    };
    const qreal offset = table->contentOffset();
    wheel(target, -1);
    EXPECT_GT(target->verticalScrollBar()->value(), 0) << "the line's text moved on";
    EXPECT_EQ(table->contentOffset(), offset) << "the list stayed";
    EXPECT_FALSE(target->verticalScrollBar()->isVisible()) << "no scroll bar comes up";
    // To the text's end; then the list scrolls on.
    for (int i = 0; i < 10 && table->contentOffset() == offset; ++i) wheel(target, -1);
    EXPECT_EQ(target->verticalScrollBar()->value(), target->verticalScrollBar()->maximum());
    EXPECT_GT(table->contentOffset(), offset) << "the list scrolled on";

    const qreal moved = table->contentOffset();
    // A notch up over the short source line goes straight to the list and moves it back.
    wheel(source, 1);  // "你好" has nothing more to show
    EXPECT_LT(table->contentOffset(), moved);
}

// A language line laid out anew (here in a larger font) still ends at the foot of a whole line:
// no line is drawn cut.
TEST_F(HistoryScreenTest, ALanguageLineLaidOutAnewStillDrawsWholeLines)
{
    Dictionary history;
    history.insert("1", record(9, "zh-CHS", "en", QStringLiteral("你好"),
                               QStringLiteral("We meet at eight tomorrow morning in the big room "
                                              "on the third floor, so please be on time.")));
    store->setHistoryDictionary(history);
    open(records::HistoryList, "phone-small");
    QCoreApplication::processEvents();
    platform::TableViewCell* cell = list->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    // 13, 20 and 9 pixels, growing and then shrinking, so relayout is checked both ways.
    for (int pixels : {13, 20, 9}) {
        SCOPED_TRACE(pixels);
        for (platform::TextView* line : cell->findChildren<platform::TextView*>()) {
            QFont font = line->font();
            font.setPixelSize(pixels);
            line->setFont(font);
        }
        // The layout is read only after pending events have run, since a font change may be laid
        // out later.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        for (platform::TextView* line : cell->findChildren<platform::TextView*>()) {
            const QTextBlock block = line->document()->begin();
            const QTextLayout* layout = block.layout();
            ASSERT_GT(layout->lineCount(), 0);
            int drawn = 0;
            // For each laid-out line, the cursor rect at its first character gives its top and
            // bottom. A line starting below the viewport is not drawn and ends the loop; each line
            // that starts inside must also end inside.
            for (int i = 0; i < layout->lineCount(); ++i) {
                QTextCursor at(block);
                at.setPosition(block.position() + layout->lineAt(i).textStart());
                const QRect rect = line->cursorRect(at);
                if (rect.top() >= line->viewport()->height()) break;
                EXPECT_LT(rect.bottom(), line->viewport()->height()) << "line " << i << " cut";
                ++drawn;
            }
            // At least one line must fit, so a viewport too small for any whole line fails.
            EXPECT_GT(drawn, 0);
        }
    }
}

}  // namespace
