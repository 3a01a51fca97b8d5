/*
 * Implements a scrolling list of sections, each with an optional header and rows, built from a
 * data source and a delegate the table does not own. TableView caches per-section geometry (row
 * count, per-row or uniform height, cumulative tops, header height and section top), and
 * layoutCells uses it to find the rows and headers in sight, taking cells from the data source and
 * parking hidden ones in reuse pools by identifier. Mouse, wheel and keys move the content offset,
 * choose rows, swipe a row to reveal Delete or drag a reorder handle; deletes and moves are passed
 * back to the data source. TableViewCell lays out its content, labels, accessory and edit controls
 * from the flags placeCell sets, and accessible interfaces expose the headers and rows in sight as
 * a list.
 */
#include "platform/widgets/table_view.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

// Points a press must travel before it becomes a scroll, a swipe or a reorder drag instead of a
// tap.
constexpr qreal kDragThreshold = 6;
// Horizontal travel at release needed to open or close a row's swiped Delete button.
constexpr qreal kSwipeDistance = 30;
constexpr qreal kTextInset = 15;
constexpr qreal kDisclosureWidth = 30;
constexpr qreal kTitleHeaderHeight = 28;
constexpr qreal kGroupedGap = 18;
constexpr qreal kWheelStep = 40;  // one notch of the mouse wheel
// Background of a selected cell.
const QColor kSelectionColor(217, 217, 217);
const QColor kSeparatorColor(200, 199, 204);
const QColor kGroupedBackground(239, 239, 244);
const QColor kDeleteColor(255, 59, 48);

// Names of the screen-reader move actions; doAction compares against these same strings.
const QString kMoveUp = QStringLiteral("Move up");
const QString kMoveDown = QStringLiteral("Move down");

}  // namespace

// Makes both the edit-mode delete control and the swipe-revealed button, hidden. A click asks the
// table for the cell's row at that moment, so a cell reused for another row deletes that row, and
// a cell out of sight does nothing.
Button* TableViewCell::makeDeleteButton()
{
    auto* button = new Button(this);
    const QString title = localized(QStringLiteral("Delete"));
    button->setText(title);
    button->setAccessibleName(title);
    button->setTitleColor(Qt::white);
    view::setBackgroundColor(button, kDeleteColor);
    button->hide();
    connect(button, &Button::clicked, this, [this] {
        TableView* table = tableView();
        if (const auto path = table ? table->indexPathForCell(this) : std::nullopt)
            table->commitDelete(*path);
    });
    return button;
}

namespace {

// Drawn above the rows, where the keys act: the cells cover the table, so a ring drawn by the
// table itself would lie under them.
class FocusRingView final : public QWidget {
public:
    // Never takes the mouse or focus; updateFocusRing shows, places and raises it.
    explicit FocusRingView(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        paintFocusRing(painter, QRectF(rect()), 0);
    }
};

// A row: a list item named by its text. Its press action chooses the row as a click does; under
// a modal's backdrop, where no click reaches, it offers and does nothing.
class CellAccessible final : public QAccessibleWidget {
public:
    explicit CellAccessible(TableViewCell* cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}
    TableViewCell* cell() const { return static_cast<TableViewCell*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Named by the cell's own accessible name, else by its visible texts.
        if (t == QAccessible::Name) return cell()->accessibleText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = cell()->isSelected();
        TableView* table = cell()->tableView();
        s.focusable = true;
        // Focused only while the table has focus and this row is selected, since the keys act on
        // the selected row.
        s.focused = table && table->hasFocus() && cell()->isSelected();
        return s;
    }
    QStringList actionNames() const override
    {
        // Under a modal backdrop the row offers no actions at all.
        if (ModalKeyboard::covers(cell())) return {};
        QStringList names{pressAction()};
        TableView* table = cell()->tableView();
        const auto path = table ? table->indexPathForCell(cell()) : std::nullopt;
        // Move actions appear only in edit mode, for rows the data source lets move; moveRow still
        // refuses a move past a section's ends.
        if (path && table->isEditing() && table->dataSource() &&
            table->dataSource()->canMoveRowAtIndexPath(table, *path))
            names << kMoveUp << kMoveDown;
        return names;
    }
    void doAction(const QString& name) override
    {
        TableView* table = cell()->tableView();
        const auto path = table ? table->indexPathForCell(cell()) : std::nullopt;
        if (!path || ModalKeyboard::covers(cell())) return;
        if (name == pressAction()) {
            table->chooseRow(*path);
        } else if (name == kMoveUp) {
            // One row up within the same section; moveRow refuses it at row 0.
            table->moveRow(*path, {path->section, path->row - 1});
        } else if (name == kMoveDown) {
            table->moveRow(*path, {path->section, path->row + 1});
        }
    }
    // No key bindings are advertised for any action.
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }
};

// The table: a list whose children are the section headers and rows in sight, in order. A
// header is there even when its section shows no rows (a collapsed group), so that a screen
// reader can reach what a header does; a header that is one button is that button.
class TableAccessible final : public QAccessibleWidget {
public:
    explicit TableAccessible(TableView* table) : QAccessibleWidget(table, QAccessible::List) {}
    TableView* table() const { return static_cast<TableView*>(widget()); }

