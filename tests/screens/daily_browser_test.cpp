/*
 * Drives the daily-sentence browser end to end on a throwaway home: each test writes a small
 * SQLite fixture, builds a store over it, and pushes the category list onto a navigation
 * controller in a real window sized to a named device profile. From there the tests tap rows and
 * group headers, press headers through accessibility, and inspect tables, cells, play codes and
 * what a recording speaker was asked to say. TearDown destroys the window, the store and the
 * defaults in that order and restores the device profile, so each test starts from the same global
 * state.
 */
#include <memory>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "screens/daily_sentence_view_controller.h"
#include "screens/daily_type_view_controller.h"
#include "screens/sentence_table_view_cell.h"
#include "store/common_action_class.h"
#include "support/completing_sentence_speaker.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::IndexPath;
namespace view = platform::view;

namespace {

// Travel (7) has three groups: three sentences, none, and six; Dining (2) one group; Empty (9)
// none. One sentence carries spaces and a tab at its ends.
constexpr const char* kFixture = R"sql(
CREATE TABLE Title(titleid INTEGER, name TEXT, detailinfo TEXT);
CREATE TABLE SubTitle(subtitleid INTEGER, titleid INTEGER, name TEXT);
CREATE TABLE Sentence(subtitleid INTEGER, ens TEXT, cns TEXT);
INSERT INTO Title VALUES (7, 'Travel', 'On the road');
INSERT INTO Title VALUES (2, 'Dining', 'At the table');
INSERT INTO Title VALUES (9, 'Empty', 'No groups');
INSERT INTO SubTitle VALUES (70, 7, 'At the airport');
INSERT INTO SubTitle VALUES (71, 7, 'Nothing here');
INSERT INTO SubTitle VALUES (72, 7, 'At the hotel');
INSERT INTO SubTitle VALUES (20, 2, 'Ordering');
INSERT INTO Sentence VALUES (70, 'Where is gate 5?', '5号登机口在哪里？');
INSERT INTO Sentence VALUES (70, 'My flight is delayed.', '我的航班延误了。');
INSERT INTO Sentence VALUES (70, 'Window seat, please.', '请给我靠窗的座位。');
INSERT INTO Sentence VALUES (72, 'I have a reservation.', '我有预订。');
INSERT INTO Sentence VALUES (72, 'Could I have a late check-out?', '我可以晚一点退房吗？');
INSERT INTO Sentence VALUES (72, 'The air conditioner does not work.', '空调坏了。');
INSERT INTO Sentence VALUES (72, '  Is breakfast included?	', ' 含早餐吗？	');
INSERT INTO Sentence VALUES (72, 'Please call a taxi for me.', '请帮我叫一辆出租车。');
INSERT INTO Sentence VALUES (72, 'Where is the lift?', '电梯在哪里？');
INSERT INTO Sentence VALUES (20, 'A table for two, please.', '请给我们一张两人桌。');
)sql";

