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

// Zeroes, in the SQLite file at `path` (no log beside it), the whole page that holds the first
// occurrence of `needle` past the file's first page; the page size is read from the file's
// header. False when the file cannot be written or the needle is not found there.
inline bool zeroPageHolding(const QString& path, const QByteArray& needle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    const QByteArray content = file.readAll();
    if (content.size() < 100) return false;
    qint64 page = (quint8(content.at(16)) << 8) | quint8(content.at(17));
    if (page == 1) page = 65536;
    const qint64 found = content.indexOf(needle);
    if (page <= 0 || found < page) return false;
    return file.seek(found / page * page) && file.write(QByteArray(page, '\0')) == page;
}

}  // namespace testsupport
