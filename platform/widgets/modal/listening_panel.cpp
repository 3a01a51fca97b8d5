/*
 * Puts a speech-listening card on a dimmed ModalOverlay: a bold title, a LevelMeter, a wrapping
 * message and one button, stacked in a vertical layout. The constructor centres the card on a
 * point mapped into the window, shows the overlay, adds the panel to a static list read by
 * visiblePanels, and gives the keyboard to a ModalKeyboard whose Escape emits cancelRequested and
 * whose Enter calls tapButton. Each accessor first checks the QPointer to the overlay. Once the
 * overlay widget is gone, getters answer empty values and setters do nothing. The destructor gives
 * the keyboard back before it deletes the overlay.
 */
#include "platform/widgets/modal/listening_panel.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {
// Panels that have been constructed and not yet destroyed, in construction order. The constructor
// appends to it and the destructor removes from it.
QList<ListeningPanel*>& shown()
{
    static QList<ListeningPanel*> panels;
    return panels;
}
// Card size in points, centred on the given point: a centre of (200, 300) gives a card from x 70
// to 330 and from y 215 to 385.
constexpr qreal kCardWidth = 260;
constexpr qreal kCardHeight = 170;

// The sound level as a row of short bars, lit from the left as the level rises (green, the last
// few amber), the others a quiet grey on the card: it reads as a level meter, not as a field to
// type in. To assistive technology it stays what it is, a progress bar whose value is the level
// in per cent.
class LevelMeter final : public QProgressBar {
public:
    // Of the 20 bars, the last 4 (indexes 16 to 19) are drawn amber when lit.
    static constexpr int kBars = 20;
    static constexpr int kLoudBars = 4;
    static constexpr qreal kGap = 3;
    static constexpr int kHeight = 14;

    explicit LevelMeter(QWidget* parent) : QProgressBar(parent)
    {
        setRange(0, 100);
        setTextVisible(false);
        setFixedHeight(kHeight);
    }

    // How many bars the level lights: any sound lights the first.
    int litBars() const
    {
        // Scales the value to 20 bars and rounds up. On the 0 to 100 range, 37 gives 37 × 20 / 100
        // = 7.4, so 8 bars; 100 gives 20. The clamp keeps a value beyond the maximum at 20.
        const int span = maximum() - minimum();
        if (span <= 0 || value() <= minimum()) return 0;
        return std::clamp(int(std::ceil(qreal(value() - minimum()) * kBars / span)), 1, kBars);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // The painter draws in points, so the widget's rect is converted to points before the bars
        // are measured.
        view::drawInPoints(painter);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF bounds = view::toPoints(QRectF(rect()));
        // Width of each bar: the 19 gaps of 3 points are taken off, and the rest is shared by 20
        // bars. A meter 236 points wide gives (236 − 57) / 20 = 8.95 points per bar. A meter too
        // narrow even for the gaps draws nothing.
        const qreal width = (bounds.width() - kGap * (kBars - 1)) / kBars;
        if (width <= 0) return;
        const int lit = litBars();
        for (int i = 0; i < kBars; ++i) {
            QColor colour(200, 205, 214);
            if (i < lit)
                colour = i < kBars - kLoudBars ? QColor(40, 170, 80) : QColor(235, 150, 20);
            painter.setBrush(colour);
            painter.drawRoundedRect(QRectF(i * (width + kGap), 0, width, bounds.height()), 2, 2);
        }
    }
};
}  // namespace

