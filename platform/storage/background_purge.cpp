#include "platform/storage/background_purge.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <utility>

#include <QList>

#include "platform/storage/sqlite.h"

namespace platform {

void PinnedSpaces::pin(qint64 space)
{
    std::lock_guard lock(mMutex);
    ++mCounts[space];
}

void PinnedSpaces::unpin(qint64 space)
{
    std::function<void()> released;
    {
        std::lock_guard lock(mMutex);
        const auto it = mCounts.find(space);
        if (it == mCounts.end()) return;
        if (--*it > 0) return;
        mCounts.erase(it);
        released = mOnReleased;
    }
    if (released) released();
}

bool PinnedSpaces::isPinned(qint64 space) const
{
    std::lock_guard lock(mMutex);
    return mCounts.contains(space);
}

void PinnedSpaces::setOnReleased(std::function<void()> onReleased)
{
    std::lock_guard lock(mMutex);
    mOnReleased = std::move(onReleased);
}

namespace {

// Tells the core that this thread spins, without giving up the processor.
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Spins while `busy` holds, for up to `BackgroundPurge::kSpinMicroseconds`; false when it
// still holds then.
template <typename Busy>
bool spinWhile(Busy busy)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::microseconds(BackgroundPurge::kSpinMicroseconds);
    while (busy()) {
        if (Clock::now() >= until) return false;
        cpuRelax();
    }
    return true;
}

}  // namespace

BackgroundPurge::BackgroundPurge(QByteArray path, std::shared_ptr<PinnedSpaces> pinned)
    : mPath(std::move(path)), mPinned(std::move(pinned))
{
    mThread = std::thread([this] { run(); });
}

BackgroundPurge::~BackgroundPurge()
{
    mStop = true;
    signal();
    mThread.join();
}

int BackgroundPurge::onCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages)
{
    if (pages >= kThresholdPages) static_cast<BackgroundPurge*>(self)->request(false);
    return SQLITE_OK;
}

void BackgroundPurge::signal()
{
    mSignal.fetch_add(1);
    mSignal.notify_all();
}

void BackgroundPurge::request(bool purge)
{
    if (purge) mPurge = true;
    mCheckpointDue = true;
    mRequested = true;
    signal();
}

bool BackgroundPurge::isIdle() const
{
    return !mRequested && !mBusy;
}

BackgroundPurge::AppWrite::AppWrite(BackgroundPurge* purge) : mPurge(purge)
{
    if (!mPurge) return;
    // Counted in first, then the chunk looked at: the purge sets its flag first and then
    // counts the writes, so at least one of the two sees the other.
    mPurge->mAppWrites.fetch_add(1);
    while (!spinWhile([this] { return mPurge->mInChunk.load() != 0; })) mPurge->mInChunk.wait(1);
}

BackgroundPurge::AppWrite::~AppWrite()
{
    if (mPurge && mPurge->mAppWrites.fetch_sub(1) == 1) mPurge->signal();
}

bool BackgroundPurge::enterChunk()
{
    for (;;) {
        const unsigned seen = mSignal.load();
        if (mStop) return false;
        if (mAppWrites.load() == 0) {
            mInChunk.store(1);
            if (mAppWrites.load() == 0) return true;
            // A write came in meanwhile: it goes first.
            leaveChunk();
            continue;
        }
        // An app's write lasts a fraction of a millisecond. Waited for awake, it ends without
        // a wake-up call, which could hand this thread the processor the app runs on.
        if (spinWhile([this] { return mAppWrites.load() != 0 && !mStop; })) continue;
        mSignal.wait(seen);
    }
}

void BackgroundPurge::leaveChunk()
{
    mInChunk.store(0);
    mInChunk.notify_all();
}

bool BackgroundPurge::checkpoint(sqlite::Connection& db)
{
    int logged = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logged, &copied);
    return rc == SQLITE_OK && logged >= 0 && copied == logged;
}