    int childCount() const override { return int(items().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // Children are rebuilt from the table on each call, so indices follow scrolling.
        const QList<QObject*> shown = items();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        return int(items().indexOf(child->object()));
    }
    QAccessibleInterface* focusChild() const override
    {
        // The selected row is the focused child only while the table has focus and that row is in
        // sight.
        if (!table()->hasFocus()) return nullptr;
        const auto selected = table()->indexPathForSelectedRow();
        TableViewCell* cell = selected ? table()->cellForRowAtIndexPath(*selected) : nullptr;
        return cell ? QAccessible::queryAccessibleInterface(cell) : nullptr;
    }

private:
    // A header filled by its one direct child button is that button; with no button, several, or
    // one that does not cover the header, the header itself is the item.
    static QObject* headerItem(QWidget* header)
    {
        const QList<QAbstractButton*> buttons =
            header->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
        if (buttons.size() == 1 && buttons.first()->geometry().contains(header->rect()))
            return buttons.first();
        return header;
    }

    // Walks the sections in order, putting a shown header before the visible rows of its section;
    // `next` only moves forward through the visible rows.
    QList<QObject*> items() const
    {
        QList<QObject*> shown;
        const QList<IndexPath> rows = table()->indexPathsForVisibleRows();
        qsizetype next = 0;
        for (int section = 0; section < table()->numberOfSections(); ++section) {
            if (QWidget* header = table()->headerViewForSection(section);
                header && header->isVisible())
                shown << headerItem(header);
            for (; next < rows.size() && rows.at(next).section == section; ++next)
                shown << table()->cellForRowAtIndexPath(rows.at(next));
        }
        return shown;
    }
};

QAccessibleInterface* accessibleFactory(const QString& /*key*/, QObject* object)
{
    // Tables get the list interface, cells the row interface; anything else is left to other
    // factories.
    if (auto* table = qobject_cast<TableView*>(object)) return new TableAccessible(table);
    if (auto* cell = qobject_cast<TableViewCell*>(object)) return new CellAccessible(cell);
    return nullptr;
}

void installAccessibleFactory()
{
    // Runs once per process, from whichever cell or table is made first.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

// ---- cell ----

TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier,
                             QWidget* parent)
    : QWidget(parent), mReuseIdentifier(reuseIdentifier), mStyle(style)
{
    // The factory must be installed before Qt builds an interface for this cell.
    installAccessibleFactory();
    // Labels live in the content view, so edit controls and swipes move them together.
    mContentView = new QWidget(this);
    mContentView->setObjectName(QStringLiteral("contentView"));
    // Starts as wide as the device's screen and kDefaultHeight high; placeCell resizes it.
    view::setFrame(this, QRectF(0, 0, DeviceProfile::current().bounds.width(), kDefaultHeight));
    layOut();
}

TableViewCell::~TableViewCell() = default;

Label* TableViewCell::textLabel()
{
    // Made on first use and laid out at once; a cell that never asks has no label.
    if (!mTextLabel) {
        mTextLabel = new Label(mContentView);
        mTextLabel->show();
        layOut();
    }
    return mTextLabel;
}

Label* TableViewCell::detailTextLabel()
{
    // Only the Subtitle style has a detail label; other styles get nullptr on every call.
    if (mStyle != TableViewCellStyle::Subtitle) return nullptr;
    if (!mDetailTextLabel) {
        mDetailTextLabel = new Label(mContentView);
        mDetailTextLabel->setFont(view::systemFont(12));
        mDetailTextLabel->setStyleSheet(QStringLiteral("color: gray"));
        mDetailTextLabel->show();
        layOut();
    }
    return mDetailTextLabel;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    mAccessoryType = type;
    layOut();
    update();
}

void TableViewCell::setAccessoryView(QWidget* accessory)
{
    // Passing the current accessory again changes nothing; otherwise the old one is deleted, the
    // new one reparented to the cell, and nullptr removes it.
    if (accessory == mAccessoryView) return;
    delete mAccessoryView;
    mAccessoryView = accessory;
    if (accessory) {
        accessory->setParent(this);
        accessory->show();
    }
    layOut();
}

QString TableViewCell::accessibleText() const
{
    // Joins the visible labels' and plain-text editors' texts with line breaks, in findChildren
    // order; other widgets add nothing.
    if (!accessibleName().isEmpty()) return accessibleName();
    QStringList texts;
    for (QWidget* child : mContentView->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(mContentView)) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (!label->text().isEmpty()) texts << label->text();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(child)) {
            if (!text->toPlainText().isEmpty()) texts << text->toPlainText();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

TableView* TableViewCell::tableView() const
{
    // A cell counts as in a table only while the table shows it; a pooled cell, though still the
    // table's child, answers nullptr.
    auto* table = qobject_cast<TableView*>(parentWidget());
    return table && table->indexPathForCell(this) ? table : nullptr;
}

Button* TableViewCell::deleteButton() const
{
    // The swipe button wins while swiped; else the edit control while editing a deletable row;
    // nullptr when neither shows.
    if (mSwipeDelete && mSwiped) return mSwipeDelete;
    if (mEditDelete && mEditing && mDeletable) return mEditDelete;
    return nullptr;
}

void TableViewCell::prepareForReuse()
{
    // Only the selection is cleared; the data source refills texts and accessories itself.
    setSelected(false);
}

void TableViewCell::setSelected(bool selected)
{
    if (mSelected == selected) return;
    mSelected = selected;
    update();
}

// Set by placeCell on every placement; each button is made the first time it is needed and then
// kept, hidden by layOut while unused.
void TableViewCell::setControls(bool editing, bool deletable, bool movable, bool swiped)
{
    mEditing = editing;
    mDeletable = deletable;
    mMovable = movable;
    mSwiped = swiped;
    if (editing && deletable && !mEditDelete) mEditDelete = makeDeleteButton();
    if (swiped && !mSwipeDelete) mSwipeDelete = makeDeleteButton();
    layOut();
    update();
}

QRectF TableViewCell::reorderHandleRect() const
{
    if (!mEditing || !mMovable) return {};
    const QSizeF size = view::frame(this).size();
    return QRectF(size.width() - TableView::kReorderHandleWidth, 0, TableView::kReorderHandleWidth,
                  size.height());
}

// Reserves kEditControlWidth on the left for the delete control, and the handle width or the
// accessory on the right, then slides the content left by kSwipeButtonWidth while swiped. Width
// 320, not editing, disclosure indicator: content spans 0 to 290, text starts at 15 with width
// 260.
void TableViewCell::layOut()
{
    const QSizeF size = view::frame(this).size();
    const qreal w = size.width();
    const qreal h = size.height();
    qreal left = 0;
    qreal right = 0;
    if (mEditing && mDeletable) {
        left = TableView::kEditControlWidth;
        // A 30-point-high button, centred vertically, inset 4 points from each side of the edit
        // column.
        view::setFrame(mEditDelete, QRectF(4, (h - 30) / 2, left - 8, 30));
    }
    if (mEditDelete) mEditDelete->setVisible(mEditing && mDeletable);
    if (mEditing && mMovable) right = TableView::kReorderHandleWidth;
    // An accessory view takes its own width plus kTextInset and hides in edit mode; the disclosure
    // indicator only reserves room, as paintEvent draws it.
    if (!mEditing && mAccessoryView) {
        const QSizeF accessory = view::frame(mAccessoryView).size();
        right = accessory.width() + kTextInset;
        view::setFrame(mAccessoryView, QRectF(w - right, (h - accessory.height()) / 2,
                                              accessory.width(), accessory.height()));
    } else if (!mEditing && mAccessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        right = kDisclosureWidth;
    }
    if (mAccessoryView) mAccessoryView->setVisible(!mEditing);
    const qreal shift = mSwiped ? TableView::kSwipeButtonWidth : 0;
    if (mSwipeDelete) {
        // Sits just past the right edge when closed and fills the freed right strip while swiped.
        view::setFrame(mSwipeDelete, QRectF(w - shift, 0, TableView::kSwipeButtonWidth, h));
        mSwipeDelete->setVisible(mSwiped);
        mSwipeDelete->raise();
    }
    // Shifted left by the swipe width, so its left part leaves the cell while the Delete button
    // fills the right.
    view::setFrame(mContentView, QRectF(left - shift, 0, std::max(0.0, w - left - right), h));
    const qreal cw = view::frame(mContentView).width();
    const qreal textWidth = std::max(0.0, cw - 2 * kTextInset);
    // With a detail label the title takes 10% to 55% of the height and the detail 55% to 90%: on a
    // 44-point row, 4.4 to 24.2 and 24.2 to 39.6.
    if (mDetailTextLabel) {
        view::setFrame(mTextLabel ? static_cast<QWidget*>(mTextLabel) : mDetailTextLabel,
                       QRectF(kTextInset, h * 0.1, textWidth, h * 0.45));
        view::setFrame(mDetailTextLabel, QRectF(kTextInset, h * 0.55, textWidth, h * 0.35));
    } else if (mTextLabel) {
        view::setFrame(mTextLabel, QRectF(kTextInset, 0, textWidth, h));
    }
}

void TableViewCell::resizeEvent(QResizeEvent* /*event*/)
{
    layOut();
}

void TableViewCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    const QRectF bounds = view::pointBounds(this);
    painter.fillRect(bounds, mSelected ? kSelectionColor : QColor(Qt::white));
    painter.setPen(QPen(kSeparatorColor, 1));
    // The half-point offset puts the one-point separator along the cell's last pixel row, from the
    // text inset to the right edge.
    const qreal base = bounds.height() - 0.5;
    painter.drawLine(QPointF(kTextInset, base), QPointF(bounds.width(), base));
    painter.setRenderHint(QPainter::Antialiasing);
    // In edit mode a movable row shows its handle; otherwise a disclosure chevron is drawn when no
    // accessory view replaces it.
    if (mEditing && mMovable) {
        // Three bars: the reorder handle.
        const QRectF handle = reorderHandleRect();
        painter.setPen(QPen(QColor(150, 150, 150), 2));
        for (int i = -1; i <= 1; ++i) {
            const qreal y = handle.center().y() + i * 5;
            painter.drawLine(QPointF(handle.left() + 12, y), QPointF(handle.right() - 12, y));
        }
    } else if (!mEditing && !mAccessoryView &&
               mAccessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        // The chevron's tip sits kTextInset from the right edge, its arms 6 points back, up and
        // down.
        const QPointF tip(bounds.width() - kTextInset, bounds.center().y());
        painter.setPen(QPen(QColor(199, 199, 204), 2));
        painter.drawPolyline(QPolygonF{tip + QPointF(-6, -6), tip, tip + QPointF(-6, 6)});
    }
}

// ---- table ----

TableView::TableView(TableViewStyle style, QWidget* parent) : QWidget(parent), mStyle(style)
{
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    // Starts the size of the device's screen; resizeEvent relays everything when the size changes.
    view::setFrame(this, QRectF(QPointF(0, 0), DeviceProfile::current().bounds));
    mScrollBar = new QScrollBar(Qt::Vertical, this);
    mScrollBar->hide();
    // mSyncingScrollBar marks changes made by updateScrollBar, so only user moves of the bar set
    // the offset.
    connect(mScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!mSyncingScrollBar) setContentOffset(value);
    });
    // Made after the scroll bar; updateFocusRing raises it over the cells when shown.
    mFocusRing = new FocusRingView(this);
}

