#pragma once

// Design note: the store's background work (BackgroundPurge, below).
//
// What runs, on one thread with a connection of its own, after a dictionary was replaced whole
// (its old space listed in `dropped`) and no copy reads the space any more: the space's rows are
// deleted; the rows kept around them are rewritten onto pages of their own (`scrub`); the free
// pages are given back (incremental auto-vacuum); the log is copied into the main file, which
// that cuts to the database's size; the log is started afresh, and every frame its file holds is
// written over (`overwriteOldFrames`). Each step is a run of chunks.
//
// Invariants.
// - Every write transaction, the app's and this thread's, runs inside one gate: the app's
//   inside an `AppWrite`, this thread's between `enterChunk` and `leaveChunk`. So the two never
//   meet on SQLite's lock (whose busy handler sleeps in whole milliseconds); checkpoints, which
//   take no write lock, run outside it.
// - A chunk is one transaction that leaves the file whole and records its own progress in it
//   (rows deleted with the `dropped` row of an emptied space; the rewrite's `scrub.low`). A kill
//   at any moment loses no work, and `hasWork` takes up what is left at the next start.
// - A chunk ends at the next row or page once an app write is announced: the app waits for one
//   row's (or page's) work and a commit that does not sync.
// - Rows of a space a copy pins are never deleted; a space let go of is never read again.
// - No commit of the app's syncs: SQLite's own checkpoints are off (the log hook), checkpoints
//   run here, and the commit that starts the log afresh, which syncs the log's new header, is
//   made here too.
// - A deleted text is overwritten: secure delete is on for every writing connection, the
//   rewrite empties the pages around the deleted rows (where SQLite's rebalancing leaves copies
//   of moved rows in the unused part of a page, which secure delete does not clear; a spacer row
//   keeps the rewritten rows off the table's old last page, see `scrub`), and once the purge has
//   ended the log is started afresh and every frame of its file written over, so no older frame
//   stays behind in it. Left at most: the dozen bytes a page holding the spacer leaves unused, if
//   SQLite moved the spacer onto an old page. The log's file keeps its length until the store
//   closes (SQLite removes it then): it is never cut, because a truncate holds the write lock,
//   and the app's next save, for as long as the file system takes (once 23 ms, measured).
//
// Who waits for whom. The gate takes no mutex. The app counts itself in (`mAppWrites`) and then
// looks at `mInChunk`; this thread sets `mInChunk` and then looks at `mAppWrites` (both
// sequentially consistent), so at least one of them sees the other: this thread backs off and
// the app goes first, or the app waits for the chunk to end, awake (yielding the processor) up
// to `kSpinMicroseconds` and then sleeping on `mInChunk` (a sleeping thread wakes a time slice
// late on a busy machine). Awake but yielding, because the chunk's thread may be queued on the
// app's processor: a spin that kept it would hold the chunk, and the app, off for the whole
// spin. This thread waits for every announced write to end asleep on `mSignal`, which requests,
// the last write's end and the store's closing bump; never spinning, since the app's thread,
// woken as a chunk ends, is often put on this thread's processor (measured: a spin there added a
// millisecond to every save that met a chunk). It waits for nothing else, but for a reader that
// holds the copy back once the log holds `kLogLimitFrames` (see `keepLogShort`): its checkpoints
// are passive and tried again later. The waits it can impose beyond one row's work: its own
// preemption inside a chunk, with the write lock held; and the sync of the log's new header in
// the commit that starts the log afresh, which SQLite makes inside that commit, with the write
// lock held (a flush of the disk: well under a millisecond on a quiet disk, up to about 10 ms on
// a busy one; once per `kThresholdPages` frames written). Closing the store stops the thread
// after its chunk.
//
// Why the log restart by rewriting `user_version` is safe. SQLite starts the log afresh in the
// first commit after it was copied whole; a commit is needed, and the smallest one writes
// `user_version` back unchanged. It runs as one write transaction under the gate: the value is
// read inside the transaction that writes it, so no writer can change it in between, and a
// rollback or a kill leaves the value as it was (the commit's frames are either all in the log or
// ignored). Only the opening of the store changes `user_version` (the layout's version, in
// `prepare`, before this thread exists; a VACUUM there keeps it). Should a save of the app's come
// first after the copy, that save starts the log itself (and pays the sync) and this write only
// adds a frame: nothing is lost either way.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QHash>

struct sqlite3;

