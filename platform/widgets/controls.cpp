#include "platform/widgets/controls.h"

#include <QPixmapCache>

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QTextOption>

#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"

namespace platform {

QColor tintColor()
{
    return QColor(0, 122, 255);
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius)
{
    // Dark navy stands out against white, the tint and the panels' green; white against the
    // dark backdrops and the camera's mask.
    static const QColor outer(0, 40, 100);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(outer, 2));
    const QRectF dark = bounds.adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(dark, radius, radius);
    painter.setPen(QPen(QColor(Qt::white), 2));
    const qreal inner = std::max<qreal>(0, radius - 2);
    painter.drawRoundedRect(bounds.adjusted(3, 3, -3, -3), inner, inner);
    painter.restore();
}

namespace {

// The rectangle that `image` covers inside `bounds` under `mode`.
QRectF placeImage(const QPixmap& image, const QRectF& bounds, ImageView::ContentMode mode)
{
    const QSizeF own = image.deviceIndependentSize();
    switch (mode) {
    case ImageView::ContentMode::ScaleToFill:
        return bounds;
    case ImageView::ContentMode::ScaleAspectFit: {
        if (own.isEmpty()) return {};
        const QSizeF fitted = own.scaled(bounds.size(), Qt::KeepAspectRatio);
        QRectF placed(QPointF(0, 0), fitted);
        placed.moveCenter(bounds.center());
        return placed;
    }
    case ImageView::ContentMode::Center: {
        QRectF placed(QPointF(0, 0), own);
        placed.moveCenter(bounds.center());
        return placed;
    }
    }
    return bounds;
}

// Whether `widget` draws its focus ring: whenever it holds the keyboard focus, however it got it
// (a window gives its first control the focus on its own, and keys go there).
bool hasKeyboardFocus(const QWidget* widget)
{
    return widget->hasFocus();
}

QRectF localBounds(const QWidget* widget)
{
    return QRectF(QPointF(0, 0), view::frame(widget).size());
}

// Images are drawn at many sizes from large sources; scaling one smoothly on every paint costs
// more than the rest of a frame, so each source is scaled once per target size and kept.
QPixmap scaledOnce(const QPixmap& image, const QSize& size)
{
    const QString key = QStringLiteral("parlance-scaled-%1-%2x%3")
                            .arg(image.cacheKey())
                            .arg(size.width())
                            .arg(size.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    return scaled;
}

void drawImage(QPainter& painter, const QRectF& target, const QPixmap& image)
{
    if (image.isNull() || target.isEmpty()) return;
    // Scaled once to the pixels it covers, under a painter that draws in points too.
    const qreal ratio = (painter.device() ? painter.device()->devicePixelRatioF() : 1.0) *
                        std::abs(painter.worldTransform().m11());
    const QSize pixels = (target.size() * ratio).toSize();
    if (pixels.isEmpty()) return;
    QPixmap drawn = pixels == image.size() ? image : scaledOnce(image, pixels);
    drawn.setDevicePixelRatio(ratio);
    painter.drawPixmap(target.topLeft(), drawn);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    view::setPaintsOwnBackground(this);
    setUserInteractionEnabled(false);
}

ImageView::ImageView(const QPixmap& image, QWidget* parent) : ImageView(parent)
{
    setImage(image);
}

void ImageView::setImage(const QPixmap& image)
{
    mImage = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    mMode = mode;
    update();
}

bool ImageView::isUserInteractionEnabled() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageView::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ImageView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    view::paintBackground(this, painter);
    drawImage(painter, placeImage(mImage, localBounds(this), mMode), mImage);
}

// ---------------------------------------------------------------------------------------------

Button::Button(QWidget* parent) : QAbstractButton(parent), mTitleColor(tintColor())
{
    installControlAccessibility();
    view::setPaintsOwnBackground(this);
    // Reachable from the keyboard, but a click leaves the first responder alone.
    setFocusPolicy(Qt::TabFocus);
}

void Button::setImage(const QPixmap& image)
{
    mImage = image;
    update();
}

void Button::setBackgroundImage(const QPixmap& image)
{
    mBackgroundImage = image;
    update();
}

void Button::setTitleColor(const QColor& color)
{
    mTitleColor = color;
    update();
}

qreal Button::wrappedTitleHeight(const QString& title, const QFont& font, qreal width)
{
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return height;
}

void Button::setTitleWraps(bool wraps)
{
    mTitleWraps = wraps;
    update();
}

QSize Button::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    // In the window's pixels, as layouts measure.
    const QSize imageSize = (mImage.deviceIndependentSize() * view::scale()).toSize();
    return QSize(
        std::max(textWidth, imageSize.width()) + int(std::lround(view::toPixels(16))),
        std::max(metrics.height(), imageSize.height()) + int(std::lround(view::toPixels(12))));
}