TableView::~TableView()
{
    // The cells are children and go with the table; headers too.
}

void TableView::setDataSource(TableViewDataSource* dataSource)
{
    // Changing the data source, delegate, row height or uniform flag each reloads everything.
    mDataSource.set(dataSource);
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    mDelegate.set(delegate);
    reloadData();
}

void TableView::setRowHeight(qreal height)
{
    mRowHeight = height;
    reloadData();
}

void TableView::setUniformRowHeight(bool uniform)
{
    mUniformRowHeight = uniform;
    reloadData();
}

int TableView::numberOfRowsInSection(int section) const
{
    // From the cached section, as of the last load or edit, not from the data source.
    return section >= 0 && section < numberOfSections() ? mSections[size_t(section)].rows : 0;
}

// Maps a y within the section's rows to a row: uniform sections divide (y 100 at height 44 gives
// row 2), others binary-search the cumulative tops. The result is clamped to 0..rows-1, so y above
// the rows gives 0 and y past the end the last row.
int TableView::Section::rowAt(qreal y) const
{
    if (rows == 0) return 0;
    int row = 0;
    if (uniform) {
        // A uniform height of zero or less puts every y on row 0.
        row = *uniform > 0 ? int(std::floor(y / *uniform)) : 0;
    } else {
        row = int(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
    }
    return std::clamp(row, 0, rows - 1);
}

void TableView::Section::eraseRow(int row)
{
    // Only the count and heights change; callers run updateTops afterward.
    --rows;
    if (!uniform) heights.erase(heights.begin() + row);
}

void TableView::Section::moveRow(int from, int to)
{
    // Uniform rows share one height, so the geometry is unchanged.
    if (uniform) return;
    const qreal height = heights[size_t(from)];
    heights.erase(heights.begin() + from);
    heights.insert(heights.begin() + to, height);
}

void TableView::Section::updateTops()
{
    if (uniform) {
        tops.clear();
        return;
    }
    // tops holds rows + 1 entries, the last being the rows' total height: heights 44 and 60 give
    // 0, 44, 104.
    tops.resize(heights.size() + 1);
    tops[0] = 0;
    for (size_t row = 0; row < heights.size(); ++row) tops[row + 1] = tops[row] + heights[row];
}

// Asks the data source for the row count and, unless heights are uniform, the delegate for each
// row's height, a negative answer meaning the table's row height; then sizes the header.
void TableView::loadSection(int index)
{
    TableViewDataSource* source = mDataSource.get();
    TableViewDelegate* told = mDelegate.get();
    Section& section = mSections[size_t(index)];
    const int rows = source ? std::max(0, source->numberOfRowsInSection(this, index)) : 0;
    section.rows = rows;
    if (mUniformRowHeight) {
        section.uniform = mRowHeight;
        section.heights.clear();
    } else {
        section.uniform.reset();
        section.heights.resize(size_t(rows));
        for (int row = 0; row < rows; ++row) {
            const qreal asked = told ? told->heightForRowAtIndexPath(this, {index, row}) : -1;
            section.heights[size_t(row)] = asked < 0 ? mRowHeight : asked;
        }
    }
    section.updateTops();

    // A non-empty title alone gives the section a header.
    section.hasTitle = source && !source->titleForHeaderInSection(this, index).isEmpty();
    const qreal asked = told ? told->heightForHeaderInSection(this, index) : -1;
    if (asked >= 0) {
        section.headerHeight = asked;
    } else {
        // Whether a header view exists is only known by asking for one; it is made again when
        // its section comes into sight.
        QWidget* probe = told ? told->viewForHeaderInSection(this, index) : nullptr;
        const bool hasHeader = section.hasTitle || probe;
        delete probe;
        // A header, by view or by title, is kTitleHeaderHeight high; without one, grouped tables
        // keep kGroupedGap and plain ones nothing.
        section.headerHeight =
            hasHeader ? kTitleHeaderHeight : (mStyle == TableViewStyle::Grouped ? kGroupedGap : 0);
    }
}

// Restacks sections from `from` on, starting at the previous section's bottom; earlier sections
// keep their tops. Section 0 at 0 with height 200 puts section 1 at 200.
void TableView::updateSectionTops(int from)
{
    qreal top =
        from > 0 ? mSections[size_t(from - 1)].top + mSections[size_t(from - 1)].height() : 0;
    for (size_t i = size_t(std::max(0, from)); i < mSections.size(); ++i) {
        mSections[i].top = top;
        top += mSections[i].height();
    }
}

void TableView::reloadData()
{
    // Every visible cell goes to the pools and every header is deleted, so layoutCells asks for
    // all of them again.
    recycleAll();
    for (QPointer<QWidget>& header : mHeaders) delete header.data();
    mHeaders.clear();
    if (mSelected) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*mSelected)) cell->setSelected(false);
        mSelected.reset();
    }
    mSwiped.reset();
    TableViewDataSource* source = mDataSource.get();
    const int count = source ? std::max(0, source->numberOfSectionsInTableView(this)) : 0;
    // Sections are rebuilt from scratch, then restacked from the first.
    mSections.assign(size_t(count), Section{});
    for (int i = 0; i < count; ++i) loadSection(i);
    updateSectionTops(0);
    // Re-clamps the offset in case the content shrank; layoutCells follows because
    // setContentOffset lays out only when the offset moved.
    setContentOffset(mOffset);
    layoutCells();
}

