#include "platform/storage/defaults_salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include "platform/storage/defaults_schema.h"
#include "platform/storage/sqlite.h"

namespace platform::defaults_salvage {

namespace {

using Row = std::function<void(const sqlite::Statement&)>;

// Runs `sql` (bound with `bind`) and hands over rows until the end or the first failure.
// True when it reached the end.
bool readUntilFailure(const sqlite::Connection& db, const char* sql,
                      const std::function<void(sqlite::Statement&)>& bind, const Row& row)
{
    sqlite::Statement statement(db, sql);
    if (!statement) return false;
    bind(statement);
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) row(statement);
    return rc == SQLITE_DONE;
}

// A small table read from both ends: what lies before and after a damaged page. True when it
// was read whole.
bool readBothWays(const sqlite::Connection& db, const char* forwards, const char* backwards,
                  const Row& row)
{
    if (readUntilFailure(
            db, forwards, [](sqlite::Statement&) {}, row))
        return true;
    readUntilFailure(
        db, backwards, [](sqlite::Statement&) {}, row);
    return false;
}

// The rows of a rowid table in rowid order, around damage: a scan that fails starts again at
// the first rowid past the last one read that can be reached, looked for at growing distances.
// True when no damage was met.
bool readRowidTable(const sqlite::Connection& db, const char* fromRowid, const Row& row)
{
    qint64 last = 0;
    bool whole = true;
    for (;;) {
        const bool ended = readUntilFailure(
            db, fromRowid, [&](sqlite::Statement& s) { s.bind(1, last); },
            [&](const sqlite::Statement& s) {
                last = s.integer(0);
                row(s);
            });
        if (ended) return whole;
        whole = false;
        // The row that could not be read, when its rowid still can (a long value whose later
        // pages are lost): the scan goes on past it, never at it again.
        qint64 failed = last + 1;
        readUntilFailure(
            db, "SELECT rowid FROM record WHERE rowid > ?1 ORDER BY rowid LIMIT 1",
            [&](sqlite::Statement& s) { s.bind(1, last); },
            [&](const sqlite::Statement& s) { failed = std::max(failed, s.integer(0)); });
        std::optional<qint64> resume;
        for (qint64 step = 1; step < (qint64(1) << 40) && !resume; step *= 2) {
            const bool reachedTheEnd = readUntilFailure(
                db, "SELECT rowid FROM record WHERE rowid >= ?1 ORDER BY rowid LIMIT 1",
                [&](sqlite::Statement& s) { s.bind(1, failed + step); },
                [&](const sqlite::Statement& s) { resume = s.integer(0); });
            if (reachedTheEnd && !resume) return whole;
        }
        if (!resume) return whole;
        last = *resume - 1;
    }
}

// When the table's tree is damaged above its leaves (a zeroed root or inner page), a scan by
// rowid reaches none of the records below. Every page of the file is then read as the root of
// a table of its own, through a copy of the file whose schema names each page so: a leaf of
// `record` gives its rows, and any other page fails or gives rows that are not records, which
// `row` passes over. Rows already read are kept once.
void readLoosePages(const QString& path, const Row& row)
{
    // Beside the damaged file, in the store's own folder, gone when done.
    QTemporaryDir folder(path + QStringLiteral(".salvage-XXXXXX"));
    if (!folder.isValid()) return;
    const QString copy = folder.filePath(QStringLiteral("loose.sqlite"));
    for (const char* suffix : {"", "-wal"}) {
        const QString from = path + QLatin1String(suffix);
        if (QFile::exists(from) && !QFile::copy(from, copy + QLatin1String(suffix))) return;
    }
    qint64 pages = 0;
    {
        QFile file(copy);
        if (!file.open(QIODevice::ReadOnly)) return;
        const QByteArray header = file.read(18);
        if (header.size() < 18) return;
        qint64 pageSize = (quint8(header.at(16)) << 8) | quint8(header.at(17));
        if (pageSize == 1) pageSize = 65536;
        if (pageSize < 512) return;
        pages = file.size() / pageSize;
    }
    {
        sqlite::Connection db;
        if (db.open(QFile::encodeName(copy), SQLITE_OPEN_READWRITE) != SQLITE_OK) return;
        db.exec("PRAGMA writable_schema=ON");
        db.exec("BEGIN");
        sqlite::Statement name(db,
                               "INSERT INTO sqlite_schema(type, name, tbl_name, rootpage, sql)"
                               " VALUES('table', ?1, ?1, ?2, 'CREATE TABLE ' || ?1 ||"
                               " '(space, name, number, value)')");
        if (!name) return;
        for (qint64 page = 2; page <= pages; ++page) {
            name.bind(1, QStringLiteral("loose_%1").arg(page));
            name.bind(2, page);
            name.run();
        }
        if (db.exec("COMMIT") != SQLITE_OK) return;
    }
    sqlite::Connection db;
    if (db.open(QFile::encodeName(copy), SQLITE_OPEN_READONLY) != SQLITE_OK) return;
    db.exec("PRAGMA writable_schema=ON");
    for (qint64 page = 2; page <= pages; ++page) {
        const QByteArray sql = "SELECT 0, space, name, value FROM loose_" +
                               QByteArray::number(page) +
                               " WHERE typeof(space) = 'integer' AND typeof(name) = 'text'"
                               " AND typeof(value) = 'text'";
        readUntilFailure(
            db, sql.constData(), [](sqlite::Statement&) {}, row);
    }
}

// Records whose place was lost go to the dictionaries left without a place: to the one whose
// count is their number first, then the largest set to the dictionary that counted most.
template <typename Keep>
void giveUnownedRecords(const QMap<qint64, QList<std::pair<QString, QString>>>& unowned,
                        const QHash<qint64, QString>& owners,
                        const QHash<QString, std::optional<qint64>>& dictionaries, Keep&& keep)
{
    QList<qint64> spaces = unowned.keys();
    std::sort(spaces.begin(), spaces.end(), [&](qint64 a, qint64 b) {
        return unowned.value(a).size() > unowned.value(b).size();
    });
    QStringList homeless;
    for (auto it = dictionaries.cbegin(); it != dictionaries.cend(); ++it) {
        bool placed = false;
        for (const QString& owner : owners) placed = placed || owner == it.key();
        if (!placed) homeless.append(it.key());
    }
    std::sort(homeless.begin(), homeless.end(), [&](const QString& a, const QString& b) {
        return dictionaries.value(a).value_or(0) > dictionaries.value(b).value_or(0);
    });
    for (const QString& key : std::as_const(homeless)) {
        if (spaces.isEmpty()) return;
        qsizetype pick = 0;
        for (qsizetype i = 0; i < spaces.size(); ++i)
            if (dictionaries.value(key) == unowned.value(spaces.at(i)).size()) pick = i;
        for (const auto& [name, value] : unowned.value(spaces.takeAt(pick))) keep(key, name, value);
    }
}

}  // namespace

