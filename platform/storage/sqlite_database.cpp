/*
 * Runs read-only queries through SQLite's C calls and reports failures on the console instead of
 * returning codes. `SqliteDatabase` opens a file read-only or a new in-memory database, and
 * `executeQuery` prepares and binds a statement and hands it to a `ResultSet`, which then owns it.
 * The result set moves through rows with `next`, finds columns by name in a map built when it is
 * made, and finalizes the statement when the rows end, a step fails, `close` is called or it is
 * destroyed. Failures come back as null, false, 0 or empty values.
 */
#include "platform/storage/sqlite_database.h"

#include <sqlite3.h>

#include <QFile>

#include "platform/core/console.h"

// Names are mapped once; when two columns share a name the later index replaces the earlier one.
ResultSet::ResultSet(sqlite3_stmt* statement) : mStatement(statement)
{
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        mColumns.insert(QString::fromUtf8(sqlite3_column_name(statement, i)), i);
}

ResultSet::~ResultSet() { close(); }

bool ResultSet::next()
{
    if (!mStatement) return false;
    const int rc = sqlite3_step(mStatement);
    // The assignment sets the flag and yields true.
    if (rc == SQLITE_ROW) return mHasRow = true;
    if (rc != SQLITE_DONE)
        CONSOLE << "sqlite: step failed:" << sqlite3_errmsg(sqlite3_db_handle(mStatement));
    // The end of the rows and a failure both close, so the statement is finalized as early as
    // possible and any later call stops at the first check.
    close();
    return false;
}

int ResultSet::columnIndex(const QString& name) const
{
    // Before the first row or after closing every lookup gives -1, so the readers give 0 or a null
    // text.
    if (!mStatement || !mHasRow) return -1;
    return mColumns.value(name, -1);
}

qint32 ResultSet::intForColumn(const QString& name) const
{
    const int index = columnIndex(name);
    // `sqlite3_column_int` keeps the low 32 bits: a stored 4294967301 reads as 5.
    return index < 0 ? 0 : sqlite3_column_int(mStatement, index);
}

QString ResultSet::stringForColumn(const QString& name) const
{
    const int index = columnIndex(name);
    // A missing column and a NULL both give a null QString.
    if (index < 0 || sqlite3_column_type(mStatement, index) == SQLITE_NULL) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, index));
    return QString::fromUtf8(text, sqlite3_column_bytes(mStatement, index));
}

void ResultSet::close()
{
    if (mStatement) sqlite3_finalize(mStatement);
    mStatement = nullptr;
    // Clearing the flag makes column reads after a close give nothing.
    mHasRow = false;
}

SqliteDatabase::SqliteDatabase(QString path) : mPath(std::move(path)) {}

SqliteDatabase::~SqliteDatabase()
{
    if (mDb) sqlite3_close_v2(mDb);
}

bool SqliteDatabase::open()
{
    // An open connection is kept, so calling `open` again does nothing.
    if (mDb) return true;
    int rc;
    if (mPath.isNull()) {
        // Only a null QString takes this branch; an empty but non-null path goes to the file
        // branch.
        rc = sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    } else {
        // `encodeName` converts the path into the file system's local encoding.
        const QByteArray path = QFile::encodeName(mPath);
        // Read-only and without SQLITE_OPEN_CREATE, so a missing file fails instead of being
        // created.
        rc = sqlite3_open_v2(path.constData(), &mDb, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK)
        CONSOLE << "sqlite: cannot open" << mPath << ":" << (mDb ? sqlite3_errmsg(mDb) : "");
    return rc == SQLITE_OK;
}

std::unique_ptr<ResultSet> SqliteDatabase::executeQuery(const QString& sql,
                                                        const QVariantList& arguments)
{
    if (!mDb) {
        CONSOLE << "sqlite: no open database for" << sql;
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // The byte length is passed to prepare, so SQLite does not scan for the end of the text.
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(mDb, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        CONSOLE << "sqlite: cannot prepare" << sql << ":" << sqlite3_errmsg(mDb);
        sqlite3_finalize(statement);
        return nullptr;
    }
    // The count must match exactly: "WHERE a = ? AND b = ?" with one argument is rejected before
    // anything is bound.
    if (sqlite3_bind_parameter_count(statement) != arguments.size()) {
        CONSOLE << "sqlite: wrong number of arguments for" << sql;
        sqlite3_finalize(statement);
        return nullptr;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& argument = arguments.at(i);
        int rc;
        // Types other than the four integer ones bind as their text form, so a double 1.5 binds as
        // "1.5" and a bool true as "true".
        switch (argument.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // SQLite counts parameters from 1, the list from 0.
            rc = sqlite3_bind_int64(statement, i + 1, argument.toLongLong());
            break;
        default: {
            const QByteArray value = argument.toString().toUtf8();
            // SQLITE_TRANSIENT copies the bytes, since `value` ends with this block.
            rc = sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()),
                                   SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK) {
            CONSOLE << "sqlite: cannot bind argument" << i + 1 << "of" << sql;
            sqlite3_finalize(statement);
            return nullptr;
        }
    }
    // A query with no rows still gives a result set; its first `next` returns false.
    return std::unique_ptr<ResultSet>(new ResultSet(statement));
}
