/*
 * Builds and runs the alert. show adds it to a registry of visible alerts and builds a parentless
 * modal overlay holding an AlertCard named "alertCard", with one Button per title. updateTexts
 * finds the card by that name to refresh its texts and lay it out again, so setTitle and
 * setMessage redraw while the alert is shown and only store the text otherwise. A tap tells the
 * delegate, then dismisses. Dismissal hides the overlay and schedules its deletion at once, then
 * posts the didDismiss call and the alert's own deletion to a later pass of the main run loop.
 */
#include "alert_view.h"

#include <QLabel>
#include <QPainter>

#include "controls.h"
#include "modal_overlay.h"
#include "run_loop.h"
#include "view.h"

namespace platform {

namespace {

constexpr qreal kCardWidth = 270;
constexpr qreal kPadding = 16;
constexpr qreal kButtonHeight = 44;

// A function-local static holding each alert from show to dismissal or destruction, oldest first.
QList<AlertView*>& registry()
{
    static QList<AlertView*> alerts;
    return alerts;
}

// The white card in the middle of the backdrop; draws the hairlines between its buttons.
class AlertCard final : public QWidget {
public:
    explicit AlertCard(QWidget* parent) : QWidget(parent)
    {
        title = new QLabel(this);
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        title->setWordWrap(true);
        QFont bold = view::systemFont(17);
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        message = new QLabel(this);
        message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        message->setWordWrap(true);
        message->setFont(view::systemFont(14));
    }

    // Places the texts and the buttons (given by index; `cancelFirst` when index 0 is the cancel
    // button) and sizes the card to them.
    void layOut(const QList<Button*>& buttons, bool hasCancel)
    {
        // Layout starts at a top margin of 20, and each shown label adds its wrapped height plus
        // 6, with 12 more before the buttons. A title 22 tall and no message puts the buttons at
        // 20+22+6+12 = 60.
        qreal y = 20;
        const int textWidth = int(kCardWidth - 2 * kPadding);
        for (QLabel* label : {title, message}) {
            // Empty labels are hidden and take no space.
            label->setVisible(!label->text().isEmpty());
            if (label->text().isEmpty()) continue;
            const qreal height = label->heightForWidth(textWidth);
            view::setFrame(label, QRectF(kPadding, y, textWidth, height));
            y += height + 6;
        }
        y += 12;
        lines.clear();
        // Exactly two buttons always sit side by side, whether or not one is a cancel button.
        if (buttons.size() == 2) {
            // Side by side, the cancel button (index 0) on the left.
            lines.append(QLineF(0, y, kCardWidth, y));
            lines.append(QLineF(kCardWidth / 2, y, kCardWidth / 2, y + kButtonHeight));
            view::setFrame(buttons.at(0), QRectF(0, y, kCardWidth / 2, kButtonHeight));
            view::setFrame(buttons.at(1), QRectF(kCardWidth / 2, y, kCardWidth / 2, kButtonHeight));
            y += kButtonHeight;
        } else {
            // Stacked: the other buttons, then the cancel button at the foot.
            QList<Button*> order = buttons;
            // Only this local order moves the cancel button to the foot; m_buttons keeps index 0
            // as the cancel button.
            if (hasCancel && !order.isEmpty()) order.append(order.takeFirst());
            for (Button* button : order) {
                lines.append(QLineF(0, y, kCardWidth, y));
                view::setFrame(button, QRectF(0, y, kCardWidth, kButtonHeight));
                y += kButtonHeight;
            }
        }
        // With no buttons, 8 extra points of padding close the card.
        if (buttons.isEmpty()) y += 8;
        // The card is centred in the overlay: a 400×800 overlay and a card 200 tall give x 65 and
        // y 300.
        const QSizeF host = view::frame(parentWidget()).size();
        view::setFrame(
            this, QRectF((host.width() - kCardWidth) / 2, (host.height() - y) / 2, kCardWidth, y));
    }

    QLabel* title = nullptr;
    QLabel* message = nullptr;
    QList<QLineF> lines;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 250, 250));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
        for (const QLineF& line : lines) painter.drawLine(line);
    }
};

}  // namespace

