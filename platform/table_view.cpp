/*
 * Draws a scrolling list of rows grouped in sections and handles mouse, wheel, keyboard and
 * accessibility input for it. A data source supplies the section and row counts, the cells, the
 * header titles, and the results of edits; a delegate supplies row and header heights and header
 * views, and is told when a row is chosen. Each section caches its row heights and their running
 * sums, so layoutCells can find the rows in sight by binary search. It keeps only those rows'
 * cells as children in m_visible and moves the others into per-identifier pools for the data
 * source to dequeue. The selection, editing and swipe state live on the table, and placeCell
 * pushes them into each visible cell, which then lays out its own edit, delete and reorder
 * controls.
 */
#include "table_view.h"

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

#include "controls.h"
#include "device.h"
#include "localization.h"
#include "view.h"

namespace platform {

namespace {

// A pointer that moves less than this on both axes leaves the press a tap; past it, the larger
// axis picks swipe or scroll.
constexpr qreal kDragThreshold = 6;
// Horizontal travel at release: at least this far left reveals the row's Delete button, at least
// this far right closes it again.
constexpr qreal kSwipeDistance = 30;
// Shared inset for label frames, the start of the separator line, the disclosure tip and header
// title margins.
constexpr qreal kTextInset = 15;
constexpr qreal kDisclosureWidth = 30;
// Header height used when the delegate gives none and the section has a title or a header view.
constexpr qreal kTitleHeaderHeight = 28;
// Header height of a grouped section that has no header at all, so the sections stay visibly
// apart.
constexpr qreal kGroupedGap = 18;
constexpr qreal kWheelStep = 40;  // one notch of the mouse wheel
const QColor kSelectionColor(217, 217, 217);
const QColor kSeparatorColor(200, 199, 204);
const QColor kGroupedBackground(239, 239, 244);
const QColor kDeleteColor(255, 59, 48);

// Accessibility action names offered in editing mode; doAction compares the requested name against
// these same strings.
const QString kMoveUp = QStringLiteral("Move up");
const QString kMoveDown = QStringLiteral("Move down");

}  // namespace

// Builds a hidden, red, localized "Delete" button as a child of the cell. The click looks up the
// cell's index path when it happens, not when the button is made, so a reused cell deletes the row
// it shows now. It does nothing once the cell is no longer a visible row of a table.
Button* TableViewCell::makeDeleteButton()
{
    auto* button = new Button(this);
    const QString title = localized(QStringLiteral("Delete"));
    button->setText(title);
    button->setAccessibleName(title);
    button->setTitleColor(Qt::white);
    view::setBackgroundColor(button, kDeleteColor);
    button->hide();
    // The cell is the connection's context, so the lambda's capture of this cannot outlive the
    // cell.
    connect(button, &Button::clicked, this, [this] {
        TableView* table = tableView();
        if (const auto path = table ? table->indexPathForCell(this) : std::nullopt)
            table->commitDelete(*path);
    });
    return button;
}

namespace {

// A row: a list item named by its text. Its press action chooses the row as a click does.
class CellAccessible final : public QAccessibleWidget {
public:
    explicit CellAccessible(TableViewCell* cell) : QAccessibleWidget(cell, QAccessible::ListItem) {}
    TableViewCell* cell() const { return static_cast<TableViewCell*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return cell()->accessibleText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = cell()->isSelected();
        return s;
    }
    // Move up and Move down are offered only while the table is editing and the data source allows
    // moving this row. moveRow still rejects a target outside the section, so "Move up" on row 0
    // does nothing.
    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        TableView* table = cell()->tableView();
        const auto path = table ? table->indexPathForCell(cell()) : std::nullopt;
        if (path && table->isEditing() && table->dataSource() &&
            table->dataSource()->canMoveRowAtIndexPath(table, *path))
            names << kMoveUp << kMoveDown;
        return names;
    }
    // Every action resolves the cell's current row first; a pooled cell has no row, so the request
    // is dropped.
    void doAction(const QString& name) override
    {
        TableView* table = cell()->tableView();
        const auto path = table ? table->indexPathForCell(cell()) : std::nullopt;
        if (!path) return;
        if (name == pressAction()) {
            table->chooseRow(*path);
        } else if (name == kMoveUp) {
            table->moveRow(*path, {path->section, path->row - 1});
        } else if (name == kMoveDown) {
            table->moveRow(*path, {path->section, path->row + 1});
        }
    }
    // These actions have no keyboard shortcuts of their own; keyPressEvent on the table handles
    // the keys.
    QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }
};

// The table: a list whose children are the rows in sight, in order.
class TableAccessible final : public QAccessibleWidget {
public:
    explicit TableAccessible(TableView* table) : QAccessibleWidget(table, QAccessible::List) {}
    TableView* table() const { return static_cast<TableView*>(widget()); }

