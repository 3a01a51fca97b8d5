/*
 * Keeps keyed settings in an in-memory hash that every read answers from, and writes each change
 * through to an SQLite file in one transaction. A setting row holds a key, its kind and its scalar
 * value; a dictionary's entries sit in a table of their own under its key. The constructor opens
 * and loads the file. It moves a damaged file aside and starts over once. If that fails too, it
 * runs with no database and keeps changes for the session only.
 */
#include "defaults.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "console.h"
#include "paths.h"
#include "values.h"

namespace platform {

namespace {

// These numbers are stored in the kind column, so changing one makes existing files read back as
// the wrong kind or be skipped as unknown.
enum Kind { KindText = 1, KindInteger = 2, KindBool = 3, KindDictionary = 4 };

// A dictionary setting stores NULL as its value; its entries are rows of entry keyed by (key,
// name), so a name appears once per setting.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS setting(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS entry(key TEXT NOT NULL, name TEXT NOT NULL,"
    " value TEXT NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;";

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        // A failed prepare leaves the statement null; callers test it through operator bool, and
        // finalizing null does nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is destroyed when bind returns.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    void bindNull(int index) { sqlite3_bind_null(m_stmt, index); }
    int step() { return sqlite3_step(m_stmt); }
    // Runs a statement that yields no rows and resets it, so it can be bound and run again in a
    // loop; bindings stay until replaced.
    bool run()
    {
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        return rc == SQLITE_DONE;
    }
    QString text(int column) const
    {
        // The text is fetched before its byte count, the order SQLite needs for the count to match
        // the UTF-8 form; a NULL column gives an empty string.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

QString errorText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

}  // namespace

Defaults& Defaults::standard()
{
    // Created on the first call, in the data folder, and destroyed at exit, which checkpoints the
    // file.
    static Defaults instance(QDir(paths::dataDirectory()).filePath(QStringLiteral("defaults.sqlite")));
    return instance;
}

Defaults::Defaults(QString filePath) : m_path(std::move(filePath))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (open() && load()) return;
    // The error is read before the move closes the database.
    moveDamagedFileAside(errorText(m_db));
    m_values.clear();
    if (!open() || !load()) {
        CONSOLE << "defaults: cannot use" << m_path << "-" << errorText(m_db)
                << "; settings will not be kept";
        // With no database every write fails and is logged, but reads and changes keep working in
        // memory.
        closeDatabase();
    }
}

Defaults::~Defaults()
{
    synchronize();
    closeDatabase();
}

bool Defaults::open()
{
    closeDatabase();
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        return false;
    // Waits up to two seconds for a lock another connection holds, instead of failing at once.
    sqlite3_busy_timeout(m_db, 2000);
    return exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") && exec(kSchema);
}

bool Defaults::load()
{
    {
        // Any answer but a single "ok" row counts as damage, and the constructor then moves the
        // file aside; the block finalizes this statement before the reads.
        Statement check(m_db, "PRAGMA quick_check");
        if (!check || check.step() != SQLITE_ROW || check.text(0) != QLatin1String("ok"))
            return false;
    }
    Statement settings(m_db, "SELECT key, kind, value FROM setting");
    if (!settings) return false;
    int rc;
    while ((rc = settings.step()) == SQLITE_ROW) {
        const QString key = settings.text(0);
        switch (settings.integer(1)) {
        case KindText: m_values.insert(key, settings.text(2)); break;
        case KindInteger: m_values.insert(key, settings.integer(2)); break;
        case KindBool: m_values.insert(key, settings.integer(2) != 0); break;
        case KindDictionary: m_values.insert(key, Dictionary()); break;
        default: CONSOLE << "defaults: ignoring" << key << "of unknown kind";
        }
    }
    // A step that stops with an error rather than at the end makes the whole load fail.
    if (rc != SQLITE_DONE) return false;

    QHash<QString, Dictionary::Map> maps;
    Statement entries(m_db, "SELECT key, name, value FROM entry ORDER BY key, name");
    if (!entries) return false;
    while ((rc = entries.step()) == SQLITE_ROW) {
        auto& map = maps[entries.text(0)];
        // Rows come sorted by name within each key, so each one is added at the end of its map.
        map.insert(map.cend(), entries.text(1), entries.text(2));
    }
    if (rc != SQLITE_DONE) return false;
    for (auto it = maps.begin(); it != maps.end(); ++it) {
        auto value = m_values.find(it.key());
        // Entries are kept only for a key whose setting row is a dictionary; any others are
        // dropped.
        if (value != m_values.end() && std::holds_alternative<Dictionary>(*value))
            *value = Dictionary(std::move(it.value()));
    }
    return true;
}

void Defaults::moveDamagedFileAside(const QString& why)
{
    closeDatabase();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    // Each name gets the same stamp, so the main file and its -wal and -shm files stay together:
    // defaults.sqlite-wal becomes defaults.sqlite.damaged-<stamp>-wal.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString from = m_path + QLatin1String(suffix);
        // When a file cannot be moved, removing it is tried instead, so that the next open does
        // not read it again.
        if (QFile::exists(from) && !QFile::rename(from, aside + QLatin1String(suffix)))
            QFile::remove(from);
    }
    CONSOLE << "defaults: the store" << m_path << "could not be read (" << why
            << "); it was moved to" << aside << "and the app starts afresh";
}