// Frames are kept fractional; compared to a millionth of a point.
bool sameFrame(const QRectF& a, const QRectF& b)
{
    // QRectF's own equality is not used for frames such as the one at x 265.6, so each edge is
    // compared with an absolute tolerance instead.
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

// The synthesiser as the browser sees it, recording what it is asked.
class RecordingSpeaker final : public SentenceSpeaker {
public:
    // Keeps only the last delegate set, so a screen that sets itself up later replaces an earlier
    // one.
    void setDelegate(SentenceSpeakerDelegate* d) override { listener = d; }
    SentenceSpeakerDelegate* delegate() const override { return listener; }
    // Arguments arrive as value then key; QHash::insert replaces an earlier value for the same
    // key, so only the latest setting is kept.
    void setParameter(const QString& value, const QString& key) override
    {
        parameters.insert(key, value);
    }
    // Appends rather than replaces, so a test can count calls; tests clear the list before each
    // case.
    void speak(const QString& text, int code) override { spoken.append({text, code}); }

    SentenceSpeakerDelegate* listener = nullptr;
    QHash<QString, QString> parameters;
    QList<QPair<QString, int>> spoken;
};

// Tests share a temporary home holding the fixture database and the defaults file; openBrowser may
// run several times in one test, each run replacing the window and the store.
class DailyBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Device profiles are global; the current one is saved here so TearDown can put it back
        // after tests switch devices.
        mPreviousDevice = platform::DeviceProfile::current();
        sqlite3* db = nullptr;
        // The fixture is written before any store exists, so the first openBrowser already reads
        // it; a failed open or exec stops SetUp.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, kFixture, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // Defaults live in their own file beside the sentence database and outlive every store
        // built in the test.
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
    }
    void TearDown() override
    {
        // The window goes first because its screens were built with references to the store, and
        // the store was built with a reference to the defaults.
        window.reset();
        store.reset();
        defaults.reset();
        platform::DeviceProfile::setCurrent(mPreviousDevice);
    }

    // The category list pushed over a plain root screen, as the main screen pushes it.
    void openBrowser(const char* device = "phone", const QString& database = QString())
    {
        // The old window, whose screens refer to the old store, must be gone before the store it
        // uses is replaced below.
        window.reset();
        // Only a null database string selects the fixture; an explicit path, even one that does
        // not exist, is passed through as is.
        store = std::make_unique<CommonActionClass>(*defaults, home.file("Documents"),
                                                    database.isNull() ? dbPath : database);
        // The profile name must be a known one, since the lookup result is dereferenced without a
        // check.
        const platform::DeviceProfile profile = *platform::DeviceProfile::named(device);
        platform::DeviceProfile::setCurrent(profile);
        window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        // The category list is pushed over a plain screen rather than used as the root, so the
        // navigation bar shows a back button on the screens it leads to.
        navigation = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Header lookups and clicks below need the window actually shown, so a window that never
        // appears fails the setup at once.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The recording speaker is shared by every screen this list opens, which lets tests check
        // what each screen asked it.
        types = new DailyTypeViewController(*store, speaker);
        navigation->pushViewController(types, true);
    }

    // Chooses a category as the user does and answers its sentence screen.
    DailySentenceViewController* openCategory(int row)
    {
        // Choosing the row goes through the table's selection path, which pushes the sentence
        // screen; the cast gives nullptr if something else ended up on top.
        EXPECT_TRUE(types->tableView()->chooseRow({0, row}));
        return qobject_cast<DailySentenceViewController*>(navigation->topViewController());
    }

    // Answers nullptr when the section's header view is not available or holds no button, so
    // callers scroll a header into sight first.
    static QAbstractButton* headerOf(DailySentenceViewController* screen, int section)
    {
        QWidget* header = screen->tableView()->headerViewForSection(section);
        return header ? header->findChild<QAbstractButton*>() : nullptr;
    }

    // Taps a header and lets the tap be handled.
    static void tapHeader(DailySentenceViewController* screen, int section)
    {
        // A header outside the visible area gives no button, which is why callers scroll before
        // tapping.
        QAbstractButton* button = headerOf(screen, section);
        ASSERT_NE(button, nullptr) << "no header in sight for section " << section;
        // Waiting for the flag to flip, not for a given value, lets the same helper serve both
        // expanding and collapsing.
        const bool before = screen->isShow();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isShow() != before; }));
    }

    // Sums rows over every section, so zero means all groups are collapsed even though their
    // headers remain.
    static int totalRows(platform::TableView* table)
    {
        int rows = 0;
        for (int s = 0; s < table->numberOfSections(); ++s) rows += table->numberOfRowsInSection(s);
        return rows;
    }

    // Declared first so it outlives the members below that hold paths inside it.
    testsupport::TemporaryHome home;
    QString dbPath = home.file(QStringLiteral("sentences.db"));
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    std::unique_ptr<platform::Window> window;
    RecordingSpeaker speaker;
    // Raw pointers into the window's hierarchy; they are reassigned by each openBrowser and not
    // freed here.
    platform::NavigationController* navigation = nullptr;
    DailyTypeViewController* types = nullptr;

private:
    platform::DeviceProfile mPreviousDevice;
};

