/*
 * Supplies the layers behind modal popups and the base class that manages them. ModalOverlay is a
 * dimmed layer covering the host window that swallows mouse presses and releases, and ModalCard is
 * the light rounded panel drawn on it. ModalView keeps a shared list of shown modals; present
 * builds the overlay, sizes the button slots and calls buildContent, whose makeButton calls route
 * taps to tapButton. A tap reports clicked, then dismisses unless the handler already did, and
 * dismissal removes the overlay and schedules the view's deletion.
 */
#include "platform/widgets/modal_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "platform/core/device.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform {

namespace detail {

void ModalCard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    painter.setPen(QPen(QColor(0, 0, 0, 50), 0.5));
    for (const QLineF& line : lines) painter.drawLine(line);
}

namespace {
// Falls back from the given widget's window to the key window, then to the active window; the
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
    // With no window to attach to, the overlay takes the device's bounds.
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
    // Alpha 102 of 255 dims what is under the overlay by about 40 percent.
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    // Accepted presses and releases stop here, so the content under the dim never sees a click.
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
    : QObject(parent), mButtonTitles(std::move(buttonTitles)), mCancelIndex(cancelIndex)
{
}

ModalView::~ModalView()
{
    // Removing the entry here keeps visibleModals from ever listing a deleted modal.
    registry().removeAll(this);
    delete mOverlay.data();
}

QString ModalView::buttonTitleAtIndex(int index) const
{
    return index >= 0 && index < mButtonTitles.size() ? mButtonTitles.at(index) : QString();
}

Button* ModalView::buttonAtIndex(int index) const
{
    return index >= 0 && index < mButtons.size() ? mButtons.at(index) : nullptr;
}

QList<ModalView*> ModalView::visibleModals()
{
    return registry();
}

void ModalView::present(QWidget* host)
{
    if (mVisible) return;
    mVisible = true;
    registry().append(this);
    auto* overlay = new detail::ModalOverlay(host);
    // One null slot per title, so makeButton can store each button at its own index.
    mButtons = QList<Button*>(mButtonTitles.size(), nullptr);
    mOverlay = overlay;
    buildContent(overlay);
    overlay->present();
}

Button* ModalView::makeButton(QWidget* parent, int index, const QFont& font)
{
    auto* button = new Button(parent);
    button->setText(mButtonTitles.at(index));
    button->setAccessibleName(mButtonTitles.at(index));
    button->setFont(font);
    connect(button, &QAbstractButton::clicked, this, [this, index] { tapButton(index); });
    mButtons[index] = button;
    return button;
}

void ModalView::tapButton(int index)
{
    if (!mVisible || index < 0 || index >= mButtonTitles.size()) return;
    // The handler may dismiss or delete this modal, so both its existence and its visibility are
    // checked again before dismissing.
    const QPointer<ModalView> self(this);
    clicked(index);
    if (self && mVisible) dismissWithClickedButtonIndex(index, true);
}

void ModalView::dismissWithClickedButtonIndex(int index, bool /*animated*/)
{
    // A second dismissal, such as the tap path after the handler has already dismissed, is
    // ignored.
    if (!mVisible) return;
    mVisible = false;
    registry().removeAll(this);
    mButtons.clear();
    if (mOverlay) {
        // The tap that got here may still be running inside one of the overlay's buttons.
        mOverlay->hide();
        mOverlay->deleteLater();
        mOverlay = nullptr;
    }
    dismissed(index);
}

void ModalView::dismissed(int /*index*/)
{
    deleteLater();
}

}  // namespace platform
