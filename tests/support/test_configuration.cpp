/*
 * Keeps every key/value pair a test has set and writes all of them into the services group of a
 * fresh INI file on each change; the configuration object is then read again from that file.
 */
#include "test_configuration.h"

#include <QFile>
#include <QSettings>

namespace testsupport {

TestConfiguration::TestConfiguration(const ConfigurationValues& values)
    : mConfiguration(app_config::configurationAt(write(values)))
{
}

QString TestConfiguration::write(const ConfigurationValues& values)
{
    for (const auto& [key, value] : values) {
        const auto same = [wanted = key](const auto& entry) { return entry.first == wanted; };
        // A key that is set again drops its earlier pair and is appended anew, so each key appears
        // once and the latest value wins; for example, setting A=1 and then A=2 leaves only A=2,
        // at the end.
        mValues.removeIf(same);
        mValues.append({key, value});
    }
    const QString path = mDir.filePath(QStringLiteral("parlance.conf"));
    QFile::remove(path);
    {
        // Through QSettings, so that values with commas, quotes or spaces come back as written.
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("services"));
        for (const auto& [key, value] : mValues) settings.setValue(QString::fromLatin1(key), value);
        settings.endGroup();
        // The settings object is destroyed at the end of this scope, before the path goes back to
        // configurationAt.
        settings.sync();
    }
    return path;
}

void TestConfiguration::set(const ConfigurationValues& values)
{
    mConfiguration = app_config::configurationAt(write(values));
}

}  // namespace testsupport
