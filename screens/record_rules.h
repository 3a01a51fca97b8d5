#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include "rules/translation_record.h"

namespace platform {
struct DeviceProfile;
}

// What the history and mark lists need of the stored translation record, without a widget:
// the fields a row shows, its date and language lines, the row height and the export text.
namespace records {

// The record format and its reading are the rules library's; the lists name them here.
using ListType = RecordListType;
using ::HistoryList;
using ::MarkList;
using ::parseRecord;
using ::RecordFields;
using ::RecordLayout;
using ::recordLayout;

// The local date and time of a time stamp (seconds since 1970), to the second, 24-hour clock:
// "yyyy-MM-dd HH:mm:ss".
QString dateText(double timeStamp);

// "[<name>] <text>", the name being the code's localized name looked up once more in the string
// table (each lookup gives its key back when the table lacks it).
QString languageLine(const QString& code, const QString& text);

// The height of every row for the main screen of `device`: 0.1 H on a tablet; 90.88 on a phone
// 568 high; 0.2 H on any other phone.
qreal rowHeight(const platform::DeviceProfile& device);

// "History.txt" or "Mark.txt".
QString exportFileName(ListType type);

// The export text, built one record at a time: each record of seven or more fields gives one
// entry (its texts read by `recordLayout`, as the lists read them) "<date> : \r\n    From: <source
// line> \r\n    to: <target line>", and entries are joined by " \r\n "; records with fewer than
// seven fields are left out. Works on UTF-8 as the store holds it and as the file is written, so
// that no record becomes a QString on the way; a record that is not valid UTF-8 is read as
// QString::fromUtf8 reads it. Keeps the few language names it has looked up. Any thread.
class ExportTextBuilder {
public:
    // Appends the entry of `record` (with the joint before it unless it is the first) to `text`;
    // false when the record does not qualify.
    bool append(QByteArray& text, QByteArrayView record);
    // Whether no record has qualified yet.
    bool isEmpty() const { return mEntries == 0; }

private:
    const QByteArray& nameOf(QByteArrayView code);

    std::vector<std::pair<QByteArray, QByteArray>> mNames;  // code, name (UTF-8)
    qint64 mEntries = 0;
};

// The export text of the records under `keys`, in that order. Empty when none qualifies.
QString exportText(const QStringList& keys, const QMap<QString, QString>& records);

// Why an export file could not be written: the file's path and the system's own words.
struct ExportFailure {
    QString path;
    QString reason;
    friend bool operator==(const ExportFailure&, const ExportFailure&) = default;
};

// Writes an export file in `folder` (made first when missing), as UTF-8 without a byte-order mark,
// readable by its owner only. The text is written as it comes, and the file replaces whatever was
// at its name only at `commit`: until then, and after a failure or `cancel`, the earlier file
// stays as it was. A symbolic link at the file's name is replaced by the file, never written
// through. The folder must be the app's own, checked when the writer is made: a real folder (not a
// symbolic link) that belongs to this user; anything else fails, and nothing is written at what a
// link names. Any one thread.
class ExportFileWriter {
public:
    ExportFileWriter(const QString& folder, const QString& fileName);
    ~ExportFileWriter();
    ExportFileWriter(const ExportFileWriter&) = delete;
    ExportFileWriter& operator=(const ExportFileWriter&) = delete;

    const QString& path() const { return mPath; }
    // Appends `text` (UTF-8) to the file; false once writing has failed. Each piece is handed to
    // the system at once and its write-back to the disk started, so that `commit` has little
    // left to wait for.
    bool write(QByteArrayView text);
    // Puts the file in place; nothing on success.
    std::optional<ExportFailure> commit();
    // Drops what was written; the earlier file stays.
    void cancel();

private:
    bool fail(const QString& reason);

    QString mPath;
    int mFolder = -1;      // the folder, held open: every name below is taken in it
    int mFd = -1;          // the file being written, under a temporary name until `commit`
    QByteArray mTempName;  // that name, within the folder
    QByteArray mName;      // the file's own name, within the folder
    qint64 mWritten = 0;
    std::optional<ExportFailure> mFailure;
};

// Reads a list's records one by one in the order they are exported, handing each to `take` as
// UTF-8; false from `take` stops the reading. Answers why the records could not be read, or
// nothing.
using RecordReader =
    std::function<std::optional<QString>(const std::function<bool(QByteArrayView record)>& take)>;

// The whole export of one list, from the calling thread (a worker): reads the records and builds
// their text there, while a thread of its own writes the text to `folder`/`fileName`; a few
// pieces of a few megabytes are in flight at a time, never the whole text. With no record that
// qualifies nothing is written and a file already there stays as it is; so it does when
// `cancelled` is set before the end. Nothing on success.
std::optional<ExportFailure> exportList(const RecordReader& read, const QString& folder,
                                        const QString& fileName, const std::atomic_bool& cancelled);

// Writes `text` as the export file `folder`/`fileName` (see `ExportFileWriter`). Nothing on
// success.
std::optional<ExportFailure> writeExportFile(const QString& folder, const QString& fileName,
                                             const QString& text);

}  // namespace records
