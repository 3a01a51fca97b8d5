#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one layer over SQLite: a connection and its prepared statements. Failures come back as
// SQLite's result codes; the message of a failed step is kept with the statement at the moment
// it fails, because resetting the statement or rolling back replaces the connection's message.
// Nothing here throws or writes to the console.
namespace platform::sqlite {

class Connection;

// One prepared statement, finalized when it goes out of scope. Columns and parameters count
// from 0 and 1, as in SQLite.
class Statement {
public:
    Statement() = default;
    Statement(const Connection& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return mStmt != nullptr; }
    // Why the statement could not be prepared, or why its last step failed.
    const QString& error() const { return mError; }

    void bind(int index, const QString& text);
    void bind(int index, qint64 value);
    void bindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or the error (its text in `error`).
    int step();
    // Clears the bindings and ends the statement's read, so that it holds no lock.
    void reset();
    // Runs a statement that returns no rows: SQLITE_DONE or the error.
    int run();

    int columnCount() const;
    // The index of the column of that name, or -1.
    int columnIndex(const char* name) const;
    // A text (null for NULL), an integer (0 for NULL), or whether the column is NULL.
    QString text(int column) const;
    // The same text as SQLite holds it, UTF-8 (empty for NULL), valid until the next step.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* mStmt = nullptr;
    QString mError;
};

// One connection to a database file, closed when it goes out of scope.
class Connection {
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `path` with SQLite's open flags, extended result codes on. On failure the
    // connection stays closed and `error` says why.
    int open(const QByteArray& path, int flags);
    void close();
    bool isOpen() const { return mDb != nullptr; }
    sqlite3* handle() const { return mDb; }

    // Runs one or more statements that return no rows: SQLITE_OK or the error.
    int exec(const char* sql);
    // Why the last `open` or `exec` failed; otherwise the connection's own message.
    QString error() const;
    // Waits up to `ms` for another connection's lock before a statement gives SQLITE_BUSY.
    void setBusyTimeout(int ms);

private:
    sqlite3* mDb = nullptr;
    QString mError;  // the last failure of `open` or `exec`, until the next success
};

}  // namespace platform::sqlite
