#pragma once

#include <optional>
#include <variant>

#include <QHash>
#include <QString>

#include "dictionary.h"

struct sqlite3;

namespace platform {

// The per-user defaults store: typed values under text keys, kept in an SQLite file (WAL).
//
// Every setter writes through to the database in its own transaction before it returns, so a
// crash of the app loses nothing a setter returned from; `synchronize` additionally checkpoints
// and syncs the file. A dictionary is kept one row per entry and only the entries that changed
// are written, which keeps saving one record into a large history cheap.
//
// A file that cannot be opened or read as a defaults store is moved aside (a console line says
// where) and the store starts empty, as on a first run.
//
// Main thread only.
class Defaults final {
public:
    using Value = std::variant<QString, qint64, bool, Dictionary>;

    // The process-wide store in the user's data folder, opened on first use.
    static Defaults& standard();

    explicit Defaults(QString filePath);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    const QString& filePath() const { return m_path; }

    bool contains(const QString& key) const { return m_values.contains(key); }
    std::optional<Value> objectForKey(const QString& key) const;
    // A text, or the decimal text of an integer; nothing otherwise.
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<Dictionary> dictionaryForKey(const QString& key) const;
    // 0 when absent; a text gives its leading integer, a bool 0 or 1.
    qint64 integerForKey(const QString& key) const;
    // NO when absent; an integer is YES when not 0; a text is YES when it starts with Y, y, T, t
    // or a non-zero number.
    bool boolForKey(const QString& key) const;

    void setObject(const QString& key, const Value& value);
    void setString(const QString& key, const QString& value) { setObject(key, value); }
    void setInteger(const QString& key, qint64 value) { setObject(key, value); }
    void setBool(const QString& key, bool value) { setObject(key, value); }
    void setDictionary(const QString& key, const Dictionary& value) { setObject(key, value); }
    void removeObjectForKey(const QString& key);

    // Makes everything written so far durable on disk. False when the file could not be synced.
    bool synchronize();

private:
    bool open();
    bool load();
    void moveDamagedFileAside(const QString& why);
    void closeDatabase();
    bool exec(const char* sql);
    bool writeValue(const QString& key, const Value& value, const Value* previous);
    bool deleteKey(const QString& key);

    QString m_path;
    sqlite3* m_db = nullptr;
    QHash<QString, Value> m_values;
};

}  // namespace platform