Salvaged salvage(const QString& path)
{
    Salvaged salvaged;
    sqlite::Connection db;
    if (db.open(QFile::encodeName(path), SQLITE_OPEN_READONLY) != SQLITE_OK) return salvaged;
    db.setBusyTimeout(2000);
    // A file cut short says in its header that it is longer than it is: SQLite then refuses it
    // whole, unless told to read the pages that are there.
    db.exec("PRAGMA writable_schema=ON");

    QHash<QString, std::optional<qint64>> dictionaries;  // key -> the count the file gave
    const bool settingsWhole = readBothWays(
        db, "SELECT key, kind, value FROM setting ORDER BY key",
        "SELECT key, kind, value FROM setting ORDER BY key DESC", [&](const sqlite::Statement& s) {
            const QString key = s.text(0);
            switch (s.integer(1)) {
            case defaults_schema::KindText:
                salvaged.values.insert(key, s.text(2));
                break;
            case defaults_schema::KindInteger:
                salvaged.values.insert(key, s.integer(2));
                break;
            case defaults_schema::KindBool:
                salvaged.values.insert(key, s.integer(2) != 0);
                break;
            case defaults_schema::KindDictionary:
                dictionaries.insert(key, s.isNull(2) ? std::nullopt : std::optional(s.integer(2)));
                salvaged.values.insert(key, Dictionary::Map());
                break;
            default:
                break;
            }
        });
    // The counts say what the file held only when every dictionary's row could be read with
    // its count; otherwise how many there were is not known.
    bool countsKnown = settingsWhole;
    for (const auto& count : std::as_const(dictionaries)) {
        countsKnown = countsKnown && count.has_value();
        salvaged.claimed += count.value_or(0);
    }

    // A record belongs to the dictionary its place names, even when the dictionary's own row
    // was lost.
    auto keep = [&](const QString& key, const QString& name, const QString& value) {
        if (defaults_schema::isFragment(name) || defaults_schema::isFragment(value)) return;
        auto it = salvaged.values.find(key);
        if (it == salvaged.values.end()) it = salvaged.values.insert(key, Dictionary::Map());
        auto* map = std::get_if<Dictionary::Map>(&*it);
        if (map && !map->contains(name)) {
            map->insert(name, value);
            ++salvaged.records;
        }
    };

    if (defaults_schema::hasTable(db, "record")) {
        QHash<qint64, QString> owners;  // space -> key
        readBothWays(db, "SELECT key, space FROM place ORDER BY key",
                     "SELECT key, space FROM place ORDER BY key DESC",
                     [&](const sqlite::Statement& s) { owners.insert(s.integer(1), s.text(0)); });
        // Spaces of dictionaries the user replaced (a cleared history) are never carried over;
        // without that list no record of unknown owner is.
        QSet<qint64> dropped;
        const bool droppedWhole =
            readBothWays(db, "SELECT space FROM dropped ORDER BY space",
                         "SELECT space FROM dropped ORDER BY space DESC",
                         [&](const sqlite::Statement& s) { dropped.insert(s.integer(0)); });
        QMap<qint64, QList<std::pair<QString, QString>>> unowned;  // records of lost places
        const Row row = [&](const sqlite::Statement& s) {
            const qint64 space = s.integer(1);
            // Spaces below zero hold the purge's own rows (its spacer), never a record.
            if (space < 0) return;
            const auto owner = owners.constFind(space);
            if (owner != owners.cend())
                keep(*owner, s.text(2), s.text(3));
            else if (droppedWhole && !dropped.contains(space))
                unowned[space].append({s.text(2), s.text(3)});
        };
        // Around damage, also from the end, in case the way forward stopped early.
        if (!readRowidTable(
                db, "SELECT rowid, space, name, value FROM record WHERE rowid > ?1 ORDER BY rowid",
                row)) {
            readUntilFailure(
                db, "SELECT rowid, space, name, value FROM record ORDER BY rowid DESC",
                [](sqlite::Statement&) {}, row);
            readLoosePages(path, row);
        }
        giveUnownedRecords(unowned, owners, dictionaries, keep);
    } else if (defaults_schema::hasTable(db, "entry")) {
        const bool spaces = defaults_schema::hasTable(db, "space");
        for (auto it = dictionaries.cbegin(); it != dictionaries.cend(); ++it) {
            QString under = it.key();
            if (spaces)
                readUntilFailure(
                    db, "SELECT name FROM space WHERE key = ?1",
                    [&](sqlite::Statement& s) { s.bind(1, it.key()); },
                    [&](const sqlite::Statement& s) { under = s.text(0); });
            const Row row = [&](const sqlite::Statement& s) {
                keep(it.key(), s.text(0), s.text(1));
            };
            const auto bindKey = [&](sqlite::Statement& s) { s.bind(1, under); };
            if (!readUntilFailure(db, "SELECT name, value FROM entry WHERE key = ?1 ORDER BY name",
                                  bindKey, row))
                readUntilFailure(db,
                                 "SELECT name, value FROM entry WHERE key = ?1 ORDER BY name DESC",
                                 bindKey, row);
        }
    }
    if (!countsKnown) salvaged.claimed = 0;
    return salvaged;
}

}  // namespace platform::defaults_salvage
