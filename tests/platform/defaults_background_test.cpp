// The store's background work (deleting a replaced dictionary's rows, copying the log into the
// main file, starting the log afresh) never falls to the app's own saves.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "platform/storage/defaults.h"
#include "support/store_file_query.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

// An SQLite file system over the default one that counts the syncs one thread asks for: a
// save that syncs waits for the disk, which on a busy file system takes tens of milliseconds.
class SyncCounter {
public:
    SyncCounter()
    {
        sReal = sqlite3_vfs_find(nullptr);
        mVfs = *sReal;
        mVfs.zName = "sync-counter";
        mVfs.pNext = nullptr;
        mVfs.szOsFile = int(sizeof(File)) + sReal->szOsFile;
        mVfs.xOpen = &open;
        sMethods = {};
        sqlite3_vfs_register(&mVfs, 1);
    }
    ~SyncCounter()
    {
        sqlite3_vfs_unregister(&mVfs);
        sqlite3_vfs_register(sReal, 1);
    }
    SyncCounter(const SyncCounter&) = delete;
    SyncCounter& operator=(const SyncCounter&) = delete;

    // Counts from now on the syncs of the calling thread.
    void watchThisThread()
    {
        sWatched = std::this_thread::get_id();
        sSyncs = 0;
    }
    int syncs() const { return sSyncs; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int open(sqlite3_vfs* /*vfs*/, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags)
    {
        auto* own = reinterpret_cast<File*>(file);
        own->base.pMethods = nullptr;
        own->real = reinterpret_cast<sqlite3_file*>(own + 1);
        const int rc = sReal->xOpen(sReal, name, own->real, flags, outFlags);
        if (rc != SQLITE_OK || !own->real->pMethods) return rc;
        if (sMethods.iVersion == 0) forwardTo(*own->real->pMethods);
        own->base.pMethods = &sMethods;
        return rc;
    }

    static void forwardTo(const sqlite3_io_methods& r)
    {
        sMethods = r;
        sMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        sMethods.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), data, amount, offset);
        };
        sMethods.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xWrite(real(f), data, amount, offset);
        };
        sMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        sMethods.xSync = [](sqlite3_file* f, int flags) {
            if (std::this_thread::get_id() == sWatched) ++sSyncs;
            return real(f)->pMethods->xSync(real(f), flags);
        };
        sMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        sMethods.xLock = [](sqlite3_file* f, int lock) {
            return real(f)->pMethods->xLock(real(f), lock);
        };
        sMethods.xUnlock = [](sqlite3_file* f, int lock) {
            return real(f)->pMethods->xUnlock(real(f), lock);
        };
        sMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        sMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        sMethods.xSectorSize = [](sqlite3_file* f) {
            return real(f)->pMethods->xSectorSize(real(f));
        };
        sMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        if (r.iVersion >= 2) {
            sMethods.xShmMap = [](sqlite3_file* f, int page, int size, int extend,
                                  void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            sMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            sMethods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            sMethods.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
                return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
            };
        }
        if (r.iVersion >= 3) {
            sMethods.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
                return real(f)->pMethods->xFetch(real(f), offset, amount, out);
            };
            sMethods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* page) {
                return real(f)->pMethods->xUnfetch(real(f), offset, page);
            };
        }
    }

    sqlite3_vfs mVfs{};
    static inline sqlite3_vfs* sReal = nullptr;
    static inline sqlite3_io_methods sMethods{};
    static inline std::atomic<std::thread::id> sWatched{};
    static inline std::atomic<int> sSyncs{0};
};

class DefaultsBackgroundTest : public ::testing::Test {
protected:
    SyncCounter counter;
    testsupport::TemporaryHome home;
    QString path = home.file(QStringLiteral("defaults.sqlite"));

    static Dictionary records(int from, int count, int length)
    {
        Dictionary dictionary;
        for (int i = from; i < from + count; ++i)
            dictionary.insert(QString::number(i), QString(length, QChar(u'a' + i % 26)));
        return dictionary;
    }
    static bool settled(const Defaults& defaults, const QString& file)
    {
        return testsupport::waitUntil([&] {
            return defaults.backgroundIdle() &&
                   testsupport::queryNumber(file, "SELECT count(*) FROM dropped") == 0;
        });
    }
};

