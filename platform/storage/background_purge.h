#pragma once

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
// dictionary replaced whole leaves its old space in `dropped`), a few at a time, copies the log
// into the main file, and starts the log afresh once it has been copied whole. Done inside a
// save, any of them would stall it: SQLite checkpoints in the commit that passes the threshold,
// deleting 100,000 rows takes a third of a second, and the writer that starts the log afresh
// syncs its new header to the disk (with the file system busy, tens of milliseconds).
//
// The app's writes and the purge's work never meet on SQLite's lock: both go through the same
// gate. A write announced with `AppWrite` waits at most for the chunk in progress to see it (one
// row's delete) and commit, and no new chunk starts while any `AppWrite` lives. The app's side
// of the gate takes no lock the purge holds: it counts itself in and, while a chunk is still
// committing, spins briefly before it sleeps, because a thread that sleeps on a busy machine
// waits for the scheduler (a time slice, 3 to 4 ms) however soon it is woken. Spaces pinned by
// live copies are left until they are released. What is left when the store closes is taken up
// at the next start.
class BackgroundPurge {
public:
    static constexpr int kThresholdPages = 1000;
    static constexpr int kPurgeRows = 50;
    // How long a write spins for the chunk in progress before it sleeps (a chunk commits in
    // well under this unless its thread was preempted), and the thread for a write of the app's.
    static constexpr int kSpinMicroseconds = 1000;
    // Rows on either side of a dropped space's rows, in the table's order, rewritten with the
    // rows kept among them once it is deleted: pages that may hold copies of its texts.
    static constexpr qint64 kScrubMargin = 2000;
    // Pages given back per chunk: each moves one page of the file's end into a free page.
    static constexpr int kVacuumPages = 16;

    // Settings every writing connection to the file takes: deleted content overwritten, and
    // the log cut when it is started afresh. SQLITE_OK or the failing statement's code.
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
    // Writes one unchanged page, so that this connection, not the app's, starts the log afresh
    // (and syncs its header) after the log was copied whole.
    void startFreshLog(sqlite::Connection& db);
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
    std::thread mThread;
};

}  // namespace platform