ListeningPanel::ListeningPanel(QWidget* host, const QPointF& centre, const QString& title)
{
    auto* overlay = new detail::ModalOverlay(host);
    mOverlay = overlay;
    // A dialog named by its title, its message as the description.
    setAccessibleRole(overlay, QAccessible::Dialog);
    overlay->setAccessibleName(localized(title));
    // The overlay covers the host's window, so a centre in host coordinates is turned into pixels,
    // mapped into the window and turned back into points. A host that is itself the window needs
    // no mapping.
    QPointF at = centre;
    if (host && host->window() != host)
        at = view::toPoints(
            host->mapTo(host->window(), view::pixelRect(QRectF(centre, QSizeF())).topLeft()));
    // Without a host, the overlay stands in whatever window ModalOverlay picked, and the card sits
    // at its middle.
    if (!host) at = view::frame(overlay).center();

    mCard = new QWidget(overlay);
    mCard->setObjectName(QStringLiteral("listeningCard"));
    mCard->setAutoFillBackground(true);
    QPalette palette = mCard->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 245));
    mCard->setPalette(palette);
    view::setCornerRadius(mCard, 10);
    view::setFrame(
        mCard, QRectF(at.x() - kCardWidth / 2, at.y() - kCardHeight / 2, kCardWidth, kCardHeight));

    auto* layout = new QVBoxLayout(mCard);
    mTitle = new QLabel(mCard);
    mTitle->setTextFormat(Qt::PlainText);
    mTitle->setText(localized(title));
    mTitle->setAlignment(Qt::AlignCenter);
    QFont bold = mTitle->font();
    bold.setBold(true);
    mTitle->setFont(bold);
    mMeter = new LevelMeter(mCard);
    mMeter->setAccessibleName(localized(QStringLiteral("Sound level")));
    mMessage = new QLabel(mCard);
    // The recogniser's own words (an error from its server) are shown as they are.
    mMessage->setTextFormat(Qt::PlainText);
    mMessage->setAlignment(Qt::AlignCenter);
    mMessage->setWordWrap(true);
    installControlAccessibility();
    mButton = new QPushButton(localized(QStringLiteral("Done")), mCard);
    mButton->setAccessibleName(localized(QStringLiteral("Done")));
    layout->addWidget(mTitle);
    layout->addWidget(mMeter);
    layout->addWidget(mMessage, 1);
    layout->addWidget(mButton);
    connect(mButton, &QPushButton::clicked, this, &ListeningPanel::buttonTapped);

    // The overlay is shown before the keyboard is taken. The focus chain lists only visible
    // widgets, so the button could not get the focus while the overlay was hidden.
    overlay->present();
    shown().append(this);
    // The callbacks capture this. The keyboard is owned by the panel and is reset first in the
    // destructor.
    mKeyboard = std::make_unique<ModalKeyboard>(
        overlay, [this] { emit cancelRequested(); }, [this] { tapButton(); });
    mKeyboard->take(mButton);
}

ListeningPanel::~ListeningPanel()
{
    // The keyboard goes first, while the overlay still exists, so the focus returns to the widget
    // that had it before the panel. Deleting a null pointer does nothing, so an overlay already
    // destroyed with its window is skipped.
    mKeyboard.reset();
    shown().removeAll(this);
    delete mOverlay.data();
}

QString ListeningPanel::title() const
{
    // These getters read the child widgets only while the overlay, their owner, still exists.
    return mOverlay ? mTitle->text() : QString();
}
void ListeningPanel::setTitle(const QString& title)
{
    if (!mOverlay) return;
    mTitle->setText(localized(title));
    mTitle->setAccessibleName(localized(title));
    mOverlay->setAccessibleName(localized(title));
}
QString ListeningPanel::message() const
{
    return mOverlay ? mMessage->text() : QString();
}
void ListeningPanel::setMessage(const QString& message)
{
    if (!mOverlay) return;
    mMessage->setText(localized(message));
    mMessage->setAccessibleName(message);
    mOverlay->setAccessibleDescription(localized(message));
    // The card grows about its centre to show the whole message, up to the window's height.
    const QRectF frame = view::frame(mCard);
    const qreal wanted =
        mCard->layout()->heightForWidth(int(std::lround(view::toPixels(kCardWidth)))) /
        view::scale();
    const qreal shownHeight = mOverlay->height() / view::scale();
    const qreal limit = shownHeight > 0 ? shownHeight - 20.0 : wanted;
    // With a layout wanting 240 points and an overlay 600 points high, the limit is 580 and the
    // height is 240. With an overlay of height 0, the limit is the wanted height, so nothing caps
    // it. In a window shorter than 190 points, the card stays at 170.
    const qreal height = qBound(kCardHeight, wanted, qMax(kCardHeight, limit));
    view::setFrame(mCard, QRectF(frame.x(), frame.center().y() - height / 2, kCardWidth, height));
}
void ListeningPanel::setLevel(qreal level)
{
    // Scales and truncates: 0.456 gives 45. Below 0 gives 0, above 1 gives 100.
    if (mOverlay) mMeter->setValue(qBound(0, int(level * 100), 100));
}
int ListeningPanel::levelPercent() const
{
    return mOverlay ? mMeter->value() : 0;
}
QString ListeningPanel::buttonTitle() const
{
    return mOverlay ? mButton->text() : QString();
}
void ListeningPanel::setButtonTitle(const QString& title)
{
    if (!mOverlay) return;
    mButton->setText(localized(title));
    mButton->setAccessibleName(localized(title));
}
void ListeningPanel::setButtonEnabled(bool enabled)
{
    if (mOverlay) mButton->setEnabled(enabled);
}
void ListeningPanel::tapButton()
{
    // A disabled button is not clicked, so no buttonTapped is emitted. click() emits clicked,
    // which the constructor forwards as buttonTapped.
    if (mOverlay && mButton->isEnabled()) mButton->click();
}

QList<ListeningPanel*> ListeningPanel::visiblePanels()
{
    return shown();
}

}  // namespace platform
