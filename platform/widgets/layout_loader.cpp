/*
 * Builds widget trees from the bundle's Qt Designer layout files, making this layer's views
 * through a table of factories that QUiLoader consults by class name in createWidget. The
 * constructor fills the table with four views, and registerClass adds more. After a file loads at
 * a window scale other than 1, every widget's geometry and every explicitly set font is rescaled
 * from points.
 */
#include "platform/widgets/layout_loader.h"

#include <QFile>

#include "platform/core/bundle.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/view.h"

namespace platform {

LayoutLoader::LayoutLoader(QObject* parent) : QUiLoader(parent)
{
    registerClass(QStringLiteral("platform::PickerView"),
                  [](QWidget* parent) { return new PickerView(parent); });
    registerClass(QStringLiteral("platform::Label"),
                  [](QWidget* parent) { return new Label(parent); });
    registerClass(QStringLiteral("platform::Button"),
                  [](QWidget* parent) { return new Button(parent); });
    registerClass(QStringLiteral("platform::ImageView"),
                  [](QWidget* parent) { return new ImageView(parent); });
}

void LayoutLoader::registerClass(const QString& className, Factory factory)
{
    // insert replaces any factory already registered under the same name, so a later registration
    // wins.
    mFactories.insert(className, std::move(factory));
}

QWidget* LayoutLoader::loadLayout(const QString& name, QWidget* parent)
{
    const QString path = Bundle::main().pathForResource(name, QStringLiteral("ui"));
    // A null path means the bundle has no such resource; nothing is loaded.
    if (path.isNull()) return nullptr;
    return loadLayoutFile(path, parent);
}

QWidget* LayoutLoader::loadLayoutFile(const QString& path, QWidget* parent)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QWidget* top = load(&file, parent);
    if (top && view::scale() != 1) {
        // A layout's geometry and font sizes are points: drawn at the window's scale, as every
        // other view.
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        // findChildren does not include the object itself, so the top-level widget is added first
        // to be rescaled too.
        widgets.prepend(top);
        for (QWidget* widget : std::as_const(widgets)) {
            view::setFrame(widget, QRectF(widget->geometry()));
            // Only fonts the layout set itself are scaled; an inherited font already comes scaled
            // from its parent and would otherwise be scaled twice.
            if (!widget->testAttribute(Qt::WA_SetFont)) continue;
            QFont font = widget->font();
            // A point size is multiplied by the scale: 12 at scale 2 becomes 24. A pixel-sized
            // font is handed to view::setFontSize instead.
            if (font.pointSizeF() > 0) {
                font.setPointSizeF(font.pointSizeF() * view::scale());
            } else if (font.pixelSize() > 0) {
                view::setFontSize(font, font.pixelSize());
            }
            widget->setFont(font);
        }
    }
    return top;
}

QWidget* LayoutLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    const auto found = mFactories.constFind(className);
    // Class names with no registered factory fall back to QUiLoader's own widgets.
    if (found == mFactories.cend()) return QUiLoader::createWidget(className, parent, name);
    QWidget* widget = (*found)(parent);
    // The layout's object name is set here, so findChild by name works on the loaded tree.
    if (widget) widget->setObjectName(name);
    return widget;
}

}  // namespace platform