// Sorts and de-duplicates the paths; any path outside the table falls back to a full reload. Rows
// leave the cached geometry, the selection is dropped or moved up, and each changed section is
// checked against the data source before tops are recomputed.
void TableView::deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, bool /*animated*/)
{
    TableViewDataSource* source = mDataSource.get();
    QList<IndexPath> sorted = indexPaths;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const IndexPath& path : sorted)
        if (!isValid(path)) return reloadData();
    recycleAll();
    // Starts past the last section; the smallest section touched becomes the first to restack.
    int firstChanged = numberOfSections();
    // From the last row up, so that earlier rows keep their numbers.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        Section& section = mSections[size_t(it->section)];
        section.eraseRow(it->row);
        firstChanged = std::min(firstChanged, it->section);
        // Deleting row 2 with row 5 selected moves the selection to row 4; deleting the selected
        // row clears it.
        if (mSelected && mSelected->section == it->section) {
            if (mSelected->row == it->row) {
                mSelected.reset();
            } else if (mSelected->row > it->row) {
                --mSelected->row;
            }
        }
    }
    mSwiped.reset();
    for (int s = firstChanged; s < numberOfSections(); ++s) {
        Section& section = mSections[size_t(s)];
        // A model that disagrees with what was deleted gets a full reload.
        if (source && source->numberOfRowsInSection(this, s) != section.rows) return reloadData();
        section.updateTops();
    }
    updateSectionTops(firstChanged);
    setContentOffset(mOffset);
    layoutCells();
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    // An unknown identifier gets an empty pool, and the data source gets nullptr and makes a cell.
    QList<TableViewCell*>& pool = mReusable[identifier];
    if (pool.isEmpty()) return nullptr;
    TableViewCell* cell = pool.takeLast();
    // Taken out of the pool; layoutCells adopts it when the data source returns it.
    cell->prepareForReuse();
    return cell;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const
{
    return mVisible.value(indexPath, nullptr);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    // Linear search of the visible cells.
    for (auto it = mVisible.cbegin(); it != mVisible.cend(); ++it)
        if (it.value() == cell) return it.key();
    return std::nullopt;
}