void Defaults::closeDatabase()
{
    // close_v2 lets SQLite finish the close once outstanding statements are finalized; the null
    // pointer makes every later exec and write fail at once.
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool Defaults::exec(const char* sql)
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<Defaults::Value> Defaults::objectForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> Defaults::stringForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*it)) return *text;
    // Integers answer as decimal text; a bool or a dictionary answers nothing.
    if (const auto* number = std::get_if<qint64>(&*it)) return QString::number(*number);
    return std::nullopt;
}

std::optional<Dictionary> Defaults::dictionaryForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    if (const auto* dictionary = std::get_if<Dictionary>(&*it)) return *dictionary;
    return std::nullopt;
}

qint64 Defaults::integerForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return 0;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag ? 1 : 0;
    // A text gives its leading integer: "12 apples" gives 12, "abc" gives 0.
    if (const auto* text = std::get_if<QString>(&*it)) return integerValue(*text);
    return 0;
}

bool Defaults::boolForKey(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return false;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number != 0;
    if (const auto* text = std::get_if<QString>(&*it)) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty()) return false;
        const QChar first = trimmed.at(0);
        // A text is true when it starts with Y, y, T or t, or has a nonzero leading integer: "yes"
        // and " 2" are true, "no", "false" and "0" are false.
        return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
               integerValue(trimmed) != 0;
    }
    return false;
}

void Defaults::setObject(const QString& key, const Value& value)
{
    const auto previous = m_values.constFind(key);
    const Value* before = previous == m_values.cend() ? nullptr : &*previous;
    // Written before the hash changes, so the dictionary diff is taken against the value held
    // before; the hash takes the new value even when the write fails.
    if (!writeValue(key, value, before))
        CONSOLE << "defaults: could not write" << key << "-" << errorText(m_db);
    Value stored = value;
    if (auto* dictionary = std::get_if<Dictionary>(&stored)) {
        // Keep the held copy's overlay small so that the copies handed out stay cheap.
        if (dictionary->overlaySize() > 512) dictionary->compact();
    }
    m_values.insert(key, std::move(stored));
}

void Defaults::removeObjectForKey(const QString& key)
{
    if (!m_values.remove(key)) return;
    if (!deleteKey(key)) CONSOLE << "defaults: could not remove" << key << "-" << errorText(m_db);
}

bool Defaults::deleteKey(const QString& key)
{
    // IMMEDIATE takes the write lock at the start, so both deletes land together or not at all.
    if (!m_db || !exec("BEGIN IMMEDIATE")) return false;
    Statement setting(m_db, "DELETE FROM setting WHERE key = ?1");
    Statement entries(m_db, "DELETE FROM entry WHERE key = ?1");
    bool ok = setting && entries;
    if (ok) {
        setting.bind(1, key);
        entries.bind(1, key);
        ok = setting.run() && entries.run();
    }
    if (ok) return exec("COMMIT");
    exec("ROLLBACK");
    return false;
}

bool Defaults::writeValue(const QString& key, const Value& value, const Value* previous)
{
    if (!m_db || !exec("BEGIN IMMEDIATE")) return false;
    auto fail = [this] {
        exec("ROLLBACK");
        return false;
    };

    Statement setting(m_db, "INSERT OR REPLACE INTO setting(key, kind, value) VALUES(?1, ?2, ?3)");
    if (!setting) return fail();
    setting.bind(1, key);
    if (const auto* text = std::get_if<QString>(&value)) {
        setting.bind(2, qint64(KindText));
        setting.bind(3, *text);
    } else if (const auto* number = std::get_if<qint64>(&value)) {
        setting.bind(2, qint64(KindInteger));
        setting.bind(3, *number);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        setting.bind(2, qint64(KindBool));
        setting.bind(3, qint64(*flag ? 1 : 0));
    } else {
        setting.bind(2, qint64(KindDictionary));
        setting.bindNull(3);
    }
    if (!setting.run()) return fail();

    const auto* dictionary = std::get_if<Dictionary>(&value);
    const auto* before = previous ? std::get_if<Dictionary>(previous) : nullptr;
    // Stored entries are kept only when a dictionary replaces a dictionary, since then the diff
    // alone brings them up to date.
    if (!dictionary || !before) {
        // A new kind of value under this key: whatever entries it had go.
        Statement clear(m_db, "DELETE FROM entry WHERE key = ?1");
        if (!clear) return fail();
        clear.bind(1, key);
        if (!clear.run()) return fail();
    }
    if (dictionary) {
        const QList<Dictionary::Change> changes =
            before ? Dictionary::diff(*before, *dictionary) : Dictionary::diff({}, *dictionary);
        Statement put(m_db, "INSERT OR REPLACE INTO entry(key, name, value) VALUES(?1, ?2, ?3)");
        Statement drop(m_db, "DELETE FROM entry WHERE key = ?1 AND name = ?2");
        if (!put || !drop) return fail();
        for (const auto& [name, entry] : changes) {
            // A change with an entry is written; one without is a name the new dictionary lacks,
            // and its row is deleted.
            if (entry) {
                put.bind(1, key);
                put.bind(2, name);
                put.bind(3, *entry);
                if (!put.run()) return fail();
            } else {
                drop.bind(1, key);
                drop.bind(2, name);
                if (!drop.run()) return fail();
            }
        }
    }
    return exec("COMMIT") || fail();
}

bool Defaults::synchronize()
{
    if (!m_db) return false;
    // A full checkpoint writes the log into the main file and syncs it.
    return exec("PRAGMA wal_checkpoint(FULL)");
}

}  // namespace platform
