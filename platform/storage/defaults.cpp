#include "platform/storage/defaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/core/console.h"
#include "platform/core/paths.h"
#include "platform/core/values.h"

namespace platform {

namespace {

enum Kind { KindText = 1, KindInteger = 2, KindBool = 3, KindDictionary = 4 };

// `setting.value` of a dictionary holds its number of entries (NULL in files written before
// the count was kept; it is counted once then). The entries of a dictionary live under its key,
// or under the space `space` names for it: a dictionary replaced whole moves to a new space, and
// the old space goes to `trash`, whose rows are deleted a few at a time off the main thread.
// `entry_name` lets the keys of a dictionary be read without reading its values.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS setting(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS entry(key TEXT NOT NULL, name TEXT NOT NULL,"
    " value TEXT NOT NULL, PRIMARY KEY(key, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS entry_name ON entry(key, name);"
    "CREATE TABLE IF NOT EXISTS space(key TEXT PRIMARY KEY, name TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS trash(name TEXT PRIMARY KEY) WITHOUT ROWID;";

const char* const kSideFiles[] = {"", "-wal", "-shm"};

QString errorText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

// Marks a file SQLite found damaged while the app ran; the next start checks it in full.
QString checkMarkerPath(const QString& path)
{
    return path + QStringLiteral(".check");
}

}  // namespace

// One prepared statement, finalized when it goes out of scope.
class Defaults::Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (!db || sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr) != SQLITE_OK) mStmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(mStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return mStmt != nullptr; }

    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(mStmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, qint64 value) { sqlite3_bind_int64(mStmt, index, value); }
    void bindNull(int index) { sqlite3_bind_null(mStmt, index); }
    int step() { return mStmt ? sqlite3_step(mStmt) : SQLITE_MISUSE; }
    // Clears the bindings and ends the statement's read, so that it holds no lock.
    void reset()
    {
        sqlite3_reset(mStmt);
        sqlite3_clear_bindings(mStmt);
    }
    // Runs a statement that returns no rows: SQLITE_DONE or the error.
    int run()
    {
        const int rc = step();
        reset();
        return rc;
    }
    QString text(int column) const
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(mStmt, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(mStmt, column); }
    bool isNull(int column) const { return sqlite3_column_type(mStmt, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* mStmt = nullptr;
};

struct Defaults::Statements {
    explicit Statements(sqlite3* db)
        : readEntry(db, "SELECT value FROM entry WHERE key = ?1 AND name = ?2"),
          readNames(db, "SELECT name FROM entry WHERE key = ?1"),
          readAll(db, "SELECT name, value FROM entry WHERE key = ?1"),
          putEntry(db, "INSERT OR REPLACE INTO entry(key, name, value) VALUES(?1, ?2, ?3)"),
          dropEntry(db, "DELETE FROM entry WHERE key = ?1 AND name = ?2"),
          putSpace(db, "INSERT OR REPLACE INTO space(key, name) VALUES(?1, ?2)"),
          dropSpace(db, "DELETE FROM space WHERE key = ?1"),
          trashSpace(db, "INSERT OR IGNORE INTO trash(name) VALUES(?1)"),
          putSetting(db, "INSERT OR REPLACE INTO setting(key, kind, value) VALUES(?1, ?2, ?3)"),
          dropSetting(db, "DELETE FROM setting WHERE key = ?1")
    {
    }
    bool ok() const
    {
        return readEntry && readNames && readAll && putEntry && dropEntry && putSpace &&
               dropSpace && trashSpace && putSetting && dropSetting;
    }
    mutable Statement readEntry, readNames, readAll;
    Statement putEntry, dropEntry, putSpace, dropSpace, trashSpace, putSetting, dropSetting;
};

// A dictionary as the file held it when the source was made. Later writes through the store
// record here the values they replace (`shadow`), so the source keeps its content without
// holding a copy; a source whose rows are replaced wholesale takes a full copy first (`frozen`).
class Defaults::DiskSource final : public Dictionary::Source {
public:
    DiskSource(const Defaults* owner, QString key, qsizetype size)
        : mOwner(owner), mKey(std::move(key)), mSize(size)
    {
    }

    qsizetype size() const override { return mSize; }

    std::optional<QString> value(const QString& name) const override
    {
        if (mFrozen) {
            const auto it = mFrozen->constFind(name);
            return it == mFrozen->cend() ? std::nullopt : std::optional<QString>(*it);
        }
        if (const auto it = mShadow.constFind(name); it != mShadow.cend()) return *it;
        return mOwner ? mOwner->readEntry(mKey, name) : std::nullopt;
    }

    QStringList unorderedKeys() const override
    {
        if (mFrozen) return mFrozen->keys();
        QStringList names = mOwner ? mOwner->readNames(mKey) : QStringList();
        if (mShadow.isEmpty()) return names;
        QSet<QString> all(names.cbegin(), names.cend());
        for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) {
            if (it.value())
                all.insert(it.key());
            else
                all.remove(it.key());
        }
        return QStringList(all.cbegin(), all.cend());
    }

    Dictionary::Map toMap() const override
    {
        if (mFrozen) return *mFrozen;
        Dictionary::Map map = mOwner ? mOwner->readAll(mKey) : Dictionary::Map();
        for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) {
            if (it.value())
                map.insert(it.key(), *it.value());
            else
                map.remove(it.key());
        }
        return map;
    }

    // Outside its shadow a source reads what the file holds now, so two sources of one
    // dictionary can differ only where either has recorded a change.
    std::optional<QSet<QString>> keysDifferingFrom(const Source& other) const override
    {
        const auto* disk = dynamic_cast<const DiskSource*>(&other);
        if (!disk || mFrozen || disk->mFrozen || !mOwner || disk->mOwner != mOwner ||
            disk->mKey != mKey)
            return std::nullopt;
        QSet<QString> keys;
        for (auto it = mShadow.cbegin(); it != mShadow.cend(); ++it) keys.insert(it.key());
        for (auto it = disk->mShadow.cbegin(); it != disk->mShadow.cend(); ++it)
            keys.insert(it.key());
        return keys;
    }

    // The file's entry `name` is about to change from `old`.
    void recordOld(const QString& name, const std::optional<QString>& old)
    {
        if (!mFrozen && !mShadow.contains(name)) mShadow.insert(name, old);
    }

    void freeze()
    {
        if (mFrozen) return;
        mFrozen = toMap();
        mShadow.clear();
        mOwner = nullptr;
    }

