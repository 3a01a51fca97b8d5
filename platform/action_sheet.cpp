/*
 * Builds and runs the action sheet. Showing it adds it to a file-wide registry of visible sheets
 * and builds a modal overlay over the host. The overlay holds up to two rounded groups stacked up
 * from its foot: the title and other buttons in one, the cancel button alone in the other. A
 * button click goes through tapButton, which tells the delegate and then dismisses. Dismissal
 * hides the overlay, drops the sheet from the registry, and schedules both the overlay and the
 * sheet itself for deletion.
 */
#include "action_sheet.h"

#include <QLabel>
#include <QPainter>

#include "controls.h"
#include "modal_overlay.h"
#include "run_loop.h"
#include "view.h"

namespace platform {

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kButtonHeight = 44;

// A function-local static, so the list exists on first use. It holds each sheet from its show
// until its dismissal or destruction, in the order they were shown.
QList<ActionSheet*>& registry()
{
    static QList<ActionSheet*> sheets;
    return sheets;
}

// A rounded white group of rows with hairlines between them.
class SheetGroup final : public QWidget {
public:
    using QWidget::QWidget;
    // The y offsets of the hairlines, in the group's own coordinates. build adds one above each
    // other button that has the title or a button above it.
    QList<qreal> lines;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 250, 250));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
        for (qreal y : lines) painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
};

}  // namespace

// The cancel title goes last, so titles {"A","B"} with cancel "C" give A=0, B=1, C=2. A null
// cancel title means no cancel button, but an empty non-null one still makes one.
ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                         QObject* parent)
    : QObject(parent), m_title(title), m_buttonTitles(otherButtonTitles)
{
    m_delegate.set(delegate);
    m_hasCancel = !cancelButtonTitle.isNull();
    if (m_hasCancel) m_buttonTitles.append(cancelButtonTitle);
}

ActionSheet::~ActionSheet()
{
    registry().removeAll(this);
    // The overlay is held through a QPointer, so if it has already been deleted, data() is null
    // and this delete does nothing.
    delete m_overlay.data();
}

ActionSheetDelegate* ActionSheet::delegate() const { return m_delegate.get(); }

int ActionSheet::cancelButtonIndex() const
{
    // For example, two other titles plus a cancel give 3 titles, so the cancel index is 2.
    return m_hasCancel ? int(m_buttonTitles.size()) - 1 : -1;
}

QString ActionSheet::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles.at(index) : QString();
}

Button* ActionSheet::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void ActionSheet::showFromRect(const QRectF& rect, QWidget* view, bool /*animated*/)
{
    // A second show while visible is ignored, so no second overlay or registry entry is made.
    if (m_visible) return;
    m_fromRect = rect;
    m_visible = true;
    registry().append(this);
    build(view);
}

void ActionSheet::showInView(QWidget* view)
{
    // The rect covers the view's whole frame size from the origin; with no view it is an empty
    // rect.
    showFromRect(view ? QRectF(QPointF(0, 0), view::frame(view).size()) : QRectF(), view, true);
}

void ActionSheet::build(QWidget* host)
{
    auto* overlay = new detail::ModalOverlay(host);
    overlay->setAccessibleName(m_title);
    const QSizeF area = view::frame(overlay).size();
    // Groups span the overlay's width less kMargin on each side.
    const qreal width = area.width() - 2 * kMargin;

    const auto makeButton = [this](QWidget* parent, int index) {
        auto* button = new Button(parent);
        button->setText(m_buttonTitles.at(index));
        button->setAccessibleName(m_buttonTitles.at(index));
        QFont font = view::systemFont(20);
        if (index == cancelButtonIndex()) font.setWeight(QFont::DemiBold);
        button->setFont(font);
        connect(button, &QAbstractButton::clicked, this, [this, index] { tapButton(index); });
        return button;
    };

    m_buttons.clear();
    // The cancel title is last in m_buttonTitles, so the other buttons are the first `others`
    // titles.
    const int others = int(m_buttonTitles.size()) - (m_hasCancel ? 1 : 0);
    auto* group = new SheetGroup(overlay);
    qreal y = 0;
    if (!m_title.isEmpty()) {
        auto* title = new QLabel(m_title, group);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setFont(view::systemFont(13));
        title->setStyleSheet(QStringLiteral("color: #8f8f8f"));
        // The title is at least one button tall and wraps to the group width less 12 on each side.
        const qreal height = std::max<qreal>(kButtonHeight, title->heightForWidth(int(width) - 24));
        view::setFrame(title, QRectF(12, 0, width - 24, height));
        y = height;
    }
    for (int index = 0; index < others; ++index) {
        // A hairline is drawn only where something sits above, so the first button gets none when
        // there is no title.
        if (y > 0) group->lines.append(y);
        Button* button = makeButton(group, index);
        view::setFrame(button, QRectF(0, y, width, kButtonHeight));
        m_buttons.append(button);
        y += kButtonHeight;
    }
    // Example with an overlay 600 tall: the cancel group spans 548 to 592 and bottom becomes 540,
    // so the main group ends one margin above the cancel group.
    qreal bottom = area.height() - kMargin;
    if (m_hasCancel) {
        auto* cancelGroup = new SheetGroup(overlay);
        Button* cancel = makeButton(cancelGroup, cancelButtonIndex());
        view::setFrame(cancel, QRectF(0, 0, width, kButtonHeight));
        m_buttons.append(cancel);
        view::setFrame(cancelGroup, QRectF(kMargin, bottom - kButtonHeight, width, kButtonHeight));
        bottom -= kButtonHeight + kMargin;
    }
    view::setFrame(group, QRectF(kMargin, bottom - y, width, y));
    // With no title and no other buttons, y stays 0 and the empty group is hidden.
    group->setVisible(y > 0);

    m_overlay = overlay;
    overlay->present();
}

void ActionSheet::tapButton(int index)
{
    if (!m_visible || index < 0 || index >= m_buttonTitles.size()) return;
    // The delegate may delete or dismiss the sheet from inside its callback. The QPointer catches
    // deletion, and the m_visible check avoids a second dismissal.
    const QPointer<ActionSheet> self(this);
    if (ActionSheetDelegate* told = delegate()) told->clickedButtonAtIndex(this, index);
    if (self && m_visible) dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int /*index*/, bool /*animated*/)
{
    if (!m_visible) return;
    m_visible = false;
    registry().removeAll(this);
    // buttonAtIndex returns null from here on.
    m_buttons.clear();
    if (m_overlay) {
        // The tap that got here may still be running inside one of the overlay's buttons.
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    // The sheet deletes itself after every dismissal, so raw pointers to it go stale.
    deleteLater();
}

QList<ActionSheet*> ActionSheet::visibleSheets()
{
    // Returns a copy, so callers may iterate while sheets dismiss.
    return registry();
}

}  // namespace platform