// Runs the same checks on three profiles to show the list's frame follows the screen size rather
// than a fixed size.
TEST_F(DailyBrowserTest, CategoriesShowNameAndDescriptionInATableShorterThanTheScreen)
{
    for (const char* device : {"phone", "phone-small", "tablet"}) {
        SCOPED_TRACE(device);
        // Each iteration replaces the window, so the previous device's screens do not linger.
        openBrowser(device);
        const QSizeF bounds = platform::DeviceProfile::current().bounds;
        platform::TableView* table = types->tableView();
        // On the phone profile, for example, the height is 667 - 49 - 64 = 554.
        EXPECT_EQ(view::frame(table), QRectF(0, 0, bounds.width(),
                                             bounds.height() - 49 - 64));  // below the 64-point bar
        EXPECT_EQ(table->style(), platform::TableViewStyle::Plain);
        // The category list sets no title of its own.
        EXPECT_TRUE(types->title().isEmpty());
        ASSERT_EQ(table->numberOfSections(), 1);
        ASSERT_EQ(table->numberOfRowsInSection(0), 3);
        const QStringList names{"Travel", "Dining", "Empty"};
        const QStringList details{"On the road", "At the table", "No groups"};
        for (int row = 0; row < 3; ++row) {
            platform::TableViewCell* cell = table->cellForRowAtIndexPath({0, row});
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->style(), platform::TableViewCellStyle::Subtitle);
            EXPECT_EQ(cell->textLabel()->text(), names[row]);
            EXPECT_EQ(cell->detailTextLabel()->text(), details[row]);
            EXPECT_EQ(cell->accessoryType(),
                      platform::TableViewCellAccessoryType::DisclosureIndicator);
        }
    }
}

// Category row 0 is the fixture's Travel, title id 7, whose three groups hold three, zero and six
// sentences.
TEST_F(DailyBrowserTest, ACategoryOpensCollapsedWithItsGroupsAndStaysHighlightedAfterwards)
{
    openBrowser();
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mTypeDic().titleid, QStringLiteral("7"));
    EXPECT_EQ(screen->title(), QStringLiteral("Daily Sentence"));
    EXPECT_EQ(screen->synthesizer(), &speaker);
    EXPECT_EQ(speaker.listener, screen);
    // Opening the screen makes it the speaker's delegate and sets the voice parameter.
    EXPECT_EQ(speaker.parameters.value("voice_name"), QStringLiteral("xiaoyan"));

    platform::TableView* table = screen->tableView();
    // The default profile is 375 by 667, so the table is 375 by 554.
    EXPECT_EQ(view::frame(table), QRectF(0, 0, 375, 667 - 49 - 64));
    EXPECT_FALSE(screen->isShow());
    ASSERT_EQ(table->numberOfSections(), 3);
    // Three sections but no rows: the screen opens with every group collapsed.
    EXPECT_EQ(totalRows(table), 0);
    const QStringList groups{"At the airport", "Nothing here", "At the hotel"};
    EXPECT_EQ(screen->typeArray(), groups);
    for (int section = 0; section < 3; ++section) {
        SCOPED_TRACE(section);
        QAbstractButton* button = headerOf(screen, section);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), groups[section]);
        EXPECT_EQ(button->accessibleName(), groups[section]);
        // Each header button's tag is its section number, the index a tap is read back from.
        EXPECT_EQ(viewTag(button), section);
        EXPECT_EQ(view::frame(button), QRectF(0, 0, 375, 40));
        EXPECT_EQ(table->rectForHeaderInSection(section).height(), 40);
        EXPECT_EQ(table->dataSource()->titleForHeaderInSection(table, section), groups[section]);
    }

    navigation->backButton()->click();
    EXPECT_EQ(navigation->topViewController(), types);
    // Coming back, the category list still shows the chosen row as selected.
    EXPECT_EQ(types->tableView()->indexPathForSelectedRow(), (IndexPath{0, 0}));

    // A category without groups, and a list from a missing database, are empty and quiet.
    DailySentenceViewController* empty = openCategory(2);
    ASSERT_NE(empty, nullptr);
    // The Empty category has no groups at all, so its sentence screen has no sections.
    EXPECT_EQ(empty->tableView()->numberOfSections(), 0);
    // A database path that does not exist still gives a working list, just with no categories.
    openBrowser("phone", home.file(QStringLiteral("missing.db")));
    EXPECT_EQ(types->tableView()->numberOfRowsInSection(0), 0);
}

