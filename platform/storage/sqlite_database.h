#pragma once

#include <memory>

#include <QHash>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over SQLite for read-only queries with prepared statements. Failures are written
// to the diagnostic console; nothing here throws or stops the app.
class ResultSet final {
public:
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    // True while a row is current. Stepping past the last row, or a failed step, closes the
    // result set and gives false, as does stepping a closed one.
    bool next();
    // The column of the current row as a 32-bit integer (0 for none) or a text (null for NULL).
    qint32 intForColumn(const QString& name) const;
    QString stringForColumn(const QString& name) const;
    // Releases the statement; closing twice does nothing.
    void close();

private:
    friend class SqliteDatabase;
    explicit ResultSet(sqlite3_stmt* statement);
    int columnIndex(const QString& name) const;

    sqlite3_stmt* mStatement = nullptr;
    QHash<QString, int> mColumns;
    bool mHasRow = false;
};

class SqliteDatabase final {
public:
    // A handle for the database file at `path`, opened read-only; a null path gives a new empty
    // in-memory database.
    explicit SqliteDatabase(QString path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool open();
    // Runs `sql` with one argument per "?" (integers bind as integers, anything else as text).
    // Nothing when the statement cannot be prepared or bound.
    std::unique_ptr<ResultSet> executeQuery(const QString& sql, const QVariantList& arguments = {});

private:
    QString mPath;
    sqlite3* mDb = nullptr;
};
