/*
 * Shows modal views over a window. Each presented ModalView joins a shared list and lays a dimming
 * overlay over its host window; the overlay accepts mouse presses and releases, so the widgets
 * beneath do not react. present() builds the overlay and a slot for each button title;
 * makeButton() fills a slot and routes its click through tapButton(), which reports the click and
 * then dismisses the view unless the handler already did. Dismissing removes the view from the
 * list, drops the overlay after the current event and ends in dismissed(), which deletes the view
 * later.
 */
#include "modal_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls.h"
#include "device.h"
#include "view.h"
#include "window.h"

namespace platform {

namespace detail {

namespace {
// Uses the preferred widget's top-level window, else the key window, else the active window; the
// result may be null.
QWidget* hostWindow(QWidget* preferred)
{
    if (preferred) return preferred->window();
    if (Window* key = Window::keyWindow()) return key;
    return QApplication::activeWindow();
}
}  // namespace

ModalOverlay::ModalOverlay(QWidget* host) : QWidget(hostWindow(host))
{
    setAttribute(Qt::WA_NoMousePropagation);
    // Without a parent the overlay covers the device's bounds.
    const QSizeF size =
        parentWidget() ? view::frame(parentWidget()).size() : DeviceProfile::current().bounds;
    view::setFrame(this, QRectF(QPointF(0, 0), size));
}

void ModalOverlay::present()
{
    show();
    raise();
}

void ModalOverlay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Alpha 102 of 255 is black at about 40% opacity.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

namespace {
QList<ModalView*>& registry()
{
    static QList<ModalView*> shown;
    return shown;
}
}  // namespace

ModalView::ModalView(QStringList buttonTitles, int cancelIndex, QObject* parent)
    : QObject(parent), m_buttonTitles(std::move(buttonTitles)), m_cancelIndex(cancelIndex)
{
}

ModalView::~ModalView()
{
    registry().removeAll(this);
    delete m_overlay.data();
}

QString ModalView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < m_buttonTitles.size() ? m_buttonTitles.at(index) : QString();
}

Button* ModalView::buttonAtIndex(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

QList<ModalView*> ModalView::visibleModals()
{
    return registry();
}

void ModalView::present(QWidget* host)
{
    if (m_visible) return;
    m_visible = true;
    registry().append(this);
    auto* overlay = new detail::ModalOverlay(host);
    // Slots start null, so buttonAtIndex gives null for a title whose button was not built.
    m_buttons = QList<Button*>(m_buttonTitles.size(), nullptr);
    m_overlay = overlay;
    buildContent(overlay);
    overlay->present();
}

Button* ModalView::makeButton(QWidget* parent, int index, const QFont& font)
{
    auto* button = new Button(parent);
    button->setText(m_buttonTitles.at(index));
    button->setAccessibleName(m_buttonTitles.at(index));
    button->setFont(font);
    connect(button, &QAbstractButton::clicked, this, [this, index] { tapButton(index); });
    m_buttons[index] = button;
    return button;
}

void ModalView::tapButton(int index)
{
    if (!m_visible || index < 0 || index >= m_buttonTitles.size()) return;
    // A clicked handler may delete this view; the QPointer shows whether it still exists before
    // dismissing.
    const QPointer<ModalView> self(this);
    clicked(index);
    if (self && m_visible) dismissWithClickedButtonIndex(index, true);
}

void ModalView::dismissWithClickedButtonIndex(int index, bool /*animated*/)
{
    if (!m_visible) return;
    m_visible = false;
    registry().removeAll(this);
    m_buttons.clear();
    if (m_overlay) {
        // The tap that got here may still be running inside one of the overlay's buttons.
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    dismissed(index);
}

void ModalView::dismissed(int /*index*/)
{
    deleteLater();
}

}  // namespace platform
