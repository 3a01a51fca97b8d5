#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QString>

namespace testsupport {

// One number read straight from a store's file on a read-only connection of its own (a row
// count, say), beside the store that has it open: -1 when the file or the query cannot be read.
// Tests and benchmarks use it to see what the store left in the file, not what it reports.
inline qint64 queryNumber(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace testsupport
