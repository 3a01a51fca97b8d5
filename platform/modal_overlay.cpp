#include "modal_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "device.h"
#include "view.h"
#include "window.h"

namespace platform::detail {

namespace {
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

}  // namespace platform::detail