QList<TableViewCell*> TableView::visibleCells() const
{
    return mVisible.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return mVisible.keys();
}

QWidget* TableView::headerViewForSection(int section) const
{
    // Only headers in sight exist; others give nullptr.
    return mHeaders.value(section).data();
}

bool TableView::isValid(IndexPath indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

QRectF TableView::rectForRowAtIndexPath(IndexPath indexPath) const
{
    // Invalid paths give a null rect, which scrollToRowAtIndexPath tests for.
    if (!isValid(indexPath)) return {};
    const Section& section = mSections[size_t(indexPath.section)];
    // As wide as the table; placeCell narrows cells by a shown scroll bar itself.
    return QRectF(0, section.top + section.headerHeight + section.rowTop(indexPath.row),
                  view::frame(this).width(), section.rowHeight(indexPath.row));
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = mSections[size_t(section)];
    return QRectF(0, s.top, view::frame(this).width(), s.headerHeight);
}

qreal TableView::contentHeight() const
{
    // Bottom of the last section; 0 with no sections.
    return mSections.empty() ? 0 : mSections.back().top + mSections.back().height();
}

void TableView::setContentOffset(qreal offset, bool /*animated*/)
{
    // The offset lies between 0 and content height minus table height: content 1000 in a 600-high
    // table allows 0 to 400; shorter content allows only 0.
    const qreal most = std::max(0.0, contentHeight() - view::frame(this).height());
    offset = std::clamp(offset, 0.0, most);
    const bool moved = offset != mOffset;
    mOffset = offset;
    // The scroll bar is resynced on every call; cells move only when the offset changed.
    updateScrollBar();
    if (moved) layoutCells();
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position,
                                       bool animated)
{
    const QRectF row = rectForRowAtIndexPath(indexPath);
    if (row.isNull()) return;
    const qreal height = view::frame(this).height();
    switch (position) {
    case TableViewScrollPosition::Top:
        setContentOffset(row.top(), animated);
        break;
    case TableViewScrollPosition::Middle:
        // Centres the row: a row from 500 to 544 in a 600-high table asks for offset 222.
        setContentOffset(row.center().y() - height / 2, animated);
        break;
    case TableViewScrollPosition::Bottom:
        setContentOffset(row.bottom() - height, animated);
        break;
    case TableViewScrollPosition::None:
        // Only as far as needed to bring the row into sight.
        if (row.top() < mOffset) {
            setContentOffset(row.top(), animated);
        } else if (row.bottom() > mOffset + height) {
            setContentOffset(row.bottom() - height, animated);
        }
        break;
    }
}

void TableView::scrollToSection(int section, bool animated)
{
    if (section >= 0 && section < numberOfSections())
        setContentOffset(rectForHeaderInSection(section).top(), animated);
}

// An invalid path changes nothing and nullopt clears the selection. Otherwise it scrolls the row
// in by `position`, marks its cell, moves the ring and tells screen readers of the selection and,
// while focused, the focus.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool /*animated*/,
                                     TableViewScrollPosition position)
{
    if (indexPath && !isValid(*indexPath)) return;
    if (mSelected)
        if (TableViewCell* cell = cellForRowAtIndexPath(*mSelected)) cell->setSelected(false);
    mSelected = indexPath;
    if (!indexPath) {
        updateFocusRing();
        return;
    }
    scrollToRowAtIndexPath(*indexPath, position, false);
    // Looked up after scrolling, which may have brought the cell into sight.
    if (TableViewCell* cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true);
    updateFocusRing();
    if (TableViewCell* cell = cellForRowAtIndexPath(*indexPath)) {
        QAccessibleEvent event(cell, QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
    }
    announceFocusedRow();
}

void TableView::announceFocusedRow()
{
    // Only while the table has focus and the selected row is in sight.
    if (!hasFocus() || !mSelected) return;
    if (TableViewCell* cell = cellForRowAtIndexPath(*mSelected)) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void TableView::updateFocusRing()
{
    if (!mFocusRing) return;
    // Given by a click or a tap, the focus shows once a key is pressed in the list.
    if (!hasFocus() || !mKeyFocus) {
        mFocusRing->hide();
        return;
    }
    // Narrowed by a shown scroll bar so the ring does not run under it.
    const qreal width = rowWidth();
    QRectF ring(QPointF(0, 0), QSizeF(width, view::frame(this).height()));
    if (mSelected) {
        const QRectF row = rectForRowAtIndexPath(*mSelected);
        ring = QRectF(0, row.top() - mOffset, width, row.height());
    }
    view::setFrame(mFocusRing, ring);
    mFocusRing->show();
    mFocusRing->raise();
    mFocusRing->update();
}

void TableView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Tab, back-tab and shortcuts count as keyboard focus; clicks and other focus changes wait for
    // a key press.
    mKeyFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason;
    if (!mSelected && mKeyFocus) {
        // The keys act on the selected row: show one from the start.
        const QList<IndexPath> rows = indexPathsForVisibleRows();
        if (!rows.isEmpty())
            selectRowAtIndexPath(rows.first(), false, TableViewScrollPosition::None);
    }
    updateFocusRing();
    // After the focus event Qt sends for the table itself, so that the row is the last word.
    QMetaObject::invokeMethod(this, &TableView::announceFocusedRow, Qt::QueuedConnection);
}

void TableView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    updateFocusRing();
}

