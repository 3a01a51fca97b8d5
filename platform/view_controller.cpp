/*
 * view() creates the controller's view lazily: on first use it calls loadView() and then
 * viewDidLoad(). The default view is an empty widget at the origin, sized to the current device's
 * bounds. The controller deletes the view on destruction if it still exists.
 */
#include "view_controller.h"

#include "device.h"
#include "view.h"

namespace platform {

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController() { delete m_view.data(); }

QWidget* ViewController::view()
{
    if (!m_view) {
        m_view = loadView();
        viewDidLoad();
    }
    return m_view;
}

QWidget* ViewController::loadView()
{
    auto* widget = new QWidget;
    const QSizeF bounds = DeviceProfile::current().bounds;
    view::setFrame(widget, QRectF(QPointF(0, 0), bounds));
    return widget;
}

void ViewController::setTitle(const QString& title)
{
    // An unchanged title emits nothing.
    if (m_title == title) return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

}  // namespace platform
