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
#include "platform/storage/disk_dictionary.h"

namespace platform {

class BackgroundPurge;
class PinnedSpaces;
namespace sqlite {
class Connection;
}
namespace defaults_schema {
struct Statements;
}

// The entries of one dictionary, one at a time, in the order of
// `Dictionary::keysByIntegerDescending`. A stream owns what it reads from (a read connection of
// its own on the file as it was when the stream was opened, or a copy in memory) and may be used
// on any one thread at a time, also after the store is gone.
class DictionaryStream {
public:
    virtual ~DictionaryStream() = default;
    // How many entries the stream gives in all.
    virtual qsizetype size() const = 0;
    // The next entry; false at the end, or when reading failed (`error` then says why).
    virtual bool next(QString& key, QString& value) = 0;
    // The next entry's value alone, as UTF-8 bytes (empty for a missing value): for readers of
    // many entries that need neither the key nor a QString. Ends and fails as `next` does.
    virtual bool nextValueUtf8(QByteArray& value);
    virtual QString error() const = 0;
};

// The per-user defaults store: typed values under text keys, kept in an SQLite file (WAL) that
// only its owner may read.
//
// Every setter writes through to the database in its own transaction before it returns, so a
// crash of the app loses nothing a setter returned from; `synchronize` additionally checkpoints
// and syncs the file. A write that fails (the file is locked by another program, or cannot be
// written) is kept in memory and written with the next write or `synchronize`, so what the app
// shows and what the file holds never drift apart for good. `setWriteStateObserver` tells when
// writing stops working and when it works again.
//
// Dictionaries stay on disk, one row per entry: a dictionary read from the store answers its
// size, single entries and its keys from the file, and only the entries that changed are
// written. Starting the store reads the plain settings only, whatever the size of the history.
// For lists and exports of any size: `Dictionary::keysByIntegerDescending(offset, limit)` of a
// dictionary read from the store gives a window of its keys newest first from the file's index,
// its `size` is kept in the file, and `openStream` reads its entries in that order on any
// thread without holding them all.
//
// Replacing a dictionary whole (clearing the history) costs one statement whatever its size
// and whatever copies are held: its rows are deleted later on a background thread, once no
// copy reads them any more. A plain setting costs one row write.
//
// A file that SQLite reports as damaged is moved aside (a console line says where) and the store
// starts with what could still be read from it (`recovery`). Damage met while the app runs (a
// read that fails, a dictionary whose rows disagree with its count) is checked in full, counts
// included, at the next start. A file that is merely locked, read-only or cannot be opened is
// left as it is: the store then runs in memory and `status` says why.
//
// Main thread only, except the streams `openStream` hands out.
class Defaults final : private SpaceReads {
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
    // A store that never opens its file: it runs in memory and `status` is Unavailable. For a
    // process its data folder is refused to (`dataFolderRefusal`), which must not touch the file.
    struct KeepNothing {
        QString why;
    };
    Defaults(QString filePath, const KeepNothing& reason);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

    const QString& filePath() const { return mPath; }
    Status status() const { return mStatus; }
    // True when no store file existed before this one was opened (a first run), as opposed to
    // a store that starts empty because its file was damaged, empty or could not be used.
    bool fileWasCreated() const { return mCreated; }
    // What the store carried over from a file it found damaged at start: the file is moved
    // aside, and every setting and record SQLite could still read from it is written into the
    // new one, so the app can say how much was recovered.
    struct Recovery {
        QString damagedFile;       // where the damaged file now lies
        qint64 records = 0;        // dictionary entries carried over
        // Entries the damaged file held by its counts; 0 when a count could not be read, and
        // how many it held is not known.
        qint64 recordsBefore = 0;
        qint64 settings = 0;       // plain settings carried over
    };
    const std::optional<Recovery>& recovery() const { return mRecovery; }

    // Records in the file that no dictionary claims (their dictionary's setting and place rows
    // were lost) become the dictionary `key`, which must not exist: the space with the most
    // records. False when there are none, the key exists or the file cannot be written.
    bool adoptUnclaimedRecords(const QString& key);

    // True while some write has not reached the file.
    bool hasPendingWrites() const { return !mPending.isEmpty(); }
    // True from a write that failed until everything pending has reached the file again.
    bool writesFailing() const { return mWritesFailing; }
    // Called on the main thread when writing to the file stops working (false: a write failed
    // and is kept in memory) and when it works again (true: nothing is pending any more).
    void setWriteStateObserver(std::function<void(bool writing)> observer)
    {
        mWriteStateObserver = std::move(observer);
    }