void Button::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    const QRectF bounds = localBounds(this);
    view::paintBackground(this, painter);
    drawImage(painter, bounds, mBackgroundImage);

    if (!mImage.isNull()) {
        const QSizeF own = mImage.deviceIndependentSize();
        const bool fits = own.width() <= bounds.width() && own.height() <= bounds.height();
        drawImage(painter,
                  placeImage(mImage, bounds,
                             fits ? ImageView::ContentMode::Center
                                  : ImageView::ContentMode::ScaleAspectFit),
                  mImage);
    }
    if (!text().isEmpty()) {
        QColor color = mTitleColor;
        if (!isEnabled()) color.setAlphaF(0.35f);
        painter.setPen(color);
        const QFont titleFont = view::pointFont(font());
        painter.setFont(titleFont);
        if (mTitleWraps) {
            // Between words where it can, inside a word too long for a line where it must.
            QTextOption option(Qt::AlignCenter);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            const QRectF area = bounds.adjusted(8, 0, -8, 0);
            const qreal height = wrappedTitleHeight(text(), titleFont, area.width());
            painter.drawText(QRectF(area.x(), area.center().y() - height / 2, area.width(), height),
                             text(), option);
        } else {
            painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
        }
    }
    const qreal radius = view::cornerRadius(this);
    if (isDown()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 50));
        painter.drawRoundedRect(bounds, radius, radius);
    }
    if (hasKeyboardFocus(this)) paintFocusRing(painter, bounds, radius);
}

