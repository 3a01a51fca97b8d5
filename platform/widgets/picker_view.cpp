/*
 * Builds a picker from PickerWheel children, one per component, laid side by side under a
 * PickerShade that draws the middle band, the fade and the focus ring. Each wheel keeps a
 * fractional offset (the row centred in the band), a map from rows to the views now shown, and a
 * pool of views offered back to the delegate for reuse. layoutRows rebuilds the shown set from the
 * offset. Drags, clicks, mouse-wheel notches and arrow keys all end in select(), which animates
 * the offset and reports the resting row to the delegate only when asked. An accessibility
 * factory, installed once, gives wheels a list interface and shown rows an item interface.
 */
#include "platform/widgets/picker_view.h"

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

#include "platform/core/run_loop.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {
// Length of an animated turn in milliseconds, whatever the number of rows crossed.
constexpr int kTurnMs = 250;
// Points the pointer must move vertically after a press before the wheel follows it; smaller moves
// stay a click.
constexpr qreal kDragThreshold = 4;

// Lets a screen reader see each wheel as a list and each shown row as an item of it (see the
// end of the file).
void installAccessibility();
// Drops an interface made for `row` before it was a row of a wheel (setting its name makes one),
// so that it reads as a row from now.
void readAsRow(QWidget* row);
}  // namespace

// One wheel: its rows' views move with a fractional offset (the row in the middle band).
class PickerWheel final : public QWidget {
public:
    PickerWheel(PickerView* picker, int component)
        : QWidget(picker), mPicker(picker), mComponent(component)
    {
        // Strong focus lets Tab and clicks give the wheel the keyboard, so the arrow keys reach
        // keyPressEvent.
        setFocusPolicy(Qt::StrongFocus);
        mAnimation = new Animation(this);
        mAnimation->setEasingCurve(QEasingCurve::OutCubic);
        // Each animation step moves the offset and relays the rows; finishing calls settle(), so
        // an animated turn is reported only once it rests.
        connect(mAnimation, &Animation::valueChanged, this, [this](qreal offset) {
            mOffset = offset;
            layoutRows();
        });
        connect(mAnimation, &Animation::finished, this, [this] { settle(); });
    }

    int count() const { return mCount; }
    int selected() const { return mSelected; }
    bool isTurning() const { return mAnimation->isRunning(); }

    QWidget* shownView(int row) const { return mShown.value(row, nullptr); }
    // The row `view` is shown for; -1 when it shows none.
    int rowOfView(const QWidget* view) const
    {
        // Linear search over the shown map.
        for (auto it = mShown.cbegin(); it != mShown.cend(); ++it)
            if (it.value() == view) return it.key();
        return -1;
    }
    PickerView* picker() const { return mPicker; }
    int component() const { return mComponent; }

    // Stops any turn without reporting it, re-reads the row count and clamps the selected number
    // into range: with row 7 selected, a reload to 5 rows selects 4; with 0 rows it becomes -1,
    // and a later reload with rows clamps -1 back to 0.
    void reload()
    {
        mAnimation->stop();
        mReportWhenDone = false;
        PickerViewDataSource* source = mPicker->dataSource();
        mCount = source ? std::max(0, source->numberOfRowsInComponent(mPicker, mComponent)) : 0;
        mSelected = mCount == 0 ? -1 : std::clamp(mSelected, 0, mCount - 1);
        // An empty wheel sits at offset 0; layoutRows then gets last = -1 and shows nothing.
        mOffset = std::max(0, mSelected);
        // Every shown row is asked for again, offering the views it had for reuse.
        for (QWidget* shown : std::as_const(mShown)) release(shown);
        // Cleared before layout, so every row in range is asked of the delegate again rather than
        // kept.
        mShown.clear();
        layoutRows();
    }

