/*
 * Keeps this run's device profile in a function-local static copied from the first known profile
 * on first use. setCurrent overwrites that copy, so references already taken from current() see
 * the change. named() searches the fixed profile list by exact name. compareVersions compares
 * dotted versions field by field as integers.
 */
#include "platform/core/device.h"

#include <optional>

namespace platform {

namespace {
DeviceProfile& currentProfile()
{
    static DeviceProfile profile = DeviceProfile::known().first();
    return profile;
}
}  // namespace

const QList<DeviceProfile>& DeviceProfile::known()
{
    static const QList<DeviceProfile> profiles{
        {QStringLiteral("phone"), {375, 667}, Idiom::Phone, QStringLiteral("7.1")},
        {QStringLiteral("phone-small"), {320, 480}, Idiom::Phone, QStringLiteral("7.1")},
        {QStringLiteral("phone-tall"), {320, 568}, Idiom::Phone, QStringLiteral("7.1")},
        {QStringLiteral("phone-plus"), {414, 736}, Idiom::Phone, QStringLiteral("7.1")},
        {QStringLiteral("tablet"), {768, 1024}, Idiom::Pad, QStringLiteral("7.1")},
    };
    return profiles;
}

std::optional<DeviceProfile> DeviceProfile::named(const QString& name)
{
    for (const auto& profile : known())
        if (profile.name == name) return profile;
    return std::nullopt;
}

const DeviceProfile& DeviceProfile::current() { return currentProfile(); }

void DeviceProfile::setCurrent(const DeviceProfile& profile) { currentProfile() = profile; }

int compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    // A missing field counts as 0, so "7" equals "7.0". A non-numeric field also reads as 0, since
    // toLongLong gives 0 on failure. Example: "6.1.3" against "7" compares 6 with 7 and gives -1.
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace platform