void Button::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier && !event->isAutoRepeat()) {
        // As Space does, only at once: Enter presses the focused button.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

Label::Label(QWidget* parent) : QLabel(parent)
{
    // A label shows what it is given as it is: texts from a store, a server or a recogniser
    // must not draw markup. A label that is meant to draw rich text says so.
    setTextFormat(Qt::PlainText);
    view::setPaintsOwnBackground(this);
    setUserInteractionEnabled(false);
    view::useChineseFace(this);
}

Label::Label(const QString& text, QWidget* parent) : Label(parent)
{
    setText(text);
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    mAdjusts = adjusts;
    update();
}

QFont Label::fittedFont() const
{
    QFont fitted = view::pointFont(font());
    if (!mAdjusts || text().isEmpty()) return fitted;
    const qreal width = contentsRect().width() / view::scale();
    const qreal base = fitted.pixelSize() > 0 ? fitted.pixelSize() : QFontInfo(fitted).pixelSize();
    const qreal smallest = std::max(1.0, std::floor(base / 3.0));
    qreal size = base;
    fitted.setPixelSize(int(size));
    while (size > smallest && QFontMetricsF(fitted).horizontalAdvance(text()) > width) {
        size -= 1;
        fitted.setPixelSize(int(size));
    }
    return fitted;
}

QString Label::shownText() const
{
    if (wordWrap() || textFormat() == Qt::RichText) return text();
    return QFontMetricsF(fittedFont())
        .elidedText(text(), Qt::ElideRight, contentsRect().width() / view::scale());
}

bool Label::isUserInteractionEnabled() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void Label::setUserInteractionEnabled(bool enabled)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void Label::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    view::paintBackground(this, painter);
    if (wordWrap() || !pixmap().isNull() || textFormat() == Qt::RichText) {
        painter.end();
        QLabel::paintEvent(event);
        return;
    }
    // One line, cut at the end with an ellipsis when it does not fit, as the device's labels do.
    const QFont fitted = fittedFont();
    const QRectF bounds(QPointF(contentsRect().topLeft()) / view::scale(),
                        QSizeF(contentsRect().size()) / view::scale());
    const QString shown = shownText();
    painter.setFont(fitted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(bounds, int(alignment()) | Qt::TextSingleLine, shown);
}

// ---------------------------------------------------------------------------------------------

namespace {

// One segment: draws its title; the control draws the outline and the selection behind it.
class Segment final : public QAbstractButton {
public:
    explicit Segment(const QString& title, QWidget* parent) : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);  // the control makes the selected one its Tab stop
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        view::drawInPoints(painter);
        const QRectF bounds = view::pointBounds(this);
        if (isDown() && !isChecked()) painter.fillRect(bounds, QColor(0, 122, 255, 40));
        painter.setFont(view::pointFont(font()));
        painter.setPen(isChecked() ? QColor(Qt::white) : tintColor());
        painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasKeyboardFocus(this)) paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), 3);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            step = -1;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            step = 1;
            break;
        default:
            QAbstractButton::keyPressEvent(event);
            return;
        }
        if (event->modifiers() & ~Qt::KeypadModifier) return QAbstractButton::keyPressEvent(event);
        auto* control = static_cast<SegmentedControl*>(parentWidget());
        const int count = control->numberOfSegments();
        int at = 0;
        while (at < count && control->segmentButton(at) != this) ++at;
        const int next = (at + step + count) % count;
        QAbstractButton* target = control->segmentButton(next);
        // The group's one Tab stop moves with the selection, and the focus with it.
        target->click();
        target->setFocus(Qt::TabFocusReason);
        event->accept();
    }
};

}  // namespace

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent) : QWidget(parent)
{
    installControlAccessibility();
    setAccessibleName(items.join(QLatin1Char(' ')));
    view::setPaintsOwnBackground(this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);  // the control keeps the selection itself
    for (const QString& title : items) {
        auto* segment = new Segment(title, this);
        group->addButton(segment, int(mSegments.size()));
        mSegments.append(segment);
    }
    connect(group, &QButtonGroup::idClicked, this, &SegmentedControl::choose);
    setSelectedSegmentIndex(-1);
    layoutSegments();
}

QString SegmentedControl::titleForSegmentAtIndex(int index) const
{
    return index >= 0 && index < mSegments.size() ? mSegments.at(index)->text() : QString();
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    if (index < 0 || index >= mSegments.size()) index = -1;
    mSelected = index;
    const int stop = std::max(index, 0);
    for (int i = 0; i < mSegments.size(); ++i) {
        mSegments.at(i)->setChecked(i == index);
        // One Tab stop, as a radio group has: the selected segment (the first when none is).
        mSegments.at(i)->setFocusPolicy(i == stop ? Qt::TabFocus : Qt::NoFocus);
    }
    update();
}

QAbstractButton* SegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < mSegments.size() ? mSegments.at(index) : nullptr;
}

void SegmentedControl::choose(int index)
{
    const bool changed = index != mSelected;
    setSelectedSegmentIndex(index);  // a click toggled the button; put the selection right
    if (changed) Q_EMIT valueChanged();
}

void SegmentedControl::layoutSegments()
{
    const QRectF bounds = localBounds(this);
    const int count = int(mSegments.size());
    if (count == 0) return;
    const qreal width = bounds.width() / count;
    for (int i = 0; i < count; ++i)
        view::setFrame(mSegments.at(i), QRectF(i * width, 0, width, bounds.height()));
}

void SegmentedControl::resizeEvent(QResizeEvent* /*event*/)
{
    layoutSegments();
}