namespace platform {

namespace sqlite {
class Connection;
}

// Spaces (groups of records in the defaults file) whose rows must stay while copies of a
// dictionary read from them. Shared between the store, the copies it handed out and the
// background purge; any thread.
class PinnedSpaces {
public:
    void pin(qint64 space);
    void unpin(qint64 space);
    bool isPinned(qint64 space) const;
    // Called, outside the lock, when a space is no longer pinned by anything.
    void setOnReleased(std::function<void()> onReleased);

private:
    mutable std::mutex mMutex;
    QHash<qint64, int> mCounts;
    std::function<void()> mOnReleased;
};

// On a thread of its own, with a connection of its own: deletes the rows of dropped spaces (a
// dictionary replaced whole leaves its old space in `dropped`), a few at a time, rewrites the
// rows kept around them, gives free pages back, copies the log into the main file, and starts
// the log afresh once it has been copied whole (see the design note above). Done inside a
// save, any of them would stall it: SQLite checkpoints in the commit that passes the threshold,
// deleting 100,000 rows takes a third of a second, and the writer that starts the log afresh
// syncs its new header to the disk (with the file system busy, tens of milliseconds).
//
// The app's writes and the purge's work never meet on SQLite's lock: both go through the same
// gate. A write announced with `AppWrite` waits at most for the chunk in progress to see it (one
// row's delete) and commit, and no new chunk starts while any `AppWrite` lives. The app's side
// of the gate takes no lock the purge holds: it counts itself in and, while a chunk is still
// committing, waits awake (yielding) briefly before it sleeps, because a thread that sleeps on a
// busy machine waits for the scheduler (a time slice, 3 to 4 ms) however soon it is woken. Spaces
// pinned by live copies are left until they are released. What is left when the store closes is
// taken up at the next start.
class BackgroundPurge {
public:
    static constexpr int kThresholdPages = 1000;
    static constexpr int kPurgeRows = 50;
    // How long a write waits awake for the chunk in progress before it sleeps (a chunk commits
    // in well under this unless its thread was preempted).
    static constexpr int kSpinMicroseconds = 1000;
    // How often, 10 ms apart, the checkpoint after a purge is tried until it copies the log
    // whole and cuts the main file (a reader or a commit may hold it back).
    static constexpr int kCheckpointTries = 100;
    // Rows on either side of a dropped space's rows, in the table's order, rewritten with the
    // rows kept among them once it is deleted: pages that may hold copies of its texts.
    static constexpr qint64 kScrubMargin = 2000;
    // The space of the spacer row the rewrite puts first (see `scrub`): no dictionary's.
    static constexpr qint64 kSpacerSpace = -1;
    // The frames past which the log may not grow while a reader holds its copy back (32 MB).
    static constexpr int kLogLimitFrames = 4 * kThresholdPages;
    // Pages given back per chunk: each moves one page of the file's end into a free page.
    static constexpr int kVacuumPages = 16;

    // What every writing connection to the file sets: deleted content overwritten. SQLITE_OK
    // or the error.
    static int configure(sqlite::Connection& db);
    // Whether a store just opened leaves work for the thread: rows of dropped spaces, or free
    // pages to give back (a tenth of the file or more; fewer are given back after a purge).
    static bool hasWork(const sqlite::Connection& db);

    BackgroundPurge(QByteArray path, std::shared_ptr<PinnedSpaces> pinned);
    ~BackgroundPurge();
    BackgroundPurge(const BackgroundPurge&) = delete;
    BackgroundPurge& operator=(const BackgroundPurge&) = delete;

    // Installed as the connections' log hook, which also turns off SQLite's own checkpoints.
    static int onCommit(void* self, sqlite3* db, const char* name, int pages);
    // The same for this thread's own connection, which also notes the log's frames.
    static int onOwnCommit(void* self, sqlite3* db, const char* name, int pages);

    // Wakes the thread: to copy the log (and start it afresh once copied whole), and with
    // `purge` to delete dropped spaces' rows.
    void request(bool purge);

    // Announces a write of the app's for as long as it lives. Scopes nest (the count of live
    // scopes is kept), and a null purge makes a scope that does nothing.
    class AppWrite {
    public:
        explicit AppWrite(BackgroundPurge* purge);
        ~AppWrite();
        AppWrite(const AppWrite&) = delete;
        AppWrite& operator=(const AppWrite&) = delete;

    private:
        BackgroundPurge* mPurge;
    };

    // For tests: whether the thread is idle with nothing requested.
    bool isIdle() const;

private:
    void run();
    void purge(sqlite::Connection& db);
    void scrub(sqlite::Connection& db);
    void giveSpaceBack(sqlite::Connection& db);
    // A passive checkpoint; true when nothing of the log is left uncopied (an empty log too:
    // the next commit starts it, header and sync).
    bool checkpoint(sqlite::Connection& db);
    void keepLogShort(sqlite::Connection& db);
    // Whether the main file is no longer than the database it holds.
    bool shrunk(sqlite::Connection& db) const;
    QByteArray logSalt() const;
    bool rewriteFirstPage(sqlite::Connection& db);
    // Writes one unchanged page, so that this connection, not the app's, starts the log afresh
    // (and syncs its header) after the log was copied whole.
    void startFreshLog(sqlite::Connection& db);
    // Starts the log afresh after a purge and writes over every frame of it, so that none
    // written before the purge ended stays in the file; `before` is the log's salt then.
    void overwriteOldFrames(sqlite::Connection& db, const QByteArray& before);
    // Waits until no app write is announced and takes the gate for one chunk; false when the
    // store is closing.
    bool enterChunk();
    void leaveChunk();
    void signal();

    const QByteArray mPath;
    const std::shared_ptr<PinnedSpaces> mPinned;
    // Bumped by every request, by the last app write ending and by the store closing; the
    // thread sleeps on it.
    std::atomic<unsigned> mSignal{0};
    std::atomic<bool> mRequested{false};
    std::atomic<bool> mPurge{false};
    std::atomic<bool> mCheckpointDue{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mBusy{false};
    // The gate: live app writes, and whether a chunk holds the file's write lock (the app's
    // writes wait on it).
    std::atomic<int> mAppWrites{0};
    std::atomic<int> mInChunk{0};
    // The frames in the log after this thread's last commit (this thread's alone).
    int mLogFrames = 0;
    std::thread mThread;
};

}  // namespace platform
