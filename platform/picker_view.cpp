/*
 * Shows a spinning-wheel picker. PickerView keeps one PickerWheel for each component the data
 * source reports, sets them side by side at equal widths, and lays a PickerShade over them that
 * draws the middle band, the fade and the focus frame. Each wheel keeps a fractional offset, the
 * row at the band's centre, and places only the rows near its visible area: it asks the delegate
 * for their views and keeps released views in a pool for reuse. A drag, click, mouse wheel, arrow
 * key, selectRow or turnToRow moves the selection, and an Animation turns the offset. The
 * delegate's didSelectRow comes when a turn settles, and only for user turns and turnToRow.
 */
#include "picker_view.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "controls.h"
#include "run_loop.h"
#include "view.h"

namespace platform {

namespace {
// Length of an animated turn. A press must move kDragThreshold pixels vertically before it counts
// as a drag; a release short of that counts as a click.
constexpr int kTurnMs = 250;
constexpr qreal kDragThreshold = 4;

// Lets a screen reader see each wheel as a list and each shown row as an item of it (see the
// end of the file).
void installAccessibility();
}  // namespace

// One wheel: its rows' views move with a fractional offset (the row in the middle band).
class PickerWheel final : public QWidget {
public:
    // The animation's values drive m_offset and the layout. Its end calls settle, so the delegate
    // hears of a turn only once it is complete.
    PickerWheel(PickerView* picker, int component)
        : QWidget(picker), m_picker(picker), m_component(component)
    {
        setFocusPolicy(Qt::StrongFocus);
        m_animation = new Animation(this);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &Animation::valueChanged, this, [this](qreal offset) {
            m_offset = offset;
            layoutRows();
        });
        connect(m_animation, &Animation::finished, this, [this] { settle(); });
    }

    int count() const { return m_count; }
    int selected() const { return m_selected; }
    bool isTurning() const { return m_animation->isRunning(); }

    QWidget* shownView(int row) const { return m_shown.value(row, nullptr); }
    // The row `view` is shown for; -1 when it shows none.
    int rowOfView(const QWidget* view) const
    {
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
            if (it.value() == view) return it.key();
        return -1;
    }
    PickerView* picker() const { return m_picker; }
    int component() const { return m_component; }

    // The running turn is stopped and its pending report dropped, so a reload never reports. The
    // selection is clamped into the new count: selected 7 with 5 rows becomes 4. With no rows it
    // becomes -1 and the offset 0.
    void reload()
    {
        m_animation->stop();
        m_reportWhenDone = false;
        PickerViewDataSource* source = m_picker->dataSource();
        m_count = source ? std::max(0, source->numberOfRowsInComponent(m_picker, m_component)) : 0;
        m_selected = m_count == 0 ? -1 : std::clamp(m_selected, 0, m_count - 1);
        m_offset = std::max(0, m_selected);
        // Every shown row is asked for again, offering the views it had for reuse.
        for (QWidget* shown : std::as_const(m_shown)) release(shown);
        m_shown.clear();
        layoutRows();
    }

    // The row is clamped (10 with 5 rows becomes 4) and m_selected is set at once, so selected()
    // already gives the target while the wheel is still turning.
    void select(int row, bool animated, bool report)
    {
        if (m_count == 0) return;
        row = std::clamp(row, 0, m_count - 1);
        m_selected = row;
        m_reportWhenDone = report;
        m_animation->stop();
        // When the wheel already stands at the row, nothing animates; settle runs at once, so any
        // report is made synchronously from this call.
        if (animated && std::abs(m_offset - row) > 1e-9) {
            m_animation->setDuration(kTurnMs);
            m_animation->setRange(m_offset, qreal(row));
            m_animation->start();
            return;
        }
        m_offset = row;
        layoutRows();
        settle();
    }

protected:
    void resizeEvent(QResizeEvent* /*event*/) override { layoutRows(); }