private:
    const Defaults* mOwner;
    const QString mKey;
    const qsizetype mSize;
    QHash<QString, std::optional<QString>> mShadow;
    std::optional<Dictionary::Map> mFrozen;
};

// Copies the log into the main file, and deletes the entries of replaced dictionaries, on a
// thread of its own. Done inside a save, either would stall it: SQLite checkpoints in the
// commit that passes the threshold, and deleting 100,000 entries takes a third of a second.
class Defaults::Checkpointer {
public:
    static constexpr int kThresholdPages = 1000;
    static constexpr int kPurgeRows = 50;  // per transaction: the app's saves wait at most that

    explicit Checkpointer(const QString& path) : mPath(QFile::encodeName(path))
    {
        mThread = std::thread([this] { run(); });
    }
    ~Checkpointer()
    {
        {
            std::lock_guard lock(mMutex);
            mStop = true;
        }
        mWake.notify_one();
        mThread.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // Installed as the connections' log hook, which also turns off SQLite's own checkpoints.
    static int onCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages)
    {
        if (pages >= kThresholdPages) static_cast<Checkpointer*>(self)->request(false);
        return SQLITE_OK;
    }

    // The app's writer announces itself, and the clean-up steps aside until it is done.
    void setAppWriting(bool writing) { mAppWriting.store(writing); }

    void request(bool purge)
    {
        {
            std::lock_guard lock(mMutex);
            mRequested = true;
            mPurge = mPurge || purge;
        }
        mWake.notify_one();
    }

private:
    bool stopping()
    {
        std::lock_guard lock(mMutex);
        return mStop;
    }

