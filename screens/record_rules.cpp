#include "record_rules.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include "platform/core/device.h"
#include "platform/core/localization.h"

namespace records {

namespace {
// Writes the date of `timeStamp` into `text` (see `dateText`); its length, 0 when the C library
// cannot place the time.
int formatDate(double timeStamp, char (&text)[64])
{
    // Whole seconds, cut toward the past as a clock shows them. The C library's local time is
    // the one QDateTime uses too; formatting by hand keeps a large export quick.
    const double floored = std::floor(timeStamp);
    const std::time_t seconds =
        std::time_t(std::clamp(floored, -6.2e10, 2.5e11));  // about years 5 to 9890
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    const int year = local.tm_year + 1900;
    if (year >= 0 && year <= 9999) {
        // By hand: a million records' dates through printf cost a noticeable part of an export.
        const auto two = [](char* at, int value) {
            at[0] = char('0' + value / 10 % 10);
            at[1] = char('0' + value % 10);
        };
        two(text, year / 100);
        two(text + 2, year % 100);
        text[4] = '-';
        two(text + 5, local.tm_mon + 1);
        text[7] = '-';
        two(text + 8, local.tm_mday);
        text[10] = ' ';
        two(text + 11, local.tm_hour);
        text[13] = ':';
        two(text + 14, local.tm_min);
        text[16] = ':';
        two(text + 17, local.tm_sec);
        text[19] = 0;
        return 19;
    }
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return std::clamp(length, 0, int(sizeof text) - 1);
}
}  // namespace

QString dateText(double timeStamp)
{
    char text[64];
    return QString::fromLatin1(text, formatDate(timeStamp, text));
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

const QByteArray& ExportTextBuilder::nameOf(QByteArrayView code)
{
    // A handful of codes name every record's languages: each is looked up once, and found
    // again without making a text of the code.
    for (const auto& [known, name] : mNames)
        if (code == known) return name;
    mNames.emplace_back(code.toByteArray(), languageName(QString::fromUtf8(code)).toUtf8());
    return mNames.back().second;
}

namespace {
// The time stamp field read as QString::toDouble reads it, whitespace trimmed, without making a
// QString of an ASCII field.
double timeStampOf(QByteArrayView field, bool* ok)
{
    // The form records are stored in ("%f"): up to ten digits, then a point and up to six. Its
    // whole seconds are the digits before the point, as they are of the double QString::toDouble
    // makes of it (below 10^10 doubles lie less than 2e-6 apart, so no fraction of six digits
    // rounds up to the next second), and whole seconds are all the export shows.
    {
        qsizetype i = 0;
        quint64 whole = 0;
        while (i < field.size() && i < 10 && field[i] >= '0' && field[i] <= '9')
            whole = whole * 10 + quint64(field[i++] - '0');
        qsizetype digits = 0;
        if (i > 0 && i < field.size() && field[i] == '.') {
            for (++i; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) ++digits;
        }
        if (i > 0 && i == field.size() && digits <= 6 && (digits > 0 || field.back() != '.')) {
            *ok = true;
            return double(whole);
        }
    }
    char16_t wide[64];
    if (field.size() <= qsizetype(std::size(wide))) {
        bool ascii = true;
        for (qsizetype i = 0; i < field.size(); ++i) {
            const auto byte = static_cast<unsigned char>(field[i]);
            ascii = ascii && byte < 0x80;
            wide[i] = byte;
        }
        if (ascii) return QStringView(wide, field.size()).trimmed().toDouble(ok);
    }
    return QString::fromUtf8(field).trimmed().toDouble(ok);
}

void appendText(QByteArray& text, QByteArrayView piece)
{
    text.append(piece.data(), piece.size());
}
}  // namespace

bool ExportTextBuilder::append(QByteArray& text, QByteArrayView record)
{
    // Stored records are valid UTF-8; anything else is read as its QString would be, so that
    // the file is the same either way.
    if (!record.isValidUtf8()) return append(text, QString::fromUtf8(record).toUtf8());
    // Fields are read as views of the stored bytes: no copy per field of a million records.
    const std::optional<RecordLayout> layout = recordLayout(record);
    if (!layout) return false;
    const auto field = [&](const RecordLayout::Span& span) {
        return record.sliced(span.from, span.length);
    };
    bool ok = false;
    const double time = timeStampOf(field(layout->timeStamp), &ok);
    if (mEntries++ > 0) appendText(text, " \r\n ");
    char date[64];
    appendText(text, QByteArrayView(date, formatDate(ok && std::isfinite(time) ? time : 0, date)));
    appendText(text, " : \r\n    From: [");
    appendText(text, nameOf(field(layout->fromCode)));
    appendText(text, "] ");
    appendText(text, field(layout->inputText));
    appendText(text, " \r\n    to: [");
    appendText(text, nameOf(field(layout->toCode)));
    appendText(text, "] ");
    appendText(text, field(layout->outputText));
    return true;
}

QString exportText(const QStringList& keys, const QMap<QString, QString>& records)
{
    QByteArray text;
    ExportTextBuilder builder;
    for (const QString& key : keys) {
        const auto found = records.constFind(key);
        if (found != records.cend()) builder.append(text, found.value().toUtf8());
    }
    return QString::fromUtf8(text);
}

namespace {
// Text is handed to the file in pieces of about this size.
constexpr qsizetype kWriteChunk = 2 << 20;
// Pieces built and not yet written, at most: the builder waits when the disk is slower.
constexpr size_t kPiecesInFlight = 4;
}  // namespace

namespace {
QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
}  // namespace

ExportFileWriter::ExportFileWriter(const QString& folder, const QString& fileName)
    : mPath(QDir(folder).filePath(fileName)), mName(QFile::encodeName(fileName))
{
    const QString notOwn =
        QStringLiteral("%1 is not the app's own folder (it is a symbolic link or a file)")
            .arg(folder);
    if (QFileInfo(folder).isSymLink()) {
        fail(notOwn);
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error) {
        fail(QString::fromLocal8Bit(error.message()));
        return;
    }
    // Checked now, at the export, not when the app started: the folder may have been replaced
    // since. Held open, so that what is checked is what is written into.
    mFolder = ::open(QFile::encodeName(folder).constData(),
                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (mFolder < 0) {
        fail(errno == ELOOP || errno == ENOTDIR ? notOwn : systemError());
        return;
    }
    struct stat info {};
    if (::fstat(mFolder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        fail(QStringLiteral("%1 is not a folder").arg(folder));
        return;
    }
    if (info.st_uid != ::geteuid()) {
        fail(QStringLiteral("%1 is not the app's own folder (it belongs to another user)")
                 .arg(folder));
        return;
    }
    // Written under a name of its own and put in place at `commit`: a link at the file's name is
    // replaced then, never followed, and the earlier file stays whole until then.
    for (int attempt = 0; attempt < 100 && mFd < 0; ++attempt) {
        mTempName = '.' + mName + '.' + QByteArray::number(qint64(::getpid())) + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36);
        mFd = ::openat(mFolder, mTempName.constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (mFd < 0 && errno != EEXIST) break;
    }
    if (mFd < 0) {
        mTempName.clear();
        fail(systemError());
        return;
    }
    // Owner-only, whatever the umask.
    if (::fchmod(mFd, 0600) != 0) fail(systemError());
}

ExportFileWriter::~ExportFileWriter()
{
    cancel();
    if (mFolder >= 0) ::close(mFolder);
}

bool ExportFileWriter::fail(const QString& reason)
{
    if (!mFailure) mFailure = ExportFailure{mPath, reason};
    cancel();
    return false;
}

bool ExportFileWriter::write(QByteArrayView text)
{
    if (mFailure || mFd < 0) return false;
    const char* at = text.data();
    qsizetype left = text.size();
    while (left > 0) {
        const ssize_t done = ::write(mFd, at, size_t(left));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return fail(done < 0 ? systemError() : QStringLiteral("nothing written"));
        at += done;
        left -= done;
    }
#ifdef __linux__
    // Starts writing this piece to the disk now, while the next is built: the sync at `commit`
    // then waits for the last pieces only. Only a hint; `commit` still syncs the whole file.
    ::sync_file_range(mFd, mWritten, text.size(), SYNC_FILE_RANGE_WRITE);
#endif
    mWritten += text.size();
    return true;
}

std::optional<ExportFailure> ExportFileWriter::commit()
{
    if (!mFailure && mFd >= 0) {
        if (::fsync(mFd) != 0) {
            fail(systemError());
        } else if (::renameat(mFolder, mTempName.constData(), mFolder, mName.constData()) != 0) {
            fail(errno == EISDIR ? QStringLiteral("a folder stands at its name") : systemError());
        } else {
            ::close(mFd);
            mFd = -1;
            mTempName.clear();
            ::fsync(mFolder);
        }
    }
    cancel();
    return mFailure;
}

void ExportFileWriter::cancel()
{
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
    if (!mTempName.isEmpty()) ::unlinkat(mFolder, mTempName.constData(), 0);
    mTempName.clear();
}

namespace {
// Hands pieces of text from the thread that builds them to a thread of its own that writes them,
// a few at a time: when the disk is slower the builder waits, so memory stays bounded. Written
// pieces come back to be filled again, keeping their room.
class WritingThread {
public:
    explicit WritingThread(ExportFileWriter& writer) : mThread([this, &writer] { run(writer); }) {}
    ~WritingThread() { finish(true); }
    WritingThread(const WritingThread&) = delete;
    WritingThread& operator=(const WritingThread&) = delete;

    // Hands `piece` on and gives back an empty buffer in its place; false once writing failed.
    bool push(QByteArray& piece)
    {
        std::unique_lock lock(mMutex);
        mRoom.wait(lock, [this] { return mFull.size() < kPiecesInFlight || mFailed; });
        if (mFailed) return false;
        mFull.push_back(std::move(piece));
        if (mEmpty.empty()) {
            piece = QByteArray();
            piece.reserve(kWriteChunk + 64 * 1024);
        } else {
            piece = std::move(mEmpty.back());
            mEmpty.pop_back();
        }
        mReady.notify_one();
        return true;
    }

    // Waits until what was handed on is written, or, with `drop`, until the piece being written
    // is; the rest is dropped.
    void finish(bool drop)
    {
        if (!mThread.joinable()) return;
        {
            const std::lock_guard lock(mMutex);
            mClosed = true;
            if (drop) mFull.clear();
        }
        mReady.notify_one();
        mThread.join();
    }

private:
    void run(ExportFileWriter& writer)
    {
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock lock(mMutex);
                mReady.wait(lock, [this] { return !mFull.empty() || mClosed; });
                if (mFull.empty()) return;
                piece = std::move(mFull.front());
                mFull.pop_front();
            }
            const bool written = writer.write(piece);
            piece.resize(0);
            {
                const std::lock_guard lock(mMutex);
                mFailed = mFailed || !written;
                mEmpty.push_back(std::move(piece));
            }
            mRoom.notify_one();
            if (!written) return;
        }
    }

    std::mutex mMutex;
    std::condition_variable mReady;  // a piece to write, or the end
    std::condition_variable mRoom;   // room for another piece, or a failure
    std::deque<QByteArray> mFull;
    std::vector<QByteArray> mEmpty;
    bool mClosed = false;
    bool mFailed = false;
    std::thread mThread;  // last: started once the rest is made
};
}  // namespace

std::optional<ExportFailure> exportList(const RecordReader& read, const QString& folder,
                                        const QString& fileName, const std::atomic_bool& cancelled)
{
    // The writer (and with it the folder and the file) is made by the first piece of text: an
    // export of nothing leaves the folder as it was.
    std::optional<ExportFileWriter> writer;
    std::optional<WritingThread> writing;
    ExportTextBuilder builder;
    QByteArray text;
    text.reserve(kWriteChunk + 64 * 1024);
    bool written = true;
    const auto handOn = [&] {
        if (!writer) {
            writer.emplace(folder, fileName);
            writing.emplace(*writer);
        }
        return written = writing->push(text);
    };
    const std::optional<QString> readError = read([&](QByteArrayView record) {
        if (cancelled.load(std::memory_order_relaxed)) return false;
        builder.append(text, record);
        return text.size() < kWriteChunk || handOn();
    });
    if (readError) {
        writing.reset();
        if (writer) writer->cancel();
        return ExportFailure{QDir(folder).filePath(fileName), *readError};
    }
    if (written && !cancelled.load() && !builder.isEmpty() && !text.isEmpty()) handOn();
    if (!written) {
        writing.reset();
        return writer->commit();
    }
    if (cancelled.load() || builder.isEmpty()) {
        writing.reset();
        if (writer) writer->cancel();
        return std::nullopt;
    }
    writing->finish(false);
    return writer->commit();
}

std::optional<ExportFailure> writeExportFile(const QString& folder, const QString& fileName,
                                             const QString& text)
{
    ExportFileWriter writer(folder, fileName);
    writer.write(text.toUtf8());
    return writer.commit();
}

}  // namespace records