    // Both childCount and child() read visibleCells() again on each call, so their indices match
    // only while the set of visible cells stays the same between calls.
    int childCount() const override { return int(table()->visibleCells().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<TableViewCell*> cells = table()->visibleCells();
        if (index < 0 || index >= cells.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(cells.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        return int(table()->visibleCells().indexOf(qobject_cast<TableViewCell*>(child->object())));
    }
};

// Returns an interface only for a table or a cell; for any other object it returns null, so Qt's
// own factories handle it.
QAccessibleInterface* accessibleFactory(const QString& /*key*/, QObject* object)
{
    if (auto* table = qobject_cast<TableView*>(object)) return new TableAccessible(table);
    if (auto* cell = qobject_cast<TableViewCell*>(object)) return new CellAccessible(cell);
    return nullptr;
}

// The function-local static runs the installation once per process, however many tables and cells
// are built; both constructors call it.
void installAccessibleFactory()
{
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
    : QWidget(parent), m_reuseIdentifier(reuseIdentifier), m_style(style)
{
    // The factory has to be in place before Qt first asks for this widget's accessible interface.
    installAccessibleFactory();
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // The first frame is the device's full width by the default height; placeCell gives it the
    // table's row frame once it is shown.
    view::setFrame(this, QRectF(0, 0, DeviceProfile::current().bounds.width(), kDefaultHeight));
    layOut();
}

TableViewCell::~TableViewCell() = default;

// The label is made on first request; layOut runs right after so the new label gets its frame at
// once.
Label* TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new Label(m_contentView);
        m_textLabel->show();
        layOut();
    }
    return m_textLabel;
}

// Only Subtitle cells have a detail label; in every other style this returns null, and callers
// must check.
Label* TableViewCell::detailTextLabel()
{
    if (m_style != TableViewCellStyle::Subtitle) return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = new Label(m_contentView);
        m_detailTextLabel->setFont(view::systemFont(12));
        m_detailTextLabel->setStyleSheet(QStringLiteral("color: gray"));
        m_detailTextLabel->show();
        layOut();
    }
    return m_detailTextLabel;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    m_accessoryType = type;
    layOut();
    update();
}

// The cell takes ownership: the previous accessory view is deleted. Passing the view already set
// returns early so it is not deleted, and passing null removes the accessory.
void TableViewCell::setAccessoryView(QWidget* accessory)
{
    if (accessory == m_accessoryView) return;
    delete m_accessoryView;
    m_accessoryView = accessory;
    if (accessory) {
        accessory->setParent(this);
        accessory->show();
    }
    layOut();
}

// An explicit accessible name wins. Otherwise the texts of the visible labels and plain-text
// editors anywhere under the content view are joined by newlines, in findChildren order; for
// example, a title "Inbox" with a detail "3 new" reads "Inbox\n3 new".
QString TableViewCell::accessibleText() const
{
    if (!accessibleName().isEmpty()) return accessibleName();
    QStringList texts;
    for (QWidget* child : m_contentView->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(m_contentView)) continue;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (!label->text().isEmpty()) texts << label->text();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(child)) {
            if (!text->toPlainText().isEmpty()) texts << text->toPlainText();
        }
    }
    return texts.join(QLatin1Char('\n'));
}

// A pooled cell keeps the table as its parent, but the table no longer lists it as visible, so
// this returns null and the cell's actions do nothing.
TableView* TableViewCell::tableView() const
{
    auto* table = qobject_cast<TableView*>(parentWidget());
    return table && table->indexPathForCell(this) ? table : nullptr;
}

// Both buttons live on once made, so the flags decide; an open swipe button takes precedence over
// the edit-mode one.
Button* TableViewCell::deleteButton() const
{
    if (m_swipeDelete && m_swiped) return m_swipeDelete;
    if (m_editDelete && m_editing && m_deletable) return m_editDelete;
    return nullptr;
}

// Only the selection is cleared; the data source must overwrite the texts and accessories a reused
// cell still carries.
void TableViewCell::prepareForReuse()
{
    setSelected(false);
}