    // A press stops any turn and records where the press was and the offset at that moment; the
    // drag then moves the wheel relative to both.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_count == 0) return;
        m_animation->stop();
        m_pressY = event->position().y();
        m_pressOffset = m_offset;
        m_dragging = false;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_count == 0 || !(event->buttons() & Qt::LeftButton)) return;
        const qreal dy = event->position().y() - m_pressY;
        if (!m_dragging && std::abs(dy) < kDragThreshold) return;
        m_dragging = true;
        // Dragging down (dy > 0) lowers the offset and brings earlier rows into the band. The
        // offset may overshoot each end by half a row: with 5 rows it stays within -0.5 and 4.5.
        m_offset = std::clamp(m_pressOffset - dy / PickerView::kRowHeight, -0.5, m_count - 0.5);
        layoutRows();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_count == 0) return;
        if (m_dragging) {
            m_dragging = false;
            // After a drag the wheel snaps to the nearest real row: an offset of 2.6 turns to 3,
            // and -0.4 turns to 0.
            select(int(std::lround(std::clamp(m_offset, 0.0, m_count - 1.0))), true, true);
            return;
        }
        // A click on a row above or below the band turns the wheel to that row.
        const qreal fromBand = event->position().y() - height() / 2.0;
        // The row under the pointer is the offset plus its distance from the band's centre in
        // rows, rounded by the half row. With the offset at 3, a click one row height below the
        // centre gives floor(4.5) = 4. A click within the band gives the selected row and does
        // nothing.
        const int row = int(std::floor(m_offset + (fromBand + PickerView::kRowHeight / 2) /
                                                      PickerView::kRowHeight));
        if (row != m_selected && row >= 0 && row < m_count) select(row, true, true);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Angle deltas add up until they reach 120, one standard notch, which moves one row;
        // touchpads' small deltas thus add up to notches. A positive delta moves to an earlier
        // row. The event is accepted even at the ends, so the scroll never passes to a parent.
        m_wheelDelta += event->angleDelta().y();
        while (std::abs(m_wheelDelta) >= 120) {
            const int step = m_wheelDelta > 0 ? -1 : 1;
            m_wheelDelta -= m_wheelDelta > 0 ? 120 : -120;
            const int row = std::clamp(m_selected + step, 0, std::max(0, m_count - 1));
            if (row != m_selected) select(row, true, true);
        }
        event->accept();
    }

    // Only Up and Down are handled here. Other keys, or any key on an empty wheel, go to QWidget
    // so that the usual focus keys still work.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        if (step == 0 || m_count == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        const int row = std::clamp(m_selected + step, 0, m_count - 1);
        if (row != m_selected) select(row, true, true);
    }

    // The picker repaints on any change of focus because its shade draws the frame around the
    // focused wheel's band.
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        m_picker->update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        m_picker->update();
    }

private:
    // The flag is cleared before the delegate is called, so a delegate that turns the wheel again
    // from didSelectRow keeps that new turn's report.
    void settle()
    {
        if (!m_reportWhenDone) return;
        m_reportWhenDone = false;
        if (PickerViewDelegate* told = m_picker->delegate())
            told->didSelectRow(m_picker, m_selected, m_component);
    }

    // Released views are hidden and pooled rather than deleted, so the delegate can reuse them for
    // the next row it is asked for.
    void release(QWidget* shown)
    {
        shown->hide();
        m_pool.append(shown);
    }

    // bandTop is the top of the middle row. The rows in view are found, with one extra row above
    // and below. For example, with the wheel 5 rows high (bandTop 2 rows) and offset 3, first =
    // floor(1) - 1 = 0 and last = ceil(6) + 1 = 7, then clamped to the row count.
    void layoutRows()
    {
        const qreal rowHeight = PickerView::kRowHeight;
        const qreal bandTop = height() / 2.0 - rowHeight / 2;
        int first = int(std::floor(m_offset - bandTop / rowHeight)) - 1;
        int last = int(std::ceil(m_offset + (height() - bandTop) / rowHeight)) + 1;
        first = std::max(first, 0);
        last = std::min(last, m_count - 1);

        // Rows that have left the range go back to the pool before any new row is asked for, so
        // the pool can already offer them.
        for (auto it = m_shown.begin(); it != m_shown.end();) {
            if (it.key() < first || it.key() > last) {
                release(it.value());
                it = m_shown.erase(it);
            } else {
                ++it;
            }
        }
        PickerViewDelegate* delegate = m_picker->delegate();
        // With no delegate, no row is made or moved.
        for (int row = first; row <= last && delegate; ++row) {
            QWidget* shown = m_shown.value(row, nullptr);
            if (!shown) {
                QWidget* reusable = m_pool.isEmpty() ? nullptr : m_pool.takeLast();
                shown = delegate->viewForRow(m_picker, row, m_component, reusable);
                // The delegate may return a view other than the one offered; the unused pooled
                // view is then deleted. For a null view the row stays empty and is asked for again
                // at the next layout.
                if (reusable && reusable != shown) delete reusable;
                if (!shown) continue;
                shown->setParent(this);
                // Row views ignore the mouse, so presses reach the wheel's own drag and click
                // handling.
                shown->setAttribute(Qt::WA_TransparentForMouseEvents);
                // A row's name is read in full: its labels shrink their font to their width
                // rather than cut it, as the device's picker rows do.
                for (Label* label : shown->findChildren<Label*>())
                    label->setAdjustsFontSizeToFitWidth(true);
                m_shown.insert(row, shown);
            }
            // Each view keeps its own size and is centred vertically in its row's slot; the slot
            // of the row equal to the offset lies exactly on the band.
            const QSizeF size = view::frame(shown).size();
            view::setFrame(
                shown,
                QRectF(0, bandTop + (row - m_offset) * rowHeight + (rowHeight - size.height()) / 2,
                       size.width(), size.height()));
            shown->show();
        }
    }

    PickerView* m_picker;
    int m_component;
    int m_count = 0;
    int m_selected = 0;
    // The row at the band's centre, fractional while the wheel is dragged or turning.
    qreal m_offset = 0;
    bool m_reportWhenDone = false;
    Animation* m_animation = nullptr;
    // Views laid out now, by row; m_pool holds hidden views that wait for reuse.
    QMap<int, QWidget*> m_shown;
    QList<QWidget*> m_pool;
    qreal m_pressY = 0;
    qreal m_pressOffset = 0;
    bool m_dragging = false;
    // What is left of the wheel's angle delta below one notch of 120.
    int m_wheelDelta = 0;
};