// Any header expands every group at once and brings the tapped group's first sentence to the
// top (its header, for a group without sentences); any header collapses them all again.
TEST_F(DailyBrowserTest, HeadersExpandAndCollapseEveryGroupAndScrollToTheTappedOne)
{
    // Covers the first group, the last group, the empty middle group, and the same last header
    // pressed through accessibility instead of clicked.
    struct Case {
        int tapped;
        bool byAccessibility;
    };
    // Each case starts over on the small phone, where the expanded groups are much taller than the
    // screen.
    const Case cases[] = {{0, false}, {2, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "header " << c.tapped << (c.byAccessibility ? " (a11y)" : ""));
        openBrowser("phone-small");
        DailySentenceViewController* screen = openCategory(0);
        ASSERT_NE(screen, nullptr);
        platform::TableView* table = screen->tableView();
        // The visible height is taken before expanding; it bounds how far the table can scroll.
        const qreal height = view::frame(table).height();

        // The press is sent through the header's accessibility interface, showing it behaves
        // exactly like a click.
        if (c.byAccessibility) {
            QAccessibleInterface* button =
                QAccessible::queryAccessibleInterface(headerOf(screen, c.tapped));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->role(), QAccessible::Button);
            button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isShow(); }));
        } else {
            tapHeader(screen, c.tapped);
        }
        ASSERT_TRUE(screen->isShow());
        EXPECT_EQ(table->numberOfRowsInSection(0), 3);
        EXPECT_EQ(table->numberOfRowsInSection(1), 0);
        EXPECT_EQ(table->numberOfRowsInSection(2), 6);
        // For the empty group there is no row 0, so its header is the scroll target.
        const QRectF target = table->numberOfRowsInSection(c.tapped) > 0
                                  ? table->rectForRowAtIndexPath({c.tapped, 0})
                                  : table->rectForHeaderInSection(c.tapped);
        // The table cannot scroll past its end, so a target near the bottom is clamped to
        // contentHeight minus the visible height, and clamped at zero below.
        const qreal expected = std::min(target.top(), table->contentHeight() - height);
        EXPECT_DOUBLE_EQ(table->contentOffset(), std::max<qreal>(0, expected));
        if (c.tapped == 0) {
            // Row 0 of group 0 starts right after the 40-point header, so bringing it to the top
            // scrolls by exactly 40.
            EXPECT_EQ(table->contentOffset(), 40);  // row 0, right under its header
        }

        // Any other header, brought into sight, collapses everything again.
        const int other = (c.tapped + 1) % 3;
        // The other header may be out of sight after the scroll, and headerOf only finds visible
        // headers, so it is scrolled into view first; tapped 0 gives 1, 1 gives 2, 2 gives 0.
        table->scrollToSection(other, false);
        tapHeader(screen, other);
        EXPECT_FALSE(screen->isShow());
        // Collapsing removes every row but keeps all three section headers.
        EXPECT_EQ(totalRows(table), 0);
        EXPECT_EQ(table->numberOfSections(), 3);
    }
}

// With every group collapsed the list still has its headers as children, so a screen-reader
// user reaches them from the list, and a header's press action expands and collapses as a click.
TEST_F(DailyBrowserTest, HeadersAreInTheListsAccessibilityTreeWithTheirAction)
{
    openBrowser("phone");
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->isShow());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(screen->tableView());
    ASSERT_NE(list, nullptr);
    // With no rows shown, the list's accessible children are exactly the three headers, in section
    // order.
    ASSERT_EQ(list->childCount(), 3) << "three collapsed groups: three headers";
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* header = list->child(i);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(list->indexOfChild(header), i);
        EXPECT_EQ(header->role(), QAccessible::Button);
        EXPECT_EQ(header->text(QAccessible::Name), headerOf(screen, i)->text());
        EXPECT_TRUE(header->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }

    // Expanding from the list's second child: headers and sentences in order.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isShow(); }));
    // The list's interface is asked for again after expanding, before its new children are
    // counted.
    list = QAccessible::queryAccessibleInterface(screen->tableView());
    QStringList roles;
    for (int i = 0; i < list->childCount(); ++i)
        roles << (list->child(i)->role() == QAccessible::Button ? "header" : "row");
    EXPECT_GT(roles.count("row"), 0);
    // Only rows currently on screen are accessible children, so their count matches the table's
    // visible rows, not the nine sentences.
    EXPECT_EQ(roles.count("row"), screen->tableView()->indexPathsForVisibleRows().size());

    // And collapsing again from a header the list offers.
    const qsizetype at = roles.indexOf("header");
    // Any header among the list's children will do; the first one found is pressed.
    ASSERT_GE(at, 0);
    list->child(int(at))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isShow(); }));
    // Collapsing brings the children back to the three headers.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(screen->tableView())->childCount(), 3);
}