    // Deletes the trashed spaces' entries until none is left or the store closes; what is left
    // is taken up at the next start.
    void purge(sqlite3* db)
    {
        Statement next(db, "SELECT name FROM trash LIMIT 1");
        Statement chunk(db,
                        "DELETE FROM entry WHERE key = ?1 AND name IN"
                        " (SELECT name FROM entry WHERE key = ?1 LIMIT ?2)");
        Statement done(db, "DELETE FROM trash WHERE name = ?1");
        if (!next || !chunk || !done) return;
        while (!stopping()) {
            while (mAppWriting.load() && !stopping())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (next.step() != SQLITE_ROW) {
                next.reset();
                return;
            }
            const QString space = next.text(0);
            next.reset();
            chunk.bind(1, space);
            chunk.bind(2, qint64(kPurgeRows));
            if (chunk.run() != SQLITE_DONE) return;
            if (sqlite3_changes(db) == 0) {
                done.bind(1, space);
                if (done.run() != SQLITE_DONE) return;
            }
            // Keep the log short while deleting: one huge copy and sync at the end would stall
            // the file system under the app's saves.
            bool checkpointDue = false;
            {
                std::lock_guard lock(mMutex);
                checkpointDue = std::exchange(mRequested, false);
            }
            if (checkpointDue)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }

    void run()
    {
        sqlite3* db = nullptr;
        std::unique_lock lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mStop || mRequested; });
            if (mStop) break;
            mRequested = false;
            const bool purging = std::exchange(mPurge, false);
            lock.unlock();
            if (!db) {
                if (sqlite3_open_v2(mPath.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK) {
                    sqlite3_busy_timeout(db, 2000);
                    sqlite3_wal_hook(db, &Checkpointer::onCommit, this);
                } else {
                    sqlite3_close_v2(db);
                    db = nullptr;
                }
            }
            if (db && purging) purge(db);
            // A passive checkpoint never waits for the app's writes; what it cannot copy now
            // is copied by the next one.
            if (db)
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
        lock.unlock();
        if (db) sqlite3_close_v2(db);
    }

    const QByteArray mPath;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mRequested = false;
    bool mPurge = false;
    bool mStop = false;
    std::atomic<bool> mAppWriting{false};
    std::thread mThread;
};

// Tells the clean-up thread that the app wants the file, for as long as it lives.
class Defaults::AppWriting {
public:
    explicit AppWriting(Checkpointer* checkpointer) : mCheckpointer(checkpointer)
    {
        if (mCheckpointer) mCheckpointer->setAppWriting(true);
    }
    ~AppWriting()
    {
        if (mCheckpointer) mCheckpointer->setAppWriting(false);
    }
    AppWriting(const AppWriting&) = delete;
    AppWriting& operator=(const AppWriting&) = delete;

private:
    Checkpointer* mCheckpointer;
};

Defaults& Defaults::standard()
{
    static Defaults instance(QDir(paths::dataDirectory()).filePath(QStringLiteral("defaults.sqlite")));
    return instance;
}

Defaults::Defaults(QString filePath, int busyTimeoutMs)
    : mPath(std::move(filePath)), mBusyTimeoutMs(busyTimeoutMs), mBusyLimitMs(busyTimeoutMs)
{
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    const QByteArray native = QFile::encodeName(mPath);
    // Made here, owner-only, before SQLite sees it: SQLite gives the side files the mode of
    // the main file.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        mCreated = true;
        ::close(fd);
    }
    for (const char* suffix : kSideFiles) {
        const QByteArray side = native + suffix;
        struct stat info {};
        if (::lstat(side.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 0077) != 0)
            ::chmod(side.constData(), info.st_mode & 0700);
    }

    OpenResult result = open(false);
    if (result == OpenResult::Ok) result = load();
    if (result == OpenResult::Damaged) {
        forgetLoadedState();
        if (moveDamagedFileAside(mOpenError)) {
            result = open(false);
            if (result == OpenResult::Ok) result = load();
        } else {
            result = OpenResult::Failed;
        }
    }
    if (result == OpenResult::ReadOnly || result == OpenResult::Failed) {
        // Perhaps it can still be read: show what it holds, write nothing.
        const QString why = mOpenError;
        forgetLoadedState();
        mReadOnly = true;
        auto readable = [this](bool immutable) {
            mImmutable = immutable;
            forgetLoadedState();
            return open(true) == OpenResult::Ok && load() == OpenResult::Ok;
        };
        // Without write access to its folder SQLite cannot share the log's index; reading the
        // file as it stands is then the only way to show what it holds.
        if (readable(false) || readable(true)) {
            mStatus = Status::ReadOnly;
            CONSOLE << "defaults: the store" << mPath << "cannot be written (" << why
                    << "); it is used read-only and nothing new will be kept";
            return;
        }
        mReadOnly = false;
        mOpenError = why;
        result = OpenResult::Failed;
    }
    if (result == OpenResult::Ok) {
        checkWritable();
        return;
    }

    // Locked or unusable: leave the file alone and run in memory. Nothing is ever written back
    // from this session, because what it holds did not come from the file.
    closeDatabase();
    forgetLoadedState();
    mStatus = result == OpenResult::Busy ? Status::InUse : Status::Unavailable;
    CONSOLE << "defaults: the store" << mPath
            << (result == OpenResult::Busy ? "is in use by another program ("
                                           : "cannot be opened (")
            << mOpenError << "); it was left as it is and nothing will be kept in this session";
}

