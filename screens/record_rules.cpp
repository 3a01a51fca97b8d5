#include "record_rules.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <unistd.h>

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

const QString& ExportTextBuilder::nameOf(QStringView code)
{
    // A handful of codes name every record's languages: each is looked up once, and found
    // again without making a text of the code.
    for (const auto& [known, name] : mNames)
        if (code == known) return name;
    mNames.emplace_back(code.toString(), languageName(code.toString()));
    return mNames.back().second;
}

namespace {
// Where the next "+=+" starts in `record` from `from` on, or -1.
qsizetype separatorAt(QStringView record, qsizetype from)
{
    const QChar* data = record.data();
    const qsizetype end = record.size() - 2;
    for (qsizetype i = from; i < end; ++i)
        if (data[i] == u'+' && data[i + 1] == u'=' && data[i + 2] == u'+') return i;
    return -1;
}
}  // namespace

bool ExportTextBuilder::append(QString& text, QStringView record)
{
    // Fields are read as views of the stored text: no copy per field of a million records.
    std::array<QStringView, 7> fields;
    // Fields 0 to 5 end at a separator; field 6 ends at the next one or at the end.
    qsizetype from = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const qsizetype at = separatorAt(record, from);
        if (at < 0 && i + 1 < fields.size()) return false;
        fields[i] = record.mid(from, at < 0 ? -1 : at - from);
        from = at + kSeparator.size();
    }
    bool ok = false;
    const double time = fields[1].trimmed().toDouble(&ok);
    if (mEntries++ > 0) text += QStringLiteral(" \r\n ");
    text += dateText(ok && std::isfinite(time) ? time : 0);
    text += QStringLiteral(" : \r\n    From: [");
    text += nameOf(fields[2]);
    text += QStringLiteral("] ");
    text += fields[4];
    text += QStringLiteral(" \r\n    to: [");
    text += nameOf(fields[3]);
    text += QStringLiteral("] ");
    text += fields[6];
    return true;
}

QString exportText(const QStringList& keys, const QMap<QString, QString>& records)
{
    QString text;
    ExportTextBuilder builder;
    for (const QString& key : keys) {
        const auto found = records.constFind(key);
        if (found != records.cend()) builder.append(text, found.value());
    }
    return text;
}

namespace {
// Text is handed to the file in pieces of about this size.
constexpr qsizetype kWriteChunk = 1 << 20;
}  // namespace

ExportFileWriter::ExportFileWriter(const QString& folder, const QString& fileName)
    : mFolder(folder), mPath(QDir(folder).filePath(fileName))
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error || !QFileInfo(folder).isDir()) {
        fail(error ? QString::fromLocal8Bit(error.message())
                   : QStringLiteral("%1 is not a folder").arg(folder));
        return;
    }
    // A link at the file's name is replaced, never followed: what it points to stays as it was.
    const QFileInfo existing(mPath);
    if (existing.isSymLink() && ::unlink(QFile::encodeName(mPath).constData()) != 0) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mFile = std::make_unique<QSaveFile>(mPath);
    if (!mFile->open(QIODevice::WriteOnly)) {
        fail(mFile->errorString());
        return;
    }
    if (!mFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        fail(mFile->errorString());
        return;
    }
    mBuffer.reserve(kWriteChunk + 4096);
}

ExportFileWriter::~ExportFileWriter()
{
    cancel();
}

bool ExportFileWriter::fail(const QString& reason)
{
    if (!mFailure) mFailure = ExportFailure{mPath, reason};
    if (mFile) mFile->cancelWriting();
    return false;
}

bool ExportFileWriter::flushBuffer()
{
    if (mBuffer.isEmpty()) return true;
    if (mFile->write(mBuffer) != mBuffer.size()) return fail(mFile->errorString());
    mBuffer.clear();
    return true;
}

bool ExportFileWriter::write(QStringView text)
{
    if (mFailure || !mFile) return false;
    mBuffer += text.toUtf8();
    return mBuffer.size() < kWriteChunk || flushBuffer();
}

std::optional<ExportFailure> ExportFileWriter::commit()
{
    if (!mFailure && mFile) {
        if (flushBuffer() && !mFile->commit()) fail(mFile->errorString());
    }
    mFile.reset();
    return mFailure;
}

void ExportFileWriter::cancel()
{
    if (mFile) mFile->cancelWriting();
    mFile.reset();
    mBuffer.clear();
}

std::optional<ExportFailure> exportList(const RecordReader& read, const QString& folder,
                                        const QString& fileName, const std::atomic_bool& cancelled)
{
    // The writer (and with it the folder and the file) is made by the first record that
    // qualifies: an export of nothing leaves the folder as it was.
    std::optional<ExportFileWriter> writer;
    ExportTextBuilder builder;
    QString text;
    bool writing = true;
    const auto flush = [&] {
        if (!writer) writer.emplace(folder, fileName);
        writing = writer->write(text);
        text.clear();
        return writing;
    };
    const std::optional<QString> readError = read([&](QStringView record) {
        if (cancelled.load(std::memory_order_relaxed)) return false;
        builder.append(text, record);
        return text.size() < kWriteChunk || flush();
    });
    if (readError) {
        if (writer) writer->cancel();
        return ExportFailure{QDir(folder).filePath(fileName), *readError};
    }
    if (!writing) return writer->commit();
    if (cancelled.load() || builder.isEmpty()) {
        if (writer) writer->cancel();
        return std::nullopt;
    }
    flush();
    return writer->commit();
}

std::optional<ExportFailure> writeExportFile(const QString& folder, const QString& fileName,
                                             const QString& text)
{
    ExportFileWriter writer(folder, fileName);
    writer.write(text);
    return writer.commit();
}

}  // namespace records