void TableView::setEditing(bool editing, bool /*animated*/)
{
    // Also closes a swiped row when the mode is unchanged; every visible cell is re-placed so its
    // controls follow the mode.
    if (mEditing == editing && !mSwiped) return;
    mEditing = editing;
    mSwiped.reset();
    for (auto it = mVisible.cbegin(); it != mVisible.cend(); ++it) placeCell(it.value(), it.key());
}

bool TableView::canEdit(IndexPath indexPath)
{
    TableViewDataSource* source = mDataSource.get();
    return isValid(indexPath) && source && source->canEditRowAtIndexPath(this, indexPath);
}

bool TableView::canMove(IndexPath indexPath)
{
    TableViewDataSource* source = mDataSource.get();
    return isValid(indexPath) && source && source->canMoveRowAtIndexPath(this, indexPath);
}

bool TableView::chooseRow(IndexPath indexPath)
{
    // Returns false for an invalid row and for a tap that only closed a swipe.
    if (!isValid(indexPath)) return false;
    if (mSwiped) {
        // A tap elsewhere only closes the revealed "Delete" button.
        setSwipedRow(std::nullopt);
        return false;
    }
    selectRowAtIndexPath(indexPath, false, TableViewScrollPosition::None);
    // In edit mode the row is selected but the delegate is not told.
    if (!mEditing)
        if (TableViewDelegate* told = mDelegate.get())
            told->didSelectRowAtIndexPath(this, indexPath);
    return true;
}

bool TableView::commitDelete(IndexPath indexPath)
{
    if (!canEdit(indexPath)) return false;
    // Only the data source is asked to delete; the table's cached geometry is not touched here.
    mSwiped.reset();
    // canEdit has already checked that a data source is set.
    mDataSource.get()->commitEditingStyle(this, TableViewCellEditingStyle::Delete, indexPath);
    return true;
}

// Refuses outside edit mode, across sections, onto an invalid or the same row, or for an immovable
// row. Cached heights move first and the selection follows the moved row; cells are recycled
// before the data source updates its model, so layoutCells asks for every cell anew.
bool TableView::moveRow(IndexPath from, IndexPath to)
{
    if (!mEditing || !canMove(from) || from.section != to.section || !isValid(to) || from == to)
        return false;
    Section& section = mSections[size_t(from.section)];
    section.moveRow(from.row, to.row);
    section.updateTops();
    if (mSelected == from) mSelected = to;
    recycleAll();
    mDataSource.get()->moveRowAtIndexPath(this, from, to);
    layoutCells();
    return true;
}

void TableView::setSwipedRow(std::optional<IndexPath> indexPath)
{
    // Swiping is refused in edit mode and for rows the data source cannot edit; nullopt closes.
    if (indexPath && (mEditing || !canEdit(*indexPath))) return;
    const std::optional<IndexPath> before = mSwiped;
    mSwiped = indexPath;
    // Only the rows that closed or opened are re-placed, if in sight.
    for (const auto& path : {before, indexPath})
        if (path)
            if (TableViewCell* cell = cellForRowAtIndexPath(*path)) placeCell(cell, *path);
}

// Adds the scroll offset and finds the last section starting at or above that y. Offset 100 and
// point y 50, with a section at 120 and a 28-point header: y 150 is 2 points into its rows, row 0.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const
{
    const qreal y = point.y() + mOffset;
    auto section = std::upper_bound(mSections.begin(), mSections.end(), y,
                                    [](qreal v, const Section& s) { return v < s.top; });
    if (section == mSections.begin()) return std::nullopt;
    --section;
    const qreal inRows = y - section->top - section->headerHeight;
    // Points in the header or past the section's last row hit no row; rowTop(rows) is the rows'
    // total height.
    if (inRows < 0 || inRows >= section->rowTop(section->rows)) return std::nullopt;
    return IndexPath{int(section - mSections.begin()), section->rowAt(inRows)};
}

void TableView::recycleAll()
{
    // Cells are hidden, unselected and filed under their reuse identifier; they stay children of
    // the table.
    for (TableViewCell* cell : std::as_const(mVisible)) {
        cell->hide();
        cell->setSelected(false);
        mReusable[cell->reuseIdentifier()].append(cell);
    }
    mVisible.clear();
}

qreal TableView::rowWidth() const
{
    // In points: the bar's width is in pixels, so it is divided by the scale.
    return view::frame(this).width() -
           (mScrollBar->isVisible() ? mScrollBar->width() / view::scale() : 0);
}

void TableView::placeCell(TableViewCell* cell, IndexPath indexPath)
{
    // Placed in view coordinates; deletable whenever the data source allows, movable only in edit
    // mode, swiped only if it is the swiped row.
    const QRectF row = rectForRowAtIndexPath(indexPath);
    view::setFrame(cell, QRectF(0, row.top() - mOffset, rowWidth(), row.height()));
    cell->setControls(mEditing, canEdit(indexPath), mEditing && canMove(indexPath),
                      mSwiped == indexPath);
    cell->setSelected(mSelected == indexPath);
}