// The cancel title takes index 0 and the others follow. A null cancel title means none, but an
// empty non-null one still counts.
AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                     QObject* parent)
    : QObject(parent), m_title(title), m_message(message)
{
    setDelegate(delegate);
    m_hasCancel = !cancelButtonTitle.isNull();
    if (m_hasCancel) m_buttonTitles.append(cancelButtonTitle);
    m_buttonTitles.append(otherButtonTitles);
}

AlertView::~AlertView()
{
    registry().removeAll(this);
    delete m_overlay.data();
}

void AlertView::setTitle(const QString& title)
{
    m_title = title;
    // Before show or after dismissal, updateTexts finds no overlay and only the stored text
    // changes.
    updateTexts();
}

void AlertView::setMessage(const QString& message)
{
    m_message = message;
    updateTexts();
}

AlertViewDelegate* AlertView::delegate() const { return m_delegate.get(); }

void AlertView::setDelegate(AlertViewDelegate* delegate)
{
    m_delegate.set(delegate);
}

int AlertView::firstOtherButtonIndex() const
{
    const int first = m_hasCancel ? 1 : 0;
    // With a cancel button, the first other index is 1, unless the cancel is the only title, in
    // which case 1 is not below 1 and the result is -1.
    return first < m_buttonTitles.size() ? first : -1;
}

QString AlertView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles.at(index) : QString();
}

Button* AlertView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void AlertView::show()
{
    if (m_visible) return;
    m_visible = true;
    registry().append(this);
    build();
}

void AlertView::build()
{
    // With no parent, the overlay lives until dismissal or the destructor deletes it.
    auto* overlay = new detail::ModalOverlay(nullptr);
    overlay->setAccessibleName(m_title.isEmpty() ? m_message : m_title);
    auto* card = new AlertCard(overlay);
    card->setObjectName(QStringLiteral("alertCard"));
    m_buttons.clear();
    for (int index = 0; index < m_buttonTitles.size(); ++index) {
        auto* button = new Button(card);
        button->setText(m_buttonTitles.at(index));
        button->setAccessibleName(m_buttonTitles.at(index));
        QFont font = view::systemFont(17);
        if (m_hasCancel && index == 0) font.setWeight(QFont::DemiBold);
        button->setFont(font);
        // The connection's context is the alert, so clicks stop reaching it once it is deleted.
        // The index is captured by value.
        connect(button, &QAbstractButton::clicked, this, [this, index] { tapButton(index); });
        m_buttons.append(button);
    }
    // m_overlay must be set before updateTexts, which returns early without it.
    m_overlay = overlay;
    updateTexts();
    overlay->present();
}

void AlertView::updateTexts()
{
    if (!m_overlay) return;
    // Depends on the object name set in build; findChild searches all descendants of the overlay.
    auto* card = m_overlay->findChild<AlertCard*>(QStringLiteral("alertCard"));
    card->title->setText(m_title);
    card->message->setText(m_message);
    card->layOut(m_buttons, m_hasCancel);
    card->update();
}

void AlertView::tapButton(int index)
{
    if (!m_visible || index < 0 || index >= m_buttonTitles.size()) return;
    // The delegate may delete or dismiss the alert inside clickedButtonAtIndex. The QPointer and
    // the m_visible check keep this call from touching a deleted alert or dismissing twice.
    const QPointer<AlertView> self(this);
    if (AlertViewDelegate* told = delegate()) told->clickedButtonAtIndex(this, index);
    if (self && m_visible) dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool /*animated*/)
{
    if (!m_visible) return;
    m_visible = false;
    registry().removeAll(this);
    // buttonAtIndex returns null once the alert is dismissed.
    m_buttons.clear();
    if (m_overlay) {
        // The tap that got here may still be running inside one of the overlay's buttons.
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    // Posting defers didDismiss and the self-deletion until after this call returns, as the header
    // promises. The index is captured for that later call.
    runloop::postToMainThread(this, [this, index] {
        if (AlertViewDelegate* told = delegate()) told->didDismissWithButtonIndex(this, index);
        deleteLater();
    });
}

QList<AlertView*> AlertView::visibleAlerts()
{
    // Returns a copy of the registry.
    return registry();
}

}  // namespace platform
