#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A folder of the run's own, removed at its end, for targets whose input is a file.
inline const QTemporaryDir& fuzzFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// Writes `bytes` to `name` in the run's folder, owner-only, and answers the path.
inline QString writeFuzzFile(const QString& name, const QByteArray& bytes)
{
    const QString path = fuzzFolder().filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        file.write(bytes);
    return path;
}
