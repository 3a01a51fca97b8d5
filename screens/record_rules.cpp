#include "record_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include "platform/core/device.h"
#include "platform/core/localization.h"

namespace records {

namespace {
const QString kSeparator = QStringLiteral("+=+");
}

QString dateText(double timeStamp)
{
    // Whole seconds, cut toward the past as a clock shows them. The C library's local time is
    // the one QDateTime uses too; formatting by hand keeps a 100,000-record export quick.
    const double floored = std::floor(timeStamp);
    const std::time_t seconds =
        std::time_t(std::clamp(floored, -6.2e10, 2.5e11));  // about years 5 to 9890
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return QString::fromLatin1(text);
}

namespace {
QString languageName(const QString& code)
{
    return platform::localized(platform::localized(code));
}

QString line(const QString& name, const QString& text)
{
    return QLatin1Char('[') + name + QStringLiteral("] ") + text;
}

}  // namespace

QString languageLine(const QString& code, const QString& text)
{
    return line(languageName(code), text);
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

QString exportText(const QStringList& keys, const QMap<QString, QString>& records)
{
    QString text;
    // A handful of codes name every record's languages: look each up once.
    QHash<QStringView, QString> names;
    const auto nameOf = [&names](QStringView code) {
        auto known = names.constFind(code);
        if (known == names.cend()) known = names.insert(code, languageName(code.toString()));
        return known.value();
    };
    // Fields are read as views of the stored text: no copy per field of 100,000 records.
    std::array<QStringView, 7> fields;
    for (const QString& key : keys) {
        const auto found = records.constFind(key);
        if (found == records.cend()) continue;
        const QString& record = found.value();
        // Fields 0 to 5 end at a separator; field 6 ends at the next one or at the end.
        qsizetype from = 0;
        bool complete = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            const qsizetype at = record.indexOf(kSeparator, from);
            if (at < 0 && i + 1 < fields.size()) {
                complete = false;
                break;
            }
            fields[i] = QStringView(record).mid(from, at < 0 ? -1 : at - from);
            from = at + kSeparator.size();
        }
        if (!complete) continue;
        bool ok = false;
        const double time = fields[1].trimmed().toDouble(&ok);
        if (!text.isEmpty()) text += QStringLiteral(" \r\n ");
        text += dateText(ok && std::isfinite(time) ? time : 0);
        text += QStringLiteral(" : \r\n    From: [");
        text += nameOf(fields[2]);
        text += QStringLiteral("] ");
        text += fields[4];
        text += QStringLiteral(" \r\n    to: [");
        text += nameOf(fields[3]);
        text += QStringLiteral("] ");
        text += fields[6];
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
