#pragma once

#include <functional>

#include <QHash>
#include <QString>
#include <QUiLoader>

namespace platform {

// Loads the layout files of the bundle (Qt Designer ".ui" files) at run time. Besides Qt's own
// widgets it makes this layer's views named in a layout ("platform::PickerView",
// "platform::Label", "platform::Button", "platform::ImageView") and any class registered with
// `registerClass`, so that a layout's top-level object can be a screen's own panel class whose
// slots the layout's buttons are connected to.
class LayoutLoader final : public QUiLoader {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    explicit LayoutLoader(QObject* parent = nullptr);

    void registerClass(const QString& className, Factory factory);

    // The top-level object of the bundle's layout file `name` (".ui" appended), owned by
    // `parent` if given; nullptr when the file is missing or yields no object.
    QWidget* loadLayout(const QString& name, QWidget* parent = nullptr);
    // The same for a layout file at `path`.
    QWidget* loadLayoutFile(const QString& path, QWidget* parent = nullptr);

    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;

private:
    QHash<QString, Factory> mFactories;
};

}  // namespace platform
