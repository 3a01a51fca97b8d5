#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/core/weak_delegate.h"

class QScrollBar;

namespace platform {

class Button;
class Label;
class TableView;
class TableViewCell;

// A row of a table: its section and its row within that section.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
    friend bool operator<(const IndexPath& a, const IndexPath& b)
    {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Subtitle };
enum class TableViewCellEditingStyle { None, Delete };
enum class TableViewCellAccessoryType { None, DisclosureIndicator };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// Where a table gets its sections, rows and cells, and who applies the user's edits.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView* tableView, int section) = 0;
    // The cell of a row about to come into sight. Take one from
    // `TableView::dequeueReusableCellWithIdentifier` when there is one, else make a new one; the
    // table takes the answer as its child.
    virtual TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) = 0;
    // A plain header is shown with this text when the delegate gives no header view.
    virtual QString titleForHeaderInSection(TableView* /*tableView*/, int /*section*/)
    {
        return {};
    }
    // Rows that can be deleted (a swipe, the Delete key, the delete control in editing mode).
    virtual bool canEditRowAtIndexPath(TableView* /*tableView*/, IndexPath /*indexPath*/)
    {
        return false;
    }
    // Rows that show a reorder handle in editing mode.
    virtual bool canMoveRowAtIndexPath(TableView* /*tableView*/, IndexPath /*indexPath*/)
    {
        return false;
    }
    // The user asked to delete the row: remove it from the model, then call
    // `TableView::deleteRowsAtIndexPaths` (or `reloadData`).
    virtual void commitEditingStyle(TableView* /*tableView*/, TableViewCellEditingStyle /*style*/,
                                    IndexPath /*indexPath*/)
    {
    }
    // The user has moved a row (within its section); the table already shows it at `to`, the
    // model follows here.
    virtual void moveRowAtIndexPath(TableView* /*tableView*/, IndexPath /*from*/, IndexPath /*to*/)
    {
    }
};

// Who sizes the rows and headers and hears the user choose a row.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // Below 0: the table's `rowHeight`.
    virtual qreal heightForRowAtIndexPath(TableView* /*tableView*/, IndexPath /*indexPath*/)
    {
        return -1;
    }
    // A header view for the section (the table takes it as its child and deletes it once out of
    // sight), or nullptr for a plain title header or none.
    virtual QWidget* viewForHeaderInSection(TableView* /*tableView*/, int /*section*/)
    {
        return nullptr;
    }
    // Below 0: 28 when the section has a header view or title, else 0 (18 in a grouped table).
    virtual qreal heightForHeaderInSection(TableView* /*tableView*/, int /*section*/) { return -1; }
    // The user chose the row (a click, Return, or the row's accessible press); it is selected.
    virtual void didSelectRowAtIndexPath(TableView* /*tableView*/, IndexPath /*indexPath*/) {}
};

// One row's view. Screens put their own views into `contentView()` or use the text labels.
// A cell is reused for other rows once it leaves the sight (see `prepareForReuse`).
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDefaultHeight = 44;

    // A new cell is as wide as the main screen and 44 high until the table places it.
    TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier,
                  QWidget* parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return mReuseIdentifier; }
    TableViewCellStyle style() const { return mStyle; }
    QWidget* contentView() const { return mContentView; }
    // Made on first use, inside the content view.
    Label* textLabel();
    // Only in the subtitle style; nullptr otherwise. Made on first use.
    Label* detailTextLabel();

    TableViewCellAccessoryType accessoryType() const { return mAccessoryType; }
    void setAccessoryType(TableViewCellAccessoryType type);
    QWidget* accessoryView() const { return mAccessoryView; }
    // Shown at the right edge in place of the accessory type; the cell takes it (and deletes
    // the one before).
    void setAccessoryView(QWidget* view);

    bool isSelected() const { return mSelected; }
    // The name the row reads by: the accessible name when one is set, else the texts of its
    // labels and text views, in order, one per line.
    QString accessibleText() const;

    // The table that shows the cell, or nullptr while it waits for reuse.
    TableView* tableView() const;
    // The delete control (in editing mode or after a swipe), or nullptr when it is not shown.
    Button* deleteButton() const;

    // Called when the table hands the cell out again; resets the selection.
    virtual void prepareForReuse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TableView;
    void layOut();
    void setSelected(bool selected);
    void setControls(bool editing, bool deletable, bool movable, bool swiped);
    QRectF reorderHandleRect() const;
    Button* makeDeleteButton();

    QString mReuseIdentifier;
    TableViewCellStyle mStyle;
    QWidget* mContentView = nullptr;
    Label* mTextLabel = nullptr;
    Label* mDetailTextLabel = nullptr;
    TableViewCellAccessoryType mAccessoryType = TableViewCellAccessoryType::None;
    QWidget* mAccessoryView = nullptr;
    Button* mEditDelete = nullptr;   // the control in editing mode
    Button* mSwipeDelete = nullptr;  // the button a swipe reveals
    bool mSelected = false;
    bool mEditing = false;
    bool mDeletable = false;
    bool mMovable = false;
    bool mSwiped = false;
};

