#include "platform/widgets/modal/alert_view.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/core/run_loop.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

constexpr qreal kCardWidth = 270;
constexpr qreal kPadding = 16;
constexpr qreal kButtonHeight = 44;
// The card keeps this far from the edges of its window.
constexpr qreal kWindowMargin = 10;

QLabel* makeTextLabel(QWidget* parent, const QFont& font)
{
    auto* label = new QLabel(parent);
    // Titles and messages come from servers, stores and recognisers: shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// The white card in the middle of the backdrop: the title and the message in a scrolling area,
// the buttons below it, always in sight; draws the hairlines between its buttons.
class AlertCard final : public detail::ModalCard {
public:
    explicit AlertCard(QWidget* parent) : ModalCard(parent)
    {
        texts = new QScrollArea(this);
        texts->setObjectName(QStringLiteral("alertTexts"));
        texts->setFrameShape(QFrame::NoFrame);
        texts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        texts->setFocusPolicy(Qt::NoFocus);
        texts->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        content->setAutoFillBackground(false);
        QFont bold = view::systemFont(17);
        bold.setWeight(QFont::DemiBold);
        title = makeTextLabel(content, bold);
        message = makeTextLabel(content, view::systemFont(14));
        texts->setWidget(content);
    }

    // Places the texts and the buttons (given by index; `hasCancel` when index 0 is the cancel
    // button) and sizes the card to them, inside its window: texts too long for it scroll.
    void layOut(const QList<Button*>& buttons, bool hasCancel)
    {
        const QSizeF host = view::frame(parentWidget()).size();
        const qreal width = std::min(kCardWidth, host.width() - 2 * kWindowMargin);
        const int textWidth = int(width - 2 * kPadding);

        // The texts laid out in `lineWidth`; answers their height.
        const auto layTexts = [this](int lineWidth) {
            qreal height = 0;
            for (QLabel* label : {title, message}) {
                label->setVisible(!label->text().isEmpty());
                if (label->text().isEmpty()) continue;
                const qreal own =
                    label->heightForWidth(int(std::lround(view::toPixels(lineWidth)))) /
                    view::scale();
                view::setFrame(label, QRectF(0, height, lineWidth, own));
                height += own + 6;
            }
            view::setFrame(texts->widget(), QRectF(0, 0, lineWidth, height));
            return height;
        };
        qreal textHeight = layTexts(textWidth);

        // Two buttons sit side by side when both titles fit in half the card; otherwise every
        // button takes a row of its own, its title shrunk or broken into lines to show whole.
        const bool sideBySide =
            buttons.size() == 2 &&
            std::all_of(buttons.cbegin(), buttons.cend(), [width](const Button* button) {
                return detail::titleFits(button->text(), button->font(), width / 2);
            });
        QList<Button*> order = buttons;
        if (!sideBySide && hasCancel && !order.isEmpty()) order.append(order.takeFirst());
        QList<qreal> heights;
        qreal buttonsHeight = 0;
        for (Button* button : order) {
            const qreal height =
                sideBySide ? kButtonHeight : detail::fitButtonTitle(button, width, kButtonHeight);
            heights.append(height);
            if (!sideBySide || heights.size() == 1) buttonsHeight += height;
        }

        const qreal top = 20;
        const qreal below = buttons.isEmpty() ? 8 : 12;
        const qreal room = host.height() - 2 * kWindowMargin - top - below - buttonsHeight;
        const qreal shown =
            std::max<qreal>(std::min(textHeight, room), std::min<qreal>(textHeight, 60));
        const bool scrolls = shown < textHeight;
        view::setFrame(texts, QRectF(kPadding, top, textWidth, shown));
        // A message that scrolls shows its scroll bar beside the lines, and can be reached and
        // scrolled from the keyboard.
        texts->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
        texts->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (scrolls)
            layTexts(textWidth - int(std::ceil(texts->verticalScrollBar()->sizeHint().width() /
                                               view::scale())));
        texts->setAccessibleName(scrolls ? message->text() : QString());

        qreal y = top + shown + below;
        lines.clear();
        if (sideBySide) {
            // The cancel button (index 0) on the left.
            lines.append(QLineF(0, y, width, y));
            lines.append(QLineF(width / 2, y, width / 2, y + kButtonHeight));
            view::setFrame(buttons.at(0), QRectF(0, y, width / 2, kButtonHeight));
            view::setFrame(buttons.at(1), QRectF(width / 2, y, width / 2, kButtonHeight));
            y += kButtonHeight;
        } else {
            // Stacked: the other buttons, then the cancel button at the foot; Tab follows them
            // down.
            for (qsizetype i = 1; i < order.size(); ++i)
                QWidget::setTabOrder(order.at(i - 1), order.at(i));
            for (qsizetype i = 0; i < order.size(); ++i) {
                lines.append(QLineF(0, y, width, y));
                view::setFrame(order.at(i), QRectF(0, y, width, heights.at(i)));
                y += heights.at(i);
            }
        }
        if (buttons.isEmpty()) y += 8;
        view::setFrame(this, QRectF((host.width() - width) / 2,
                                    std::max(0.0, (host.height() - y) / 2), width, y));
    }

    QScrollArea* texts = nullptr;
    QLabel* title = nullptr;
    QLabel* message = nullptr;
};

}  // namespace

namespace {
QStringList alertButtonTitles(const QString& cancelButtonTitle, const QStringList& others)
{
    QStringList titles;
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
    const int first = cancelButtonIndex() == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::show()
{
    present(nullptr);
}

void AlertView::buildContent(detail::ModalOverlay* overlay)
{
    // Announced whole: an alert named by its title, its message as the description.
    setAccessibleRole(overlay, QAccessible::AlertMessage);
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
    if (!overlay()) return;
    auto* card = overlay()->findChild<AlertCard*>(QStringLiteral("alertCard"));
    card->title->setText(mTitle);
    card->message->setText(mMessage);
    overlay()->setAccessibleName(mTitle.isEmpty() ? mMessage : mTitle);
    overlay()->setAccessibleDescription(mTitle.isEmpty() ? QString() : mMessage);
    card->layOut(buttons(), cancelButtonIndex() == 0);
    card->update();
}

void AlertView::clicked(int index)
{
    if (AlertViewDelegate* told = delegate()) told->clickedButtonAtIndex(this, index);
}

void AlertView::dismissed(int index)
{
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