    // Clamps the row and records it as selected at once, so selected() answers the target while
    // still turning; then it animates from the current offset or jumps there. `report` decides
    // whether settle() tells the delegate.
    void select(int row, bool animated, bool report)
    {
        // An empty wheel keeps -1 and ignores any selection.
        if (mCount == 0) return;
        row = std::clamp(row, 0, mCount - 1);
        mSelected = row;
        mReportWhenDone = report;
        mAnimation->stop();
        // A turn to where the wheel already rests is not animated, so it settles, and reports if
        // asked, at once.
        if (animated && std::abs(mOffset - row) > 1e-9) {
            mAnimation->setDuration(kTurnMs);
            // Starts from the current fractional offset, so a turn begun after a drag or an
            // interrupted animation continues from where the rows are.
            mAnimation->setRange(mOffset, qreal(row));
            mAnimation->start();
            return;
        }
        // Jump: rows are placed at the target and settle() reports at once if asked.
        mOffset = row;
        layoutRows();
        settle();
    }

protected:
    // Row positions depend on the wheel's height, so every resize relays them.
    void resizeEvent(QResizeEvent* /*event*/) override { layoutRows(); }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (mCount == 0) return;
        // Stopping the animation freezes the wheel where it is; the press point and that offset
        // anchor the drag.
        mAnimation->stop();
        mPressY = view::toPoints(event->position()).y();
        mPressOffset = mOffset;
        mDragging = false;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (mCount == 0 || !(event->buttons() & Qt::LeftButton)) return;
        const qreal dy = view::toPoints(event->position()).y() - mPressY;
        // Moves under kDragThreshold are ignored, so a click with a slight tremor stays a click.
        if (!mDragging && std::abs(dy) < kDragThreshold) return;
        mDragging = true;
        // Dragging by dy points moves the offset back by dy/44 rows, up to half a row past either
        // end: pressed at offset 3, dragging up 66 points gives 3 + 1.5 = 4.5.
        mOffset = std::clamp(mPressOffset - dy / PickerView::kRowHeight, -0.5, mCount - 0.5);
        layoutRows();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (mCount == 0) return;
        if (mDragging) {
            mDragging = false;
            // A drag ends by snapping to the nearest row, animated and reported: offset 4.5 rounds
            // to 5 (lround rounds halves away from zero), and -0.5 clamps to 0.
            select(int(std::lround(std::clamp(mOffset, 0.0, mCount - 1.0))), true, true);
            return;
        }
        // A click on a row above or below the band turns the wheel to that row.
        const qreal fromBand =
            view::toPoints(event->position()).y() - view::pointBounds(this).height() / 2.0;
        // fromBand is the click's distance from the band's centre; adding half a row and dividing
        // by the row height counts rows from the band's top edge. At row 2, a click 50 points
        // below centre gives floor(2 + 72/44) = floor(3.64) = 3.
        const int row = int(
            std::floor(mOffset + (fromBand + PickerView::kRowHeight / 2) / PickerView::kRowHeight));
        // A click on the selected row, or past either end, does nothing.
        if (row != mSelected && row >= 0 && row < mCount) select(row, true, true);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Angle deltas build up until a whole notch of 120; each notch turns one row, a positive
        // delta toward earlier rows, and any remainder carries to the next event, so finer wheels
        // need a full notch per row.
        mWheelDelta += event->angleDelta().y();
        while (std::abs(mWheelDelta) >= 120) {
            const int step = mWheelDelta > 0 ? -1 : 1;
            mWheelDelta -= mWheelDelta > 0 ? 120 : -120;
            // max keeps the clamp's bounds ordered on an empty wheel; select() then returns at
            // once.
            const int row = std::clamp(mSelected + step, 0, std::max(0, mCount - 1));
            if (row != mSelected) select(row, true, true);
        }
        // Accepted even at either end, so the scroll does not propagate to a parent.
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Only Up and Down turn the wheel; other keys, and any key on an empty wheel, go to
        // QWidget so they can propagate.
        const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
        if (step == 0 || mCount == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        const int row = std::clamp(mSelected + step, 0, mCount - 1);
        if (row != mSelected) select(row, true, true);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        // The picker repaints so the shade draws the focus ring around this wheel's band.
        mPicker->update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        // The picker repaints so the shade drops this wheel's focus ring.
        mPicker->update();
    }

private:
    void settle()
    {
        // Clearing the flag before calling the delegate means a turn the delegate starts from
        // didSelectRow is reported on its own, not as this one.
        if (!mReportWhenDone) return;
        mReportWhenDone = false;
        if (PickerViewDelegate* told = mPicker->delegate())
            told->didSelectRow(mPicker, mSelected, mComponent);
    }

