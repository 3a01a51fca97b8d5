#pragma once

#include <optional>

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

// The export text of the records under `keys`, in that order: one entry per record,
// "<date> : \r\n    From: <source line> \r\n    to: <target line>", joined by " \r\n ";
// records with fewer than seven fields are left out. Empty when none qualifies.
QString exportText(const QStringList& keys, const QMap<QString, QString>& records);

// Writes `text` as UTF-8 without a byte-order mark to `folder`/`fileName`, whole and atomically,
// making the folder first when it is missing. Answers an error text, or nothing on success.
std::optional<QString> writeExportFile(const QString& folder, const QString& fileName,
                                       const QString& text);

// Removes whatever lies at `folder` (a link itself, never what it points to) and makes the folder
// again, empty. Answers whether the empty folder exists afterwards.
bool emptyFolder(const QString& folder);

}  // namespace records
