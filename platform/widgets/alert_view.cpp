/*
 * Shows a modal alert through ModalView. The button titles are passed with the cancel title first,
 * at index 0, when there is one. buildContent() puts an AlertCard into the overlay, makes one
 * button per index and lays them out through updateTexts(). Clicks go straight to the delegate.
 * Dismissal reaches the delegate from a posted call, after which the alert deletes itself.
 */
#include "platform/widgets/alert_view.h"

#include <QLabel>

#include "platform/core/run_loop.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

// The card is 270 wide, so each text label gets 270 - 2 * 16 = 238.
constexpr qreal kCardWidth = 270;
constexpr qreal kPadding = 16;
constexpr qreal kButtonHeight = 44;

// The white card in the middle of the backdrop; draws the hairlines between its buttons.
class AlertCard final : public detail::ModalCard {
public:
    explicit AlertCard(QWidget* parent) : ModalCard(parent)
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

    // Places the texts and the buttons (given by index; `hasCancel` when index 0 is the cancel
    // button) and sizes the card to them.
    void layOut(const QList<Button*>& buttons, bool hasCancel)
    {
        // Take a title 22 high, a message 36 high and two buttons. The title runs from 20 and
        // moves y to 48, and the message moves it to 90. The gap brings y to 102, the buttons fill
        // 102 to 146, and the card is 146 high. On a 320 x 480 host it sits at (25, 167).
        qreal y = 20;
        const int textWidth = int(kCardWidth - 2 * kPadding);
        for (QLabel* label : {title, message}) {
            label->setVisible(!label->text().isEmpty());
            if (label->text().isEmpty()) continue;
            const qreal height = label->heightForWidth(textWidth);
            view::setFrame(label, QRectF(kPadding, y, textWidth, height));
            y += height + 6;
        }
        y += 12;
        lines.clear();
        // In the two-button case index 0 goes on the left whether or not it is a cancel button;
        // hasCancel only matters when the buttons are stacked.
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
            // Moving index 0 to the end puts the cancel button at the foot while each button keeps
            // its own index.
            if (hasCancel && !order.isEmpty()) order.append(order.takeFirst());
            for (Button* button : order) {
                lines.append(QLineF(0, y, kCardWidth, y));
                view::setFrame(button, QRectF(0, y, kCardWidth, kButtonHeight));
                y += kButtonHeight;
            }
        }
        // Without buttons, this adds a bottom margin under the texts.
        if (buttons.isEmpty()) y += 8;
        const QSizeF host = view::frame(parentWidget()).size();
        view::setFrame(
            this, QRectF((host.width() - kCardWidth) / 2, (host.height() - y) / 2, kCardWidth, y));
    }

    QLabel* title = nullptr;
    QLabel* message = nullptr;
};

}  // namespace

namespace {
QStringList alertButtonTitles(const QString& cancelButtonTitle, const QStringList& others)
{
    QStringList titles;
    // Only a null title means no cancel button; an empty but non-null title still makes one at
    // index 0.
    if (!cancelButtonTitle.isNull()) titles.append(cancelButtonTitle);
    titles.append(others);
    return titles;
}
}  // namespace

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                     QObject* parent)
    : ModalView(alertButtonTitles(cancelButtonTitle, otherButtonTitles),
                cancelButtonTitle.isNull() ? -1 : 0, parent),
      mTitle(title),
      mMessage(message)
{
    setDelegate(delegate);
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const QString& title)
{
    mTitle = title;
    updateTexts();
}

void AlertView::setMessage(const QString& message)
{
    mMessage = message;
    updateTexts();
}

AlertViewDelegate* AlertView::delegate() const
{
    return mDelegate.get();
}

void AlertView::setDelegate(AlertViewDelegate* delegate)
{
    mDelegate.set(delegate);
}

int AlertView::firstOtherButtonIndex() const
{
    // The first other button follows the cancel button when there is one. With a cancel button and
    // no others, the result is 1, which is not below the count of 1, so -1 is returned.
    const int first = cancelButtonIndex() == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::show()
{
    present(nullptr);
}

void AlertView::buildContent(detail::ModalOverlay* overlay)
{
    // Screen readers get the title, or the message when the title is empty.
    overlay->setAccessibleName(mTitle.isEmpty() ? mMessage : mTitle);
    auto* card = new AlertCard(overlay);
    card->setObjectName(QStringLiteral("alertCard"));
    for (int index = 0; index < numberOfButtons(); ++index) {
        QFont font = view::systemFont(17);
        if (index == cancelButtonIndex()) font.setWeight(QFont::DemiBold);
        makeButton(card, index, font);
    }
    updateTexts();
}

void AlertView::updateTexts()
{
    // Before the overlay exists, the texts are only stored; buildContent() applies them later.
    if (!overlay()) return;
    auto* card = overlay()->findChild<AlertCard*>(QStringLiteral("alertCard"));
    card->title->setText(mTitle);
    card->message->setText(mMessage);
    card->layOut(buttons(), cancelButtonIndex() == 0);
    card->update();
}

void AlertView::clicked(int index)
{
    if (AlertViewDelegate* told = delegate()) told->clickedButtonAtIndex(this, index);
}

void AlertView::dismissed(int index)
{
    // The delegate hears of the dismissal from a later pass of the main loop, and the alert is
    // deleted only after that.
    runloop::postToMainThread(this, [this, index] {
        if (AlertViewDelegate* told = delegate()) told->didDismissWithButtonIndex(this, index);
        deleteLater();
    });
}

QList<AlertView*> AlertView::visibleAlerts()
{
    return visibleOfKind<AlertView>();
}

}  // namespace platform