    void release(QWidget* shown)
    {
        // Pooled views stay children of the wheel, hidden, until layoutRows needs one for a new
        // row.
        shown->hide();
        mPool.append(shown);
    }

    // Works out which rows reach into the wheel's height around the band, plus one on each side,
    // pools views outside that range and asks the delegate for any missing ones. With height 220
    // and offset 3: bandTop 88, first = floor(3 - 2) - 1 = 0, last = ceil(3 + 3) + 1 = 7.
    void layoutRows()
    {
        const qreal rowHeight = PickerView::kRowHeight;
        const qreal height = view::pointBounds(this).height();
        const qreal bandTop = height / 2.0 - rowHeight / 2;
        int first = int(std::floor(mOffset - bandTop / rowHeight)) - 1;
        int last = int(std::ceil(mOffset + (height - bandTop) / rowHeight)) + 1;
        first = std::max(first, 0);
        // With no rows last is -1, so every shown view goes to the pool and none is made.
        last = std::min(last, mCount - 1);

        for (auto it = mShown.begin(); it != mShown.end();) {
            if (it.key() < first || it.key() > last) {
                release(it.value());
                it = mShown.erase(it);
            } else {
                ++it;
            }
        }
        PickerViewDelegate* delegate = mPicker->delegate();
        // Without a delegate the loop does not run: no view is made or moved.
        for (int row = first; row <= last && delegate; ++row) {
            QWidget* shown = mShown.value(row, nullptr);
            if (!shown) {
                // The most recently pooled view is offered; if the delegate returns another view
                // the offered one is deleted, so a pooled view never ends up shown for two rows.
                QWidget* reusable = mPool.isEmpty() ? nullptr : mPool.takeLast();
                shown = delegate->viewForRow(mPicker, row, mComponent, reusable);
                if (reusable && reusable != shown) delete reusable;
                // A row the delegate gives no view for stays empty and is asked for again on the
                // next layout.
                if (!shown) continue;
                shown->setParent(this);
                // Reparented first, then its accessible interface is rebuilt as a row; mouse
                // transparency lets presses and drags reach the wheel.
                readAsRow(shown);
                shown->setAttribute(Qt::WA_TransparentForMouseEvents);
                // A row's name is read in full: its labels shrink their font to their width
                // rather than cut it, as the device's picker rows do.
                for (Label* label : shown->findChildren<Label*>())
                    label->setAdjustsFontSizeToFitWidth(true);
                mShown.insert(row, shown);
            }
            // The delegate's size is kept; the view is centred vertically in its slot, (row -
            // offset) rows from the band: at offset 2.5, row 3 starts half a row below the band's
            // top.
            const QSizeF size = view::frame(shown).size();
            view::setFrame(
                shown,
                QRectF(0, bandTop + (row - mOffset) * rowHeight + (rowHeight - size.height()) / 2,
                       size.width(), size.height()));
            shown->show();
        }
    }

    // The picker is the wheel's parent and answers for the data source and delegate.
    PickerView* mPicker;
    int mComponent;
    int mCount = 0;
    int mSelected = 0;
    // Fractional row in the band: 2.5 lies halfway between rows 2 and 3.
    qreal mOffset = 0;
    // Whether the turn in progress is reported to the delegate once it comes to rest.
    bool mReportWhenDone = false;
    Animation* mAnimation = nullptr;
    // Row number to the view shown for it; only rows in or near sight have one.
    QMap<int, QWidget*> mShown;
    // Views no longer shown, offered to the delegate before it makes a new one.
    QList<QWidget*> mPool;
    // Where the press began, in points, and the offset then; a drag is measured from both.
    qreal mPressY = 0;
    qreal mPressOffset = 0;
    bool mDragging = false;
    // Angle delta below a whole notch, carried from one wheel event to the next.
    int mWheelDelta = 0;
};