void SegmentedControl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    view::paintBackground(this, painter);
    const QRectF bounds = localBounds(this).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::max<qreal>(view::cornerRadius(this), 4);
    QPainterPath outline;
    outline.addRoundedRect(bounds, radius, radius);

    const int count = int(mSegments.size());
    if (mSelected >= 0 && count > 0) {
        const qreal width = bounds.width() / count;
        painter.save();
        painter.setClipPath(outline);
        painter.fillRect(
            QRectF(bounds.left() + mSelected * width, bounds.top(), width, bounds.height()),
            tintColor());
        painter.restore();
    }
    painter.setPen(QPen(tintColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    for (int i = 1; i < count; ++i) {
        const qreal x = bounds.left() + i * bounds.width() / count;
        painter.drawLine(QPointF(x, bounds.top()), QPointF(x, bounds.bottom()));
    }
}

// ---------------------------------------------------------------------------------------------

Toolbar::Toolbar(QWidget* parent) : QWidget(parent)
{
    view::setPaintsOwnBackground(this);
    view::setBackgroundColor(this, QColor(247, 247, 248));
    auto* row = new QHBoxLayout(this);
    const auto px = [](qreal points) { return int(std::lround(view::toPixels(points))); };
    row->setContentsMargins(px(8), 0, px(8), 0);
    row->setSpacing(px(4));
}

Button* Toolbar::addItem(const QString& title)
{
    auto* item = new Button(this);
    item->setText(title);
    item->setAccessibleName(title);
    item->setFocusPolicy(Qt::NoFocus);
    QFont titleFont = view::systemFont(17);
    item->setFont(titleFont);
    item->setMinimumWidth(item->sizeHint().width());
    static_cast<QHBoxLayout*>(layout())->addWidget(item);
    mItems.append(item);
    return item;
}

void Toolbar::addFlexibleSpace()
{
    static_cast<QHBoxLayout*>(layout())->addStretch(1);
}

void Toolbar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    view::drawInPoints(painter);
    view::paintBackground(this, painter);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawLine(QPointF(0, 0.5), QPointF(view::pointBounds(this).width(), 0.5));
}

// ---------------------------------------------------------------------------------------------
// Accessibility. Qt's own reading of a button acts on "Press" through a delayed click and on
// "Toggle" by flipping the checked state without a click, so a segment toggled that way would
// leave two segments checked and tell nobody. Here every action a screen reader can invoke on
// a button, a segment or a plain push button is exactly a click. Under a modal's backdrop, where
// no click reaches, a button offers no action and takes none.

namespace {

class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button, bool segment)
        : QAccessibleWidget(button, segment ? QAccessible::RadioButton : QAccessible::Button),
          mSegment(segment)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString answer = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && answer.isEmpty()) answer = button()->text();
        return answer;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (mSegment || button()->isCheckable()) {
            s.checkable = true;
            s.checked = button()->isChecked();
        }
        s.pressed = button()->isDown();
        return s;
    }

    QAccessible::Role role() const override
    {
        if (mSegment) return QAccessible::RadioButton;
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (acts()) {
            names << pressAction();
            if (mSegment || button()->isCheckable()) names << toggleAction();
        }
        return names << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction()) {
            if (acts()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    // Whether a click would reach the button now.
    bool acts() const { return widget()->isEnabled() && !ModalKeyboard::covers(widget()); }

    bool mSegment;
};

const char* const kRoleProperty = "parlanceAccessibleRole";

QAccessibleInterface* controlsAccessibleFactory(const QString& /*key*/, QObject* object)
{
    if (const QVariant role = object->property(kRoleProperty);
        role.isValid() && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object),
                                     QAccessible::Role(role.toInt()));
    if (auto* segment = dynamic_cast<Segment*>(object)) return new ButtonAccessible(segment, true);
    if (auto* button = dynamic_cast<Button*>(object)) return new ButtonAccessible(button, false);
    // The navigation bar's and the listening card's buttons.
    if (auto* button = qobject_cast<QPushButton*>(object))
        return new ButtonAccessible(button, false);
    if (auto* control = dynamic_cast<SegmentedControl*>(object))
        return new QAccessibleWidget(control, QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&controlsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    if (!widget) return;
    installControlAccessibility();
    if (widget->property(kRoleProperty) == QVariant(int(role))) return;
    widget->setProperty(kRoleProperty, int(role));
    // Qt keeps the first interface made for an object; the next question makes the new one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace platform
