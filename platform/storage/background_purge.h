#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QByteArray>
#include <QHash>

struct sqlite3;

namespace platform {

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
// dictionary replaced whole leaves its old space in `dropped`), a few at a time, and copies the
// log into the main file. Done inside a save, either would stall it: SQLite checkpoints in the
// commit that passes the threshold, and deleting 100,000 rows takes a third of a second.
//
// The app's writes and the purge's deletes never meet on SQLite's lock: both go through the
// same gate. A write announced with `AppWrite` waits at most for the chunk in progress to see it
// (one row's delete) and commit (without a sync: the purge's connection is NORMAL like the
// app's), and no new chunk starts while any `AppWrite` lives. Spaces pinned by live copies are
// left until they are released. What is left when the store closes is taken up at the next start.
class BackgroundPurge {
public:
    static constexpr int kThresholdPages = 1000;
    static constexpr int kPurgeRows = 50;

    BackgroundPurge(QByteArray path, std::shared_ptr<PinnedSpaces> pinned);
    ~BackgroundPurge();
    BackgroundPurge(const BackgroundPurge&) = delete;
    BackgroundPurge& operator=(const BackgroundPurge&) = delete;

    // Installed as the connections' log hook, which also turns off SQLite's own checkpoints.
    static int onCommit(void* self, sqlite3* db, const char* name, int pages);

    // Wakes the thread: to copy the log, and with `purge` to delete dropped spaces' rows.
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
    void purge(sqlite3* db);
    // Waits until no app write is announced and takes the gate for one chunk; false when the
    // store is closing.
    bool enterChunk();
    void leaveChunk();

    const QByteArray mPath;
    const std::shared_ptr<PinnedSpaces> mPinned;
    mutable std::mutex mMutex;
    std::condition_variable mWake;  // for the thread: a request, stop, or the app done writing
    std::condition_variable mGate;  // for the app: the chunk in progress is done
    bool mRequested = false;
    bool mPurge = false;
    bool mStop = false;
    bool mBusy = false;
    bool mInChunk = false;
    // Changed under `mMutex`; read without it between the deletes of a chunk.
    std::atomic<int> mAppWrites{0};
    std::thread mThread;
};

}  // namespace platform