// Takes the write lock and lets it go at once, so that a file another program keeps locked
// for writing is reported at start rather than at the first save.
void Defaults::checkWritable()
{
    const AppWriting writing(mCheckpointer.get());
    const int rc = execCode("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        exec("ROLLBACK");
        return;
    }
    const OpenResult kind = classify(rc);
    if (kind != OpenResult::Busy && kind != OpenResult::ReadOnly) return;
    mStatus = kind == OpenResult::Busy ? Status::InUse : Status::ReadOnly;
    if (kind == OpenResult::Busy) mBusyLimitMs = 50;
    CONSOLE << "defaults: the store" << mPath
            << (kind == OpenResult::Busy ? "is being written by another program ("
                                         : "cannot be written (")
            << errorText(mDb) << "); changes are kept in memory until they can be written";
}

void Defaults::forgetLoadedState()
{
    mValues.clear();
    mDisk.clear();
    mPending.clear();
    mSpaces.clear();
}

Defaults::~Defaults()
{
    // Nobody is left to tell on screen.
    mSavingObserver = nullptr;
    mClosing = true;
    synchronize();
    if (!mPending.isEmpty())
        CONSOLE << "defaults:" << mPending.size() << "changed values could not be written to"
                << mPath << "and are lost";
    // Copies handed out that outlive the store keep their content.
    mValues.clear();
    for (auto it = mDisk.begin(); it != mDisk.end(); ++it)
        for (const auto& weak : it->sources)
            if (const auto source = weak.lock()) source->freeze();
    closeDatabase();
}

// Retries often and briefly: the other writer is usually this store's own clean-up, which holds
// the lock for a millisecond at a time. SQLite's own handler would sleep ever longer between tries.
int Defaults::onBusy(void* self, int attempts)
{
    auto* defaults = static_cast<Defaults*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0) defaults->mBusySince = now;
    if (now - defaults->mBusySince >= std::chrono::milliseconds(defaults->mBusyLimitMs)) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

Defaults::OpenResult Defaults::failed(int rc)
{
    mOpenError = mDb ? errorText(mDb) : QString::fromUtf8(sqlite3_errstr(rc));
    return classify(rc);
}

Defaults::OpenResult Defaults::classify(int rc) const
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return OpenResult::Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return OpenResult::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenResult::Busy;
    case SQLITE_READONLY:
        return OpenResult::ReadOnly;
    default:
        return OpenResult::Failed;
    }
}

