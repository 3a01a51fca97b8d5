/*
 * Tests a table view widget against one object that serves as both its data source and its
 * delegate. The tests cover cell reuse with huge row counts, uniform row heights, header
 * placement, choosing rows by mouse, keyboard and accessibility, deletion, reordering and
 * reloading. Model keeps the rows as plain string lists and counts what the table asks of it, so
 * tests can check how much work was done. The fixture puts a 320x480 table in a window and sends
 * synthetic mouse and key events straight to widgets. show, or the same steps done inline, must
 * run before any helper, since every helper uses table.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view.h"
#include "support/wait.h"

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

namespace {

// Sections of rows "s:r"; rows are editable and movable when told; logs what the table asked.
class Model final : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    // One string list per section; row counts and cell texts come from here, so deletes and moves
    // edit it to keep it in step with the table.
    QList<QStringList> sections;
    QList<qreal> headerHeights;  // by section; missing: the table's default
    QStringList titles;          // by section
    // Returned for every row by canEditRowAtIndexPath and canMoveRowAtIndexPath alike.
    bool editable = true;
    bool movable = true;
    // Returned for every row; heightsAsked counts the calls, so a test can check that they never
    // happen.
    qreal height = 44;
    // made counts only cells built because dequeue gave none back; asked counts every cell
    // request.
    int made = 0;
    int asked = 0;
    int heightsAsked = 0;
    QList<IndexPath> chosen;
    // Paths committed with the Delete style, in order.
    QList<IndexPath> deleted;

    // A single section of rows titled "0:r"; rows(3) gives "0:0", "0:1", "0:2".
    static Model rows(int count)
    {
        Model model;
        QStringList rows;
        rows.reserve(count);
        for (int r = 0; r < count; ++r) rows << QStringLiteral("0:%1").arg(r);
        model.sections = {rows};
        return model;
    }

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView*, int section) override
    {
        // value() yields an empty list for an unknown section, so that section counts zero rows
        // instead of failing.
        return int(sections.value(section).size());
    }
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override
    {
        ++asked;
        // Reuse comes first, so a cell that scrolled out of sight takes the new row and made does
        // not grow.
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell) {
            ++made;
            cell = new TableViewCell(platform::TableViewCellStyle::Default, QStringLiteral("Cell"));
        }
        // Unchecked indexing: the table must only ask for paths inside the current sections.
        cell->textLabel()->setText(sections[path.section][path.row]);
        return cell;
    }
    QString titleForHeaderInSection(TableView*, int section) override
    {
        return titles.value(section);
    }
    bool canEditRowAtIndexPath(TableView*, IndexPath) override { return editable; }
    bool canMoveRowAtIndexPath(TableView*, IndexPath) override { return movable; }
    void commitEditingStyle(TableView* table, platform::TableViewCellEditingStyle style,
                            IndexPath path) override
    {
        // Any other editing style is ignored.
        if (style != platform::TableViewCellEditingStyle::Delete) return;
        deleted << path;
        // The row is removed before the deletion is announced, so the counts the table reads
        // afterwards already agree with it.
        sections[path.section].removeAt(path.row);
        table->deleteRowsAtIndexPaths({path});
    }
    void moveRowAtIndexPath(TableView*, IndexPath from, IndexPath to) override
    {
        // Moves within from's section only; to.section is not used.
        sections[from.section].move(from.row, to.row);
    }
    qreal heightForRowAtIndexPath(TableView*, IndexPath) override
    {
        ++heightsAsked;
        return height;
    }
    qreal heightForHeaderInSection(TableView*, int section) override
    {
        // -1 stands for a section with no entry; in the delegate case {40, 0}, section 0 is 40
        // high and section 1 is 0.
        return headerHeights.value(section, -1);
    }
    void didSelectRowAtIndexPath(TableView*, IndexPath path) override { chosen << path; }
};

class TableViewTest : public ::testing::Test {
protected:
    void show(Model& model, platform::TableViewStyle style = platform::TableViewStyle::Plain)
    {
        // The window and the table have the same 320x480 frame, so a screenful of 44-high rows is
        // 11 rows.
        platform::view::setFrame(&window, QRectF(0, 0, 320, 480));
        table = new TableView(style, &window);
        platform::view::setFrame(table, QRectF(0, 0, 320, 480));
        table->setDelegate(&model);
        table->setDataSource(&model);
        window.show();
    }
    // Sends a mouse event to the widget under `at` (table coordinates), as the window would; it
    // reaches the table when that widget does not take it.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        // childAt takes a whole-pixel point; a cell or button there gets the event, and the table
        // itself does when no child is there.
        QWidget* target = table->childAt(at.toPoint());
        if (!target) target = table;
        const QPointF local = target->mapFrom(table, at);
        const QPointF global = target->mapToGlobal(local);
        // Press and release name the left button as the one that changed; a move names none, while
        // buttons still says it is held.
        QMouseEvent event(type, local, global,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void drag(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Five even steps: from y 110 to y 10, the moves land at 90, 70, 50, 30 and 10.
        for (int step = 1; step <= 5; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void click(QPointF at)
    {
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    QPointF middleOf(IndexPath path) const
    {
        // Rects are in content coordinates; subtracting the scroll offset gives the table
        // coordinates that mouse() expects. Row 2 at offset 0 gives y 110.
        return table->rectForRowAtIndexPath(path).center() - QPointF(0, table->contentOffset());
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(table, &event);
    }
    QString shownText(IndexPath path) const
    {
        TableViewCell* cell = table->cellForRowAtIndexPath(path);
        // Rows out of sight have no cell, so they read as an empty string.
        return cell ? cell->accessibleText() : QString();
    }
    QAccessibleInterface* accessibleRow(int index) const
    {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table);
        // Children are the visible rows, so index counts from the first row in sight.
        return list ? list->child(index) : nullptr;
    }

    // The table is the window's child; the sections test deletes it by hand before the next show.
    QWidget window;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, AHundredThousandRowsCostOnlyTheVisibleCells)
{
    Model model = Model::rows(100000);
    show(model);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100000);
    // 100000 rows of 44 give 4,400,000.
    EXPECT_DOUBLE_EQ(table->contentHeight(), 100000 * 44.0);
    const int inSight = int(table->visibleCells().size());
    EXPECT_EQ(inSight, 11) << "480 / 44 rounds up to 11 rows";
    EXPECT_EQ(model.made, inSight);

    table->scrollToRowAtIndexPath({0, 50000}, platform::TableViewScrollPosition::Top, false);
    // Top puts the row's top at the offset: 50000 * 44 = 2,200,000.
    EXPECT_DOUBLE_EQ(table->contentOffset(), 50000 * 44.0);
    EXPECT_EQ(shownText({0, 50000}), QStringLiteral("0:50000"));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(model.made, inSight) << "rows coming into sight reuse the cells that left it";

    // Scrolling past the end stops at the last row's bottom.
    table->setContentOffset(1e9);
    // The largest offset is the content height less the view: 4,400,000 - 480 = 4,399,520.
    EXPECT_DOUBLE_EQ(table->contentOffset(), 100000 * 44.0 - 480);
    EXPECT_EQ(shownText({0, 99999}), QStringLiteral("0:99999"));
    EXPECT_LE(model.made, inSight + 1);

    // The mouse wheel scrolls too.
    table->setContentOffset(0);
    // A wheel delta of -120 is one notch that scrolls the content down.
    QWheelEvent wheel(QPointF(10, 10), table->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(table, &wheel);
    EXPECT_GT(table->contentOffset(), 0);
}

TEST_F(TableViewTest, AUniformRowHeightAsksNoRowAndPlacesAMillionRows)
{
    Model model = Model::rows(1000000);
    model.height = 7;  // what the delegate would say: ignored
    platform::view::setFrame(&window, QRectF(0, 0, 320, 480));
    table = new TableView(platform::TableViewStyle::Plain, &window);
    platform::view::setFrame(table, QRectF(0, 0, 320, 480));
    // With uniform height every row takes rowHeight, so the delegate's 7 is never asked for.
    table->setRowHeight(100);
    table->setUniformRowHeight(true);
    table->setDelegate(&model);
    table->setDataSource(&model);
    window.show();

    EXPECT_EQ(model.heightsAsked, 0);
    // 1,000,000 rows of 100 give 1e8.
    EXPECT_DOUBLE_EQ(table->contentHeight(), 1e8);
    EXPECT_EQ(model.made, 5) << "480 / 100 rounds up to 5 rows";
    table->scrollToRowAtIndexPath({0, 654321}, platform::TableViewScrollPosition::Top, false);
    EXPECT_EQ(shownText({0, 654321}), QStringLiteral("0:654321"));
    // The offset is 65,432,100; y 250 maps to 65,432,350, which falls in row 654323 (it starts at
    // 65,432,300).
    EXPECT_EQ(table->indexPathForRowAtPoint(QPointF(10, 250)), (IndexPath{0, 654323}));
    // y 150 falls in row 654322, one row below the top.
    click(QPointF(10, 150));
    EXPECT_EQ(model.chosen, (QList<IndexPath>{{0, 654322}}));

    // Deleting a row moves the ones below it up by one row's height.
    ASSERT_TRUE(table->commitDelete({0, 654322}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 999999);
    EXPECT_DOUBLE_EQ(table->contentHeight(), 999999 * 100.0);
    EXPECT_EQ(shownText({0, 654322}), QStringLiteral("0:654323"));
    // 654322 * 100 = 65,432,200: the row now at this index takes the place the deleted one had.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 654322}).top(), 65432200.0);
    // The offset is clamped at the end, where row 999998 is now the last one and shows "0:999999".
    table->setContentOffset(1e12);
    EXPECT_EQ(shownText({0, 999998}), QStringLiteral("0:999999"));
    EXPECT_EQ(model.heightsAsked, 0);
}

TEST_F(TableViewTest, SectionsPlaceHeadersAndRowsByTheirHeights)
{
    struct Case {
        const char* name;
        platform::TableViewStyle style;
        QStringList titles;
        QList<qreal> headerHeights;
        qreal firstHeader;
        qreal secondHeader;
    };
    // Expected heights: grouped sections with no titles still get 18, titled plain sections 28,
    // and the delegate's value wins when it gives one.
    const QList<Case> cases = {
        {"plain without headers", platform::TableViewStyle::Plain, {}, {}, 0, 0},
        {"grouped without headers", platform::TableViewStyle::Grouped, {}, {}, 18, 18},
        {"plain with titles", platform::TableViewStyle::Plain, {"A", "B"}, {}, 28, 28},
        {"heights from the delegate", platform::TableViewStyle::Plain, {"A", "B"}, {40, 0}, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        model.sections = {{"a", "b"}, {"c"}};
        model.titles = c.titles;
        model.headerHeights = c.headerHeights;
        model.height = 90;
        show(model, c.style);
        EXPECT_EQ(table->rectForHeaderInSection(0), QRectF(0, 0, 320, c.firstHeader));
        // Row 1 sits below the header and one 90-high row.
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), QRectF(0, c.firstHeader + 90, 320, 90));
        EXPECT_EQ(table->rectForHeaderInSection(1).top(), c.firstHeader + 180);
        EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).top(), c.firstHeader + 180 + c.secondHeader);
        EXPECT_EQ(table->indexPathForRowAtPoint({5, c.firstHeader + 100}), (IndexPath{0, 1}));
        // A label is expected only when a title exists and its header has height.
        if (!c.titles.isEmpty() && c.firstHeader > 0) {
            auto* header = qobject_cast<QLabel*>(table->headerViewForSection(0));
            ASSERT_NE(header, nullptr);
            EXPECT_EQ(header->text(), QStringLiteral("A"));
        }
        // Deleting the table before the next show keeps one table in the window at a time.
        delete table;
    }
}

TEST_F(TableViewTest, ScrollingToASectionBringsItsHeaderToTheTop)
{
    Model model;
    for (int s = 0; s < 10; ++s) model.sections << QStringList{"x", "y", "z"};
    model.titles = QStringList(10, QStringLiteral("T"));
    show(model);
    table->scrollToSection(4, false);
    // Each section is a 28-high header plus three rows of 44, so section 4 starts at 4 * 160 =
    // 640.
    EXPECT_DOUBLE_EQ(table->contentOffset(), table->rectForHeaderInSection(4).top());
    ASSERT_NE(table->headerViewForSection(4), nullptr);
    EXPECT_EQ(table->headerViewForSection(0), nullptr) << "headers out of sight are dropped";
}

TEST_F(TableViewTest, AClickAndTheAccessiblePressChooseARowAlike)
{
    Model model = Model::rows(30);
    show(model);
    // Row 2's middle is y 110 at offset 0.
    click(middleOf({0, 2}));
    ASSERT_EQ(model.chosen, (QList<IndexPath>{{0, 2}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), int(table->visibleCells().size()));
    // Still at offset 0, so the fifth visible row is row 4.
    QAccessibleInterface* row = list->child(4);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("0:4"));
    ASSERT_NE(row->actionInterface(), nullptr);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model.chosen, (QList<IndexPath>{{0, 2}, {0, 4}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_TRUE(row->state().selected);
    // Choosing row 4 clears the earlier selection of row 2.
    EXPECT_FALSE(list->child(2)->state().selected);

    // A drag scrolls and chooses nothing.
    const qreal before = table->contentOffset();
    // Dragging up by 100 scrolls the content by 100; the press and release points differ, so no
    // row is chosen.
    drag(middleOf({0, 6}), middleOf({0, 6}) - QPointF(0, 100));
    EXPECT_DOUBLE_EQ(table->contentOffset(), before + 100);
    EXPECT_EQ(model.chosen.size(), 2);

    // The keyboard: Down moves the selection, Return chooses it.
    key(Qt::Key_Down);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 5}));
    EXPECT_EQ(model.chosen.size(), 2);
    key(Qt::Key_Return);
    EXPECT_EQ(model.chosen.last(), (IndexPath{0, 5}));
}

TEST_F(TableViewTest, RowsAreDeletedBySwipeDeleteKeyAndEditingControl)
{
    Model model = Model::rows(5);
    show(model);

    // A drag to the left reveals the row's "Delete" button; pressing it deletes the row.
    drag(middleOf({0, 1}), middleOf({0, 1}) - QPointF(120, 0));
    ASSERT_EQ(table->swipedRow(), (IndexPath{0, 1}));
    platform::Button* button = table->cellForRowAtIndexPath({0, 1})->deleteButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Delete"));
    EXPECT_TRUE(model.chosen.isEmpty());
    button->click();
    EXPECT_EQ(model.deleted, (QList<IndexPath>{{0, 1}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // The rows below move up, so row 1 now shows "0:2".
    EXPECT_EQ(shownText({0, 1}), QStringLiteral("0:2"));
    EXPECT_FALSE(table->swipedRow());

    // A click while a row shows its button only hides the button.
    drag(middleOf({0, 0}), middleOf({0, 0}) - QPointF(120, 0));
    click(middleOf({0, 3}));
    EXPECT_FALSE(table->swipedRow());
    EXPECT_TRUE(model.chosen.isEmpty());

    // The Delete key deletes the selected row.
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, platform::TableViewScrollPosition::None);
    key(Qt::Key_Delete);
    EXPECT_EQ(model.deleted.last(), (IndexPath{0, 3}));
    EXPECT_EQ(model.sections[0], (QStringList{"0:0", "0:2", "0:3"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // In editing mode each row has a "Delete" button, reached through accessibility too.
    table->setEditing(true, true);
    QAccessibleInterface* row = accessibleRow(0);
    ASSERT_NE(row, nullptr);
    QAccessibleInterface* control = nullptr;
    for (int i = 0; i < row->childCount(); ++i)
        if (row->child(i)->text(QAccessible::Name) == QStringLiteral("Delete"))
            control = row->child(i);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->role(), QAccessible::Button);
    // A button's accessible press clicks it after its short pressed look.
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The click comes after a delay, so the test polls rather than checking at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return model.sections[0].size() == 2; }));
    EXPECT_EQ(model.sections[0], (QStringList{"0:2", "0:3"}));
    click(middleOf({0, 0}));
    EXPECT_TRUE(model.chosen.isEmpty()) << "a click in editing mode chooses nothing";
}

TEST_F(TableViewTest, RowsThatCannotBeEditedOfferNoDeletion)
{
    Model model = Model::rows(3);
    model.editable = false;
    show(model);
    // With editable false, the swipe reveals nothing and the Delete key below does nothing.
    drag(middleOf({0, 1}), middleOf({0, 1}) - QPointF(120, 0));
    EXPECT_FALSE(table->swipedRow());
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, platform::TableViewScrollPosition::None);
    key(Qt::Key_Delete);
    table->setEditing(true, false);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->deleteButton(), nullptr);
    EXPECT_TRUE(model.deleted.isEmpty());
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
}

TEST_F(TableViewTest, RowsAreReorderedByDragKeysAndAccessibleActions)
{
    Model model;
    model.sections = {{"a", "b", "c", "d"}};
    show(model);
    EXPECT_FALSE(table->moveRow({0, 0}, {0, 1})) << "only in editing mode";

    table->setEditing(true, true);
    // Drag row 0 by its handle (right edge) down to row 2.
    const QPointF handle(320 - platform::TableView::kReorderHandleWidth / 2, middleOf({0, 0}).y());
    // Two rows of 44 lower puts "a" at index 2.
    drag(handle, handle + QPointF(0, 2 * 44));
    EXPECT_EQ(model.sections[0], (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(shownText({0, 2}), QStringLiteral("a"));

    // Alt+Up moves the selected row up.
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, platform::TableViewScrollPosition::None);
    // Row 3 is "d"; moving it up gives b, c, d, a, and the selection follows it to row 2.
    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(model.sections[0], (QStringList{"b", "c", "d", "a"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    // The row's accessible actions.
    QAccessibleInterface* row = accessibleRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->actionInterface()->actionNames().contains(QStringLiteral("Move down")));
    // Row 0 is "b"; moving it down gives c, b, d, a.
    row->actionInterface()->doAction(QStringLiteral("Move down"));
    EXPECT_EQ(model.sections[0], (QStringList{"c", "b", "d", "a"}));
    // Past either end nothing moves.
    EXPECT_FALSE(table->moveRow({0, 0}, {0, -1}));
    EXPECT_FALSE(table->moveRow({0, 3}, {0, 4}));

    // Once editing is off, the move actions are no longer offered.
    table->setEditing(false, true);
    EXPECT_FALSE(
        accessibleRow(0)->actionInterface()->actionNames().contains(QStringLiteral("Move down")));
}

TEST_F(TableViewTest, ReloadingAsksAgainAndDeletionThatDisagreesReloads)
{
    Model model = Model::rows(3);
    show(model);
    table->selectRowAtIndexPath(IndexPath{0, 1}, false, platform::TableViewScrollPosition::None);
    // The model changes without the table being told; only reloadData brings it in.
    model.sections = {{"x"}, {"y", "z"}};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(shownText({1, 1}), QStringLiteral("z"));
    // A reload drops the selection.
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // The model lost two rows but only one deletion is announced: the table reloads.
    model.sections[1].clear();
    table->deleteRowsAtIndexPaths({{1, 0}});
    EXPECT_EQ(table->numberOfRowsInSection(1), 0);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), nullptr);

    // A data source that has gone leaves an empty table.
    table->setDataSource(nullptr);
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().isEmpty());
}

}  // namespace