namespace {

// Drawn over the wheels: the lines of the middle band and the fading of the rows toward the
// picker's top and bottom edges.
class PickerShade final : public QWidget {
public:
    explicit PickerShade(PickerView* picker) : QWidget(picker), m_picker(picker)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The fade is nearly opaque white at the top and bottom edges and clear across the band. The
    // adjust turns a wheel's full-height geometry into a frame around its band row only.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        const qreal h = height();
        const qreal bandTop = h / 2 - PickerView::kRowHeight / 2;
        const qreal bandBottom = bandTop + PickerView::kRowHeight;
        QLinearGradient fade(0, 0, 0, h);
        const QColor solid(255, 255, 255, 230);
        const QColor none(255, 255, 255, 0);
        fade.setColorAt(0, solid);
        fade.setColorAt(bandTop / h, none);
        fade.setColorAt(bandBottom / h, none);
        fade.setColorAt(1, solid);
        painter.fillRect(rect(), fade);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.drawLine(QPointF(0, bandTop), QPointF(width(), bandTop));
        painter.drawLine(QPointF(0, bandBottom), QPointF(width(), bandBottom));
        for (int c = 0; c < m_picker->numberOfComponents(); ++c) {
            QWidget* wheel = m_picker->componentView(c);
            if (!wheel || !wheel->hasFocus()) continue;
            painter.setPen(QPen(QColor(0, 122, 255), 2));
            painter.drawRect(
                QRectF(wheel->geometry()).adjusted(1, bandTop + 1, -1, bandBottom - h - 1));
        }
    }

private:
    PickerView* m_picker;
};

}  // namespace