Defaults::OpenResult Defaults::open(bool readOnly)
{
    closeDatabase();
    const QByteArray native = QFile::encodeName(mPath);
    // SQLite would take a file of text for an empty database only after reading it; a header
    // check is free and catches a file that is plainly not a database.
    {
        QFile file(mPath);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            const QByteArray header = file.read(16);
            if (header != QByteArray("SQLite format 3\0", 16)) {
                mOpenError = QStringLiteral("the file does not start like a database");
                return OpenResult::Damaged;
            }
        }
    }
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    QByteArray name = native;
    if (readOnly && mImmutable) name = QUrl::fromLocalFile(mPath).toEncoded() + "?immutable=1";
    int rc = sqlite3_open_v2(name.constData(), &mDb,
                             mImmutable && readOnly ? flags | SQLITE_OPEN_URI : flags, nullptr);
    if (rc != SQLITE_OK) return failed(rc == SQLITE_CANTOPEN ? SQLITE_ERROR : rc);
    sqlite3_extended_result_codes(mDb, 1);
    sqlite3_busy_handler(mDb, &Defaults::onBusy, this);
    if (!readOnly) {
        if (sqlite3_db_readonly(mDb, "main") == 1) {
            mOpenError = QStringLiteral("the file is read-only");
            return OpenResult::ReadOnly;
        }
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", kSchema})
            if ((rc = execCode(sql)) != SQLITE_OK) return failed(rc);
    }

    // A damage noticed while the app last ran is checked in full, once.
    const QString marker = checkMarkerPath(mPath);
    if (QFile::exists(marker)) {
        Statement check(mDb, "PRAGMA quick_check");
        rc = check.step();
        if (rc == SQLITE_ROW && check.text(0) != QLatin1String("ok")) {
            mOpenError = QStringLiteral("the integrity check failed: ") + check.text(0);
            return OpenResult::Damaged;
        }
        if (rc != SQLITE_ROW) return failed(rc);
        if (!readOnly) QFile::remove(marker);
    }

    mStatements = std::make_unique<Statements>(mDb);
    if (!mStatements->ok()) return failed(sqlite3_extended_errcode(mDb));
    if (!readOnly) {
        mCheckpointer = std::make_unique<Checkpointer>(mPath);
        sqlite3_wal_hook(mDb, &Checkpointer::onCommit, mCheckpointer.get());
        Statement trash(mDb, "SELECT 1 FROM trash LIMIT 1");
        if (trash.step() == SQLITE_ROW) mCheckpointer->request(true);
    }
    return OpenResult::Ok;
}

Defaults::OpenResult Defaults::load()
{
    mSpaces.clear();
    {
        Statement spaces(mDb, "SELECT key, name FROM space");
        // A file written before spaces were kept has none: every dictionary under its key.
        if (spaces) {
            int rc;
            while ((rc = spaces.step()) == SQLITE_ROW)
                mSpaces.insert(spaces.text(0), spaces.text(1));
            if (rc != SQLITE_DONE) return failed(rc);
        }
    }
    Statement settings(mDb, "SELECT key, kind, value FROM setting");
    if (!settings) return failed(sqlite3_extended_errcode(mDb));
    QStringList uncounted;
    int rc;
    while ((rc = settings.step()) == SQLITE_ROW) {
        const QString key = settings.text(0);
        switch (settings.integer(1)) {
        case KindText:
            mValues.insert(key, settings.text(2));
            break;
        case KindInteger:
            mValues.insert(key, settings.integer(2));
            break;
        case KindBool:
            mValues.insert(key, settings.integer(2) != 0);
            break;
        case KindDictionary:
            if (settings.isNull(2))
                uncounted.append(key);
            else
                mValues.insert(key, Dictionary(newSource(key, settings.integer(2))));
            break;
        default: CONSOLE << "defaults: ignoring" << key << "of unknown kind";
        }
    }
    if (rc != SQLITE_DONE) return failed(rc);

    // A file from before the counts were kept: count once and keep the count.
    Statement count(mDb, "SELECT count(*) FROM entry WHERE key = ?1");
    for (const QString& key : uncounted) {
        count.bind(1, spaceOf(key));
        rc = count.step();
        if (rc != SQLITE_ROW) return failed(rc);
        const qint64 entries = count.integer(0);
        count.reset();
        mValues.insert(key, Dictionary(newSource(key, entries)));
        if (!mReadOnly) mPending[key];  // an empty change list writes the count
    }
    if (!uncounted.isEmpty() && !mReadOnly) flush();
    return OpenResult::Ok;
}

std::shared_ptr<Defaults::DiskSource> Defaults::newSource(const QString& key, qsizetype count)
{
    auto source = std::make_shared<DiskSource>(this, spaceOf(key), count);
    DiskDictionary& disk = mDisk[key];
    disk.count = count;
    disk.sources.removeIf([](const std::weak_ptr<DiskSource>& weak) { return weak.expired(); });
    disk.sources.append(source);
    return source;
}

