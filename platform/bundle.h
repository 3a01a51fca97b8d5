#pragma once

#include <QPixmap>
#include <QString>

namespace platform {

// The app's resource bundle: one flat folder of resources (images, layouts, string tables, the
// sentence database), found at PARLANCE_RESOURCE_DIR, else beside the build, else in the
// installed share folder.
class Bundle final {
public:
    static Bundle& main();
    explicit Bundle(QString directory);

    const QString& directory() const { return m_dir; }
    // The path of the resource `name`.`type` (type may be empty), or a null text when absent.
    QString pathForResource(const QString& name, const QString& type) const;
    // The image of a file name such as "mic.png"; a null pixmap when absent.
    QPixmap imageNamed(const QString& fileName) const;

    // Points the main bundle elsewhere (tests).
    static void setMainDirectory(const QString& directory);

private:
    QString m_dir;
};

}  // namespace platform