TEST_F(DailyBrowserTest, CellsShowTheChineseLineAboveTheEnglishAndCarryTheirPlayCodes)
{
    // The small phone is 320 wide; the label and button frames below depend on that width.
    openBrowser("phone-small");  // 320 wide
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    tapHeader(screen, 2);
    platform::TableView* table = screen->tableView();

    struct Case {
        IndexPath path;
        const char* cns;
        const char* ens;
        int srcCode;
        int destCode;
    };
    // Row 3 of group 2 keeps its leading spaces and trailing tab in the cell; trimming happens
    // only when speaking. Codes follow 10000 + 1000 × section + row for the first text and 2000 ×
    // section + row for the second, so (2, 3) gives 12003 and 4003.
    const Case cases[] = {
        {{2, 3}, " 含早餐吗？\t", "  Is breakfast included?\t", 12003, 4003},
        {{2, 0}, "我有预订。", "I have a reservation.", 12000, 4000},
        {{2, 5}, "电梯在哪里？", "Where is the lift?", 12005, 4005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.section << "," << c.path.row);
        // Scrolling first makes sure the row is on screen and therefore has a cell to inspect.
        table->scrollToRowAtIndexPath(c.path, platform::TableViewScrollPosition::Top, false);
        auto* cell = qobject_cast<SentenceTableViewCell*>(table->cellForRowAtIndexPath(c.path));
        ASSERT_NE(cell, nullptr);
        // Each sentence row is 90 high, split into two 45-high labels.
        EXPECT_EQ(table->rectForRowAtIndexPath(c.path).height(), 90);
        EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::None);
        EXPECT_EQ(cell->mSrc(), QString::fromUtf8(c.cns));
        EXPECT_EQ(cell->mDest(), QString::fromUtf8(c.ens));
        // The labels are found by tag: 1 holds the Chinese text and 2 the English.
        platform::Label* first = cell->viewWithTag(1);
        platform::Label* second = cell->viewWithTag(2);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->parentWidget(), cell->contentView());
        EXPECT_EQ(first->text(), QString::fromUtf8(c.cns));
        EXPECT_EQ(second->text(), QString::fromUtf8(c.ens));
        EXPECT_EQ(view::frame(first), QRectF(16, 0, 240, 45));
        EXPECT_EQ(view::frame(second), QRectF(16, 45, 240, 45));
        // The play buttons are made and tagged, but never shown.
        EXPECT_EQ(viewTag(cell->mSrcBtn()), c.srcCode);
        EXPECT_EQ(viewTag(cell->mDestBtn()), c.destCode);
        // The buttons have no parent widget, so they never appear in the cell even though their
        // frames and tags are set.
        EXPECT_EQ(cell->mSrcBtn()->parentWidget(), nullptr);
        EXPECT_EQ(cell->mDestBtn()->parentWidget(), nullptr);
        EXPECT_TRUE(sameFrame(view::frame(cell->mSrcBtn()), {265.6, 0, 48, 48}));
        EXPECT_TRUE(sameFrame(view::frame(cell->mDestBtn()), {265.6, 48, 48, 48}));
        // The row reads Chinese first, then English.
        EXPECT_TRUE(cell->accessibleText().startsWith(QString::fromUtf8(c.cns)));
    }
}

