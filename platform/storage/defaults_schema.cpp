#include "platform/storage/defaults_schema.h"

#include <sqlite3.h>

#include "platform/storage/dictionary.h"

namespace platform::defaults_schema {

namespace {

constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS setting(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS place(key TEXT PRIMARY KEY, space INTEGER NOT NULL)"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS record(space INTEGER NOT NULL, name TEXT NOT NULL,"
    " number INTEGER, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS dropped(space INTEGER PRIMARY KEY);";

// One index serves both the lookup of a name (its number follows from it) and the order; a
// second index on the names would make every delete touch a third, scattered tree.
constexpr const char* kIndexes =
    "CREATE INDEX IF NOT EXISTS record_order ON record(space, number DESC, name);";

void keyNumber(sqlite3_context* context, int /*argc*/, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto number =
        text ? integerKey(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))) : std::nullopt;
    if (number)
        sqlite3_result_int64(context, *number);
    else
        sqlite3_result_null(context);
}

// Registers `key_number(name)`, the integer of a name as `integerKey` reads it, or NULL.
void registerFunctions(sqlite::Connection& db)
{
    sqlite3_create_function_v2(db.handle(), "key_number", 1,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &keyNumber, nullptr, nullptr, nullptr);
}

struct Failure {
    int code = SQLITE_OK;
    QString text;
    bool set(int rc, const QString& why)
    {
        if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return false;
        code = rc;
        text = why;
        return true;
    }
};

// Files before version 2 kept a dictionary's entries in `entry(key, name, value)` (a table
// without rowid), under the dictionary's key or, once spaces were kept, under the name the
// `space` table gives; `trash` listed spaces still to delete. Their setting rows may lack the
// count. Every dictionary moves into a numbered space of `record` with its count; the old
// tables go.
bool carryOver(sqlite::Connection& db, Failure& failure)
{
    const bool spaces = hasTable(db, "space");
    sqlite::Statement dictionaries(db, "SELECT key FROM setting WHERE kind = 4");
    if (failure.set(dictionaries ? SQLITE_OK : SQLITE_ERROR, dictionaries.error())) return false;
    QStringList keys;
    int rc;
    while ((rc = dictionaries.step()) == SQLITE_ROW) keys.append(dictionaries.text(0));
    if (failure.set(rc, dictionaries.error())) return false;

    sqlite::Statement oldName(
        db, spaces ? "SELECT coalesce((SELECT name FROM space WHERE key = ?1), ?1)" : "SELECT ?1");
    sqlite::Statement copy(db,
                           "INSERT INTO record(space, name, number, value)"
                           " SELECT ?1, name, key_number(name), value FROM entry WHERE key = ?2");
    sqlite::Statement place(db, "INSERT OR REPLACE INTO place(key, space) VALUES(?1, ?2)");
    sqlite::Statement count(db, "UPDATE setting SET value = ?2 WHERE key = ?1");
    for (const sqlite::Statement* s : {&oldName, &copy, &place, &count})
        if (failure.set(*s ? SQLITE_OK : SQLITE_ERROR, s->error())) return false;
    qint64 space = 0;
    for (const QString& key : keys) {
        ++space;
        oldName.bind(1, key);
        if (failure.set(oldName.step() == SQLITE_ROW ? SQLITE_OK : SQLITE_ERROR, oldName.error()))
            return false;
        const QString name = oldName.text(0);
        oldName.reset();
        copy.bind(1, space);
        copy.bind(2, name);
        if (failure.set(copy.run(), copy.error())) return false;
        const qint64 copied = sqlite3_changes64(db.handle());
        place.bind(1, key);
        place.bind(2, space);
        if (failure.set(place.run(), place.error())) return false;
        count.bind(1, key);
        count.bind(2, copied);
        if (failure.set(count.run(), count.error())) return false;
    }
    for (const char* sql :
         {"DROP TABLE entry", "DROP TABLE IF EXISTS space", "DROP TABLE IF EXISTS trash"})
        if (failure.set(db.exec(sql), db.error())) return false;
    return true;
}

// A file of an earlier release has no auto-vacuum: it keeps every page it ever used, and pages
// freed by deleted records are reused but never given back. Once a quarter of it or more is free
// (a cleared history, say), it is rewritten with incremental auto-vacuum, which from then on lets
// the background purge give free pages back in small steps. Below that share it is left as it
// is: the rewrite copies everything the file holds, paid once, at a start, and is worth it only
// when it gives much back. VACUUM is one transaction (in the log, its commit the last frame), so
// a kill at any moment leaves the file as it was or rewritten whole; it keeps `user_version`, so
// the layout's version is never lost with it. A rewrite that fails for want of room or of the
// lock leaves the file as it was, to be tried again at the next start; damage is the caller's.
int carryOverToIncrementalVacuum(sqlite::Connection& db, QString& error)
{
    sqlite::Statement state(db,
                            "SELECT (SELECT auto_vacuum FROM pragma_auto_vacuum),"
                            " (SELECT freelist_count FROM pragma_freelist_count),"
                            " (SELECT page_count FROM pragma_page_count)");
    int rc = state.step();
    if (rc != SQLITE_ROW) {
        error = state.error();
        return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    }
    const bool wanted = state.integer(0) == 0 && state.integer(1) * 4 > state.integer(2);
    state.reset();
    if (!wanted) return SQLITE_OK;
    rc = db.exec("PRAGMA auto_vacuum=INCREMENTAL");
    if (rc == SQLITE_OK) rc = db.exec("VACUUM");
    if (rc != SQLITE_OK) {
        const int kind = rc & 0xff;
        if (kind == SQLITE_CORRUPT || kind == SQLITE_NOTADB) {
            error = db.error();
            return rc;
        }
        return SQLITE_OK;
    }
    // The rewritten file is in the log: copied now, the main file shrinks to it at once. At a
    // start nothing else writes; a copy that cannot be made now is made by a later checkpoint.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    return SQLITE_OK;
}

}  // namespace

