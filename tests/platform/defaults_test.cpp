/*
 * Exercises the Defaults settings store, which keeps typed values and dictionaries in an SQLite
 * file. Each test runs in a temporary home: a store writes, is closed and is opened again, so that
 * what is checked comes from the file and not from memory. Dictionaries come back as copies with
 * value semantics, and those copies, windows of their keys and streams stay readable while the
 * store changes under them. Other programs are played by a second SQLite connection (execOnFile,
 * queryNumber), by helper processes that lock, report or get killed, and by a message handler that
 * keeps console lines. Further cases cover damage, locks, read-only and linked files and file
 * modes.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/storage/defaults.h"
#include "support/store_file_query.h"
#include "support/temporary_home.h"
#include "support/wait.h"
#include "tools/store_process.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

// Fixture giving each test its own temporary home, with the store's file at defaults.sqlite inside
// it.
class DefaultsTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    // Members are initialised in declaration order, so home must stay declared before path, which
    // is built from it.
    QString path = home.file(QStringLiteral("defaults.sqlite"));

    // Returns bare names, not paths, of files the store moved aside as damaged. An empty list
    // means nothing was treated as damage.
    QStringList movedAside() const
    {
        return QDir(home.path()).entryList({QStringLiteral("defaults.sqlite.damaged-*")});
    }
    // SHA-1 of the whole file, or an empty array when it cannot be opened. Two equal hashes show
    // the file was left byte for byte as it was.
    QByteArray fileHash() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    // History "1" to "n" and a language, as a previous session left them.
    void writeHistory(int n)
    {
        // The store is closed when the function returns, so a later open reads these values from
        // the file.
        Defaults defaults(path);
        Dictionary history;
        // Values read "记录 <i>", which later tests compare against, e.g. "记录 7" for key "7".
        for (int i = 1; i <= n; ++i)
            history.insert(QString::number(i), QStringLiteral("记录 %1").arg(i));
        defaults.setDictionary("HistoryID", history);
        defaults.setString("FromLang", "en");
    }
};

// Returns only the permission bits, e.g. 0600, or -1 when stat fails. stat follows a link to its
// target.
int fileMode(const QString& file)
{
    struct stat info {};
    if (::stat(QFile::encodeName(file).constData(), &info) != 0) return -1;
    return int(info.st_mode & 0777);
}

// A missing key gives no text and no dictionary, false as a bool and 0 as an integer, not an
// error.
TEST_F(DefaultsTest, AbsentKeysReadAsNothingNoAndZero)
{
    Defaults defaults(path);
    EXPECT_FALSE(defaults.contains("missing"));
    EXPECT_FALSE(defaults.stringForKey("missing").has_value());
    EXPECT_FALSE(defaults.dictionaryForKey("missing").has_value());
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
}

// The inner scope closes the first store, so every read below goes through a fresh open of the
// file.
TEST_F(DefaultsTest, TypedValuesSurviveReopening)
{
    {
        Defaults defaults(path);
        defaults.setString("text", QStringLiteral("zh-CHS 你好"));
        defaults.setInteger("number", -57);
        defaults.setBool("flag", true);
        Dictionary d;
        d.insert("1", "one+=+two");
        // An empty entry value is kept and reads back as an empty QString, not as a missing entry.
        d.insert("2", "");
        defaults.setDictionary("dict", d);
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.stringForKey("text"), QStringLiteral("zh-CHS 你好"));
    EXPECT_EQ(reopened.integerForKey("number"), -57);
    EXPECT_TRUE(reopened.boolForKey("flag"));
    const auto d = reopened.dictionaryForKey("dict");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->size(), 2);
    EXPECT_EQ(d->value("1"), QStringLiteral("one+=+two"));
    EXPECT_EQ(d->value("2"), QString());
}

// Each case overwrites the same key with one kind and reads it back as every kind. Text gives a
// leading number ("  7 days" is 7) and "YES" counts as true though its number is 0. An integer
// turns into text ("3"), while a bool or a dictionary has no text form.
TEST_F(DefaultsTest, ReadsAcrossKinds)
{
    struct Case {
        Defaults::Value value;
        qint64 integer;
        bool flag;
        std::optional<QString> text;
    };
    const Case cases[] = {
        {QStringLiteral("21"), 21, true, QStringLiteral("21")},
        {QStringLiteral("  7 days"), 7, true, QStringLiteral("  7 days")},
        {QStringLiteral("YES"), 0, true, QStringLiteral("YES")},
        {QStringLiteral("no"), 0, false, QStringLiteral("no")},
        {QStringLiteral(""), 0, false, QStringLiteral("")},
        {qint64(3), 3, true, QStringLiteral("3")},
        {qint64(0), 0, false, QStringLiteral("0")},
        {true, 1, true, std::nullopt},
        {Dictionary(), 0, false, std::nullopt},
    };
    Defaults defaults(path);
    for (const Case& c : cases) {
        defaults.setObject("key", c.value);
        // Labels each case by its text form, or by a placeholder for kinds without one.
        SCOPED_TRACE(defaults.stringForKey("key").value_or("<not a text>").toStdString());
        EXPECT_EQ(defaults.integerForKey("key"), c.integer);
        EXPECT_EQ(defaults.boolForKey("key"), c.flag);
        EXPECT_EQ(defaults.stringForKey("key"), c.text);
    }
}

// A key that changes kind, or is removed, must leave none of its old dictionary entries behind in
// the file.
TEST_F(DefaultsTest, RemovingAndReplacingKindsLeavesNoStaleEntries)
{
    {
        Defaults defaults(path);
        Dictionary d;
        d.insert("a", "1");
        defaults.setDictionary("k", d);
        defaults.setString("k", "now a text");
        defaults.setDictionary("gone", d);
        defaults.removeObjectForKey("gone");
        defaults.removeObjectForKey("never there");
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.stringForKey("k"), QStringLiteral("now a text"));
    EXPECT_FALSE(reopened.contains("gone"));
    // A dictionary stored again under the key starts empty, not with the old entries.
    reopened.setDictionary("k", Dictionary());
    EXPECT_EQ(reopened.dictionaryForKey("k")->size(), 0);
}

// Worked count: 3000 entries. The first loop changes keys 0 to 1199 and removes one key for each i
// divisible by 3, which is 400 keys. The stale copy, taken after that loop, is written back last
// and so drops all x keys again while adding "stale". That leaves 3000 - 400 + 1 = 2601.
TEST_F(DefaultsTest, ReadModifyWriteOfALargeDictionaryKeepsEveryChange)
{
    {
        Defaults defaults(path);
        Dictionary history;
        for (int i = 0; i < 3000; ++i)
            history.insert(QString::number(i), QStringLiteral("r%1").arg(i));
        defaults.setDictionary("HistoryID", history);
        // Many small read-modify-write rounds, past the point where the held copy is compacted.
        for (int i = 0; i < 1200; ++i) {
            Dictionary copy = *defaults.dictionaryForKey("HistoryID");
            copy.insert(QString::number(i), QStringLiteral("changed %1").arg(i));
            // For i = 0, 3, …, 1197, i / 3 runs from 0 to 399, so keys 1500 to 1899 are removed.
            if (i % 3 == 0) copy.remove(QString::number(1500 + i / 3));
            defaults.setDictionary("HistoryID", copy);
        }
        // A copy taken before many later saves still writes back correctly.
        Dictionary stale = *defaults.dictionaryForKey("HistoryID");
        for (int i = 0; i < 600; ++i) {
            Dictionary copy = *defaults.dictionaryForKey("HistoryID");
            copy.insert(QStringLiteral("x%1").arg(i), "x");
            defaults.setDictionary("HistoryID", copy);
        }
        stale.insert("stale", "wins");
        // Replaces the whole dictionary with the stale copy, so x0 to x599, written since it was
        // taken, must be gone.
        defaults.setDictionary("HistoryID", stale);
    }
    Defaults reopened(path);
    const Dictionary history = *reopened.dictionaryForKey("HistoryID");
    EXPECT_EQ(history.size(), 3000 - 400 + 1);
    EXPECT_EQ(history.value("5"), QStringLiteral("changed 5"));
    EXPECT_EQ(history.value("2999"), QStringLiteral("r2999"));
    EXPECT_FALSE(history.contains("1500"));
    EXPECT_FALSE(history.contains("1899"));
    EXPECT_TRUE(history.contains("1900"));
    EXPECT_FALSE(history.contains("x0"));
    EXPECT_EQ(history.value("stale"), QStringLiteral("wins"));
}

// Two kinds of non-database content: plain text, and a valid SQLite header followed by a page of
// 0x5a bytes. Each time the store must move the file aside, start empty and still take writes.
TEST_F(DefaultsTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const QByteArray garbage[] = {
        QByteArray("this is not a database at all, just some text"),
        QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a'),
    };
    for (const QByteArray& content : garbage) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        Defaults defaults(path);
        EXPECT_FALSE(defaults.contains("FirstUse"));
        defaults.setBool("FirstUse", true);
        EXPECT_TRUE(defaults.boolForKey("FirstUse"));
        const QStringList aside =
            QDir(home.path()).entryList({QStringLiteral("defaults.sqlite.damaged-*")});
        EXPECT_FALSE(aside.isEmpty());
        // Removes what was moved aside, plus the file and its -wal and -shm, so the next round
        // starts from its garbage alone.
        for (const QString& name : aside) QFile::remove(home.file(name));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    }
}

// The writer helper prints one line per completed write. The last non-empty line is taken as the
// highest index it reported, and every record from 0 to that index must be on disk after a
// SIGKILL.
TEST_F(DefaultsTest, AKilledWriterLosesNoCompletedWrite)
{
    QProcess writer;
    writer.start(QStringLiteral(DEFAULTS_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray output;
    while (output.count('\n') < 300 && writer.waitForReadyRead(5000)) output += writer.readAll();
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    // Picks up output that arrived between the last read and the kill.
    output += writer.readAllStandardOutput();
    const QList<QByteArray> lines = output.split('\n');
    qint64 last = -1;
    for (const QByteArray& line : lines)
        if (!line.isEmpty()) last = line.toLongLong();
    // At least 300 lines were read before the kill, and indices start at 0, so the last is at
    // least 299.
    ASSERT_GE(last, 299);

    Defaults reopened(path);
    const auto history = reopened.dictionaryForKey("HistoryID");
    ASSERT_TRUE(history.has_value());
    for (qint64 i = 0; i <= last; ++i)
        ASSERT_EQ(history->value(QString::number(i)), QStringLiteral("record %1").arg(i)) << i;
    EXPECT_GE(reopened.integerForKey("TotalCount"), last);
}

// "lock" keeps the store from even reading the file, while "hold-write" only blocks writing. In
// both cases the store must report InUse and keep the session's values in memory. Once the lock
// goes, only a store that could read the file may write to it.
TEST_F(DefaultsTest, ALockedStoreIsKeptAndReportedInUse)
{
    struct Case {
        const char* lock;
        bool readable;  // a lock for writing still lets the store read the file
    };
    for (const Case& c : {Case{"lock", false}, Case{"hold-write", true}}) {
        SCOPED_TRACE(c.lock);
        // Clears the file and its side files so each case starts from writeHistory's three entries
        // and "en".
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        writeHistory(3);
        {
            storetest::Locker locker;
            ASSERT_TRUE(locker.start(c.lock, path));
            Defaults defaults(path, 100);
            EXPECT_EQ(defaults.status(), Defaults::Status::InUse);
            EXPECT_EQ(defaults.contains("HistoryID"), c.readable);
            if (c.readable) {
                EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->size(), 3);
            }
            // What the session sets reads back.
            defaults.setString("FromLang", "fr");
            EXPECT_EQ(defaults.stringForKey("FromLang"), QStringLiteral("fr"));
            locker.release();
            defaults.setString("ToLang", "de");
            // Once the lock is gone, a store that read the file writes again (at the latest
            // with a flush: on a busy machine the first try may still meet the lock's last
            // moments); one that could not read it never writes over it.
            if (c.readable) {
                EXPECT_TRUE(testsupport::waitUntil([&] {
                    defaults.synchronize();
                    return !defaults.hasPendingWrites();
                }));
            } else {
                // The store that never read the file keeps its changes pending, not written over
                // the file.
                EXPECT_TRUE(defaults.hasPendingWrites());
            }
        }
        // A lock is not damage: nothing may be moved aside.
        EXPECT_TRUE(movedAside().isEmpty());
        Defaults reopened(path);
        EXPECT_EQ(reopened.status(), Defaults::Status::Ready);
        EXPECT_EQ(reopened.dictionaryForKey("HistoryID")->size(), 3);
        // Under "lock" the "fr" set in the session never reached the file, so the "en" from
        // writeHistory remains.
        EXPECT_EQ(reopened.stringForKey("FromLang"), QString::fromLatin1(c.readable ? "fr" : "en"));
        EXPECT_EQ(reopened.contains("ToLang"), c.readable);
    }
}

// A dictionary change made while writes are blocked stays pending. The next set after the lock is
// released writes it together with the new change, leaving keys "1", "2" and "3" on disk.
TEST_F(DefaultsTest, AWriteThatFailsIsWrittenWithTheNextOne)
{
    writeHistory(1);
    {
        Defaults defaults(path, 100);
        storetest::Locker locker;
        ASSERT_TRUE(locker.start("hold-write", path));
        Dictionary history = *defaults.dictionaryForKey("HistoryID");
        history.insert("2", "second");
        defaults.setDictionary("HistoryID", history);
        EXPECT_EQ(defaults.status(), Defaults::Status::InUse);
        EXPECT_TRUE(defaults.hasPendingWrites());
        // What the app shows keeps the change.
        EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->value("2"), QStringLiteral("second"));
        EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->size(), 2);
        locker.release();

        Dictionary next = *defaults.dictionaryForKey("HistoryID");
        next.insert("3", "third");
        defaults.setDictionary("HistoryID", next);
        // The single set after release has cleared both pending changes and brought the status
        // back to Ready.
        EXPECT_FALSE(defaults.hasPendingWrites());
        EXPECT_EQ(defaults.status(), Defaults::Status::Ready);
    }
    Defaults reopened(path);
    const Dictionary history = *reopened.dictionaryForKey("HistoryID");
    EXPECT_EQ(history.keys(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(history.size(), 3);
    EXPECT_EQ(history.value("2"), QStringLiteral("second"));
}

// synchronize reports false while writing is blocked and true once it has written the pending
// integer and the removal.
TEST_F(DefaultsTest, AFailedWriteIsWrittenBySynchronize)
{
    writeHistory(1);
    {
        Defaults defaults(path, 100);
        storetest::Locker locker;
        ASSERT_TRUE(locker.start("hold-write", path));
        defaults.setInteger("TotalCount", 9);
        defaults.removeObjectForKey("FromLang");
        EXPECT_FALSE(defaults.synchronize());
        locker.release();
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_FALSE(defaults.hasPendingWrites());
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.integerForKey("TotalCount"), 9);
    EXPECT_FALSE(reopened.contains("FromLang"));
}

// A file that may only be read is opened by a helper process and reported as ReadOnly. It is never
// moved aside and its bytes are left unchanged.
TEST_F(DefaultsTest, AReadOnlyStoreIsReadAndKept)
{
    writeHistory(2);
    {
        Defaults settle(path);
        settle.synchronize();
    }
    // Leaves only the main file, so the read-only open has no side files to use.
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    // Run by another user when the tests run as root, who could write anything.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = fileHash();
    // Expected: the ReadOnly status, "en" from writeHistory, pending=1, and a history of 2 whose
    // newest key is 2.
    const QByteArray out = storetest::runHelper({"status", path}).trimmed();
    EXPECT_EQ(out, QByteArray("status=") + QByteArray::number(int(Defaults::Status::ReadOnly)) +
                       " value=en pending=1 history=2 newest=2");
    EXPECT_TRUE(movedAside().isEmpty());
    EXPECT_EQ(fileHash(), before);
}

// With umask 022, files are made 0644 unless the store narrows them. The store's file, its -wal
// and -shm, files already there and folders it creates must all end up owner-only.
TEST_F(DefaultsTest, FilesAreOwnerOnly)
{
    const mode_t old = ::umask(022);
    {
        Defaults defaults(path);
        defaults.setString("FromLang", "en");
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(fileMode(path + QLatin1String(suffix)), 0600) << suffix;
    }
    // Files left readable by an older version (the log and its index too, as a crash leaves
    // them) are closed to others when opened.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // 16 zero bytes written under umask 022 leave each side file at 0644 before the store opens.
    for (const char* suffix : {"-wal", "-shm"}) {
        // Not empty: SQLite itself narrows an empty file it opens.
        QFile side(path + QLatin1String(suffix));
        ASSERT_TRUE(side.open(QIODevice::WriteOnly));
        side.write(QByteArray(16, '\0'));
    }
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.status(), Defaults::Status::Ready);
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(fileMode(path + QLatin1String(suffix)), 0600) << suffix;
    }
    // A folder the store makes for its file is owner-only too.
    const QString nested = home.file(QStringLiteral("made/by/the/store/defaults.sqlite"));
    {
        Defaults defaults(nested);
        defaults.setString("FromLang", "en");
    }
    // Every folder along the path the store created is checked, not only the innermost one.
    for (const char* folder : {"made", "made/by", "made/by/the", "made/by/the/store"})
        EXPECT_EQ(fileMode(home.file(QLatin1String(folder))), 0700) << folder;
    EXPECT_EQ(fileMode(nested), 0600);
    ::umask(old);
}

// A zero-length file counts as an existing empty store: Ready, not reported as created, and not
// moved aside. Only a path with no file is reported as created.
TEST_F(DefaultsTest, OnlyRealDamageMovesTheFileAside)
{
    // An empty file is an empty store, not a damaged one: it is used as it is.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.status(), Defaults::Status::Ready);
        EXPECT_FALSE(defaults.fileWasCreated());
        defaults.setBool("FirstUse", true);
    }
    EXPECT_TRUE(movedAside().isEmpty());
    EXPECT_TRUE(Defaults(path).boolForKey("FirstUse"));

    QFile::remove(path);
    Defaults fresh(home.file("other.sqlite"));
    EXPECT_TRUE(fresh.fileWasCreated());
}

// Assumes 4096-byte pages and a file larger than 16 of them. The first 64 bytes of each block from
// offset 16384 up to the last block are set to 0xff. With 20 blocks, blocks 4 to 18 are hit.
TEST_F(DefaultsTest, DamageFoundWhileRunningIsCheckedAtTheNextStart)
{
    writeHistory(3000);
    {
        Defaults settle(path);
        settle.synchronize();
    }
    // Spoil pages in the middle of the file, where the entries are, leaving the header and the
    // settings readable.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 16 * 4096);
        for (qint64 at = 4 * 4096; at < size - 4096; at += 4096) {
            file.seek(at);
            file.write(QByteArray(64, '\xff'));
        }
    }
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    {
        Defaults defaults(path);
        // If the first open already found the damage and moved the file, the read is skipped.
        // Either way the second open must be Ready with the file moved aside.
        if (defaults.status() == Defaults::Status::Ready && movedAside().isEmpty()) {
            // Reading the entries meets the damage; the app keeps running.
            const auto history = defaults.dictionaryForKey("HistoryID");
            if (history) (void)history->toMap();
        }
    }
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.status(), Defaults::Status::Ready);
    }
    EXPECT_FALSE(movedAside().isEmpty());
}

// Opened twice, so whatever the first open does to the earlier layout, the second still reads the
// same values.
TEST_F(DefaultsTest, AFileOfTheEarlierFormatOpensUnchanged)
{
    // The earlier layout: no entry index, and a dictionary's setting row without a count.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const char* sql =
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE setting(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT "
            "ROWID;"
            "CREATE TABLE entry(key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
            " PRIMARY KEY(key, name)) WITHOUT ROWID;"
            "INSERT INTO setting VALUES('FirstUse', 3, 1), ('FromLang', 1, 'en'),"
            " ('TotalCount', 2, 4), ('HistoryID', 4, NULL), ('MarkID', 4, NULL);"
            "INSERT INTO entry VALUES('HistoryID', '1', '1+=+a'), ('HistoryID', '2', '1+=+你好'),"
            " ('HistoryID', '10', '1+=+c'), ('MarkID', '2', '1+=+m');";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (int round = 0; round < 2; ++round) {
        Defaults defaults(path);
        EXPECT_TRUE(defaults.boolForKey("FirstUse"));
        EXPECT_EQ(defaults.integerForKey("TotalCount"), 4);
        const Dictionary history = *defaults.dictionaryForKey("HistoryID");
        EXPECT_EQ(history.size(), 3);
        // Keys sort as numbers, giving "10", "2", "1", where text order would put "2" before "10".
        EXPECT_EQ(history.keysByIntegerDescending(), (QStringList{"10", "2", "1"}));
        EXPECT_EQ(history.value("2"), QStringLiteral("1+=+你好"));
        EXPECT_EQ(defaults.dictionaryForKey("MarkID")->size(), 1);
    }
}

// A copy taken from the store keeps its own contents while the store's dictionary is shrunk,
// cleared and restored.
TEST_F(DefaultsTest, DictionariesOnDiskKeepValueSemantics)
{
    writeHistory(500);
    Defaults defaults(path);
    const Dictionary before = *defaults.dictionaryForKey("HistoryID");
    EXPECT_EQ(before.size(), 500);

    // One entry out, handed back: only it changes, and the copy taken before stays whole.
    Dictionary fewer = before;
    fewer.remove("7");
    defaults.setDictionary("HistoryID", fewer);
    EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->size(), 499);
    EXPECT_FALSE(defaults.dictionaryForKey("HistoryID")->contains("7"));
    EXPECT_EQ(before.value("7"), QStringLiteral("记录 7"));
    EXPECT_EQ(before.size(), 500);

    // Cleared by an empty dictionary: the earlier copies still read what they held.
    defaults.setDictionary("HistoryID", Dictionary());
    EXPECT_TRUE(defaults.dictionaryForKey("HistoryID")->isEmpty());
    EXPECT_EQ(before.keys().size(), 500);
    EXPECT_EQ(fewer.size(), 499);
    EXPECT_EQ(fewer.value("8"), QStringLiteral("记录 8"));

    // A copy from before the clear, handed back, brings its entries back.
    defaults.setDictionary("HistoryID", fewer);
    // A separate store on the same path reads 499 entries, so the restore reached the file.
    EXPECT_EQ(Defaults(path).dictionaryForKey("HistoryID")->size(), 499);
}

// The copy was taken inside the scope, and it still reads all 20 entries after its store is
// destroyed.
TEST_F(DefaultsTest, ACopyOutlivesItsStore)
{
    writeHistory(20);
    Dictionary kept;
    {
        Defaults defaults(path);
        kept = *defaults.dictionaryForKey("HistoryID");
    }
    EXPECT_EQ(kept.size(), 20);
    EXPECT_EQ(kept.value("20"), QStringLiteral("记录 20"));
    EXPECT_EQ(kept.toMap().size(), 20);
}

// Writes made between beginBatch and endBatch stay pending. A second store on the same file sees
// none of them until endBatch writes them together.
TEST_F(DefaultsTest, ABatchIsWrittenInOneTransaction)
{
    {
        Defaults defaults(path);
        defaults.beginBatch();
        defaults.setString("a", "1");
        defaults.setDictionary("b", Dictionary(Dictionary::Map{{"x", "y"}}));
        // Not on disk until the batch ends.
        EXPECT_TRUE(defaults.hasPendingWrites());
        EXPECT_FALSE(Defaults(path).contains("a"));
        EXPECT_TRUE(defaults.endBatch());
    }
    Defaults reopened(path);
    EXPECT_EQ(reopened.stringForKey("a"), QStringLiteral("1"));
    EXPECT_EQ(reopened.dictionaryForKey("b")->value("x"), QStringLiteral("y"));
}

// 5000 rows are cleared and the store is closed at once. The rows of the cleared dictionary must
// still disappear from the record table, leaving only the one new entry.
TEST_F(DefaultsTest, AClearedDictionaryLeavesNoRowsBehind)
{
    writeHistory(5000);
    {
        Defaults defaults(path);
        defaults.setDictionary("HistoryID", Dictionary());
        // Closed at once: what the clean-up had not done yet is done after the next start.
    }
    Defaults defaults(path);
    EXPECT_TRUE(defaults.dictionaryForKey("HistoryID")->isEmpty());
    Dictionary again;
    again.insert("1", "new");
    defaults.setDictionary("HistoryID", again);
    // Starts at -1 so a failed query is never mistaken for the expected count of 1.
    qint64 rows = -1;
    // The clean-up of the earlier rows runs in the background.
    testsupport::waitUntil([&] {
        rows = testsupport::queryNumber(path, "SELECT count(*) FROM record");
        return rows == 1;
    });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->keys(), QStringList{"1"});
}

// A function-local static, so lines from every handler call collect in one list. Tests clear it
// before installing the handler.
QStringList& consoleLines()
{
    static QStringList lines;
    return lines;
}

// Keeps every message, whatever its type, for the tests to search.
void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    consoleLines().append(text);
}

// Runs SQL on the store's file from a connection of its own, as another program would.
bool execOnFile(const QString& path, const char* sql)
{
    // Uses its own connection with a 2-second busy timeout, so a short lock held by the store is
    // waited out. Returns false if either the open or the statement fails, and the connection is
    // always closed.
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 2000);
    ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The order each in-memory dictionary gives is the expected one. After storing and reopening, full
// lists, windows of 2 at every offset and streams must all match it, for keys beyond 32 and 64
// bits, with leading zeros, signs and plain text.
TEST_F(DefaultsTest, KeysComeNewestFirstFromTheFileAWindowAtATime)
{
    struct Case {
        const char* name;
        QStringList keys;
    };
    const QList<Case> cases = {
        {"counters", {"9", "10", "100", "1", "0"}},
        {"beyond 32 bits and negative", {"4294967296", "-7", "2", "-4294967296"}},
        {"equal numbers and texts", {"007", "7", "07", "x", "", "7a", "b", "+5"}},
        {"beyond 64 bits", {"9223372036854775807", "9223372036854775808", "-9223372036854775808"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        Dictionary made;
        for (const QString& key : c.keys) made.insert(key, QStringLiteral("value of ") + key);
        const QStringList expected = made.keysByIntegerDescending();
        {
            Defaults defaults(path);
            defaults.setDictionary("HistoryID", made);
        }
        Defaults defaults(path);
        const Dictionary stored = *defaults.dictionaryForKey("HistoryID");
        EXPECT_EQ(stored.keysByIntegerDescending(), expected);
        // The offset goes up to the size itself, so the last window must come back empty.
        for (qsizetype offset = 0; offset <= expected.size(); ++offset)
            EXPECT_EQ(stored.keysByIntegerDescending(offset, 2), expected.mid(offset, 2)) << offset;
        // A count of -1 asks for every key from the offset on.
        EXPECT_EQ(stored.keysByIntegerDescending(1, -1), expected.mid(1));

        // The stream gives the same order, with the values.
        auto stream = defaults.openStream(stored);
        EXPECT_EQ(stream->size(), expected.size());
        QStringList streamed;
        QString key;
        QString value;
        while (stream->next(key, value)) {
            streamed.append(key);
            EXPECT_EQ(value, QStringLiteral("value of ") + key);
        }
        EXPECT_EQ(streamed, expected);
        EXPECT_TRUE(stream->error().isEmpty());
    }
}

// A stream opened on the 2000-entry copy still gives "2000" down to "1" after "5000" is added and
// "1" removed in the file, even when read on another thread. A stream of the changed copy starts
// at "5000" and holds 2000 - 1 + 1 = 2000 entries.
TEST_F(DefaultsTest, AStreamReadsTheFileAsItWasWhenOpenedFromAnotherThread)
{
    writeHistory(2000);
    Defaults defaults(path);
    const Dictionary history = *defaults.dictionaryForKey("HistoryID");
    auto stream = defaults.openStream(history);
    // Written after the stream was opened: not in it.
    Dictionary more = history;
    more.insert("5000", "later");
    more.remove("1");
    defaults.setDictionary("HistoryID", more);
    QStringList keys;
    std::thread reader([&] {
        QString key;
        QString value;
        while (stream->next(key, value)) keys.append(key);
    });
    reader.join();
    ASSERT_EQ(keys.size(), 2000);
    EXPECT_EQ(keys.first(), "2000");
    EXPECT_EQ(keys.last(), "1");
    // A changed copy streams what it holds.
    auto changed = defaults.openStream(more);
    QString key;
    QString value;
    ASSERT_TRUE(changed->next(key, value));
    EXPECT_EQ(key, "5000");
    EXPECT_EQ(changed->size(), 2000);
}

// Clearing a dictionary while copies of it are held makes no copy of their entries: their rows
// stay in the file, untouched by the background purge, until the last copy is let go.
TEST_F(DefaultsTest, ACopyHeldOverAClearKeepsReadingItsRowsUntilLetGo)
{
    writeHistory(3000);
    Defaults defaults(path);
    // Kept in an optional so reset() lets go of the copy at a chosen moment.
    auto held = std::make_optional(*defaults.dictionaryForKey("HistoryID"));
    defaults.setDictionary("HistoryID", Dictionary());
    // Waiting for the background to be idle shows the 3000 rows were skipped by the purge, not
    // merely not reached yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return defaults.backgroundIdle(); }));
    EXPECT_EQ(testsupport::queryNumber(path, "SELECT count(*) FROM record"), 3000);
    EXPECT_EQ(held->size(), 3000);
    EXPECT_EQ(held->value("2999"), QStringLiteral("记录 2999"));
    EXPECT_EQ(held->keysByIntegerDescending(0, 1), QStringList{"3000"});
    held.reset();
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::queryNumber(path, "SELECT count(*) FROM record") == 0; }));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return testsupport::queryNumber(path, "SELECT count(*) FROM dropped") == 0; }));
}

// A plain setting costs its one row: nothing is dropped for the background to delete.
TEST_F(DefaultsTest, APlainSettingDropsNothing)
{
    writeHistory(10);
    // A trigger copies the space of each row inserted into dropped into a table of its own, so
    // every drop can be counted.
    ASSERT_TRUE(execOnFile(path,
                           "CREATE TABLE seen(space);"
                           "CREATE TRIGGER seen_drop AFTER INSERT ON dropped"
                           " BEGIN INSERT INTO seen VALUES(new.space); END;"));
    Defaults defaults(path);
    for (int i = 0; i < 20; ++i) {
        defaults.setInteger("TotalCount", i);
        defaults.setString("FromLang", QString::number(i));
        defaults.setBool("FirstUse", i % 2 == 0);
    }
    defaults.removeObjectForKey("FromLang");
    EXPECT_EQ(testsupport::queryNumber(path, "SELECT count(*) FROM seen"), 0);
    defaults.setDictionary("HistoryID", Dictionary());
    // Clearing a dictionary drops exactly one space, while 60 plain sets and a removal dropped
    // none.
    EXPECT_EQ(testsupport::queryNumber(path, "SELECT count(*) FROM seen"), 1);
}

// A trigger refuses every insert into setting, so writes fail until it is dropped from another
// connection. The observer must see writing fail and then work again, and the console must carry
// SQLite's own message, never "not an error", which is SQLite's text for success.
TEST_F(DefaultsTest, AFailedWriteNamesItsErrorAndSaysWhenWritingWorksAgain)
{
    writeHistory(1);
    ASSERT_TRUE(execOnFile(path,
                           "CREATE TRIGGER refuse BEFORE INSERT ON setting"
                           " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;"));
    consoleLines().clear();
    QList<bool> states;
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    {
        Defaults defaults(path);
        defaults.setWriteStateObserver([&](bool writing) { states.append(writing); });
        defaults.setInteger("TotalCount", 5);
        defaults.setString("FromLang", "fr");
        EXPECT_TRUE(defaults.writesFailing());
        EXPECT_TRUE(defaults.hasPendingWrites());
        ASSERT_TRUE(execOnFile(path, "DROP TRIGGER refuse"));
        // The first set after the trigger is gone writes everything pending, so the reopened store
        // reads 5 and "fr".
        defaults.setString("ToLang", "de");
        EXPECT_FALSE(defaults.writesFailing());
        EXPECT_FALSE(defaults.hasPendingWrites());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(states, (QList<bool>{false, true}));
    const QString said = consoleLines().join('\n');
    EXPECT_TRUE(said.contains("refused by the test")) << said.toStdString();
    EXPECT_FALSE(said.contains("not an error")) << said.toStdString();
    Defaults reopened(path);
    EXPECT_EQ(reopened.integerForKey("TotalCount"), 5);
    EXPECT_EQ(reopened.stringForKey("FromLang"), QStringLiteral("fr"));
}

// The file is damaged, and every name from one second before now to four seconds after, in UTC
// yyyyMMddHHmmss form, is already taken. The store must report Unavailable, leave the file's bytes
// unchanged and say on the console that it could not be moved aside.
TEST_F(DefaultsTest, ADamagedFileThatCannotBeMovedIsLeftAndSaidSo)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("damaged beyond reading");
    }
    // Something already lies where the file would go, for the next few seconds' names.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int s = -1; s < 5; ++s) {
        QFile blocker(path + ".damaged-" + now.addSecs(s).toString("yyyyMMddHHmmss"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    consoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    {
        Defaults defaults(path);
        EXPECT_EQ(defaults.status(), Defaults::Status::Unavailable);
        defaults.setString("FromLang", "en");
    }
    qInstallMessageHandler(previous);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("damaged beyond reading"));
    const QString said = consoleLines().join('\n');
    EXPECT_TRUE(said.contains("could not be moved aside")) << said.toStdString();
    EXPECT_FALSE(said.contains("was moved")) << said.toStdString();
    EXPECT_FALSE(said.contains("not an error")) << said.toStdString();
}

}  // namespace

namespace {

// A link planted at the store's name is never written through: neither a file it points to nor
// the place a dangling one names is made or changed, and the store keeps nothing this session.
TEST_F(DefaultsTest, AStoreNameThatIsALinkIsNeverWrittenThrough)
{
    // The first case points the link at a real store holding "fr". The second points it at a file
    // that does not exist yet.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString existing = elsewhere.filePath(QStringLiteral("existing.sqlite"));
    {
        Defaults other(existing);
        other.setString("FromLang", "fr");
        other.synchronize();
    }
    const struct {
        const char* name;
        QString target;
    } cases[] = {{"link to a store elsewhere", existing},
                 {"dangling link", elsewhere.filePath(QStringLiteral("made.sqlite"))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(c.target, path));
        // Empty when the target does not exist, which is the dangling case. The target must then
        // still be missing afterwards.
        const QByteArray before = [&] {
            QFile file(c.target);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        {
            Defaults defaults(path);
            EXPECT_EQ(defaults.status(), Defaults::Status::Unavailable);
            defaults.setString("FromLang", "en");
            defaults.synchronize();
        }
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        QFile target(c.target);
        if (before.isEmpty()) {
            EXPECT_FALSE(target.exists());
        } else {
            ASSERT_TRUE(target.open(QIODevice::ReadOnly));
            EXPECT_EQ(target.readAll(), before);
        }
        // No -wal beside the target shows that no connection was ever opened through the link.
        EXPECT_FALSE(QFile::exists(c.target + "-wal"));
    }
}

}  // namespace

namespace {

// Damage met while reading leaves a mark that has the next start check the file. When the mark
// cannot be made (a folder at its name), the console says so instead of promising the check.
TEST_F(DefaultsTest, DamageWhoseMarkCannotBeMadeIsSaidSo)
{
    // The page holding "记录 1500" is zeroed, and a non-empty folder is made at the mark's name, so
    // the mark file cannot be made there or removed. If the damage is already found at open, the
    // file is moved aside and the case is skipped.
    writeHistory(3000);
    {
        Defaults settle(path);
        settle.synchronize();
    }
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    // A page of records in the middle of the history: the file opens, a read meets the damage.
    ASSERT_TRUE(testsupport::zeroPageHolding(path, QStringLiteral("记录 1500").toUtf8()));
    const QString marker = path + QStringLiteral(".check");
    // The child folder keeps the folder non-empty.
    ASSERT_TRUE(QDir().mkpath(marker + QStringLiteral("/kept")));
    consoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    {
        Defaults defaults(path);
        if (defaults.status() == Defaults::Status::Ready && movedAside().isEmpty())
            if (const auto history = defaults.dictionaryForKey("HistoryID")) (void)history->toMap();
    }
    qInstallMessageHandler(previous);
    const QString said = consoleLines().join('\n');
    if (!movedAside().isEmpty()) GTEST_SKIP() << "the damage was found at open, not while reading";
    EXPECT_TRUE(said.contains("could not be made")) << said.toStdString();
    EXPECT_FALSE(said.contains("it will be checked at the next start")) << said.toStdString();
    // The folder is left as it was, not replaced by the mark.
    EXPECT_TRUE(QFileInfo(marker).isDir());
}

}  // namespace
