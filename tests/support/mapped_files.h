#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace testsupport {

// The names of the files a process has mapped (its shared libraries among them), each once, from
// /proc/<pid>/maps; `pid` 0 is this process.
inline QStringList mappedFileNames(qint64 pid = 0)
{
    QFile maps(pid ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if (!names.contains(name)) names << name;
    }
    return names;
}

// The mapped names that start with `prefix` ("libQt6Network" matches "libQt6Network.so.6").
inline QStringList mappedStartingWith(const QStringList& names, const QString& prefix)
{
    QStringList found;
    for (const QString& name : names)
        if (name.startsWith(prefix)) found << name;
    return found;
}

}  // namespace testsupport