void TableViewCell::setSelected(bool selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

// Each Delete button is made the first time it is needed and then kept; layOut shows or hides it
// from these flags.
void TableViewCell::setControls(bool editing, bool deletable, bool movable, bool swiped)
{
    m_editing = editing;
    m_deletable = deletable;
    m_movable = movable;
    m_swiped = swiped;
    if (editing && deletable && !m_editDelete) m_editDelete = makeDeleteButton();
    if (swiped && !m_swipeDelete) m_swipeDelete = makeDeleteButton();
    layOut();
    update();
}

// Empty unless the row is editing and movable; otherwise it is the full-height strip at the cell's
// right edge, in cell coordinates, and mousePressEvent hit-tests it to start a reorder drag.
QRectF TableViewCell::reorderHandleRect() const
{
    if (!m_editing || !m_movable) return {};
    const QSizeF size = view::frame(this).size();
    return QRectF(size.width() - TableView::kReorderHandleWidth, 0, TableView::kReorderHandleWidth,
                  size.height());
}

// Fits the content view between the left edit control and the right reorder handle or accessory,
// then shifts everything left for an open swipe. For example, a 320-wide cell not in editing mode,
// with a 50-wide accessory view, gets right = 65, so the accessory sits at x = 255 and the content
// view is 255 wide with 225 left for text.
void TableViewCell::layOut()
{
    const QSizeF size = view::frame(this).size();
    const qreal w = size.width();
    const qreal h = size.height();
    qreal left = 0;
    qreal right = 0;
    if (m_editing && m_deletable) {
        left = TableView::kEditControlWidth;
        // The edit-mode Delete button is 30 high, centred vertically, and inset 4 on each side of
        // the edit column.
        view::setFrame(m_editDelete, QRectF(4, (h - 30) / 2, left - 8, 30));
    }
    if (m_editDelete) m_editDelete->setVisible(m_editing && m_deletable);
    if (m_editing && m_movable) right = TableView::kReorderHandleWidth;
    // While editing, the accessory is hidden because the reorder handle takes that edge.
    if (!m_editing && m_accessoryView) {
        const QSizeF accessory = view::frame(m_accessoryView).size();
        right = accessory.width() + kTextInset;
        view::setFrame(m_accessoryView, QRectF(w - right, (h - accessory.height()) / 2,
                                               accessory.width(), accessory.height()));
    } else if (!m_editing && m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        right = kDisclosureWidth;
    }
    if (m_accessoryView) m_accessoryView->setVisible(!m_editing);
    // When not swiped, the swipe button sits at x = w, just outside the cell. When swiped, it
    // slides to w - kSwipeButtonWidth and the content view moves left by the same amount.
    const qreal shift = m_swiped ? TableView::kSwipeButtonWidth : 0;
    if (m_swipeDelete) {
        view::setFrame(m_swipeDelete, QRectF(w - shift, 0, TableView::kSwipeButtonWidth, h));
        m_swipeDelete->setVisible(m_swiped);
        // The swipe button overlaps the shifted content view, so it is raised to draw on top.
        m_swipeDelete->raise();
    }
    view::setFrame(m_contentView, QRectF(left - shift, 0, std::max(0.0, w - left - right), h));
    const qreal cw = view::frame(m_contentView).width();
    const qreal textWidth = std::max(0.0, cw - 2 * kTextInset);
    // Subtitle split: the title takes 10% to 55% of the height and the detail 55% to 90%; at h =
    // 44 that is y 4.4 with height 19.8, then y 24.2 with height 15.4. If no title label exists,
    // the first frame goes to the detail label and the second replaces it.
    if (m_detailTextLabel) {
        view::setFrame(m_textLabel ? static_cast<QWidget*>(m_textLabel) : m_detailTextLabel,
                       QRectF(kTextInset, h * 0.1, textWidth, h * 0.45));
        view::setFrame(m_detailTextLabel, QRectF(kTextInset, h * 0.55, textWidth, h * 0.35));
    } else if (m_textLabel) {
        view::setFrame(m_textLabel, QRectF(kTextInset, 0, textWidth, h));
    }
}

void TableViewCell::resizeEvent(QResizeEvent* /*event*/)
{
    layOut();
}

void TableViewCell::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, m_selected ? kSelectionColor : QColor(Qt::white));
    painter.setPen(QPen(kSeparatorColor, 1));
    // Half a pixel up, so the one-pixel separator falls on the last row of pixels, not across two.
    const qreal base = bounds.height() - 0.5;
    painter.drawLine(QPointF(kTextInset, base), QPointF(bounds.width(), base));
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_editing && m_movable) {
        // Three bars: the reorder handle.
        const QRectF handle = reorderHandleRect();
        painter.setPen(QPen(QColor(150, 150, 150), 2));
        for (int i = -1; i <= 1; ++i) {
            // Bars at the handle's centre and 5 above and below it, inset 12 from each side.
            const qreal y = handle.center().y() + i * 5;
            painter.drawLine(QPointF(handle.left() + 12, y), QPointF(handle.right() - 12, y));
        }
    } else if (!m_editing && !m_accessoryView &&
               m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
        // A chevron whose tip sits kTextInset from the right edge, with arms reaching 6 back and 6
        // up or down.
        const QPointF tip(bounds.width() - kTextInset, bounds.center().y());
        painter.setPen(QPen(QColor(199, 199, 204), 2));
        painter.drawPolyline(QPolygonF{tip + QPointF(-6, -6), tip, tip + QPointF(-6, 6)});
    }
}

// ---- table ----

TableView::TableView(TableViewStyle style, QWidget* parent) : QWidget(parent), m_style(style)
{
    installAccessibleFactory();
    // StrongFocus lets the table receive the arrow, Return, Delete and Escape keys handled in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    view::setFrame(this, QRectF(QPointF(0, 0), DeviceProfile::current().bounds));
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->hide();
    // The bar drives the offset only when the user moves it. While updateScrollBar sets the value,
    // m_syncingScrollBar stops that echo from re-entering setContentOffset.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncingScrollBar) setContentOffset(value);
    });
}

TableView::~TableView()
{
    // The cells are children and go with the table; headers too.
}

// Each of these setters rebuilds all cached geometry and cells, so changing the source, the
// delegate or the default row height resets the selection and any open swipe.
void TableView::setDataSource(TableViewDataSource* dataSource)
{
    m_dataSource.set(dataSource);
    reloadData();
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    m_delegate.set(delegate);
    reloadData();
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = height;
    reloadData();
}