// Installs the accessibility factory, once per process.
PickerView::PickerView(QWidget* parent) : QWidget(parent)
{
    installAccessibility();
    view::setPaintsOwnBackground(this);
    view::setBackgroundColor(this, color::white());
    m_shade = new PickerShade(this);
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(PickerViewDataSource* dataSource)
{
    m_dataSource = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate* delegate)
{
    m_delegate = delegate;
    reloadAllComponents();
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < m_wheels.size() ? m_wheels.at(component)->count() : 0;
}

// A negative component count counts as none. Surplus wheels are deleted from the end, and new ones
// get their index as component. The wheels are laid out before they reload, so each has its height
// when its rows are placed. Every wheel reloads, including those that were kept.
void PickerView::reloadAllComponents()
{
    const int wanted =
        m_dataSource ? std::max(0, m_dataSource->numberOfComponentsInPickerView(this)) : 0;
    while (m_wheels.size() > wanted) delete m_wheels.takeLast();
    while (m_wheels.size() < wanted) {
        auto* wheel = new PickerWheel(this, int(m_wheels.size()));
        wheel->show();
        m_wheels.append(wheel);
    }
    layoutWheels();
    for (PickerWheel* wheel : std::as_const(m_wheels)) wheel->reload();
}

void PickerView::reloadComponent(int component)
{
    if (component >= 0 && component < m_wheels.size()) m_wheels.at(component)->reload();
}

// Never reports to the delegate; turnToRow below reports once the turn settles, as a user's turn
// does.
void PickerView::selectRow(int row, int component, bool animated)
{
    if (component >= 0 && component < m_wheels.size())
        m_wheels.at(component)->select(row, animated, false);
}

int PickerView::selectedRowInComponent(int component) const
{
    return component >= 0 && component < m_wheels.size() ? m_wheels.at(component)->selected() : -1;
}

bool PickerView::isTurning(int component) const
{
    return component >= 0 && component < m_wheels.size() && m_wheels.at(component)->isTurning();
}

void PickerView::turnToRow(int row, int component)
{
    if (component >= 0 && component < m_wheels.size())
        m_wheels.at(component)->select(row, true, true);
}

QWidget* PickerView::viewForRow(int row, int component) const
{
    return component >= 0 && component < m_wheels.size() ? m_wheels.at(component)->shownView(row)
                                                         : nullptr;
}

QWidget* PickerView::componentView(int component) const
{
    return component >= 0 && component < m_wheels.size() ? m_wheels.at(component) : nullptr;
}

// Equal widths: a 300-wide picker with 3 wheels puts them at x 0, 100 and 200, each 100 wide. The
// shade is raised so that it stays above wheels made after it.
void PickerView::layoutWheels()
{
    const QSizeF size = view::frame(this).size();
    const int count = int(m_wheels.size());
    for (int i = 0; i < count; ++i)
        view::setFrame(m_wheels.at(i),
                       QRectF(i * size.width() / count, 0, size.width() / count, size.height()));
    view::setFrame(m_shade, QRectF(QPointF(0, 0), size));
    m_shade->raise();
}

void PickerView::resizeEvent(QResizeEvent* /*event*/)
{
    layoutWheels();
}

void PickerView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::paintBackground(this, painter);
}

// ---------------------------------------------------------------------------------------------

namespace {

// A shown row: an item of its wheel's list, selected when the wheel is turned to it. Its action
// turns the wheel to it and reports the turn, exactly as a click on the row does.
class PickerRowAccessible final : public QAccessibleWidget {
public:
    PickerRowAccessible(QWidget* row, PickerWheel* wheel)
        : QAccessibleWidget(row, QAccessible::ListItem), m_wheel(wheel)
    {
    }

    // When the widget has no name of its own, the texts of its non-empty labels, joined by spaces,
    // stand in.
    QString text(QAccessible::Text t) const override
    {
        QString answer = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && answer.isEmpty()) {
            // The texts of the row's labels, in order.
            QStringList texts;
            for (QLabel* label : widget()->findChildren<QLabel*>())
                if (!label->text().isEmpty()) texts << label->text();
            answer = texts.join(QLatin1Char(' '));
        }
        return answer;
    }

    // A view that no longer shows a row gets -1 and is never selected.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const int row = m_wheel->rowOfView(widget());
        s.selectable = true;
        s.selected = row >= 0 && row == m_wheel->selected();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }

    // Pressing the row already selected does nothing; any other row turns through turnToRow, so
    // the delegate hears of it once the turn ends.
    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        const int row = m_wheel->rowOfView(widget());
        if (row >= 0 && row != m_wheel->selected())
            m_wheel->picker()->turnToRow(row, m_wheel->component());
    }

private:
    PickerWheel* m_wheel;
};

// A wheel is a list, and any direct child of a wheel (a row view, since layoutRows reparents them)
// is one of its items. For every other object the factory returns nullptr, so Qt's other factories
// answer.
QAccessibleInterface* pickerAccessibleFactory(const QString& /*key*/, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (auto* wheel = dynamic_cast<PickerWheel*>(widget))
        return new QAccessibleWidget(wheel, QAccessible::List);
    if (auto* wheel = dynamic_cast<PickerWheel*>(widget->parentWidget()))
        return new PickerRowAccessible(widget, wheel);
    return nullptr;
}

void installAccessibility()
{
    // The static's initialiser runs only once, so pickers made later do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&pickerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

}  // namespace platform