// A vertical list of sections of rows, in the plain or the grouped style.
//
// Only the rows in sight have cells: the table asks its data source for a cell as a row comes
// into sight and keeps cells that leave it for reuse by identifier, so a table of 100,000 rows
// costs its visible rows (and one height per row).
//
// The user scrolls with the mouse wheel, the scroll bar or by dragging; clicks a row to choose it
// (Up and Down move the selection, Return chooses it); drags a row to the left to reveal its
// "Delete" button, or presses Delete on the selected row. In editing mode every editable row
// shows a "Delete" button on its left and every movable row a reorder handle on its right, which
// the user drags; Alt+Up and Alt+Down move the selected row. When the table takes the focus from
// the keyboard with no row selected, the first row in sight is selected (nothing is told to the
// delegate), so that the ring around the selected row shows where the keys act; an empty table
// draws the ring around itself. Accessible: the table is a list of
// the section headers and rows in sight, in order (a header in sight is there even when its
// section shows no rows; a header that is one button is that button, with its press action);
// each visible row a list item named by its text whose press action chooses it as a click does,
// and whose "Move up" and "Move down" actions reorder it in editing mode. While the table has the
// focus, the selected row is the focused item: it reads as focused and a focus event names it
// each time the selection moves, so that a screen reader reads the rows as the arrows reach them.
//
// Data source and delegate are held weakly (weak_delegate.h). Changes are shown at once; the
// animation arguments are accepted for the screens' sake.
class TableView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kEditControlWidth = 72;
    static constexpr qreal kReorderHandleWidth = 44;
    static constexpr qreal kSwipeButtonWidth = 80;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain, QWidget* parent = nullptr);
    ~TableView() override;
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    TableViewStyle style() const { return mStyle; }
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate);
    TableViewDataSource* dataSource() const { return mDataSource.get(); }
    TableViewDelegate* delegate() const { return mDelegate.get(); }

    // The height of rows whose delegate gives none (44).
    qreal rowHeight() const { return mRowHeight; }
    void setRowHeight(qreal height);
    // When set, every row is `rowHeight` high and the delegate is never asked for a row's
    // height: a table of a million rows then costs nothing per row, neither in time nor in
    // memory. Off by default.
    void setUniformRowHeight(bool uniform);

    // Asks the data source and the delegate again for everything; keeps the scroll position as
    // far as the new content allows; clears the selection.
    void reloadData();
    // The data source has already removed these rows from its model.
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, bool animated = true);

    int numberOfSections() const { return int(mSections.size()); }
    int numberOfRowsInSection(int section) const;

    // A cell the table no longer shows, made for `identifier`, or nullptr.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // The cell shown for the row, or nullptr when it is out of sight.
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // The header view shown for the section, or nullptr.
    QWidget* headerViewForSection(int section) const;

    // In content coordinates (the top of the first section is 0).
    QRectF rectForRowAtIndexPath(IndexPath indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    qreal contentHeight() const;
    qreal contentOffset() const { return mOffset; }
    // Limited to the content.
    void setContentOffset(qreal offset, bool animated = false);
    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position,
                                bool animated);
    // Brings the section's header to the top.
    void scrollToSection(int section, bool animated);

    // Selection in code: nothing is told to the delegate.
    std::optional<IndexPath> indexPathForSelectedRow() const { return mSelected; }
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                              TableViewScrollPosition position);

    bool isEditing() const { return mEditing; }
    void setEditing(bool editing, bool animated);

    // What the user's gestures do; also the entry points for automation. `chooseRow` selects
    // the row and tells the delegate (not in editing mode, where it only selects);
    // `commitDelete` asks the data source to delete an editable row; `moveRow` moves a movable
    // row within its section in editing mode. Each answers whether it did anything.
    bool chooseRow(IndexPath indexPath);
    bool commitDelete(IndexPath indexPath);
    bool moveRow(IndexPath from, IndexPath to);
    // Reveals (or hides, with nullopt) the "Delete" button of an editable row, as a swipe does.
    void setSwipedRow(std::optional<IndexPath> indexPath);
    std::optional<IndexPath> swipedRow() const { return mSwiped; }

    // The row under a point of the table's own coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Places the focus ring over the selected row (or the table) while the table has the focus.
    void updateFocusRing();
    // Tells a screen reader that the selected row is the focused item.
    void announceFocusedRow();
    struct Section {
        qreal top = 0;
        qreal headerHeight = 0;
        bool hasTitle = false;
        int rows = 0;
        // Every row is this high when set; otherwise `heights` and `tops` hold each row's.
        std::optional<qreal> uniform;
        std::vector<qreal> heights;
        std::vector<qreal> tops;  // row tops relative to the section's first row; one extra
        // Relative to the section's first row; `rowTop(rows)` is the height of all rows.
        qreal rowTop(int row) const { return uniform ? row * *uniform : tops[size_t(row)]; }
        qreal rowHeight(int row) const { return uniform ? *uniform : heights[size_t(row)]; }
        qreal height() const { return headerHeight + rowTop(rows); }
        // The row whose span holds `y` (relative to the first row), clamped to the rows.
        int rowAt(qreal y) const;
        void eraseRow(int row);
        void moveRow(int from, int to);
        void updateTops();
    };
    void loadSection(int index);
    void updateSectionTops(int from);
    void recycleAll();
    void layoutCells();
    void placeCell(TableViewCell* cell, IndexPath indexPath);
    // The width of a row in points: the table's, less the scroll bar (in pixels) while it shows.
    qreal rowWidth() const;
    void updateScrollBar();
    bool isValid(IndexPath indexPath) const;
    bool canEdit(IndexPath indexPath);
    bool canMove(IndexPath indexPath);

    TableViewStyle mStyle;
    WeakDelegate<TableViewDataSource> mDataSource;
    WeakDelegate<TableViewDelegate> mDelegate;
    qreal mRowHeight = TableViewCell::kDefaultHeight;
    bool mUniformRowHeight = false;
    std::vector<Section> mSections;
    qreal mOffset = 0;
    QMap<IndexPath, TableViewCell*> mVisible;
    QHash<QString, QList<TableViewCell*>> mReusable;
    QMap<int, QPointer<QWidget>> mHeaders;
    std::optional<IndexPath> mSelected;
    std::optional<IndexPath> mSwiped;
    bool mEditing = false;
    QScrollBar* mScrollBar = nullptr;
    QWidget* mFocusRing = nullptr;
    // Whether the focus came by a key (Tab, Shift+Tab, a shortcut) rather than a click or a tap.
    bool mKeyFocus = false;
    bool mSyncingScrollBar = false;

    enum class Drag { None, Pending, Scroll, Swipe, Reorder };
    Drag mDrag = Drag::None;
    QPointF mPressPos;
    qreal mPressOffset = 0;
    std::optional<IndexPath> mPressRow;
};

}  // namespace platform