bool Defaults::moveDamagedFileAside(const QString& why)
{
    closeDatabase();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString aside = mPath + QStringLiteral(".damaged-") + stamp;
    bool moved = true;
    for (const char* suffix : kSideFiles) {
        const QString from = mPath + QLatin1String(suffix);
        if (QFile::exists(from) && !QFile::rename(from, aside + QLatin1String(suffix))) {
            moved = false;
            CONSOLE << "defaults: could not move" << from << "to" << aside + QLatin1String(suffix);
        }
    }
    if (!moved) {
        CONSOLE << "defaults: the store" << mPath << "is damaged (" << why
                << ") and could not be moved aside; it was left as it is";
        return false;
    }
    QFile::remove(checkMarkerPath(mPath));
    CONSOLE << "defaults: the store" << mPath << "is damaged (" << why << "); it was moved to"
            << aside << "and the app starts afresh";
    // The new file is made owner-only like the first one.
    const int fd =
        ::open(QFile::encodeName(mPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return true;
}

void Defaults::closeDatabase()
{
    if (mDb) sqlite3_wal_hook(mDb, nullptr, nullptr);
    mCheckpointer.reset();
    mStatements.reset();
    if (mDb) sqlite3_close_v2(mDb);
    mDb = nullptr;
}

int Defaults::execCode(const char* sql)
{
    return mDb ? sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
}

bool Defaults::exec(const char* sql)
{
    return execCode(sql) == SQLITE_OK;
}

std::optional<Defaults::Value> Defaults::objectForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> Defaults::stringForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*it)) return *text;
    if (const auto* number = std::get_if<qint64>(&*it)) return QString::number(*number);
    return std::nullopt;
}

std::optional<Dictionary> Defaults::dictionaryForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    if (const auto* dictionary = std::get_if<Dictionary>(&*it)) return *dictionary;
    return std::nullopt;
}

qint64 Defaults::integerForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return 0;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag ? 1 : 0;
    if (const auto* text = std::get_if<QString>(&*it)) return integerValue(*text);
    return 0;
}

bool Defaults::boolForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return false;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number != 0;
    if (const auto* text = std::get_if<QString>(&*it)) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty()) return false;
        const QChar first = trimmed.at(0);
        return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
               integerValue(trimmed) != 0;
    }
    return false;
}

void Defaults::recordPending(const QString& key, const Value* before, const Value* after)
{
    if (mObserver) mObserver(key);
    Pending& pending = mPending[key];
    if (pending.whole) return;
    const auto* older = before ? std::get_if<Dictionary>(before) : nullptr;
    const auto* newer = after ? std::get_if<Dictionary>(after) : nullptr;
    if (older && newer && mDisk.contains(key)) {
        if (const auto changes = newer->changesSince(*older)) {
            for (const auto& [name, entry] : *changes) pending.entries.insert(name, entry);
            return;
        }
    }
    pending.whole = true;
    pending.entries.clear();
}

void Defaults::setObject(const QString& key, const Value& value)
{
    const auto previous = mValues.constFind(key);
    recordPending(key, previous == mValues.cend() ? nullptr : &*previous, &value);
    auto held = mValues.insert(key, value);
    // Without a file the held copy never gets a fresh base; keep its overlay small so that the
    // copies handed out stay cheap.
    if (auto* dictionary = std::get_if<Dictionary>(&*held);
        dictionary && !mDb && dictionary->overlaySize() > 512)
        dictionary->compact();
    if (mBatchDepth == 0) flush();
}

void Defaults::removeObjectForKey(const QString& key)
{
    if (!mValues.contains(key)) return;
    recordPending(key, nullptr, nullptr);
    mValues.remove(key);
    if (mBatchDepth == 0) flush();
}

bool Defaults::endBatch()
{
    if (mBatchDepth > 0) --mBatchDepth;
    return mBatchDepth > 0 || flush();
}

void Defaults::freezeSources(const QString& key)
{
    const auto disk = mDisk.find(key);
    if (disk == mDisk.end()) return;
    for (const auto& weak : disk->sources)
        if (const auto source = weak.lock()) source->freeze();
    mDisk.erase(disk);
}

QString Defaults::spaceOf(const QString& key) const
{
    return mSpaces.value(key, key);
}

QString Defaults::newSpaceName(const QString& key)
{
    // Unique within the file: a space is never reused, and trashed ones keep their names until
    // their rows are gone.
    return key + QStringLiteral("\x1f") + QString::number(QDateTime::currentMSecsSinceEpoch(), 36) +
           QLatin1Char('.') + QString::number(++mSpaceSerial, 36);
}