// No control leads to these, but the codes still name their sentences.
TEST_F(DailyBrowserTest, PlayCodesSpeakTheirSentenceTrimmed)
{
    // Category 0 again: groups of three, zero and six sentences, in that order.
    openBrowser();
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    struct Case {
        int code;
        const char* spoken;  // nullptr: nothing
    };
    // A first-text code speaks the Chinese sentence and a second-text code the English; 2 is
    // section 0 row 2, and 16000 points at section 6, which does not exist.
    const Case cases[] = {
        {12003, " 含早餐吗？"},  // trimmed below
        {4003, "Is breakfast included?"},
        {10000, "5号登机口在哪里？"},
        {2, "Window seat, please."},
        {11000, nullptr},  // the empty group has no row 0
        {16000, nullptr},  // no such group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        speaker.spoken.clear();
        // buttonTapped reads only the tag, so any object carrying a code stands in for a button.
        QObject control;
        setViewTag(&control, c.code);
        screen->buttonTapped(&control);
        if (!c.spoken) {
            EXPECT_TRUE(speaker.spoken.isEmpty());
            continue;
        }
        ASSERT_EQ(speaker.spoken.size(), 1);
        // The speaker gets the trimmed text together with the code that asked for it.
        EXPECT_EQ(speaker.spoken[0].first, QString::fromUtf8(c.spoken).trimmed());
        EXPECT_EQ(speaker.spoken[0].second, c.code);
    }
    speaker.spoken.clear();
    // An empty sentence is never passed to the speaker.
    screen->playStringSound(QString());
    EXPECT_TRUE(speaker.spoken.isEmpty());
}

TEST_F(DailyBrowserTest, TheStandInSpeakerReportsCompletionToTheLastScreenSetUp)
{
    // The test speaker delivers its completion report later, not during speak.
    testsupport::CompletingSentenceSpeaker stand;
    struct Listener final : SentenceSpeakerDelegate {
        void onCompleted(int error) override { errors << error; }
        QList<int> errors;
    } first, second;
    stand.setDelegate(&first);
    stand.speak(QStringLiteral("请结账。"), 10001);
    // The report goes to whichever delegate is set when it is delivered, not the one set when
    // speaking began.
    stand.setDelegate(&second);  // set up again before the report arrives
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second.errors.isEmpty(); }));
    EXPECT_TRUE(first.errors.isEmpty());
    EXPECT_EQ(second.errors, QList<int>{0});

    // The sentence screen writes the completion to the console; once it has gone it hears
    // nothing, and nothing fails.
    openBrowser();
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    stand.setDelegate(screen);
    // Static because a message handler must be a plain function pointer, so the lambda cannot
    // capture a local.
    static QStringList console;
    console.clear();
    // Only messages in the parlance category are collected, so other logging during the wait is
    // ignored.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QLatin1String(context.category) == QLatin1String("parlance")) console << message;
        });
    stand.speak(QStringLiteral("Where is the lift?"), 5);
    const bool heard = QTest::qWaitFor([] { return !console.isEmpty(); });
    // The previous handler is restored before any expectation, so a failure cannot leave the
    // capture installed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(heard);
    EXPECT_EQ(console, QStringList{QStringLiteral("onCompleted error=0")});

    stand.speak(QStringLiteral("Where is the lift?"), 5);
    // Leaving the screen while a report is still pending; the screen clears itself as the delegate
    // when it goes.
    navigation->backButton()->click();
    // The screen goes, and the report still on its way is delivered to nobody.
    EXPECT_TRUE(testsupport::waitUntil([&] { return stand.delegate() == nullptr; }));
    // Delivers any posted events, so a pending report that reached a destroyed screen would show
    // up here.
    testsupport::deliverPosted();
    EXPECT_EQ(stand.delegate(), nullptr);
}

