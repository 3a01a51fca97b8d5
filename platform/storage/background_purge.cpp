#include "platform/storage/background_purge.h"

#include <sqlite3.h>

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

BackgroundPurge::BackgroundPurge(QByteArray path, std::shared_ptr<PinnedSpaces> pinned)
    : mPath(std::move(path)), mPinned(std::move(pinned))
{
    mThread = std::thread([this] { run(); });
}

BackgroundPurge::~BackgroundPurge()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    mThread.join();
}

int BackgroundPurge::onCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages)
{
    if (pages >= kThresholdPages) static_cast<BackgroundPurge*>(self)->request(false);
    return SQLITE_OK;
}

void BackgroundPurge::request(bool purge)
{
    {
        std::lock_guard lock(mMutex);
        mRequested = true;
        mPurge = mPurge || purge;
    }
    mWake.notify_all();
}

bool BackgroundPurge::isIdle() const
{
    std::lock_guard lock(mMutex);
    return !mRequested && !mBusy;
}

BackgroundPurge::AppWrite::AppWrite(BackgroundPurge* purge) : mPurge(purge)
{
    if (!mPurge) return;
    std::unique_lock lock(mPurge->mMutex);
    ++mPurge->mAppWrites;
    mPurge->mGate.wait(lock, [this] { return !mPurge->mInChunk; });
}

BackgroundPurge::AppWrite::~AppWrite()
{
    if (!mPurge) return;
    {
        std::lock_guard lock(mPurge->mMutex);
        if (mPurge->mAppWrites.fetch_sub(1) > 1) return;
    }
    mPurge->mWake.notify_all();
}

bool BackgroundPurge::enterChunk()
{
    std::unique_lock lock(mMutex);
    mWake.wait(lock, [this] { return mStop || mAppWrites.load() == 0; });
    if (mStop) return false;
    mInChunk = true;
    return true;
}

void BackgroundPurge::leaveChunk()
{
    {
        std::lock_guard lock(mMutex);
        mInChunk = false;
    }
    mGate.notify_all();
}

// Deletes the dropped spaces' rows until none is left that no copy pins, or the store closes.
// A chunk is one transaction of up to `kPurgeRows` single-row deletes that ends early, with the
// rows deleted so far, as soon as the app announces a write: the app waits for one row's
// delete and a commit without a sync, not for the whole chunk.
void BackgroundPurge::purge(sqlite3* db)
{
    sqlite::Statement spaces(db, "SELECT space FROM dropped ORDER BY space");
    // In the index's order: the rows of a chunk then sit together in both trees.
    sqlite::Statement rows(db,
                           "SELECT rowid FROM record WHERE space = ?1"
                           " ORDER BY number DESC, name LIMIT ?2");
    sqlite::Statement drop(db, "DELETE FROM record WHERE rowid = ?1");
    sqlite::Statement done(db, "DELETE FROM dropped WHERE space = ?1");
    if (!spaces || !rows || !drop || !done) return;
    auto exec = [db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    for (;;) {
        if (!enterChunk()) return;
        std::optional<qint64> space;
        int rc;
        while ((rc = spaces.step()) == SQLITE_ROW) {
            if (!mPinned->isPinned(spaces.integer(0))) {
                space = spaces.integer(0);
                break;
            }
        }
        spaces.reset();
        bool ok = space.has_value() && rc == SQLITE_ROW && exec("BEGIN IMMEDIATE");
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
            }
            ok = exec(ok ? "COMMIT" : "ROLLBACK") && ok;
        }
        leaveChunk();
        if (!ok) return;
        // Keep the log short while deleting: one huge copy and sync at the end would stall the
        // file system under the app's saves.
        bool checkpointDue = false;
        {
            std::lock_guard lock(mMutex);
            checkpointDue = std::exchange(mRequested, false);
        }
        if (checkpointDue)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void BackgroundPurge::run()
{
    sqlite::Connection db;
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || mRequested; });
        if (mStop) break;
        mRequested = false;
        mBusy = true;
        const bool purging = std::exchange(mPurge, false);
        lock.unlock();
        if (!db.isOpen() && db.open(mPath, SQLITE_OPEN_READWRITE) == SQLITE_OK) {
            // Like the app's own connection: a commit is durable at the next checkpoint, and
            // a crash loses at most the deletes of the last moments, which run again.
            db.exec("PRAGMA synchronous=NORMAL");
            db.setBusyTimeout(2000);
            sqlite3_wal_hook(db.handle(), &BackgroundPurge::onCommit, this);
        }
        if (db.isOpen()) {
            if (purging) purge(db.handle());
            // A passive checkpoint never waits for the app's writes; what it cannot copy now
            // is copied by the next one.
            sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                      nullptr);
        }
        lock.lock();
        mBusy = false;
    }
}

}  // namespace platform
