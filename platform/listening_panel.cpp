/*
 * Builds and shows a modal card over a host, holding a title, a sound-level meter, a wrapping
 * message and one button whose clicks reach buttonTapped. Each panel joins a process-wide list for
 * its lifetime, which visiblePanels hands out. The card and its widgets belong to the overlay, so
 * every accessor first checks m_overlay and answers empty, zero or nothing when there is no
 * overlay.
 */
#include "listening_panel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "modal_overlay.h"
#include "view.h"

namespace platform {

namespace {
// Holds panels in order of creation. A panel joins only once fully built and leaves when
// destroyed.
QList<ListeningPanel*>& shown()
{
    static QList<ListeningPanel*> panels;
    return panels;
}
constexpr qreal kCardWidth = 260;
constexpr qreal kCardHeight = 170;
}  // namespace

ListeningPanel::ListeningPanel(QWidget* host, const QPointF& centre, const QString& title)
{
    auto* overlay = new detail::ModalOverlay(host);
    m_overlay = overlay;
    QPointF at = centre;
    // centre is given in host coordinates, and a child host's point is converted to its window's
    // coordinates. With no host, the card sits in the middle of the overlay.
    if (host && host->window() != host) at = host->mapTo(host->window(), centre.toPoint());
    if (!host) at = view::frame(overlay).center();

    m_card = new QWidget(overlay);
    m_card->setObjectName(QStringLiteral("listeningCard"));
    m_card->setAutoFillBackground(true);
    QPalette palette = m_card->palette();
    palette.setColor(QPalette::Window, QColor(245, 245, 245));
    m_card->setPalette(palette);
    view::setCornerRadius(m_card, 10);
    view::setFrame(
        m_card, QRectF(at.x() - kCardWidth / 2, at.y() - kCardHeight / 2, kCardWidth, kCardHeight));

    auto* layout = new QVBoxLayout(m_card);
    m_title = new QLabel(title, m_card);
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_meter = new QProgressBar(m_card);
    m_meter->setRange(0, 100);
    m_meter->setTextVisible(false);
    m_meter->setAccessibleName(QStringLiteral("Sound level"));
    m_message = new QLabel(m_card);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_button = new QPushButton(QStringLiteral("Done"), m_card);
    m_button->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(m_title);
    layout->addWidget(m_meter);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &ListeningPanel::buttonTapped);

    overlay->present();
    shown().append(this);
}

ListeningPanel::~ListeningPanel()
{
    shown().removeAll(this);
    // Deleting the overlay takes the card and its widgets with it.
    delete m_overlay.data();
}

QString ListeningPanel::title() const
{
    return m_overlay ? m_title->text() : QString();
}
QString ListeningPanel::message() const
{
    return m_overlay ? m_message->text() : QString();
}
void ListeningPanel::setMessage(const QString& message)
{
    if (!m_overlay) return;
    m_message->setText(message);
    m_message->setAccessibleName(message);
    // The card grows about its centre to show the whole message, up to the window's height.
    const QRectF frame = view::frame(m_card);
    const int wanted = m_card->layout()->heightForWidth(int(kCardWidth));
    // For example, a message needing 300 in an overlay 250 high gives a limit of 230 and a height
    // of 230, while a message needing 120 gets the 170 minimum. An overlay with no height yet caps
    // nothing. The card's x and vertical centre are kept.
    const qreal limit = m_overlay->height() > 0 ? m_overlay->height() - 20.0 : wanted;
    const qreal height = qBound(kCardHeight, qreal(wanted), qMax(kCardHeight, limit));
    view::setFrame(m_card, QRectF(frame.x(), frame.center().y() - height / 2, kCardWidth, height));
}
void ListeningPanel::setLevel(qreal level)
{
    // A level of 0.42 shows 42. Values outside 0 to 1 are clamped, so 1.5 shows 100.
    if (m_overlay) m_meter->setValue(qBound(0, int(level * 100), 100));
}
int ListeningPanel::levelPercent() const
{
    return m_overlay ? m_meter->value() : 0;
}
QString ListeningPanel::buttonTitle() const
{
    return m_overlay ? m_button->text() : QString();
}
void ListeningPanel::setButtonTitle(const QString& title)
{
    if (!m_overlay) return;
    m_button->setText(title);
    m_button->setAccessibleName(title);
}
void ListeningPanel::setButtonEnabled(bool enabled)
{
    if (m_overlay) m_button->setEnabled(enabled);
}
void ListeningPanel::tapButton()
{
    // Acts like a user tap: a disabled button ignores it, and click reaches buttonTapped through
    // the clicked connection.
    if (m_overlay && m_button->isEnabled()) m_button->click();
}

QList<ListeningPanel*> ListeningPanel::visiblePanels()
{
    return shown();
}

}  // namespace platform
