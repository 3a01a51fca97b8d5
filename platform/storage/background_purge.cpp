#include "platform/storage/background_purge.h"

#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include <QList>

#include "platform/storage/defaults_schema.h"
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

// Waits awake while `busy` holds, for up to `BackgroundPurge::kSpinMicroseconds`; false when it
// still holds then. Awake but yielding: on a busy machine the thread it waits for may be queued
// on this one's processor, and a spin that keeps the processor would hold that thread off for
// the whole time.
template <typename Busy>
bool spinWhile(Busy busy)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::microseconds(BackgroundPurge::kSpinMicroseconds);
    while (busy()) {
        if (Clock::now() >= until) return false;
        sched_yield();
    }
    return true;
}

// The spacer's text: its row keeps on its leaf page the most SQLite keeps of one row there (the
// rest goes to overflow pages), more than any page holding another row has free, so it always
// takes a page of its own. SQLite keeps a row of P bytes whole up to U - 35 (U the page size)
// and otherwise keeps M + (P - M) % (U - 4) of it, M being its minimum; P = (U - 35) + (U - 4)
// keeps U - 35. The row is the record header (its size, the serial types of -1, '', NULL and
// the text), then -1 in one byte and the text.
QString spacerText(qint64 pageSize)
{
    const qint64 payload = (pageSize - 35) + (pageSize - 4);
    for (qint64 length = payload - 12; length <= payload; ++length) {
        const qint64 serial = 13 + 2 * length;
        const qint64 serialBytes = serial < 128 ? 1 : serial < 16384 ? 2 : 3;
        if (4 + serialBytes + 1 + length == payload) return QString(length, QLatin1Char(' '));
    }
    return QString(payload, QLatin1Char(' '));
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

int BackgroundPurge::onOwnCommit(void* self, sqlite3* db, const char* name, int pages)
{
    static_cast<BackgroundPurge*>(self)->mLogFrames = pages;
    return onCommit(self, db, name, pages);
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
        // Asleep, never spinning: the app's thread, woken as the last chunk ended, is often put
        // on this thread's processor, and would wait there for the spin to end (a whole
        // millisecond on every save that met a chunk). The last write's end wakes this thread.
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

// Between two chunks: copies the log when a commit asked for it. A reader may hold the copy back
// (a save's, while its thread waits for a processor); the log then grows with every chunk, and
// once it holds `kLogLimitFrames` no chunk is written until the copy goes through (or for a
// second at most), so that the log's file never grows far past that.
void BackgroundPurge::keepLogShort(sqlite::Connection& db)
{
    if (!mCheckpointDue.exchange(false)) return;
    bool whole = checkpoint(db);
    for (int tries = 0;
         !whole && mLogFrames >= kLogLimitFrames && !mStop && tries < kCheckpointTries; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        whole = checkpoint(db);
    }
}

// SQLite cuts the main file to the database's size in a checkpoint that copies the log to its
// end, unless a commit came in meanwhile; a later one does it then.
bool BackgroundPurge::shrunk(sqlite::Connection& db) const
{
    sqlite::Statement size(
        db, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
    struct stat info {};
    return size.step() == SQLITE_ROW && ::stat(mPath.constData(), &info) == 0 &&
           info.st_size <= size.integer(0);
}

// The salts in the log's header (8 bytes), which every start of the log afresh changes; empty
// without a log. SQLite holds no lock on the log file itself, so a descriptor of this thread's
// may be closed without letting go of one.
QByteArray BackgroundPurge::logSalt() const
{
    const QByteArray log = mPath + "-wal";
    const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    char salt[8];
    const bool read = ::pread(fd, salt, sizeof salt, 16) == qint64(sizeof salt);
    ::close(fd);
    return read ? QByteArray(salt, sizeof salt) : QByteArray();
}

// One commit that writes the file's first page with the value it holds: the smallest write
// there is (see the design note on `user_version`).
bool BackgroundPurge::rewriteFirstPage(sqlite::Connection& db)
{
    if (db.exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    sqlite::Statement version(db, "PRAGMA user_version");
    bool ok = version.step() == SQLITE_ROW;
    const QByteArray same = "PRAGMA user_version = " + QByteArray::number(version.integer(0));
    version.reset();
    ok = ok && db.exec(same.constData()) == SQLITE_OK;
    return db.exec(ok ? "COMMIT" : "ROLLBACK") == SQLITE_OK && ok;
}

// SQLite starts the log afresh in the first commit after it was copied whole, and that commit
// syncs the log's new header. Made here, under the gate, it never falls to a save of the app's.
// The page written is the file's first, with the value it holds.
void BackgroundPurge::startFreshLog(sqlite::Connection& db)
{
    if (!enterChunk()) return;
    rewriteFirstPage(db);
    leaveChunk();
}

// After a purge no frame written before its end may stay in the log: such a frame is a page as
// it was between two chunks, which may hold rows of the space then being deleted. The log is
// started afresh after the purge's last write (its header's salts change), and then every
// frame the file holds is written over by commits of the first page, `kVacuumPages` to a chunk,
// each chunk ending early for an app's write. Cutting the file instead would hold the write
// lock, and the app's next save, for a truncate, which the file system may keep waiting for
// tens of milliseconds. Should a save start the log first, that start does as well.
void BackgroundPurge::overwriteOldFrames(sqlite::Connection& db, const QByteArray& before)
{
    bool fresh = false;
    for (int tries = 0; !fresh && !mStop && tries < kCheckpointTries; ++tries) {
        if (tries > 0) {
            // A save came between the copy and the start, or a reader held the log.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!checkpoint(db)) continue;
        }
        startFreshLog(db);
        fresh = logSalt() != before;
    }
    if (!fresh) return;
    sqlite::Statement pageSize(db, "PRAGMA page_size");
    struct stat info {};
    const QByteArray log = mPath + "-wal";
    if (pageSize.step() != SQLITE_ROW || ::stat(log.constData(), &info) != 0) return;
    // Each frame: a header of 24 bytes and a page, after the log's header of 32.
    const qint64 frames = (qint64(info.st_size) - 32) / (pageSize.integer(0) + 24);
    // Bounded, should the log be started afresh again meanwhile (a full checkpoint of the
    // app's, which its close makes).
    qint64 left = 2 * frames + kVacuumPages;
    while (mLogFrames < frames && left > 0) {
        if (!enterChunk()) return;
        bool ok = true;
        for (int i = 0; ok && i < kVacuumPages && mLogFrames < frames; ++i, --left) {
            if (i > 0 && mAppWrites.load(std::memory_order_relaxed) > 0) break;
            ok = rewriteFirstPage(db);
        }
        leaveChunk();
        if (!ok) return;
    }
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
    sqlite::Statement extent(db,
                             "SELECT min(rowid), max(rowid), (SELECT max(rowid) FROM record)"
                             " FROM record WHERE space = ?1");
    // A range already marked that holds the space's rows (a purge taken up again) is enough.
    sqlite::Statement mark(db,
                           "INSERT INTO scrub(low, high) SELECT ?3, ?4 WHERE NOT EXISTS"
                           " (SELECT 1 FROM scrub WHERE low <= ?1 AND high >= ?2)");
    if (!spaces || !rows || !drop || !done || !extent || !mark) return;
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
        // Where the space's rows lie, read outside the gate (a read holds up no write): the
        // kept rows around them are rewritten once they are gone (see `scrub`).
        std::optional<std::pair<qint64, qint64>> range;
        extent.bind(1, *space);
        if (extent.step() == SQLITE_ROW && !extent.isNull(0))
            range = std::pair(extent.integer(0), extent.integer(1));
        const qint64 end = extent.integer(2);
        extent.reset();
        for (bool emptied = false; !emptied;) {
            if (!enterChunk()) return;
            bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
            if (ok && range) {
                mark.bind(1, range->first);
                mark.bind(2, range->second);
                mark.bind(3, range->first - kScrubMargin);
                mark.bind(4, std::min(range->second + kScrubMargin, end));
                ok = mark.run() == SQLITE_DONE;
                range.reset();
            }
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
            keepLogShort(db);
        }
    }
}

// Rewrites the rows kept in each marked range, a chunk at a time, each into a new row at the end
// of the table. The deletes leave those rows scattered over pages that are mostly empty (a
// history cleared among marks: a few marks on each page), which would keep the file at two or
// three times what it holds; rewritten, they fill pages of their own, and the old pages are
// emptied, freed (zeroed, secure delete being on) and given back. It also takes away most of
// what secure delete cannot reach: a page keeps, in the space it does not use, whatever it held
// before SQLite last rebuilt it while balancing the tree (a row moved to a neighbouring page),
// so a deleted text may still lie on a page that lives on. Such pages hold rows near the
// deleted ones in the table's order, hence the margin. The rewritten rows go to the table's
// end, which is its last page as it was; the spacer, a row that takes a page of its own, comes
// first, so that they land on new pages and that page is emptied too. It goes with the last
// range, in the same transaction. A chunk ends early for an app's write, as the purge's do, and
// records how far it got in the same transaction, so a kill loses no range.
void BackgroundPurge::scrub(sqlite::Connection& db)
{
    sqlite::Statement next(db, "SELECT rowid, low, high FROM scrub ORDER BY rowid LIMIT 1");
    sqlite::Statement rows(db,
                           "SELECT rowid FROM record WHERE rowid BETWEEN ?1 AND ?2"
                           " AND space IS NOT ?4 ORDER BY rowid LIMIT ?3");
    sqlite::Statement copy(db,
                           "INSERT INTO record(space, name, number, value)"
                           " SELECT space, name, number, value FROM record WHERE rowid = ?1");
    sqlite::Statement drop(db, "DELETE FROM record WHERE rowid = ?1");
    sqlite::Statement advance(db, "UPDATE scrub SET low = ?2 WHERE rowid = ?1");
    sqlite::Statement finish(db, "DELETE FROM scrub WHERE rowid = ?1");
    sqlite::Statement spaced(db, "SELECT 1 FROM record WHERE space = ?1 LIMIT 1");
    sqlite::Statement space(
        db, "INSERT INTO record(space, name, number, value) VALUES(?1, '', NULL, ?2)");
    sqlite::Statement unspace(
        db, "DELETE FROM record WHERE space = ?1 AND NOT EXISTS (SELECT 1 FROM scrub)");
    sqlite::Statement pageSize(db, "PRAGMA page_size");
    if (!next || !rows || !copy || !drop || !advance || !finish || !spaced || !space || !unspace ||
        !pageSize)
        return;
    bool spacerChecked = false;
    for (bool left = true; left;) {
        if (!enterChunk()) return;
        bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
        if (ok) {
            int rc = next.step();
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            left = rc == SQLITE_ROW;
            const qint64 id = left ? next.integer(0) : 0;
            qint64 low = left ? next.integer(1) : 0;
            const qint64 high = left ? next.integer(2) : 0;
            next.reset();
            if (ok && left && !spacerChecked) {
                // Once per run, before any row is rewritten; one left by a run cut short stays.
                spaced.bind(1, kSpacerSpace);
                rc = spaced.step();
                spaced.reset();
                ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
                if (ok && rc == SQLITE_DONE) {
                    ok = pageSize.step() == SQLITE_ROW;
                    const qint64 bytes = ok ? pageSize.integer(0) : 0;
                    pageSize.reset();
                    space.bind(1, kSpacerSpace);
                    space.bind(2, spacerText(bytes));
                    ok = ok && space.run() == SQLITE_DONE;
                }
                spacerChecked = ok;
            }
            if (ok && left) {
                QList<qint64> rowids;
                rows.bind(1, low);
                rows.bind(2, high);
                rows.bind(3, qint64(kPurgeRows));
                rows.bind(4, kSpacerSpace);
                while ((rc = rows.step()) == SQLITE_ROW) rowids.append(rows.integer(0));
                rows.reset();
                ok = rc == SQLITE_DONE;
                for (qsizetype i = 0; ok && i < rowids.size(); ++i) {
                    if (i > 0 && mAppWrites.load(std::memory_order_relaxed) > 0) break;
                    copy.bind(1, rowids.at(i));
                    drop.bind(1, rowids.at(i));
                    ok = copy.run() == SQLITE_DONE && drop.run() == SQLITE_DONE;
                    low = rowids.at(i) + 1;
                }
                if (ok && rowids.isEmpty()) {
                    finish.bind(1, id);
                    ok = finish.run() == SQLITE_DONE;
                    // With the last range done, in the same transaction: the spacer goes.
                    unspace.bind(1, kSpacerSpace);
                    ok = ok && unspace.run() == SQLITE_DONE;
                } else if (ok) {
                    advance.bind(1, id);
                    advance.bind(2, low);
                    ok = advance.run() == SQLITE_DONE;
                }
            }
            if (ok && !left) {
                // Nothing left to rewrite: no spacer stays (it goes with the last range; this
                // only makes sure).
                unspace.bind(1, kSpacerSpace);
                ok = unspace.run() == SQLITE_DONE;
            }
            ok = db.exec(ok ? "COMMIT" : "ROLLBACK") == SQLITE_OK && ok;
        }
        leaveChunk();
        if (!ok) return;
        keepLogShort(db);
    }
}

bool BackgroundPurge::hasWork(const sqlite::Connection& db)
{
    if (defaults_schema::hasTable(db, "scrub")) {
        sqlite::Statement ranges(db, "SELECT 1 FROM scrub LIMIT 1");
        if (ranges.step() == SQLITE_ROW) return true;
    }
    sqlite::Statement work(db,
                           "SELECT EXISTS(SELECT 1 FROM dropped) OR"
                           " (SELECT auto_vacuum FROM pragma_auto_vacuum) = 2 AND"
                           " (SELECT freelist_count FROM pragma_freelist_count) * 10 >"
                           " (SELECT page_count FROM pragma_page_count)");
    return work.step() == SQLITE_ROW && work.integer(0) != 0;
}

// Deleted content is overwritten in the file whatever SQLite's build defaults to.
int BackgroundPurge::configure(sqlite::Connection& db)
{
    return db.exec("PRAGMA secure_delete=ON");
}

// Gives the file's free pages back, `kVacuumPages` at most per chunk: each page from the end of
// the file is moved into a free one below (or dropped when free), and the next checkpoint cuts
// the main file to the new end. A chunk ends early, as the purge's do, when the app announces a
// write. A file without incremental auto-vacuum (one of an earlier release not carried over
// yet) keeps its pages until it is carried over at a start.
void BackgroundPurge::giveSpaceBack(sqlite::Connection& db)
{
    sqlite::Statement mode(db, "PRAGMA auto_vacuum");
    if (mode.step() != SQLITE_ROW || mode.integer(0) != 2) return;
    mode.reset();
    sqlite::Statement free(db, "PRAGMA freelist_count");
    sqlite::Statement step(db, "PRAGMA incremental_vacuum(1)");
    if (!free || !step) return;
    for (;;) {
        if (!enterChunk()) return;
        bool ok = db.exec("BEGIN IMMEDIATE") == SQLITE_OK;
        bool done = true;
        if (ok) {
            ok = free.step() == SQLITE_ROW;
            qint64 left = ok ? free.integer(0) : 0;
            free.reset();
            for (int i = 0; ok && left > 0 && i < kVacuumPages; ++i, --left) {
                if (i > 0 && mAppWrites.load(std::memory_order_relaxed) > 0) break;
                // The pragma may give a row per step of its own; it is done at SQLITE_DONE.
                int rc;
                while ((rc = step.step()) == SQLITE_ROW) {
                }
                step.reset();
                ok = rc == SQLITE_DONE;
            }
            done = left <= 0;
            ok = db.exec(ok ? "COMMIT" : "ROLLBACK") == SQLITE_OK && ok;
        }
        leaveChunk();
        if (!ok || done) return;
        keepLogShort(db);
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
            configure(db);
            db.setBusyTimeout(2000);
            sqlite3_wal_hook(db.handle(), &BackgroundPurge::onOwnCommit, this);
        }
        if (db.isOpen() && !defaults_schema::hasTable(db, "scrub") && enterChunk()) {
            db.exec(defaults_schema::kScrubTable);
            leaveChunk();
        }
        if (db.isOpen()) {
            // The log's header as the purge's last write left it: a log started afresh after
            // that has another (see `overwriteOldFrames`).
            QByteArray before;
            if (purging) {
                purge(db);
                scrub(db);
                giveSpaceBack(db);
                before = logSalt();
            }
            // A passive checkpoint never waits for the app's writes; what it cannot copy now
            // is copied by the next one. A log copied whole is started afresh here. After a
            // purge the main file shrinks only with a checkpoint that copies the whole log, so
            // one that met a reader or a commit is tried again for a while.
            bool whole = checkpoint(db);
            for (int tries = 0;
                 purging && !(whole && shrunk(db)) && !mStop && tries < kCheckpointTries; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                whole = checkpoint(db);
            }
            if (purging) {
                overwriteOldFrames(db, before);
            } else if (whole) {
                startFreshLog(db);
            }
        }
        mBusy = false;
    }
}

}  // namespace platform