int Defaults::writePending(
    QList<std::pair<QString, std::pair<QString, std::optional<QString>>>>& olds,
    QHash<QString, qsizetype>& counts, QHash<QString, std::optional<QString>>& spaces,
    bool& trashed)
{
    Statements& s = *mStatements;
    int rc;
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) {
        const QString& key = it.key();
        const auto value = mValues.constFind(key);
        const auto* dictionary =
            value == mValues.cend() ? nullptr : std::get_if<Dictionary>(&*value);
        // Single entries are only ever pending for a dictionary held now.
        if (!it->whole && !dictionary) continue;
        if (it->whole) {
            // The old entries go with their space; whatever comes next starts in a new one.
            s.trashSpace.bind(1, spaceOf(key));
            if ((rc = s.trashSpace.run()) != SQLITE_DONE) return rc;
            trashed = true;
            if (!dictionary) {
                s.dropSpace.bind(1, key);
                if ((rc = s.dropSpace.run()) != SQLITE_DONE) return rc;
                spaces.insert(key, std::nullopt);
            }
            if (value == mValues.cend()) {
                s.dropSetting.bind(1, key);
                if ((rc = s.dropSetting.run()) != SQLITE_DONE) return rc;
                continue;
            }
            if (dictionary) {
                const QString space = newSpaceName(key);
                s.putSpace.bind(1, key);
                s.putSpace.bind(2, space);
                if ((rc = s.putSpace.run()) != SQLITE_DONE) return rc;
                spaces.insert(key, space);
                const Dictionary::Map entries = dictionary->toMap();
                for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
                    s.putEntry.bind(1, space);
                    s.putEntry.bind(2, e.key());
                    s.putEntry.bind(3, e.value());
                    if ((rc = s.putEntry.run()) != SQLITE_DONE) return rc;
                }
                counts.insert(key, entries.size());
            }
        } else {
            qsizetype count = mDisk.value(key).count;
            const QString space = spaceOf(key);
            for (auto e = it->entries.cbegin(); e != it->entries.cend(); ++e) {
                const std::optional<QString> old = readEntry(space, e.key());
                if (e.value()) {
                    s.putEntry.bind(1, space);
                    s.putEntry.bind(2, e.key());
                    s.putEntry.bind(3, *e.value());
                    if ((rc = s.putEntry.run()) != SQLITE_DONE) return rc;
                    if (!old) ++count;
                } else if (old) {
                    s.dropEntry.bind(1, space);
                    s.dropEntry.bind(2, e.key());
                    if ((rc = s.dropEntry.run()) != SQLITE_DONE) return rc;
                    --count;
                }
                if (old != e.value()) olds.append({key, {e.key(), old}});
            }
            counts.insert(key, count);
        }
        s.putSetting.bind(1, key);
        if (const auto* text = std::get_if<QString>(&*value)) {
            s.putSetting.bind(2, qint64(KindText));
            s.putSetting.bind(3, *text);
        } else if (const auto* number = std::get_if<qint64>(&*value)) {
            s.putSetting.bind(2, qint64(KindInteger));
            s.putSetting.bind(3, *number);
        } else if (const auto* flag = std::get_if<bool>(&*value)) {
            s.putSetting.bind(2, qint64(KindBool));
            s.putSetting.bind(3, qint64(*flag ? 1 : 0));
        } else {
            s.putSetting.bind(2, qint64(KindDictionary));
            s.putSetting.bind(3, qint64(counts.value(key)));
        }
        if ((rc = s.putSetting.run()) != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

bool Defaults::flush()
{
    if (mPending.isEmpty()) return true;
    if (!mDb || mReadOnly) return false;

    // Values replaced whole take their rows with them: copies handed out keep a full copy.
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it)
        if (it->whole) freezeSources(it.key());

    // While the app waits for the lock, the clean-up thread takes no more.
    const AppWriting writing(mCheckpointer.get());
    int rc = execCode("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        noteWriteFailure(rc, mPending.firstKey(), errorText(mDb));
        return false;
    }
    QList<std::pair<QString, std::pair<QString, std::optional<QString>>>> olds;
    QHash<QString, qsizetype> counts;
    QHash<QString, std::optional<QString>> spaces;
    bool trashed = false;
    rc = writePending(olds, counts, spaces, trashed);
    if (rc == SQLITE_OK) rc = execCode("COMMIT");
    if (rc != SQLITE_OK) {
        const QString why = errorText(mDb);
        exec("ROLLBACK");
        noteWriteFailure(rc, mPending.firstKey(), why);
        return false;
    }

    for (auto it = spaces.cbegin(); it != spaces.cend(); ++it) {
        if (it.value())
            mSpaces.insert(it.key(), *it.value());
        else
            mSpaces.remove(it.key());
    }
    if (trashed && mCheckpointer) mCheckpointer->request(true);
    for (const auto& [key, change] : olds) {
        const auto disk = mDisk.find(key);
        if (disk == mDisk.end()) continue;
        for (const auto& weak : disk->sources)
            if (const auto source = weak.lock()) source->recordOld(change.first, change.second);
    }
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) {
        const auto value = mValues.find(it.key());
        if (value != mValues.end() && std::holds_alternative<Dictionary>(*value))
            *value = Dictionary(newSource(it.key(), counts.value(it.key())));
        else
            freezeSources(it.key());
    }
    mPending.clear();
    noteSaving(true);
    if (mStatus == Status::InUse) {
        CONSOLE << "defaults: the store" << mPath << "can be written again; nothing was lost";
        mStatus = Status::Ready;
        mBusyLimitMs = mBusyTimeoutMs;
    }
    return true;
}