// SQLite starts the log afresh in the first commit after it was copied whole, and that commit
// syncs the log's new header. Made here, under the gate, it never falls to a save of the app's.
// The page written is the file's first, with the value it holds.
void BackgroundPurge::startFreshLog(sqlite::Connection& db)
{
    if (!enterChunk()) return;
    if (db.exec("BEGIN IMMEDIATE") == SQLITE_OK) {
        sqlite::Statement version(db, "PRAGMA user_version");
        bool ok = version.step() == SQLITE_ROW;
        const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version.integer(0));
        version.reset();
        ok = ok && db.exec(same.constData()) == SQLITE_OK;
        db.exec(ok ? "COMMIT" : "ROLLBACK");
    }
    leaveChunk();
}

// Deletes the dropped spaces' rows until none is left that no copy pins, or the store closes.
// A chunk is one transaction of up to `kPurgeRows` single-row deletes that ends early, with the
// rows deleted so far, as soon as the app announces a write: the app waits for one row's
// delete and a commit, not for the whole chunk. The commit does not sync, except the first
// after a checkpoint, which starts the log afresh.
void BackgroundPurge::purge(sqlite::Connection& db)
{
    sqlite::Statement spaces(db, "SELECT space FROM dropped ORDER BY space");
    // In the index's order: the rows of a chunk then sit together in both trees.
    sqlite::Statement rows(db,
                           "SELECT rowid FROM record WHERE space = ?1"
                           " ORDER BY number DESC, name LIMIT ?2");
    sqlite::Statement drop(db, "DELETE FROM record WHERE rowid = ?1");
    sqlite::Statement done(db, "DELETE FROM dropped WHERE space = ?1");
    if (!spaces || !rows || !drop || !done) return;
    for (;;) {
        // The next space no copy pins. A dropped space is never read from again once let go
        // (copies are only made of current spaces), so it is looked up once, not per chunk:
        // the pins' lock is the app's too.
        std::optional<qint64> space;
        int rc;
        while ((rc = spaces.step()) == SQLITE_ROW) {
            if (!mPinned->isPinned(spaces.integer(0))) {
                space = spaces.integer(0);
                break;
            }
        }
        spaces.reset();
        if (!space || rc != SQLITE_ROW) return;
        for (bool emptied = false; !emptied;) {
            if (!enterChunk()) return;
            bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
            if (ok) {
                QList<qint64> rowids;
                rows.bind(1, *space);
                rows.bind(2, qint64(kPurgeRows));
                while ((rc = rows.step()) == SQLITE_ROW) rowids.append(rows.integer(0));
                rows.reset();
                ok = rc == SQLITE_DONE;
                for (qsizetype i = 0; ok && i < rowids.size(); ++i) {
                    if (i > 0 && mAppWrites.load(std::memory_order_relaxed) > 0) break;
                    drop.bind(1, rowids.at(i));
                    ok = drop.run() == SQLITE_DONE;
                }
                if (ok && rowids.isEmpty()) {
                    done.bind(1, *space);
                    ok = done.run() == SQLITE_DONE;
                    emptied = true;
                }
                ok = db.exec(ok ? "COMMIT" : "ROLLBACK") == SQLITE_OK && ok;
            }
            leaveChunk();
            if (!ok) return;
            // Keep the log short while deleting: one huge copy and sync at the end would stall
            // the file system under the app's saves. The next chunk starts the log afresh.
            if (mCheckpointDue.exchange(false)) checkpoint(db);
        }
    }
}

void BackgroundPurge::run()
{
    sqlite::Connection db;
    for (;;) {
        const unsigned seen = mSignal.load();
        if (mStop) break;
        mBusy = true;
        if (!mRequested.exchange(false)) {
            mBusy = false;
            mSignal.wait(seen);
            continue;
        }
        const bool purging = mPurge.exchange(false);
        mCheckpointDue = false;
        if (!db.isOpen() && db.open(mPath, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
            // Like the app's own connection: a commit is durable at the next checkpoint, and
            // a crash loses at most the deletes of the last moments, which run again.
            db.exec("PRAGMA synchronous=NORMAL");
            db.setBusyTimeout(2000);
            sqlite3_wal_hook(db.handle(), &BackgroundPurge::onCommit, this);
        }
        if (db.isOpen()) {
            if (purging) purge(db);
            // A passive checkpoint never waits for the app's writes; what it cannot copy now
            // is copied by the next one. A log copied whole is started afresh here.
            if (checkpoint(db)) startFreshLog(db);
        }
        mBusy = false;
    }
}

}  // namespace platform