namespace {

// Drawn over the wheels: the lines of the middle band and the fading of the rows toward the
// picker's top and bottom edges.
class PickerShade final : public QWidget {
public:
    explicit PickerShade(PickerView* picker) : QWidget(picker), mPicker(picker)
    {
        // Transparent to the mouse so presses land on the wheels beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // The gradient is nearly opaque white (alpha 230) at top and bottom and clear across the band,
    // so rows fade toward the edges. Its stops are fractions of the height: with h 220, the band
    // runs from 0.4 to 0.6.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        view::drawInPoints(painter);
        const QRectF bounds = view::pointBounds(this);
        const qreal h = bounds.height();
        const qreal bandTop = h / 2 - PickerView::kRowHeight / 2;
        const qreal bandBottom = bandTop + PickerView::kRowHeight;
        QLinearGradient fade(0, 0, 0, h);
        const QColor solid(255, 255, 255, 230);
        const QColor none(255, 255, 255, 0);
        fade.setColorAt(0, solid);
        fade.setColorAt(bandTop / h, none);
        fade.setColorAt(bandBottom / h, none);
        fade.setColorAt(1, solid);
        painter.fillRect(bounds, fade);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.drawLine(QPointF(0, bandTop), QPointF(bounds.width(), bandTop));
        painter.drawLine(QPointF(0, bandBottom), QPointF(bounds.width(), bandBottom));
        // Each wheel holding focus gets a ring around its band. Wheel geometry is in pixels, so it
        // is converted to points; the adjustment cuts the full height down to the band, inset one
        // point.
        for (int c = 0; c < mPicker->numberOfComponents(); ++c) {
            QWidget* wheel = mPicker->componentView(c);
            if (!wheel || !wheel->hasFocus()) continue;
            painter.setPen(QPen(QColor(0, 122, 255), 2));
            painter.drawRect(view::toPoints(QRectF(wheel->geometry()))
                                 .adjusted(1, bandTop + 1, -1, bandBottom - h - 1));
        }
    }

private:
    PickerView* mPicker;
};

}  // namespace

PickerView::PickerView(QWidget* parent) : QWidget(parent)
{
    // The accessibility factory is installed before any wheel exists, once per process.
    installAccessibility();
    view::setPaintsOwnBackground(this);
    view::setBackgroundColor(this, color::white());
    // Made here; layoutWheels sizes it to the whole picker and raises it over the wheels.
    mShade = new PickerShade(this);
}

PickerView::~PickerView() = default;

void PickerView::setDataSource(PickerViewDataSource* dataSource)
{
    // Either setter reloads every wheel: counts come from the data source, row views from the
    // delegate.
    mDataSource = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate* delegate)
{
    mDelegate = delegate;
    reloadAllComponents();
}

int PickerView::numberOfRowsInComponent(int component) const
{
    // Answers from the wheel's count as of its last reload, not from the data source.
    return component >= 0 && component < mWheels.size() ? mWheels.at(component)->count() : 0;
}

// Adds or removes wheels at the end to match the data source's count, so existing wheels keep
// their selections; a new wheel starts at row 0 once it has rows.
void PickerView::reloadAllComponents()
{
    const int wanted =
        mDataSource ? std::max(0, mDataSource->numberOfComponentsInPickerView(this)) : 0;
    while (mWheels.size() > wanted) delete mWheels.takeLast();
    while (mWheels.size() < wanted) {
        auto* wheel = new PickerWheel(this, int(mWheels.size()));
        wheel->show();
        mWheels.append(wheel);
    }
    // Laid out before reloading, so each wheel lays its rows against its final height.
    layoutWheels();
    for (PickerWheel* wheel : std::as_const(mWheels)) wheel->reload();
}

void PickerView::reloadComponent(int component)
{
    if (component >= 0 && component < mWheels.size()) mWheels.at(component)->reload();
}

