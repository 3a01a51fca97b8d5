/*
 * Builds a screen's view on first use and deletes it with the screen; a title change emits only
 * when the text differs.
 */
#include "platform/widgets/view_controller.h"

#include "platform/core/device.h"
#include "platform/widgets/view.h"

namespace platform {

ViewController::ViewController(QObject* parent) : QObject(parent) {}

ViewController::~ViewController()
{
    delete mView.data();
}

QWidget* ViewController::view()
{
    if (!mView) {
        // A view deleted elsewhere leaves the guarded pointer null, so the next call builds and
        // loads it again.
        mView = loadView();
        viewDidLoad();
    }
    return mView;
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
    if (mTitle == title) return;
    mTitle = title;
    Q_EMIT titleChanged(title);
}

}  // namespace platform
