#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "platform/storage/dictionary.h"

struct sqlite3;

namespace platform {

// The per-user defaults store: typed values under text keys, kept in an SQLite file (WAL) that
// only its owner may read.
//
// Every setter writes through to the database in its own transaction before it returns, so a
// crash of the app loses nothing a setter returned from; `synchronize` additionally checkpoints
// and syncs the file. A write that fails (the file is locked by another program, or cannot be
// written) is kept in memory and written with the next write or `synchronize`, so what the app
// shows and what the file holds never drift apart for good.
//
// Dictionaries stay on disk, one row per entry: a dictionary read from the store answers its
// size, single entries and its keys from the file, and only the entries that changed are
// written. Starting the store reads the plain settings only, whatever the size of the history.
//
// A file that SQLite reports as damaged is moved aside (a console line says where) and the store
// starts empty, as on a first run. A file that is merely locked, read-only or cannot be opened
// is left as it is: the store then runs in memory and `status` says why.
//
// Main thread only.
class Defaults final {
public:
    using Value = std::variant<QString, qint64, bool, Dictionary>;

    enum class Status {
        Ready,        // reads and writes reach the file
        InUse,        // another program holds the file locked; writes wait in memory
        ReadOnly,     // the file can be read but not written; nothing new is kept
        Unavailable,  // the file could not be opened or read; the store runs in memory only
    };

    // The process-wide store in the user's data folder, opened on first use.
    static Defaults& standard();

    explicit Defaults(QString filePath, int busyTimeoutMs = 2000);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    const QString& filePath() const { return mPath; }
    Status status() const { return mStatus; }
    // True when no store file existed before this one was opened (a first run), as opposed to
    // a store that starts empty because its file was damaged, empty or could not be used.
    bool fileWasCreated() const { return mCreated; }
    // True while some write has not reached the file.
    bool hasPendingWrites() const { return !mPending.isEmpty(); }

    bool contains(const QString& key) const { return mValues.contains(key); }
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

    // Everything set between `beginBatch` and the matching `endBatch` is written in one
    // transaction when the outermost batch ends: a crash in between leaves none of it on disk.
    // `endBatch` is false when the writes could not be made (they stay pending).
    void beginBatch() { ++mBatchDepth; }
    bool endBatch();

    // Writes what is pending, then makes everything written so far durable on disk. False when
    // something could not be written or the file could not be synced.
    bool synchronize();

    // Called with false when a write fails while writes went through before, and with true when
    // writes reach the file again; once per change, so the app can tell the user. At start the
    // store counts as saving whatever its status.
    void setSavingObserver(std::function<void(bool saving)> observer)
    {
        mSavingObserver = std::move(observer);
    }

    // For tests: called with the key of every value the store takes in, before it is written.
    void setWriteObserver(std::function<void(const QString& key)> observer)
    {
        mObserver = std::move(observer);
    }

private:
    class Statement;
    class DiskSource;
    class Checkpointer;
    class AppWriting;
    struct Statements;
    // Changes not yet in the file: the whole value of a key (or its removal), or single entries
    // of a dictionary whose other entries are on disk.
    struct Pending {
        bool whole = false;
        QMap<QString, std::optional<QString>> entries;
    };
    // What the file holds of one dictionary, and the sources handed out over it.
    struct DiskDictionary {
        qsizetype count = 0;
        QList<std::weak_ptr<DiskSource>> sources;
    };

    enum class OpenResult { Ok, Damaged, Busy, ReadOnly, Failed };

    OpenResult open(bool readOnly);
    OpenResult load();
    OpenResult classify(int rc) const;
    OpenResult failed(int rc);
    static int onBusy(void* self, int attempts);
    bool moveDamagedFileAside(const QString& why);
    void forgetLoadedState();
    void checkWritable();
    void closeDatabase();
    bool exec(const char* sql);
    int execCode(const char* sql);
    void noteWriteFailure(int rc, const QString& what, const QString& why);
    void recordPending(const QString& key, const Value* before, const Value* after);
    bool flush();
    int writePending(QList<std::pair<QString, std::pair<QString, std::optional<QString>>>>& olds,
                     QHash<QString, qsizetype>& counts,
                     QHash<QString, std::optional<QString>>& spaces, bool& trashed);
    // Where the entries of the dictionary under `key` live.
    QString spaceOf(const QString& key) const;
    QString newSpaceName(const QString& key);
    void freezeSources(const QString& key);
    std::shared_ptr<DiskSource> newSource(const QString& key, qsizetype count);

    // Reads for the disk sources.
    std::optional<QString> readEntry(const QString& key, const QString& name) const;
    QStringList readNames(const QString& key) const;
    Dictionary::Map readAll(const QString& key) const;
    void noteReadFailure(int rc) const;

    QString mPath;
    QString mOpenError;  // why the last open or load failed
    int mBusyTimeoutMs;
    int mBusyLimitMs;  // how long a write waits for a lock now
    std::chrono::steady_clock::time_point mBusySince;
    sqlite3* mDb = nullptr;
    std::unique_ptr<Statements> mStatements;
    std::unique_ptr<Checkpointer> mCheckpointer;
    Status mStatus = Status::Ready;
    bool mCreated = false;
    bool mReadOnly = false;
    bool mImmutable = false;  // read without locks, when nothing else works
    int mBatchDepth = 0;
    QHash<QString, Value> mValues;
    QHash<QString, DiskDictionary> mDisk;
    QMap<QString, Pending> mPending;
    QHash<QString, QString> mSpaces;  // dictionaries whose entries are not under their key
    qint64 mSpaceSerial = 0;
    std::function<void(const QString&)> mObserver;
    void noteSaving(bool saving);
    bool mSaving = true;
    bool mClosing = false;  // the store is going: nothing can be written later
    std::function<void(bool)> mSavingObserver;
};

}  // namespace platform
