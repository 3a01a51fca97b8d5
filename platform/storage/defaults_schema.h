#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "platform/storage/sqlite.h"

namespace platform::defaults_schema {

// The kinds of `setting.kind`.
enum Kind { KindText = 1, KindInteger = 2, KindBool = 3, KindDictionary = 4 };

// The layout of the defaults file, version 2:
//
//   setting(key, kind, value)          one row per key; a dictionary's value is its number of
//                                      entries
//   place(key, space)                  the space that holds a dictionary's records now
//   record(space, name, number, value) one row per entry of a dictionary; `number` is the name
//                                      as an integer (NULL for other names), so that the
//                                      `record_order` index gives the names newest first
//   dropped(space)                     spaces of dictionaries replaced whole, whose rows the
//                                      background purge deletes
//   scrub(low, high)                   ranges of `record` rowids whose rows the background
//                                      purge rewrites after it deleted a dropped space's rows;
//                                      while it does, `record` holds one row of space -1 (no
//                                      dictionary's), a spacer that fills a page
//
// `record` is an ordinary table: a row of a long record sits on its leaf page (a table without
// rowid spilled each row over about 1 KB onto a mostly empty overflow page, 3.7 times the data).
// Its one index, `record_order(space, number DESC, name)`, finds a name (number and name are
// given) and lists a space's names newest first. Names are unique within a space because the
// store reads a name before it writes it, in the same transaction.
constexpr int kVersion = 2;

// The table of ranges to rewrite. Files of version 2 made before it was kept lack it: the
// background purge adds it (a write, so not while the file is opened, when another program may
// hold the write lock).
constexpr const char* kScrubTable =
    "CREATE TABLE IF NOT EXISTS scrub(low INTEGER NOT NULL, high INTEGER NOT NULL)";

// A value cut by damage: SQLite reads a lost last page of a long value as zeros, so the text
// ends in NUL characters, which no text the store is given does. Such a fragment is never shown
// or carried over as a record; the damaged file kept aside at the next start still holds it.
inline bool isFragment(QStringView text)
{
    return text.endsWith(QChar(u'\0'));
}
inline bool isFragment(QByteArrayView utf8)
{
    return utf8.endsWith('\0');
}

// Creates the layout in an empty file, or carries a file of an earlier version over, in one
// transaction: a kill at any moment leaves the file either as it was or carried over whole.
// A file without incremental auto-vacuum whose free pages make a quarter of it or more is then
// rewritten with it (VACUUM, itself one transaction). SQLITE_OK or the error, with its text in
// `error`.
int prepare(sqlite::Connection& db, QString& error);

// For a file opened read-only: a file of an earlier version cannot be carried over, so its
// tables are shown in the current layout through temporary views (slower, and only for reading).
// SQLITE_OK or the error, with its text in `error`.
int prepareReadOnly(sqlite::Connection& db, QString& error);

// Whether the file has a table of that name (an earlier layout's, say).
bool hasTable(const sqlite::Connection& db, const char* name);

// The statements of the store's own connection. `readRecord` takes the space, the name's
// number (NULL for none) and the name, and gives the row's rowid and value.
struct Statements {
    explicit Statements(const sqlite::Connection& db);
    // Whether the statements could be prepared: the reads, and the writes too when `writing`.
    bool ok(bool writing) const;

    mutable sqlite::Statement readRecord, readNames, readRecords, readOrdered;
    sqlite::Statement insertRecord, updateRecord, dropRecord, putPlace, dropPlace, dropSpace,
        putSetting, dropSetting;
};

}  // namespace platform::defaults_schema