// An out-of-range section reads as having no rows.
int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < numberOfSections()
               ? int(m_sections[size_t(section)].heights.size())
               : 0;
}

// Caches one section's geometry. A negative row count is clamped to 0, and a negative height from
// the delegate means the default row height. tops holds rows+1 running sums, so tops[r] is where
// row r starts within the rows and tops.back() is their total; heights 44, 60, 44 give 0, 44, 104,
// 148.
void TableView::loadSection(int index)
{
    TableViewDataSource* source = m_dataSource.get();
    TableViewDelegate* told = m_delegate.get();
    Section& section = m_sections[size_t(index)];
    const int rows = source ? std::max(0, source->numberOfRowsInSection(this, index)) : 0;
    section.heights.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const qreal asked = told ? told->heightForRowAtIndexPath(this, {index, row}) : -1;
        section.heights[size_t(row)] = asked < 0 ? m_rowHeight : asked;
    }
    section.tops.resize(size_t(rows) + 1);
    section.tops[0] = 0;
    for (size_t row = 0; row < size_t(rows); ++row)
        section.tops[row + 1] = section.tops[row] + section.heights[row];

    section.hasTitle = source && !source->titleForHeaderInSection(this, index).isEmpty();
    const qreal asked = told ? told->heightForHeaderInSection(this, index) : -1;
    // A non-negative delegate height wins. Otherwise a titled or header-view section gets 28, a
    // grouped one without a header gets the gap, and a plain one gets 0.
    if (asked >= 0) {
        section.headerHeight = asked;
    } else {
        // Whether a header view exists is only known by asking for one; it is made again when
        // its section comes into sight.
        QWidget* probe = told ? told->viewForHeaderInSection(this, index) : nullptr;
        const bool hasHeader = section.hasTitle || probe;
        // The probe is destroyed here, so the delegate must hand out a new view on each call
        // rather than one it keeps.
        delete probe;
        section.headerHeight =
            hasHeader ? kTitleHeaderHeight : (m_style == TableViewStyle::Grouped ? kGroupedGap : 0);
    }
}

// Restacks section tops from `from` to the end, starting where the previous section ends. Sections
// of height 100 and 200 from 0 get tops 0 and 100.
void TableView::updateSectionTops(int from)
{
    qreal top =
        from > 0 ? m_sections[size_t(from - 1)].top + m_sections[size_t(from - 1)].height() : 0;
    for (size_t i = size_t(std::max(0, from)); i < m_sections.size(); ++i) {
        m_sections[i].top = top;
        top += m_sections[i].height();
    }
}

// Order matters: cells are pooled and headers deleted before the old paths are dropped, and the
// selection and swipe are cleared because their index paths may now name other rows.
// setContentOffset re-clamps the old offset to the new content height. layoutCells is then called
// anyway, because setContentOffset lays out only when the offset changes.
void TableView::reloadData()
{
    recycleAll();
    for (QPointer<QWidget>& header : m_headers) delete header.data();
    m_headers.clear();
    if (m_selected) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_selected)) cell->setSelected(false);
        m_selected.reset();
    }
    m_swiped.reset();
    TableViewDataSource* source = m_dataSource.get();
    const int count = source ? std::max(0, source->numberOfSectionsInTableView(this)) : 0;
    m_sections.assign(size_t(count), Section{});
    for (int i = 0; i < count; ++i) loadSection(i);
    updateSectionTops(0);
    setContentOffset(m_offset);
    layoutCells();
}

// Removes rows from the cached geometry without asking for every height again; any invalid path
// turns this into a full reload instead.
void TableView::deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths, bool /*animated*/)
{
    TableViewDataSource* source = m_dataSource.get();
    QList<IndexPath> sorted = indexPaths;
    std::sort(sorted.begin(), sorted.end());
    // Duplicates are dropped so that one path never erases two heights.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const IndexPath& path : sorted)
        if (!isValid(path)) return reloadData();
    // Visible cells are keyed by the old paths, so they are pooled before any row is renumbered.
    recycleAll();
    int firstChanged = numberOfSections();
    // From the last row up, so that earlier rows keep their numbers.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) {
        Section& section = m_sections[size_t(it->section)];
        section.heights.erase(section.heights.begin() + it->row);
        firstChanged = std::min(firstChanged, it->section);
        // The selection follows the deletions. Selecting row 4 and deleting rows 1 and 3 of its
        // section: erasing row 3 makes it row 3, and erasing row 1 then makes it row 2. Deleting
        // the selected row itself clears the selection.
        if (m_selected && m_selected->section == it->section) {
            if (m_selected->row == it->row) {
                m_selected.reset();
            } else if (m_selected->row > it->row) {
                --m_selected->row;
            }
        }
    }
    m_swiped.reset();
    // Every section from the first changed one to the end is checked against the data source, not
    // only the ones that lost rows.
    for (int s = firstChanged; s < numberOfSections(); ++s) {
        Section& section = m_sections[size_t(s)];
        // A model that disagrees with what was deleted gets a full reload.
        if (source && source->numberOfRowsInSection(this, s) != int(section.heights.size()))
            return reloadData();
        section.tops.resize(section.heights.size() + 1);
        for (size_t row = 0; row < section.heights.size(); ++row)
            section.tops[row + 1] = section.tops[row] + section.heights[row];
    }
    updateSectionTops(firstChanged);
    setContentOffset(m_offset);
    layoutCells();
}