// Unknown components are ignored; the turn is not reported.
void PickerView::selectRow(int row, int component, bool animated)
{
    if (component >= 0 && component < mWheels.size())
        mWheels.at(component)->select(row, animated, false);
}

int PickerView::selectedRowInComponent(int component) const
{
    return component >= 0 && component < mWheels.size() ? mWheels.at(component)->selected() : -1;
}

bool PickerView::isTurning(int component) const
{
    return component >= 0 && component < mWheels.size() && mWheels.at(component)->isTurning();
}

// Like selectRow but animated and reported, as a user's gesture is.
void PickerView::turnToRow(int row, int component)
{
    if (component >= 0 && component < mWheels.size())
        mWheels.at(component)->select(row, true, true);
}

QWidget* PickerView::viewForRow(int row, int component) const
{
    return component >= 0 && component < mWheels.size() ? mWheels.at(component)->shownView(row)
                                                        : nullptr;
}

QWidget* PickerView::componentView(int component) const
{
    return component >= 0 && component < mWheels.size() ? mWheels.at(component) : nullptr;
}

// Splits the width evenly: three wheels on 320 points each get 106.67 at x 0, 106.67 and 213.33.
// With no wheels the loop never divides.
void PickerView::layoutWheels()
{
    const QSizeF size = view::frame(this).size();
    const int count = int(mWheels.size());
    for (int i = 0; i < count; ++i)
        view::setFrame(mWheels.at(i),
                       QRectF(i * size.width() / count, 0, size.width() / count, size.height()));
    view::setFrame(mShade, QRectF(QPointF(0, 0), size));
    // Raised after every layout so it stays above wheels added since.
    mShade->raise();
}

void PickerView::resizeEvent(QResizeEvent* /*event*/)
{
    layoutWheels();
}

void PickerView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    view::paintBackground(this, painter);
}

// ---------------------------------------------------------------------------------------------

namespace {

// A shown row: an item of its wheel's list, selected when the wheel is turned to it. Its action
// turns the wheel to it and reports the turn, exactly as a click on the row does; under a modal's
// backdrop, where no click reaches, it offers and does nothing.
class PickerRowAccessible final : public QAccessibleWidget {
public:
    // The wheel answers which row this view shows; once the view is pooled, rowOfView gives -1, so
    // the item reads as unselected and its press does nothing.
    PickerRowAccessible(QWidget* row, PickerWheel* wheel)
        : QAccessibleWidget(row, QAccessible::ListItem), mWheel(wheel)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the row itself wins; otherwise its labels' texts are joined with spaces,
        // in findChildren order.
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

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const int row = mWheel->rowOfView(widget());
        s.selectable = true;
        // Selected means the wheel's target row, which is set at the start of a turn.
        s.selected = row >= 0 && row == mWheel->selected();
        return s;
    }

    QStringList actionNames() const override
    {
        // Under a modal backdrop only the base class's actions are offered.
        if (ModalKeyboard::covers(widget())) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (ModalKeyboard::covers(widget())) return;
        const int row = mWheel->rowOfView(widget());
        // Goes through turnToRow, so a screen-reader press animates and reports as a click does;
        // pressing the selected row does nothing.
        if (row >= 0 && row != mWheel->selected())
            mWheel->picker()->turnToRow(row, mWheel->component());
    }

private:
    PickerWheel* mWheel;
};

// Qt tries the installed factories for an object until one answers: wheels get a plain list
// interface, direct children of a wheel the row interface, and anything else nullptr, leaving it
// to other factories. Pooled views keep the wheel as parent and so keep the row interface.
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

void readAsRow(QWidget* row)
{
    // An interface built before the view became a wheel's child came from another factory;
    // deleting it makes the next query ask the factories again, now with the wheel as parent.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(row);
    if (made && !dynamic_cast<PickerRowAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installAccessibility()
{
    // The lambda runs once per process, so the factory is installed once however many pickers are
    // made.
    static const bool installed = [] {
        QAccessible::installFactory(&pickerAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace

}  // namespace platform