TEST_F(DailyBrowserTest, ACellGivenTheSameTextsAgainLeavesItsLabelsAlone)
{
    // The cell is built outside any window, so the phone profile is set first; TearDown restores
    // the previous one.
    platform::DeviceProfile::setCurrent(*platform::DeviceProfile::named("phone"));
    SentenceTableViewCell cell(platform::TableViewCellStyle::Subtitle, QStringLiteral("Cell"));
    cell.setMSrc(QStringLiteral("请结账。"));
    cell.setMDest(QStringLiteral("The bill, please."));
    // The labels are overwritten directly so that any later rewrite by the setters would be
    // visible.
    cell.viewWithTag(1)->setText(QStringLiteral("marker 1"));
    cell.viewWithTag(2)->setText(QStringLiteral("marker 2"));
    // Setting the same texts again leaves both markers in place, showing the setters skip
    // unchanged values.
    cell.setMSrc(QStringLiteral("请结账。"));
    cell.setMDest(QStringLiteral("The bill, please."));
    EXPECT_EQ(cell.viewWithTag(1)->text(), QStringLiteral("marker 1"));
    EXPECT_EQ(cell.viewWithTag(2)->text(), QStringLiteral("marker 2"));

    // A changed first text rewrites only label 1; label 2 keeps its marker.
    cell.setMSrc(QStringLiteral("不要冰，谢谢。"));
    EXPECT_EQ(cell.viewWithTag(1)->text(), QStringLiteral("不要冰，谢谢。"));
    EXPECT_EQ(cell.viewWithTag(2)->text(), QStringLiteral("marker 2"));
    // The cell has no view tagged 3: only the two labels carry tags.
    EXPECT_EQ(cell.viewWithTag(3), nullptr);
}

TEST_F(DailyBrowserTest, LongSentencesShrinkToTwoLines)
{
    QFont font = view::systemFont(17);
    // A pixel size is set explicitly, since QFont::pixelSize() reports -1 for a font sized in
    // points.
    font.setPixelSize(17);
    const QString shortText = QStringLiteral("请结账。");
    // Short text already fits a 240 by 45 label, so the size stays at 17.
    EXPECT_EQ(fittedTwoLineFont(shortText, font, QSizeF(240, 45)).pixelSize(), 17);
    const QString longText = QStringLiteral(
        "如果您需要在明天早上六点之前离开酒店去机场赶最早的航班，请提前告诉前台为您准备早餐盒和出租"
        "车。");
    // The long sentence cannot fit two lines at 17, so a smaller size is chosen, but never below
    // 5.
    const QFont fitted = fittedTwoLineFont(longText, font, QSizeF(240, 45));
    EXPECT_LT(fitted.pixelSize(), 17);
    EXPECT_GE(fitted.pixelSize(), 5);
    // At the fitted size the text takes at most two lines of the label's width.
    QFontMetricsF metrics(fitted);
    // Two full lines, plus one widest glyph of slack for where a line breaks.
    EXPECT_LE(metrics.horizontalAdvance(longText), 2 * 240 + metrics.maxWidth());
}

// The browser over the bundled sentences, expanded on the default phone, as a user sees it once
// scrolled back to the top; written beside the test binary (docs/screenshots/daily-phone.png is
// a copy).
TEST_F(DailyBrowserTest, DrawsTheBundledSentencesExpanded)
{
    // Uses the sentence database bundled with the application rather than the fixture; a missing
    // resource stops the test.
    const QString bundled = platform::Bundle::main().pathForResource(
        QStringLiteral("dialysentence"), QStringLiteral("db"));
    ASSERT_FALSE(bundled.isNull());
    openBrowser("phone", bundled);
    ASSERT_GT(types->tableView()->numberOfRowsInSection(0), 0);
    DailySentenceViewController* screen = openCategory(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(screen->tableView()->numberOfSections(), 0);
    tapHeader(screen, 0);
    // Expanding scrolled to group 0's first row, so the offset is reset to show the top of the
    // list.
    screen->tableView()->setContentOffset(0);
    // On the phone profile the grab is 375 by 667 in device-independent units, whatever the
    // screen's pixel ratio.
    const QPixmap picture = window->grab();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(375, 667));
    // The picture is written beside the test binary and the test fails if the save fails.
    EXPECT_TRUE(picture.save(QDir(QStringLiteral(PARLANCE_TEST_BINARY_DIR))
                                 .filePath(QStringLiteral("daily-phone.png"))));
}

}  // namespace