// Collects the rows and header sections reaching between offset and offset plus height, pools
// visible cells no longer wanted, asks the data source for new ones, then does the same for
// headers, making a title label when the delegate gives no view.
void TableView::layoutCells()
{
    const qreal top = mOffset;
    const qreal bottom = mOffset + view::frame(this).height();
    TableViewDataSource* source = mDataSource.get();
    TableViewDelegate* told = mDelegate.get();

    // The rows in sight, from the first section that reaches below `top`.
    QList<IndexPath> wanted;
    QList<int> sectionsInSight;
    auto first = std::upper_bound(mSections.begin(), mSections.end(), top,
                                  [](qreal v, const Section& s) { return v < s.top; });
    // Steps back to the section containing `top`, since upper_bound found the first one starting
    // below it.
    if (first != mSections.begin()) --first;
    for (auto s = first; s != mSections.end() && s->top < bottom; ++s) {
        const int index = int(s - mSections.begin());
        const qreal rowsTop = s->top + s->headerHeight;
        // A header is in sight when any of it lies between top and bottom.
        if (s->headerHeight > 0 && s->top < bottom && rowsTop > top) sectionsInSight << index;
        if (s->rows == 0) continue;
        // Starts at the row containing `top` (rowAt clamps a y above the rows to row 0) and stops
        // at the first row starting at or below `bottom`; rows ending at or above `top` are
        // skipped.
        int r = s->rowAt(top - rowsTop);
        for (; r < s->rows && rowsTop + s->rowTop(r) < bottom; ++r)
            if (rowsTop + s->rowTop(r + 1) > top) wanted << IndexPath{index, r};
    }

    for (auto it = mVisible.begin(); it != mVisible.end();) {
        // `wanted` is a list, so each check is linear in the rows in sight.
        if (!wanted.contains(it.key())) {
            it.value()->hide();
            mReusable[it.value()->reuseIdentifier()].append(it.value());
            it = mVisible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : std::as_const(wanted)) {
        TableViewCell* cell = mVisible.value(path, nullptr);
        if (!cell && source) {
            cell = source->cellForRowAtIndexPath(this, path);
            // A row the data source gives no cell for stays empty.
            if (!cell) continue;
            // A cell the data source made anew, or took back from the pool, is ours now.
            for (QList<TableViewCell*>& pool : mReusable) pool.removeAll(cell);
            cell->setParent(this);
            mVisible.insert(path, cell);
        }
        if (!cell) continue;
        placeCell(cell, path);
        cell->show();
    }

    for (auto it = mHeaders.begin(); it != mHeaders.end();) {
        // A header deleted elsewhere (a null QPointer) is dropped too, and made again below if its
        // section is still in sight.
        if (!sectionsInSight.contains(it.key()) || it.value().isNull()) {
            delete it.value().data();
            it = mHeaders.erase(it);
        } else {
            ++it;
        }
    }
    for (int index : std::as_const(sectionsInSight)) {
        QWidget* header = mHeaders.value(index).data();
        if (!header) {
            header = told ? told->viewForHeaderInSection(this, index) : nullptr;
            // The title label: a heading for screen readers, inset like row text, on the grouped
            // or plain header colour.
            if (!header && mSections[size_t(index)].hasTitle && source) {
                const QString title = source->titleForHeaderInSection(this, index);
                auto* label = new Label(title);
                setAccessibleRole(label, QAccessible::Heading);
                label->setAccessibleName(title);
                view::setContentsMargins(label, int(kTextInset), 0, int(kTextInset), 0);
                view::setBackgroundColor(label, mStyle == TableViewStyle::Grouped
                                                    ? kGroupedBackground
                                                    : QColor(247, 247, 247));
                label->setAutoFillBackground(true);
                header = label;
            }
            if (!header) continue;
            header->setParent(this);
            mHeaders.insert(index, header);
        }
        const QRectF rect = rectForHeaderInSection(index);
        view::setFrame(header, QRectF(0, rect.top() - mOffset, rect.width(), rect.height()));
        header->show();
    }
    // Keeps the scroll bar above cells and headers shown just now.
    mScrollBar->raise();
    updateFocusRing();
    update();
}

void TableView::updateScrollBar()
{
    const qreal height = view::frame(this).height();
    // Range 0 to ceil(content - height), a page per table height and one notch per single step.
    const int most = int(std::ceil(std::max(0.0, contentHeight() - height)));
    // Guards the valueChanged handler from feeding these changes back into setContentOffset.
    mSyncingScrollBar = true;
    mScrollBar->setRange(0, most);
    mScrollBar->setPageStep(int(height));
    mScrollBar->setSingleStep(int(kWheelStep));
    mScrollBar->setValue(int(std::lround(mOffset)));
    mSyncingScrollBar = false;
    const bool show = most > 0;
    // When the bar appears or disappears, visible cells are re-placed to the new row width.
    if (show != mScrollBar->isVisible()) {
        mScrollBar->setVisible(show);
        for (auto it = mVisible.cbegin(); it != mVisible.cend(); ++it)
            placeCell(it.value(), it.key());
    }
}

void TableView::resizeEvent(QResizeEvent* /*event*/)
{
    // The bar is sized in pixels along the right edge; the offset is re-clamped to the new height
    // and cells re-placed before layoutCells fills rows newly exposed.
    const QSizeF size = view::frame(this).size() * view::scale();
    const int barWidth = mScrollBar->sizeHint().width();
    mScrollBar->setGeometry(int(size.width()) - barWidth, 0, barWidth, int(size.height()));
    setContentOffset(mOffset);
    for (auto it = mVisible.cbegin(); it != mVisible.cend(); ++it) placeCell(it.value(), it.key());
    layoutCells();
}

void TableView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    painter.fillRect(view::pointBounds(this),
                     mStyle == TableViewStyle::Grouped ? kGroupedBackground : QColor(Qt::white));
}

void TableView::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Touchpads give pixel deltas, converted to points; notched wheels give 120 per notch, each
    // worth kWheelStep, so one notch toward the user scrolls 40 points down.
    const qreal dy = !pixels.isNull() ? pixels.y() / view::scale()
                                      : event->angleDelta().y() / 120.0 * kWheelStep;
    setContentOffset(mOffset - dy);
    event->accept();
}

void TableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Recorded in points with the offset and the row under it; the gesture stays Pending until
    // movement decides.
    setFocus(Qt::MouseFocusReason);
    mPressPos = view::toPoints(event->position());
    mPressOffset = mOffset;
    mPressRow = indexPathForRowAtPoint(mPressPos);
    mDrag = Drag::Pending;
    // A press on the reorder handle of a movable row in edit mode starts a reorder at once.
    if (mEditing && mPressRow && canMove(*mPressRow)) {
        TableViewCell* cell = cellForRowAtIndexPath(*mPressRow);
        // The press point is turned back into pixels to map into the cell, then into points to
        // test the handle rect.
        if (cell && cell->reorderHandleRect().contains(
                        view::toPoints(cell->mapFrom(this, mPressPos * view::scale()))))
            mDrag = Drag::Reorder;
    }
    event->accept();
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || mDrag == Drag::None) return;
    const QPointF delta = view::toPoints(event->position()) - mPressPos;
    if (mDrag == Drag::Pending) {
        if (std::abs(delta.x()) < kDragThreshold && std::abs(delta.y()) < kDragThreshold) return;
        // The first move past the threshold fixes the gesture: mostly sideways becomes a swipe,
        // otherwise a scroll.
        mDrag = std::abs(delta.x()) > std::abs(delta.y()) ? Drag::Swipe : Drag::Scroll;
    }
    // Measured from the press, so the content follows the pointer exactly.
    if (mDrag == Drag::Scroll) setContentOffset(mPressOffset - delta.y());
    if (mDrag == Drag::Reorder && mPressRow) {
        // The dragged row follows the pointer; the others stay until it is dropped.
        if (TableViewCell* cell = cellForRowAtIndexPath(*mPressRow)) {
            const QRectF row = rectForRowAtIndexPath(*mPressRow);
            view::setFrame(cell,
                           QRectF(0, row.top() - mOffset + delta.y(), row.width(), row.height()));
            cell->raise();
        }
    }
}

// A tap on empty space closes any swipe and a tap on a row chooses it; a swipe left of at least
// kSwipeDistance opens Delete and one right closes it if this row was open; a reorder drop moves
// the row.
void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Drag drag = mDrag;
    mDrag = Drag::None;
    const QPointF delta = view::toPoints(event->position()) - mPressPos;
    if (!mPressRow) {
        if (drag == Drag::Pending) setSwipedRow(std::nullopt);
        return;
    }
    const IndexPath pressed = *mPressRow;
    mPressRow.reset();
    switch (drag) {
    case Drag::Pending:
        chooseRow(pressed);
        break;
    case Drag::Swipe:
        if (delta.x() <= -kSwipeDistance) {
            setSwipedRow(pressed);
        } else if (delta.x() >= kSwipeDistance && mSwiped == pressed) {
            setSwipedRow(std::nullopt);
        }
        break;
    case Drag::Reorder: {
        // Dropped where the dragged row's middle lies, within its own section.
        const QRectF row = rectForRowAtIndexPath(pressed);
        std::optional<IndexPath> target =
            indexPathForRowAtPoint(QPointF(1, row.center().y() - mOffset + delta.y()));
        const int last = numberOfRowsInSection(pressed.section) - 1;
        IndexPath to = pressed;
        // A drop outside the row's own section goes to an end of it: an earlier section gives row
        // 0, a later one the last row, and with no row under the point the drag's direction
        // decides.
        if (target && target->section == pressed.section) {
            to = *target;
        } else if (delta.y() < 0) {
            to.row = target && target->section > pressed.section ? last : 0;
        } else {
            to.row = target && target->section < pressed.section ? 0 : last;
        }
        if (!moveRow(pressed, to))
            if (TableViewCell* cell = cellForRowAtIndexPath(pressed)) placeCell(cell, pressed);
        break;
    }
    case Drag::Scroll:
    case Drag::None:
        break;
    }
}

// Any key press shows the focus ring. Alt+Up/Down moves the selected row in edit mode, Up/Down
// move the selection across sections, Enter chooses, Delete or Backspace deletes, Escape closes a
// swipe; other keys go to QWidget.
void TableView::keyPressEvent(QKeyEvent* event)
{
    if (!mKeyFocus) {
        mKeyFocus = true;
        updateFocusRing();
    }
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt && mEditing && mSelected) {
        const IndexPath from = *mSelected;
        moveRow(from, {from.section, from.row + (key == Qt::Key_Up ? -1 : 1)});
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The next row in that direction, across sections.
        std::optional<IndexPath> next;
        // With nothing selected, the first row of the first section with rows is selected.
        if (!mSelected) {
            for (int s = 0; s < numberOfSections() && !next; ++s)
                if (numberOfRowsInSection(s) > 0) next = IndexPath{s, 0};
        } else {
            IndexPath at = *mSelected;
            const int step = key == Qt::Key_Up ? -1 : 1;
            at.row += step;
            // Steps section by section while the path is invalid: Down from the last row of
            // section 0 goes to row 0 of section 1, or further if it is empty; past either end the
            // loop stops and the selection stays.
            while (!isValid(at) && at.section >= 0 && at.section < numberOfSections()) {
                at.section += step;
                at.row = step > 0 ? 0 : numberOfRowsInSection(at.section) - 1;
            }
            if (isValid(at)) next = at;
        }
        if (next) selectRowAtIndexPath(next, false, TableViewScrollPosition::None);
        update();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mSelected) {
        chooseRow(*mSelected);
        return;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && mSelected) {
        commitDelete(*mSelected);
        return;
    }
    if (key == Qt::Key_Escape && mSwiped) {
        setSwipedRow(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace platform
