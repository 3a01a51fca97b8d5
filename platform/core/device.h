#pragma once

#include <optional>

#include <QList>
#include <QSizeF>
#include <QString>

namespace platform {

enum class Idiom { Unspecified, Phone, Pad };

// The device the app pretends to run on: the main screen's bounds in points, the user-interface
// idiom and the system version. Chosen once at start-up (--device, --system-version) and fixed
// for the run; the window has the screen's size.
struct DeviceProfile {
    QString name;
    QSizeF bounds;
    Idiom idiom = Idiom::Phone;
    QString systemVersion;

    bool isPad() const { return idiom != Idiom::Phone && idiom != Idiom::Unspecified; }

    // The named profiles offered on the command line; the first is the default.
    static const QList<DeviceProfile>& known();
    static std::optional<DeviceProfile> named(const QString& name);

    // The profile of this run (the default one until `setCurrent`).
    static const DeviceProfile& current();
    static void setCurrent(const DeviceProfile& profile);
};

// Numeric comparison of dotted version texts ("6.1.3" < "7.0" == "7"): negative, 0 or positive.
int compareVersions(const QString& a, const QString& b);

}  // namespace platform
