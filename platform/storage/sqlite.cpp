/*
 * Wraps SQLite's C calls for one connection and the statements prepared on it, keeping the text of
 * each failure at the moment it happens. A `Statement` is prepared against a `Connection`'s
 * handle; `step` moves through rows, the column readers read the current one, and `run` steps once
 * and then resets. `Connection::open` makes sure the guarded file layer is registered before
 * opening, so a connection opened without naming a layer goes through it.
 */
#include "platform/storage/sqlite.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

#include "platform/storage/sqlite_vfs.h"

namespace platform::sqlite {

Statement::Statement(const Connection& connection, const char* sql)
{
    sqlite3* db = connection.handle();
    // Without a handle the statement stays null, so its `operator bool` is false and `step` gives
    // SQLITE_MISUSE.
    if (!db) {
        mError = QStringLiteral("no open database");
        return;
    }
    // A length of -1 makes SQLite read `sql` up to its terminating NUL; finalizing a null
    // statement does nothing, so the cleanup holds whatever prepare left behind.
    if (sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr) != SQLITE_OK) {
        mError = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(mStmt);
        mStmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(mStmt);
}

Statement::Statement(Statement&& other) noexcept
    : mStmt(std::exchange(other.mStmt, nullptr)), mError(std::move(other.mError))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this check a self-move would finalize the very statement it keeps.
    if (this != &other) {
        sqlite3_finalize(mStmt);
        mStmt = std::exchange(other.mStmt, nullptr);
        mError = std::move(other.mError);
    }
    return *this;
}

void Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since `utf8` is destroyed when this returns.
    sqlite3_bind_text(mStmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(mStmt, index, value);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(mStmt, index);
}

int Statement::step()
{
    // The error from a failed prepare stays in place, because no step is attempted.
    if (!mStmt) return SQLITE_MISUSE;
    const int rc = sqlite3_step(mStmt);
    // Only a failure stores text; a row or the end of the rows leaves the previous error as it
    // was.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        mError = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(mStmt)));
    return rc;
}

void Statement::reset()
{
    sqlite3_reset(mStmt);
    // Clearing the bindings after the reset means the next use starts with every parameter NULL.
    sqlite3_clear_bindings(mStmt);
}

int Statement::run()
{
    const int rc = step();
    // The statement is reset whatever the step gave, so it holds no lock afterwards; the code
    // returned is the step's.
    reset();
    return rc;
}

int Statement::columnCount() const
{
    return mStmt ? sqlite3_column_count(mStmt) : 0;
}

int Statement::columnIndex(const char* name) const
{
    // The scan returns the first match, so when two columns share a name the lower index wins.
    for (int i = 0; i < columnCount(); ++i) {
        const char* column = sqlite3_column_name(mStmt, i);  // null only when out of memory
        if (column && std::strcmp(name, column) == 0) return i;
    }
    return -1;
}

QString Statement::text(int column) const
{
    // NULL is tested first, so it reads as a null QString while an empty text reads as an empty
    // one.
    if (isNull(column)) return {};
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    // The text is fetched before its byte count, so the count is that of the UTF-8 form just read.
    return QString::fromUtf8(data, sqlite3_column_bytes(mStmt, column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    if (!data) return {};
    return QByteArrayView(data, sqlite3_column_bytes(mStmt, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(mStmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(mStmt, column) == SQLITE_NULL;
}

int Connection::open(const QByteArray& path, int flags)
{
    // Opening again first closes the connection already held.
    close();
    // The default layer, which is the guarded one unless a caller put another over it.
    guardedFileLayer();
    const int rc = sqlite3_open_v2(path.constData(), &mDb, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when the open fails; its message is more precise than
        // the generic text for the code, which is used when there is none.
        mError =
            mDb ? QString::fromUtf8(sqlite3_errmsg(mDb)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(mDb);
        mDb = nullptr;
        return rc;
    }
    mError.clear();
    // From here on the codes carry extended detail, whose low 8 bits are the primary code.
    sqlite3_extended_result_codes(mDb, 1);
    return SQLITE_OK;
}

void Connection::close()
{
    // `sqlite3_close_v2` defers the real close until the connection's statements have been
    // finalized.
    if (mDb) sqlite3_close_v2(mDb);
    mDb = nullptr;
}

int Connection::exec(const char* sql)
{
    if (!mDb) return SQLITE_MISUSE;
    char* message = nullptr;
    const int rc = sqlite3_exec(mDb, sql, nullptr, nullptr, &message);
    // The text of the failure as SQLite phrased it for this call, kept before anything else
    // runs on the connection.
    if (rc != SQLITE_OK)
        mError = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    else
        mError.clear();
    // SQLite allocated the message, so it is released with `sqlite3_free`, which accepts null.
    sqlite3_free(message);
    return rc;
}

QString Connection::error() const
{
    // A closed connection gives the stored text, empty when nothing failed; an open one without a
    // stored failure gives SQLite's current message.
    if (!mDb || !mError.isEmpty()) return mError;
    return QString::fromUtf8(sqlite3_errmsg(mDb));
}

void Connection::setBusyTimeout(int ms)
{
    // The timeout belongs to the connection, so it has to be set again after each `open`.
    if (mDb) sqlite3_busy_timeout(mDb, ms);
}

}  // namespace platform::sqlite