bool hasTable(const sqlite::Connection& db, const char* name)
{
    sqlite::Statement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    find.bind(1, QString::fromLatin1(name));
    return find.step() == SQLITE_ROW;
}

int prepare(sqlite::Connection& db, QString& error)
{
    Failure failure;
    sqlite::Statement version(db, "PRAGMA user_version");
    int rc = version.step();
    if (rc != SQLITE_ROW) {
        error = version.error();
        return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    }
    const qint64 found = version.integer(0);
    version.reset();
    if (found >= kVersion) return carryOverToIncrementalVacuum(db, error);

    registerFunctions(db);
    if (failure.set(db.exec("BEGIN IMMEDIATE"), db.error())) {
        error = failure.text;
        return failure.code;
    }
    const bool ok = !failure.set(db.exec(kTables), db.error()) &&
                    !failure.set(db.exec(kScrubTable), db.error()) &&
                    (!hasTable(db, "entry") || carryOver(db, failure)) &&
                    !failure.set(db.exec(kIndexes), db.error()) &&
                    !failure.set(db.exec("PRAGMA user_version = 2"), db.error()) &&
                    !failure.set(db.exec("COMMIT"), db.error());
    if (!ok) {
        db.exec("ROLLBACK");
        error = failure.text;
        return failure.code;
    }
    return carryOverToIncrementalVacuum(db, error);
}

int prepareReadOnly(sqlite::Connection& db, QString& error)
{
    sqlite::Statement version(db, "PRAGMA user_version");
    const int rc = version.step();
    if (rc != SQLITE_ROW) {
        error = version.error();
        return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    }
    if (version.integer(0) >= kVersion || !hasTable(db, "entry")) return SQLITE_OK;
    registerFunctions(db);
    const QByteArray underName =
        hasTable(db, "space")
            ? "coalesce((SELECT name FROM main.space s WHERE s.key = p.key), p.key)"
            : "p.key";
    const QByteArray sql =
        "CREATE TEMP TABLE place(key TEXT PRIMARY KEY, space INTEGER NOT NULL);"
        "INSERT INTO temp.place SELECT key, row_number() OVER (ORDER BY key) FROM main.setting"
        " WHERE kind = 4;"
        "CREATE TEMP TABLE legacy_space(space INTEGER PRIMARY KEY, name TEXT NOT NULL);"
        "INSERT INTO legacy_space SELECT p.space, " +
        underName +
        " FROM temp.place p;"
        "CREATE TEMP VIEW record AS SELECT 0 AS rowid, l.space AS space, e.name AS name,"
        " key_number(e.name) AS number, e.value AS value"
        " FROM legacy_space l JOIN main.entry e ON e.key = l.name;"
        "CREATE TEMP TABLE dropped(space INTEGER PRIMARY KEY);";
    const int created = db.exec(sql.constData());
    if (created != SQLITE_OK) error = db.error();
    return created;
}

Statements::Statements(const sqlite::Connection& db)
    : readRecord(db,
                 "SELECT rowid, value FROM record WHERE space = ?1 AND number IS ?2"
                 " AND name = ?3"),
      readNames(db, "SELECT name FROM record WHERE space = ?1"),
      readRecords(db, "SELECT name, value FROM record WHERE space = ?1"),
      readOrdered(db,
                  "SELECT name FROM record WHERE space = ?1 ORDER BY number DESC, name"
                  " LIMIT ?3 OFFSET ?2"),
      insertRecord(db, "INSERT INTO record(space, name, number, value) VALUES(?1, ?2, ?3, ?4)"),
      updateRecord(db, "UPDATE record SET value = ?2 WHERE rowid = ?1"),
      dropRecord(db, "DELETE FROM record WHERE rowid = ?1"),
      putPlace(db, "INSERT OR REPLACE INTO place(key, space) VALUES(?1, ?2)"),
      dropPlace(db, "DELETE FROM place WHERE key = ?1"),
      dropSpace(db, "INSERT OR IGNORE INTO dropped(space) VALUES(?1)"),
      putSetting(db, "INSERT OR REPLACE INTO setting(key, kind, value) VALUES(?1, ?2, ?3)"),
      dropSetting(db, "DELETE FROM setting WHERE key = ?1")
{
}

bool Statements::ok(bool writing) const
{
    const sqlite::Statement* reads[] = {&readRecord, &readNames, &readRecords, &readOrdered};
    const sqlite::Statement* writes[] = {&insertRecord, &updateRecord, &dropRecord, &putPlace,
                                         &dropPlace,    &dropSpace,    &putSetting, &dropSetting};
    for (const sqlite::Statement* s : reads)
        if (!*s) return false;
    if (writing)
        for (const sqlite::Statement* s : writes)
            if (!*s) return false;
    return true;
}

}  // namespace platform::defaults_schema