    // Called on the main thread, once per session, when a read meets damage (the file is then
    // checked in full at the next start, and what can be read is carried over).
    void setDamageObserver(std::function<void()> observer)
    {
        mDamageObserver = std::move(observer);
    }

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

    // The entries of `dictionary` in the order of `keysByIntegerDescending`. A dictionary read
    // from this store and not changed since is read from the file on a connection of the
    // stream's own, a row at a time, as the file was when this returns; any other (changed,
    // or with the store running in memory) is streamed from a copy taken now.
    std::unique_ptr<DictionaryStream> openStream(const Dictionary& dictionary) const;

    // For tests: whether the background work (deleting replaced dictionaries' rows, copying
    // the log) has nothing left to do for now.
    bool backgroundIdle() const;

    // For tests: called with the key of every value the store takes in, before it is written.
    void setWriteObserver(std::function<void(const QString& key)> observer)
    {
        mObserver = std::move(observer);
    }

private:
    // Changes not yet in the file: the whole value of a key (or its removal), or single entries
    // of a dictionary whose other entries are on disk.
    struct Pending {
        bool whole = false;
        QMap<QString, std::optional<QString>> entries;
    };
    // Where a dictionary's entries are in the file, and how many.
    struct Place {
        qint64 space = 0;
        qsizetype count = 0;
    };
    // What one flush changed, applied to the state in memory once it has committed.
    struct Written;

    enum class OpenResult { Ok, Damaged, Busy, ReadOnly, Failed };

    OpenResult open(bool readOnly);
    OpenResult load();
    OpenResult classify(int rc) const;
    OpenResult failed(int rc, const QString& why);
    bool moveDamagedFileAside(const QString& why, QString& aside);
    void carryOverFrom(const QString& damaged);
    void forgetLoadedState();
    void checkWritable();
    qsizetype countRecords(qint64 space) const;
    QList<Place> unclaimedSpaces() const;
    void writeRepairs();
    void closeDatabase();
    void setBusyLimit(int ms);
    void noteWriteFailure(int rc, const QString& what, const QString& why);
    void noteWritesWork();
    void recordPending(const QString& key, const Value* before, const Value* after);
    bool flush();
    int writePending(Written& written, QString& why);
    std::shared_ptr<DiskSource> newSource(qint64 space, qsizetype count);
    void freezeSources();

    // SpaceReads, for the sources handed out.
    std::optional<QString> readRecord(qint64 space, const QString& name) const override;
    QStringList readNames(qint64 space) const override;
    Dictionary::Map readRecords(qint64 space) const override;
    QStringList readNamesInOrder(qint64 space, qsizetype offset, qsizetype limit) const override;
    void noteReadFailure(int rc, const QString& why) const;
    void noteFragment(const QString& name) const;
    // A whole space read with `read` rows where the file's count says otherwise: damage.
    void checkCount(qint64 space, qsizetype read) const;
    // The rowid and value of the entry `name` of a space.
    std::optional<std::pair<qint64, QString>> findRecord(qint64 space, const QString& name) const;

    QString mPath;
    QString mOpenError;  // why the last open or load failed
    int mBusyTimeoutMs;
    std::unique_ptr<sqlite::Connection> mDb;
    std::unique_ptr<defaults_schema::Statements> mStatements;
    std::shared_ptr<PinnedSpaces> mPinned;
    std::unique_ptr<BackgroundPurge> mPurge;
    Status mStatus = Status::Ready;
    bool mCreated = false;
    bool mReadOnly = false;
    bool mImmutable = false;  // read without locks, when nothing else works
    bool mWritesFailing = false;
    int mBatchDepth = 0;
    QHash<QString, Value> mValues;
    QHash<QString, Place> mPlaces;  // every dictionary whose entries are in the file
    QHash<QString, Place> mRepairs;  // places found again at load, not yet written back
    QMap<QString, Pending> mPending;
    qint64 mLastSpace = 0;
    // Every source handed out, so that a write can record what it replaces and the store can
    // hand them a copy when it goes.
    mutable QList<std::weak_ptr<DiskSource>> mSources;
    std::function<void(const QString&)> mObserver;
    bool mClosing = false;  // the store is going: nothing can be written later
    std::function<void(bool)> mWriteStateObserver;
    std::function<void()> mDamageObserver;
    mutable bool mDamageTold = false;
    std::optional<Recovery> mRecovery;
};

}  // namespace platform