void Defaults::noteSaving(bool saving)
{
    if (saving == mSaving) return;
    mSaving = saving;
    if (mSavingObserver) mSavingObserver(saving);
}

void Defaults::noteWriteFailure(int rc, const QString& what, const QString& why)
{
    const OpenResult kind = classify(rc);
    if (kind == OpenResult::Busy) {
        if (mStatus != Status::InUse && !mClosing)
            CONSOLE << "defaults: could not write" << what << "- the store is in use by another"
                    << "program; the change is kept in memory and written once it is free";
        // Do not stall every later write for the full wait while the lock lasts.
        mStatus = Status::InUse;
        mBusyLimitMs = 50;
    } else {
        // Closing, no later write will come: the store's last line says what is lost.
        CONSOLE << "defaults: could not write" << what << "-" << why
                << (mClosing ? ""
                             : "; the change is kept in memory and written with the next write");
        if (kind == OpenResult::ReadOnly) mStatus = Status::ReadOnly;
        if (kind == OpenResult::Damaged) noteReadFailure(rc);
    }
    noteSaving(false);
}

void Defaults::noteReadFailure(int rc) const
{
    if (classify(rc) != OpenResult::Damaged) {
        CONSOLE << "defaults: could not read the store -" << errorText(mDb);
        return;
    }
    const QString marker = checkMarkerPath(mPath);
    if (QFile::exists(marker)) return;
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly)) file.close();
    CONSOLE << "defaults: the store" << mPath << "reports damage (" << errorText(mDb)
            << "); it will be checked at the next start";
}

std::optional<QString> Defaults::readEntry(const QString& key, const QString& name) const
{
    if (!mStatements) return std::nullopt;
    Statement& read = mStatements->readEntry;
    read.bind(1, key);
    read.bind(2, name);
    std::optional<QString> value;
    const int rc = read.step();
    if (rc == SQLITE_ROW) value = read.text(0);
    read.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteReadFailure(rc);
    return value;
}

QStringList Defaults::readNames(const QString& key) const
{
    QStringList names;
    if (!mStatements) return names;
    Statement& read = mStatements->readNames;
    read.bind(1, key);
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) names.append(read.text(0));
    read.reset();
    if (rc != SQLITE_DONE) noteReadFailure(rc);
    return names;
}

Dictionary::Map Defaults::readAll(const QString& key) const
{
    Dictionary::Map map;
    if (!mStatements) return map;
    Statement& read = mStatements->readAll;
    read.bind(1, key);
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) map.insert(read.text(0), read.text(1));
    read.reset();
    if (rc != SQLITE_DONE) noteReadFailure(rc);
    return map;
}

bool Defaults::synchronize()
{
    if (!mDb || mReadOnly) return false;
    if (!flush()) return false;
    // A full checkpoint writes the log into the main file and syncs it. It waits for writers,
    // so the clean-up thread steps aside.
    const AppWriting writing(mCheckpointer.get());
    const int rc = execCode("PRAGMA wal_checkpoint(FULL)");
    if (rc != SQLITE_OK) {
        // Nothing is lost: what was written stays in the log until a later copy succeeds.
        CONSOLE << "defaults: could not copy the log into" << mPath << "-" << errorText(mDb)
                << "; what was written stays in the log";
        return false;
    }
    return true;
}

}  // namespace platform