// Hands back the most recently pooled cell with that identifier, deselected. Null means the data
// source has to make a new one; operator[] leaves an empty pool behind for an unknown identifier.
TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    QList<TableViewCell*>& pool = m_reusable[identifier];
    if (pool.isEmpty()) return nullptr;
    TableViewCell* cell = pool.takeLast();
    cell->prepareForReuse();
    return cell;
}

// Only rows in sight have cells; for a row off screen this returns null.
TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const
{
    return m_visible.value(indexPath, nullptr);
}

// A linear search over the visible cells; null for a pooled or foreign cell.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        if (it.value() == cell) return it.key();
    return std::nullopt;
}

QList<TableViewCell*> TableView::visibleCells() const
{
    return m_visible.values();
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    return m_visible.keys();
}

// Only the header of a section in sight, and only while it still exists, since the pointer goes
// null if the widget is destroyed elsewhere.
QWidget* TableView::headerViewForSection(int section) const
{
    return m_headers.value(section).data();
}

bool TableView::isValid(IndexPath indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.row >= 0 &&
           indexPath.row < numberOfRowsInSection(indexPath.section);
}

// In content coordinates, before the scroll offset is applied; an invalid path gives a null rect,
// which scrollToRowAtIndexPath checks. With a section top of 100, a header of 28 and rows of 44,
// row 2 starts at 100 + 28 + 88 = 216.
QRectF TableView::rectForRowAtIndexPath(IndexPath indexPath) const
{
    if (!isValid(indexPath)) return {};
    const Section& section = m_sections[size_t(indexPath.section)];
    return QRectF(0, section.top + section.headerHeight + section.tops[size_t(indexPath.row)],
                  view::frame(this).width(), section.heights[size_t(indexPath.row)]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = m_sections[size_t(section)];
    return QRectF(0, s.top, view::frame(this).width(), s.headerHeight);
}

qreal TableView::contentHeight() const
{
    return m_sections.empty() ? 0 : m_sections.back().top + m_sections.back().height();
}

// Clamps to [0, contentHeight - view height]; with 1000 of content in a 600-high view, 450 becomes
// 400 and -20 becomes 0. The scroll bar is always resynced, but cells are laid out only if the
// offset really changed.
void TableView::setContentOffset(qreal offset, bool /*animated*/)
{
    const qreal most = std::max(0.0, contentHeight() - view::frame(this).height());
    offset = std::clamp(offset, 0.0, most);
    const bool moved = offset != m_offset;
    m_offset = offset;
    updateScrollBar();
    if (moved) layoutCells();
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position,
                                       bool animated)
{
    const QRectF row = rectForRowAtIndexPath(indexPath);
    if (row.isNull()) return;
    const qreal height = view::frame(this).height();
    // Middle example: with a row centred at 500 in a 600-high view, the offset becomes 200 before
    // clamping.
    switch (position) {
    case TableViewScrollPosition::Top:
        setContentOffset(row.top(), animated);
        break;
    case TableViewScrollPosition::Middle:
        setContentOffset(row.center().y() - height / 2, animated);
        break;
    case TableViewScrollPosition::Bottom:
        setContentOffset(row.bottom() - height, animated);
        break;
    case TableViewScrollPosition::None:
        // Only as far as needed to bring the row into sight.
        if (row.top() < m_offset) {
            setContentOffset(row.top(), animated);
        } else if (row.bottom() > m_offset + height) {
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

// An invalid path is ignored and the old selection stays; nullopt clears the selection. The scroll
// comes before the cell lookup because it may lay out and create the cell for a row that was off
// screen.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool /*animated*/,
                                     TableViewScrollPosition position)
{
    if (indexPath && !isValid(*indexPath)) return;
    if (m_selected)
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_selected)) cell->setSelected(false);
    m_selected = indexPath;
    if (!indexPath) return;
    scrollToRowAtIndexPath(*indexPath, position, false);
    if (TableViewCell* cell = cellForRowAtIndexPath(*indexPath)) cell->setSelected(true);
    if (QAccessible::isActive())
        if (TableViewCell* cell = cellForRowAtIndexPath(*indexPath)) {
            QAccessibleEvent event(cell, QAccessible::Selection);
            QAccessible::updateAccessibility(&event);
        }
}

// Does nothing unless this row is the one selected.
void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool /*animated*/)
{
    if (m_selected != indexPath) return;
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
    m_selected.reset();
}

// Also runs when the mode is unchanged but a row is swiped, so that the swipe closes. It re-places
// only the visible cells, so their controls match the new mode.
void TableView::setEditing(bool editing, bool /*animated*/)
{
    if (m_editing == editing && !m_swiped) return;
    m_editing = editing;
    m_swiped.reset();
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        placeCell(it.value(), it.key());
}

bool TableView::canEdit(IndexPath indexPath)
{
    TableViewDataSource* source = m_dataSource.get();
    return isValid(indexPath) && source && source->canEditRowAtIndexPath(this, indexPath);
}

