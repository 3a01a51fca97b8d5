#include "record_rules.h"

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/device.h"
#include "platform/localization.h"

namespace records {

namespace {
const QString kSeparator = QStringLiteral("+=+");
}

std::optional<RecordFields> parseRecord(const QString& record)
{
    const QStringList fields = record.split(kSeparator, Qt::KeepEmptyParts);
    if (fields.size() < 7) return std::nullopt;
    RecordFields parsed;
    bool ok = false;
    const double time = fields.at(1).trimmed().toDouble(&ok);
    parsed.timeStamp = ok && std::isfinite(time) ? time : 0;
    parsed.fromCode = fields.at(2);
    parsed.toCode = fields.at(3);
    parsed.inputText = fields.at(4);
    parsed.engineTag = fields.at(5);
    parsed.outputText = fields.at(6);
    return parsed;
}

QString dateText(double timeStamp)
{
    // Whole seconds, cut toward the past as a clock shows them.
    const qint64 seconds = qint64(std::floor(timeStamp));
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString languageLine(const QString& code, const QString& text)
{
    const QString name = platform::localized(platform::localized(code));
    return QStringLiteral("[%1] ").arg(name) + text;
}

qreal rowHeight(const platform::DeviceProfile& device)
{
    const qreal h = device.bounds.height();
    if (device.isPad()) return 0.1 * h;
    if (h == 568) return 90.88;
    return 0.2 * h;
}

QString exportFileName(ListType type)
{
    return type == MarkList ? QStringLiteral("Mark.txt") : QStringLiteral("History.txt");
}

QString exportEntry(const RecordFields& fields)
{
    return dateText(fields.timeStamp) + QStringLiteral(" : \r\n    From: ") +
           languageLine(fields.fromCode, fields.inputText) + QStringLiteral(" \r\n    to: ") +
           languageLine(fields.toCode, fields.outputText);
}

QString exportText(const QStringList& keys, const QMap<QString, QString>& records)
{
    QString text;
    for (const QString& key : keys) {
        const auto found = records.constFind(key);
        if (found == records.cend()) continue;
        const std::optional<RecordFields> fields = parseRecord(found.value());
        if (!fields) continue;
        if (!text.isEmpty()) text += QStringLiteral(" \r\n ");
        text += exportEntry(*fields);
    }
    return text;
}

std::optional<QString> writeExportFile(const QString& folder, const QString& fileName,
                                       const QString& text)
{
    if (!QDir().mkpath(folder)) return QStringLiteral("cannot make the folder %1").arg(folder);
    QSaveFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

bool emptyFolder(const QString& folder)
{
    const QFileInfo existing(folder);
    if (existing.isDir() && !existing.isSymLink()) {
        QDir(folder).removeRecursively();
    } else if (existing.exists() || existing.isSymLink()) {
        QFile::remove(folder);
    }
    return QDir().mkpath(folder) && QDir(folder).isEmpty();
}

}  // namespace records
