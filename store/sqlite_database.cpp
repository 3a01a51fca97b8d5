/*
 * Wraps the SQLite C interface for read-only queries. SqliteDatabase opens a file read-only, or an
 * empty in-memory database when the path is null. Its executeQuery prepares and binds a statement,
 * then hands ownership of it to a ResultSet. The ResultSet steps through rows with next, reads
 * columns by name, and finalizes the statement when the rows end, a step fails or it is destroyed.
 * Failures are printed to the console and appear as nullptr, false, 0 or null text. Call open
 * before executeQuery, and next before reading any column.
 */
#include "sqlite_database.h"

#include <sqlite3.h>

#include <QFile>

#include "platform/console.h"

ResultSet::ResultSet(sqlite3_stmt* statement) : m_statement(statement)
{
    // Column names are mapped to indices once, so each read by name is a lookup rather than a
    // scan.
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i)
        m_columns.insert(QString::fromUtf8(sqlite3_column_name(statement, i)), i);
}

ResultSet::~ResultSet() { close(); }

bool ResultSet::next()
{
    if (!m_statement) return false;
    const int rc = sqlite3_step(m_statement);
    // m_hasRow lets column reads tell a current row from none.
    if (rc == SQLITE_ROW) return m_hasRow = true;
    if (rc != SQLITE_DONE)
        CONSOLE << "sqlite: step failed:" << sqlite3_errmsg(sqlite3_db_handle(m_statement));
    // Ending or failing finalizes the statement at once, so later calls to next return false and
    // column reads find no row.
    close();
    return false;
}

int ResultSet::columnIndex(const QString& name) const
{
    // Before the first next, or after the rows end, every column reads as absent.
    if (!m_statement || !m_hasRow) return -1;
    return m_columns.value(name, -1);
}

qint32 ResultSet::intForColumn(const QString& name) const
{
    const int index = columnIndex(name);
    // A missing column reads 0, the same as a NULL; sqlite3_column_int keeps only the low 32 bits
    // of a wider integer.
    return index < 0 ? 0 : sqlite3_column_int(m_statement, index);
}

QString ResultSet::stringForColumn(const QString& name) const
{
    const int index = columnIndex(name);
    // A NULL and a missing column both give a null QString, which is distinct from an empty text
    // value.
    if (index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, index));
    // The byte count is read after sqlite3_column_text, the order that gives the length of the
    // UTF-8 text.
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, index));
}

void ResultSet::close()
{
    // A repeated call does nothing more, since the pointer is cleared.
    if (m_statement) sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_hasRow = false;
}

SqliteDatabase::SqliteDatabase(QString path) : m_path(std::move(path)) {}

SqliteDatabase::~SqliteDatabase()
{
    if (m_db) sqlite3_close_v2(m_db);
}

bool SqliteDatabase::open()
{
    // Opening an open database keeps the existing connection and succeeds.
    if (m_db) return true;
    int rc;
    // A null path gives an empty in-memory database, where any query of a table fails to prepare.
    if (m_path.isNull()) {
        rc = sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    } else {
        const QByteArray path = QFile::encodeName(m_path);
        rc = sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK)
        CONSOLE << "sqlite: cannot open" << m_path << ":" << (m_db ? sqlite3_errmsg(m_db) : "");
    return rc == SQLITE_OK;
}

std::unique_ptr<ResultSet> SqliteDatabase::executeQuery(const QString& sql,
                                                        const QVariantList& arguments)
{
    if (!m_db) {
        CONSOLE << "sqlite: no open database for" << sql;
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK) {
        CONSOLE << "sqlite: cannot prepare" << sql << ":" << sqlite3_errmsg(m_db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    // A count mismatch is refused rather than leaving parameters NULL: "where titleid=?" with no
    // arguments returns nullptr.
    if (sqlite3_bind_parameter_count(statement) != arguments.size()) {
        CONSOLE << "sqlite: wrong number of arguments for" << sql;
        sqlite3_finalize(statement);
        return nullptr;
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QVariant& argument = arguments.at(i);
        int rc;
        switch (argument.typeId()) {
        // Integer types bind as 64-bit values; anything else, doubles included, binds as its text.
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, i + 1, argument.toLongLong());
            break;
        default: {
            const QByteArray value = argument.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `value` is destroyed at the
            // end of this block.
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
    // From here the ResultSet owns the statement and finalizes it.
    return std::unique_ptr<ResultSet>(new ResultSet(statement));
}