bool TableView::canMove(IndexPath indexPath)
{
    TableViewDataSource* source = m_dataSource.get();
    return isValid(indexPath) && source && source->canMoveRowAtIndexPath(this, indexPath);
}

// With a swipe open, the tap only closes it and returns false. While editing, the row is still
// selected, but the delegate is not told.
bool TableView::chooseRow(IndexPath indexPath)
{
    if (!isValid(indexPath)) return false;
    if (m_swiped) {
        // A tap elsewhere only closes the revealed "Delete" button.
        setSwipedRow(std::nullopt);
        return false;
    }
    selectRowAtIndexPath(indexPath, false, TableViewScrollPosition::None);
    if (!m_editing)
        if (TableViewDelegate* told = m_delegate.get())
            told->didSelectRowAtIndexPath(this, indexPath);
    return true;
}

// Only tells the data source. The table's rows stay as they are until the data source answers with
// deleteRowsAtIndexPaths or reloadData.
bool TableView::commitDelete(IndexPath indexPath)
{
    if (!canEdit(indexPath)) return false;
    m_swiped.reset();
    m_dataSource.get()->commitEditingStyle(this, TableViewCellEditingStyle::Delete, indexPath);
    return true;
}

// Moves within one section only, and only while editing. The cached height moves with the row and
// the running sums are redone: heights 44, 60, 30 with row 0 moved to 2 become 60, 30, 44 and tops
// 0, 60, 90, 134. Cells are pooled before the data source is told, so layoutCells asks for every
// row under its new path.
bool TableView::moveRow(IndexPath from, IndexPath to)
{
    if (!m_editing || !canMove(from) || from.section != to.section || !isValid(to) || from == to)
        return false;
    Section& section = m_sections[size_t(from.section)];
    const qreal height = section.heights[size_t(from.row)];
    section.heights.erase(section.heights.begin() + from.row);
    section.heights.insert(section.heights.begin() + to.row, height);
    for (size_t row = 0; row < section.heights.size(); ++row)
        section.tops[row + 1] = section.tops[row] + section.heights[row];
    if (m_selected == from) m_selected = to;
    recycleAll();
    m_dataSource.get()->moveRowAtIndexPath(this, from, to);
    layoutCells();
    return true;
}

// Refused while editing or for a row that cannot be edited. Only the cells of the previous and the
// new swiped row are re-placed.
void TableView::setSwipedRow(std::optional<IndexPath> indexPath)
{
    if (indexPath && (m_editing || !canEdit(*indexPath))) return;
    const std::optional<IndexPath> before = m_swiped;
    m_swiped = indexPath;
    for (const auto& path : {before, indexPath})
        if (path)
            if (TableViewCell* cell = cellForRowAtIndexPath(*path)) placeCell(cell, *path);
}

// Point is in widget coordinates, so the offset is added first. With section tops 0 and 200, y =
// 250 falls in section 1; its 28 header leaves 22 into the rows, and tops 0, 44 give row 0. A
// point on a header or below the last row gives nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const
{
    const qreal y = point.y() + m_offset;
    // Finds the first section starting after y; the one before it is the last section starting at
    // or above y.
    auto section = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                                    [](qreal v, const Section& s) { return v < s.top; });
    if (section == m_sections.begin()) return std::nullopt;
    --section;
    const qreal inRows = y - section->top - section->headerHeight;
    if (inRows < 0 || inRows >= section->tops.back()) return std::nullopt;
    auto row = std::upper_bound(section->tops.begin(), section->tops.end(), inRows);
    return IndexPath{int(section - m_sections.begin()), int(row - section->tops.begin()) - 1};
}

// Every visible cell is hidden and pooled, but stays a child of the table, and m_visible ends up
// empty.
void TableView::recycleAll()
{
    for (TableViewCell* cell : std::as_const(m_visible)) {
        cell->hide();
        cell->setSelected(false);
        m_reusable[cell->reuseIdentifier()].append(cell);
    }
    m_visible.clear();
}

// Turns the content rect into widget coordinates by subtracting the offset, and narrows the cell
// to leave room for a visible scroll bar. It then pushes the table's editing, swipe and selection
// state into the cell.
void TableView::placeCell(TableViewCell* cell, IndexPath indexPath)
{
    const QRectF row = rectForRowAtIndexPath(indexPath);
    const qreal width =
        view::frame(this).width() - (m_scrollBar->isVisible() ? m_scrollBar->width() : 0);
    view::setFrame(cell, QRectF(0, row.top() - m_offset, width, row.height()));
    cell->setControls(m_editing, canEdit(indexPath), m_editing && canMove(indexPath),
                      m_swiped == indexPath);
    cell->setSelected(m_selected == indexPath);
}

