#pragma once

#include <sqlite3.h>

#include <QFile>
#include <QList>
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

// The page size of an SQLite file from its header's first 18 bytes or more (stored as 1 for
// 65,536); 0 for a header too short.
inline qint64 pageSizeOf(const QByteArray& header)
{
    if (header.size() < 18) return 0;
    const qint64 size = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    return size == 1 ? 65536 : size;
}

// Zeroes page `page` (counted from 1) of the SQLite file at `path`.
inline bool zeroPage(const QString& path, qint64 page)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 100) return false;
    const qint64 size = pageSizeOf(file.read(18));
    return size > 0 && file.seek((page - 1) * size) && file.write(QByteArray(size, '\0')) == size;
}

// Zeroes, in the SQLite file at `path` (no log beside it), the whole page that holds the first
// occurrence of `needle` past the file's first page. False when the file cannot be written or the
// needle is not found there.
inline bool zeroPageHolding(const QString& path, const QByteArray& needle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray content = file.readAll();
    const qint64 page = content.size() < 100 ? 0 : pageSizeOf(content);
    const qint64 found = content.indexOf(needle);
    if (page <= 0 || found < page) return false;
    return zeroPage(path, found / page + 1);
}

// The page numbers of a table's or index's pages in the SQLite file at `path` (no log beside
// it), in page order, as SQLite's `dbstat` gives them.
inline QList<qint64> pagesOf(const QString& path, const QString& table)
{
    QList<qint64> pages;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray name = table.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY pageno", -1,
                               &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW) pages.append(sqlite3_column_int64(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return pages;
}

}  // namespace testsupport