// Whoever commits first after the log was copied whole starts it afresh and syncs its new
// header to the disk. The store's own thread does that, so a save never waits for the disk.
TEST_F(DefaultsBackgroundTest, ASaveAfterTheLogWasCopiedNeverSyncs)
{
    struct Case {
        const char* name;
        void (*copyTheLog)(Defaults&);
    };
    const Case cases[] = {
        {"synchronized", [](Defaults& d) { d.synchronize(); }},
        {"copied in the background after a large save",
         [](Defaults& d) {
             // Some 10 MB: past the size at which the log is copied.
             d.setDictionary("HistoryID", records(1, 3000, 3000));
         }},
        {"copied while a cleared history was deleted",
         [](Defaults& d) {
             d.setDictionary("HistoryID", records(1, 6000, 1500));
             d.setDictionary("HistoryID", Dictionary());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        Defaults defaults(path);
        defaults.setString("FromLang", "en");
        c.copyTheLog(defaults);
        ASSERT_TRUE(settled(defaults, path));

        counter.watchThisThread();
        Dictionary history = defaults.dictionaryForKey("HistoryID").value_or(Dictionary());
        history.insert("900001", "one more record");
        defaults.setDictionary("HistoryID", history);
        defaults.setString("ToLang", "zh");
        EXPECT_EQ(counter.syncs(), 0);
        EXPECT_EQ(
            testsupport::queryNumber(path, "SELECT count(*) FROM record WHERE name = '900001'"), 1);
    }
}

// Saves made while the rows of a cleared history are deleted all reach the file, and the
// deletion still ends: neither side of the gate between them waits for the other for good.
TEST_F(DefaultsBackgroundTest, SavesDuringThePurgeAllLandAndThePurgeEnds)
{
    Defaults defaults(path);
    defaults.setDictionary("HistoryID", records(1, 20000, 100));
    defaults.setDictionary("HistoryID", Dictionary());
    for (int i = 1; i <= 300; ++i) {
        Dictionary history = *defaults.dictionaryForKey("HistoryID");
        history.insert(QString::number(i), QStringLiteral("saved while purging %1").arg(i));
        defaults.setDictionary("HistoryID", history);
    }
    ASSERT_TRUE(settled(defaults, path));
    EXPECT_EQ(testsupport::queryNumber(path, "SELECT count(*) FROM record"), 300);
    Defaults::Value stored = *defaults.objectForKey("HistoryID");
    EXPECT_EQ(std::get<Dictionary>(stored).size(), 300);
}

// An SQLite built without secure delete, as another system's may be: every connection this
// process opens starts with it off, so only the store's own setting overwrites what it deletes.
class WithoutSecureDelete {
public:
    WithoutSecureDelete() { sqlite3_auto_extension(entry()); }
    ~WithoutSecureDelete() { sqlite3_cancel_auto_extension(entry()); }
    WithoutSecureDelete(const WithoutSecureDelete&) = delete;
    WithoutSecureDelete& operator=(const WithoutSecureDelete&) = delete;

private:
    static int turnOff(sqlite3* db, char** /*error*/, const sqlite3_api_routines* /*api*/)
    {
        return sqlite3_exec(db, "PRAGMA secure_delete=OFF", nullptr, nullptr, nullptr);
    }
    static void (*entry())() { return reinterpret_cast<void (*)()>(&turnOff); }
};

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds `entries` to the dictionary under `key` as the app does: the stored copy, changed, handed
// back, so that only the new rows are written; or, `whole`, as a new dictionary that replaces
// the stored one (all its rows written again, the old ones deleted in the background).
void addTo(Defaults& defaults, const QString& key, const Dictionary::Map& entries, bool whole)
{
    Dictionary stored = defaults.dictionaryForKey(key).value_or(Dictionary());
    Dictionary dictionary = whole ? Dictionary(stored.toMap()) : stored;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        dictionary.insert(it.key(), it.value());
    defaults.setDictionary(key, dictionary);
}

// Every text of a cleared history is gone from the file and from its log once the background
// work has ended, whatever SQLite's build defaults to, and the file has given its space back:
// at most 1.3 times the text it still holds. The kept records are saved among the cleared ones,
// as marks are made while the history grows (both then share pages, and the deletes leave a
// few kept records on each), or after them all; and saved by replacing both dictionaries whole,
// so that their rows are moved about by the deletes of the spaces replaced meanwhile.
TEST_F(DefaultsBackgroundTest, AClearedHistoryLeavesNoTextAndGivesItsSpaceBack)
{
    const WithoutSecureDelete withoutSecureDelete;
    struct Case {
        const char* name;
        int keptEvery;   // a kept record after every so many cleared ones; 0: all after them
        bool whole;      // every save replaces the dictionaries whole
        int keptLength;  // a kept record's text, in repeats of a short sentence
    };
    const Case cases[] = {{"kept records among the cleared ones", 10, false, 40},
                          {"kept records after the cleared ones", 0, false, 40},
                          {"dictionaries replaced whole at every save", 0, true, 12}};
    constexpr int kCleared = 4000;
    const QByteArray clearedMark = "CLEARED-TEXT-";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + suffix);
        Defaults defaults(path);
        qint64 keptBytes = 0;
        qint64 kept = 0;
        Dictionary::Map history;
        Dictionary::Map marks;
        const auto keep = [&](int i) {
            const QString text =
                QStringLiteral("kept record %1 保留的记录 ").arg(i).repeated(c.keptLength);
            keptBytes += text.toUtf8().size();
            ++kept;
            marks.insert(QString::number(i), text);
        };
        for (int i = 1; i <= kCleared; ++i) {
            history.insert(QString::number(i),
                           QString::fromLatin1(clearedMark) +
                               QStringLiteral("%1 清除的记录 ").arg(i).repeated(20));
            if (c.keptEvery && i % c.keptEvery == 0) keep(i);
            if (i % 50 == 0) {
                defaults.beginBatch();
                addTo(defaults, "HistoryID", std::exchange(history, {}), c.whole);
                addTo(defaults, "MarkID", std::exchange(marks, {}), c.whole);
                defaults.endBatch();
            }
        }
        if (!c.keptEvery)
            for (int i = 1; i <= kCleared / 2; ++i) keep(i);
        addTo(defaults, "MarkID", marks, c.whole);

        defaults.setDictionary("HistoryID", Dictionary());
        ASSERT_TRUE(settled(defaults, path));
        EXPECT_FALSE(fileBytes(path).contains(clearedMark));
        EXPECT_FALSE(fileBytes(path + "-wal").contains(clearedMark));
        const qint64 size = QFileInfo(path).size();
        EXPECT_LE(double(size), 1.3 * double(keptBytes)) << size << " bytes for " << keptBytes;
        EXPECT_EQ(defaults.dictionaryForKey("MarkID")->size(), kept);
        EXPECT_EQ(testsupport::queryNumber(path, "SELECT count(*) FROM record"), kept);
        // A new file's pages are 8 KB: records of 1 to 2 KB fill them.
        EXPECT_EQ(testsupport::queryNumber(path, "PRAGMA page_size"), 8192);
    }
}

}  // namespace