// Computes the rows and headers that meet the band [offset, offset + height). Cells no longer
// wanted go back to the pools, and missing ones come from the data source. Headers out of sight
// are deleted, and those coming into sight are made again.
void TableView::layoutCells()
{
    const qreal top = m_offset;
    const qreal bottom = m_offset + view::frame(this).height();
    TableViewDataSource* source = m_dataSource.get();
    TableViewDelegate* told = m_delegate.get();

    // The rows in sight, from the first section that reaches below `top`.
    QList<IndexPath> wanted;
    QList<int> sectionsInSight;
    auto first = std::upper_bound(m_sections.begin(), m_sections.end(), top,
                                  [](qreal v, const Section& s) { return v < s.top; });
    // Steps back to the section that holds `top`, since its rows may still reach into view.
    if (first != m_sections.begin()) --first;
    for (auto s = first; s != m_sections.end() && s->top < bottom; ++s) {
        const int index = int(s - m_sections.begin());
        const qreal rowsTop = s->top + s->headerHeight;
        // A header counts as in sight when it starts above the bottom edge and ends below the top
        // edge.
        if (s->headerHeight > 0 && s->top < bottom && rowsTop > top) sectionsInSight << index;
        if (s->heights.empty()) continue;
        // First row ending below top: with rowsTop 100, top 150 and tops 0, 44, 88, the search for
        // 50 lands at index 2, so r = 1, the row spanning 144 to 188.
        auto row = std::upper_bound(s->tops.begin(), s->tops.end(), top - rowsTop);
        int r = std::max(0, int(row - s->tops.begin()) - 1);
        for (; r < int(s->heights.size()) && rowsTop + s->tops[size_t(r)] < bottom; ++r)
            if (rowsTop + s->tops[size_t(r) + 1] > top) wanted << IndexPath{index, r};
    }

    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.contains(it.key())) {
            it.value()->hide();
            m_reusable[it.value()->reuseIdentifier()].append(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : std::as_const(wanted)) {
        TableViewCell* cell = m_visible.value(path, nullptr);
        if (!cell && source) {
            cell = source->cellForRowAtIndexPath(this, path);
            if (!cell) continue;
            // A cell the data source made anew, or took back from the pool, is ours now.
            for (QList<TableViewCell*>& pool : m_reusable) pool.removeAll(cell);
            // A reparented widget is hidden by Qt, which is why show() follows.
            cell->setParent(this);
            m_visible.insert(path, cell);
        }
        if (!cell) continue;
        placeCell(cell, path);
        cell->show();
    }

    for (auto it = m_headers.begin(); it != m_headers.end();) {
        // Headers out of sight, or destroyed elsewhere, are deleted; they are made again when
        // their section returns.
        if (!sectionsInSight.contains(it.key()) || it.value().isNull()) {
            delete it.value().data();
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }
    for (int index : std::as_const(sectionsInSight)) {
        QWidget* header = m_headers.value(index).data();
        if (!header) {
            // A delegate's view comes first; a title label is made only when there is none and the
            // section has a title.
            header = told ? told->viewForHeaderInSection(this, index) : nullptr;
            if (!header && m_sections[size_t(index)].hasTitle && source) {
                auto* label = new Label(source->titleForHeaderInSection(this, index));
                label->setContentsMargins(int(kTextInset), 0, int(kTextInset), 0);
                view::setBackgroundColor(label, m_style == TableViewStyle::Grouped
                                                    ? kGroupedBackground
                                                    : QColor(247, 247, 247));
                label->setAutoFillBackground(true);
                header = label;
            }
            if (!header) continue;
            header->setParent(this);
            m_headers.insert(index, header);
        }
        const QRectF rect = rectForHeaderInSection(index);
        view::setFrame(header, QRectF(0, rect.top() - m_offset, rect.width(), rect.height()));
        header->show();
    }
    // The scroll bar is raised because cells and headers reparented after it would otherwise cover
    // it.
    m_scrollBar->raise();
    update();
}

// The range is rounded up, so the last fraction of content stays reachable: 1000.4 of content in a
// 600-high view gives a maximum of 401. A change in the bar's visibility changes the cell width,
// so the visible cells are re-placed.
void TableView::updateScrollBar()
{
    const qreal height = view::frame(this).height();
    const int most = int(std::ceil(std::max(0.0, contentHeight() - height)));
    m_syncingScrollBar = true;
    m_scrollBar->setRange(0, most);
    m_scrollBar->setPageStep(int(height));
    m_scrollBar->setSingleStep(int(kWheelStep));
    m_scrollBar->setValue(int(std::lround(m_offset)));
    m_syncingScrollBar = false;
    const bool show = most > 0;
    if (show != m_scrollBar->isVisible()) {
        m_scrollBar->setVisible(show);
        for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
            placeCell(it.value(), it.key());
    }
}

// The bar runs along the right edge at its hinted width. The offset is re-clamped for the new
// height, and cells are re-placed for the new width before the visible range is recomputed.
void TableView::resizeEvent(QResizeEvent* /*event*/)
{
    const QSizeF size = view::frame(this).size();
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(int(size.width()) - barWidth, 0, barWidth, int(size.height()));
    setContentOffset(m_offset);
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it)
        placeCell(it.value(), it.key());
    layoutCells();
}

void TableView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(),
                     m_style == TableViewStyle::Grouped ? kGroupedBackground : QColor(Qt::white));
    // The focus ring around the selected row is drawn only while the table has focus;
    // keyPressEvent calls update() so it follows the keys.
    if (hasFocus() && m_selected) {
        const QRectF row = rectForRowAtIndexPath(*m_selected).translated(0, -m_offset);
        painter.setPen(QPen(tintColor(), 2));
        painter.drawRect(row.adjusted(1, 1, -1, -1));
    }
}

void TableView::wheelEvent(QWheelEvent* event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used as they are. Otherwise the angle delta, 120 per notch, maps one notch
    // to kWheelStep, so 240 scrolls 80 toward the top.
    const qreal dy = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * kWheelStep;
    setContentOffset(m_offset - dy);
    event->accept();
}

// Records where and at what offset the press began, and which row it hit. The press stays Pending
// until a move decides its kind, except that a press on the handle of a movable row while editing
// starts a reorder at once.
void TableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_pressPos = event->position();
    m_pressOffset = m_offset;
    m_pressRow = indexPathForRowAtPoint(m_pressPos);
    m_drag = Drag::Pending;
    if (m_editing && m_pressRow && canMove(*m_pressRow)) {
        TableViewCell* cell = cellForRowAtIndexPath(*m_pressRow);
        if (cell && cell->reorderHandleRect().contains(cell->mapFrom(this, m_pressPos)))
            m_drag = Drag::Reorder;
    }
    event->accept();
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_drag == Drag::None) return;
    const QPointF delta = event->position() - m_pressPos;
    if (m_drag == Drag::Pending) {
        if (std::abs(delta.x()) < kDragThreshold && std::abs(delta.y()) < kDragThreshold) return;
        // A move at exactly 45 degrees counts as a scroll.
        m_drag = std::abs(delta.x()) > std::abs(delta.y()) ? Drag::Swipe : Drag::Scroll;
    }
    // The offset is set from the press offset minus the total travel, not added up step by step.
    if (m_drag == Drag::Scroll) setContentOffset(m_pressOffset - delta.y());
    // The dragged cell's frame follows the pointer while the cached geometry stays untouched.
    if (m_drag == Drag::Reorder && m_pressRow) {
        // The dragged row follows the pointer; the others stay until it is dropped.
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_pressRow)) {
            const QRectF row = rectForRowAtIndexPath(*m_pressRow);
            view::setFrame(cell,
                           QRectF(0, row.top() - m_offset + delta.y(), row.width(), row.height()));
            cell->raise();
        }
    }
}

// The pressed row is cleared before anything else, and a tap that hits no row only closes an open
// swipe.
void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPointF delta = event->position() - m_pressPos;
    if (!m_pressRow) {
        if (drag == Drag::Pending) setSwipedRow(std::nullopt);
        return;
    }
    const IndexPath pressed = *m_pressRow;
    m_pressRow.reset();
    switch (drag) {
    case Drag::Pending:
        chooseRow(pressed);
        break;
    case Drag::Swipe:
        if (delta.x() <= -kSwipeDistance) {
            setSwipedRow(pressed);
        } else if (delta.x() >= kSwipeDistance && m_swiped == pressed) {
            setSwipedRow(std::nullopt);
        }
        break;
    case Drag::Reorder: {
        // Dropped where the dragged row's middle lies, within its own section.
        const QRectF row = rectForRowAtIndexPath(pressed);
        std::optional<IndexPath> target =
            indexPathForRowAtPoint(QPointF(1, row.center().y() - m_offset + delta.y()));
        const int last = numberOfRowsInSection(pressed.section) - 1;
        IndexPath to = pressed;
        if (target && target->section == pressed.section) {
            to = *target;
        } else if (delta.y() < 0) {
            to.row = target && target->section > pressed.section ? last : 0;
        } else {
            to.row = target && target->section < pressed.section ? 0 : last;
        }
        // When the move is refused, the dragged cell is put back at its own row's frame.
        if (!moveRow(pressed, to))
            if (TableViewCell* cell = cellForRowAtIndexPath(pressed)) placeCell(cell, pressed);
        break;
    }
    case Drag::Scroll:
    case Drag::None:
        break;
    }
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Alt with Up or Down moves the selected row while editing; moveRow carries the selection
    // along with the row.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt && m_editing && m_selected) {
        const IndexPath from = *m_selected;
        moveRow(from, {from.section, from.row + (key == Qt::Key_Up ? -1 : 1)});
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The next row in that direction, across sections.
        std::optional<IndexPath> next;
        if (!m_selected) {
            for (int s = 0; s < numberOfSections() && !next; ++s)
                if (numberOfRowsInSection(s) > 0) next = IndexPath{s, 0};
        } else {
            IndexPath at = *m_selected;
            const int step = key == Qt::Key_Up ? -1 : 1;
            at.row += step;
            // Skips empty sections. From {1, 0}, Up gives {1, -1}, then section 0 at its last row.
            // Walking off either end leaves no next row, and the selection stays.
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
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_selected) {
        chooseRow(*m_selected);
        return;
    }
    // Goes through commitDelete, so rows the data source will not edit are not deleted.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && m_selected) {
        commitDelete(*m_selected);
        return;
    }
    if (key == Qt::Key_Escape && m_swiped) {
        setSwipedRow(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace platform
