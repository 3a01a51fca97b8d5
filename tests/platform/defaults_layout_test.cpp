// Files written by earlier versions of the store: each opens with everything it held, and is
// carried over to the current layout in one transaction that a kill cannot leave half done.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include "platform/storage/defaults.h"
#include "support/store_file_query.h"
#include "support/temporary_home.h"
#include "tools/store_process.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

enum class Layout {
    Plain,    // setting and entry, no index, dictionaries without a count
    Indexed,  // an index on the entries' names, dictionaries with their count
    Spaces,   // a dictionary under a space of its own, an old space waiting in trash
};

class Raw {
public:
    explicit Raw(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &mDb);
        sqlite3_busy_timeout(mDb, 2000);
    }
    ~Raw() { sqlite3_close(mDb); }
    bool exec(const QByteArray& sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(mDb, sql.constData(), nullptr, nullptr, &error);
        if (error) ADD_FAILURE() << error;
        sqlite3_free(error);
        return rc == SQLITE_OK;
    }
    qint64 number(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(mDb, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }
    QByteArray text(const char* sql)
    {
        sqlite3_stmt* stmt = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(mDb, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return value;
    }
    bool hasTable(const char* name)
    {
        return number(QByteArray("SELECT count(*) FROM sqlite_master WHERE name = '") + name +
                      "'") == 1;
    }

private:
    sqlite3* mDb = nullptr;
};

QString recordText(int i)
{
    return QStringLiteral("1+=+记录 %1 record").arg(i);
}

// Opens the store at `path` in a helper process that is killed `micros` microseconds later.
void openAndKillAfter(const QString& path, long micros)
{
    QProcess helper;
    helper.start(QStringLiteral(DEFAULTS_WRITER),
                 {QStringLiteral("open-killed"), path, QString::number(micros)});
    ASSERT_TRUE(helper.waitForFinished(30000));
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit);
}

// History "1" to "n" and one mark, in the given earlier layout.
void writeEarlierFile(const QString& path, Layout layout, int n)
{
    Raw db(path);
    QByteArray sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE setting(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "CREATE TABLE entry(key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY(key, name)) WITHOUT ROWID;";
    if (layout != Layout::Plain) sql += "CREATE INDEX entry_name ON entry(key, name);";
    if (layout == Layout::Spaces)
        sql +=
            "CREATE TABLE space(key TEXT PRIMARY KEY, name TEXT NOT NULL) WITHOUT ROWID;"
            "CREATE TABLE trash(name TEXT PRIMARY KEY) WITHOUT ROWID;"
            "INSERT INTO space VALUES('HistoryID', 'HistoryID\x1f"
            "k1.1');"
            "INSERT INTO trash VALUES('HistoryID');"
            "INSERT INTO entry VALUES('HistoryID', 'cleared', 'cleared long ago');";
    const QByteArray count = layout == Layout::Plain ? "NULL" : QByteArray::number(n);
    sql +=
        "INSERT INTO setting VALUES('FirstUse', 3, 1), ('FromLang', 1, 'en'),"
        " ('TotalCount', 2, " +
        QByteArray::number(n + 1) + "), ('HistoryID', 4, " + count + "), ('MarkID', 4, " +
        (layout == Layout::Plain ? "NULL" : "1") +
        ");"
        "INSERT INTO entry VALUES('MarkID', '2', '1+=+m');";
    ASSERT_TRUE(db.exec(sql));
    const QByteArray space = layout == Layout::Spaces ? "HistoryID\x1f"
                                                        "k1.1"
                                                      : "HistoryID";
    ASSERT_TRUE(db.exec("BEGIN"));
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(db.exec("INSERT INTO entry VALUES('" + space + "', '" + QByteArray::number(i) +
                            "', '" + recordText(i).toUtf8() + "')"));
    ASSERT_TRUE(db.exec("COMMIT"));
}

void expectWholeHistory(const QString& path, int n)
{
    Defaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey("FirstUse"));
    EXPECT_EQ(defaults.integerForKey("TotalCount"), n + 1);
    const Dictionary history = *defaults.dictionaryForKey("HistoryID");
    ASSERT_EQ(history.size(), n);
    EXPECT_EQ(history.keysByIntegerDescending(0, 3),
              (QStringList{QString::number(n), QString::number(n - 1), QString::number(n - 2)}));
    for (int i = 1; i <= n; i += std::max(1, n / 50))
        EXPECT_EQ(history.value(QString::number(i)), recordText(i)) << i;
    EXPECT_FALSE(history.contains("cleared"));
    EXPECT_EQ(defaults.dictionaryForKey("MarkID")->toMap(), (Dictionary::Map{{"2", "1+=+m"}}));
}

TEST(DefaultsLayout, EveryEarlierLayoutOpensWithAllItHeldAndIsCarriedOver)
{
    for (const Layout layout : {Layout::Plain, Layout::Indexed, Layout::Spaces}) {
        SCOPED_TRACE(int(layout));
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        writeEarlierFile(path, layout, 300);
        for (int round = 0; round < 2; ++round) expectWholeHistory(path, 300);
        Raw raw(path);
        EXPECT_EQ(raw.number("PRAGMA user_version"), 2);
        EXPECT_FALSE(raw.hasTable("entry"));
        EXPECT_FALSE(raw.hasTable("trash"));
        EXPECT_EQ(raw.number("SELECT count(*) FROM record"), 301);
    }
}

// Killed at moments spread over the carrying over, the file is always either the earlier one,
// whole, or the carried-over one, whole; the next start then finds everything.
TEST(DefaultsLayout, AKillWhileCarryingOverLeavesTheFileWhole)
{
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    const int n = 40000;
    writeEarlierFile(path, Layout::Spaces, n);
    int before = 0;
    int after = 0;
    for (long micros = 2000; micros < 3000000 && after < 2; micros = micros * 3 / 2) {
        ASSERT_NO_FATAL_FAILURE(openAndKillAfter(path, micros));
        Raw raw(path);
        if (raw.number("PRAGMA user_version") >= 2) {
            ++after;
            EXPECT_FALSE(raw.hasTable("entry"));
            EXPECT_EQ(raw.number("SELECT count(*) FROM record WHERE space ="
                                 " (SELECT space FROM place WHERE key = 'HistoryID')"),
                      n);
            EXPECT_EQ(raw.number("SELECT value FROM setting WHERE key = 'HistoryID'"), n);
        } else {
            ++before;
            EXPECT_FALSE(raw.hasTable("record"));
            EXPECT_EQ(raw.number("SELECT count(*) FROM entry WHERE key = 'HistoryID\x1f"
                                 "k1.1'"),
                      n);
        }
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    expectWholeHistory(path, n);
}

// A file of an earlier release has no auto-vacuum: once a cleared history's rows are deleted it
// is mostly free pages, which it never gives back. The next start rewrites it with incremental
// auto-vacuum, in one transaction: killed at moments spread over that start, the file is always
// either as it was or rewritten whole, with the layout's version and every record, and the
// start after the kills finds everything in a file cut to what it holds.
TEST(DefaultsLayout, AMostlyFreeFileWithoutAutoVacuumIsRewrittenAndAKillLeavesItWhole)
{
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    const int n = 40000;
    {
        Defaults defaults(path);
        Dictionary history;
        for (int i = 1; i <= n; ++i) history.insert(QString::number(i), recordText(i));
        defaults.setDictionary("HistoryID", history);
        defaults.setDictionary("MarkID", Dictionary(Dictionary::Map{{"2", "1+=+m"}}));
        defaults.setBool("FirstUse", true);
        defaults.setInteger("TotalCount", n + 1);
    }
    qint64 pagesBefore = 0;
    {
        Raw raw(path);
        // As an earlier release leaves it: no auto-vacuum, and the pages of deleted rows free.
        ASSERT_TRUE(raw.exec(
            "PRAGMA auto_vacuum=NONE; VACUUM;"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 30000)"
            " INSERT INTO record(space, name, number, value)"
            " SELECT 999, i, i, hex(randomblob(600)) FROM c;"
            "DELETE FROM record WHERE space = 999;"));
        ASSERT_EQ(raw.number("PRAGMA auto_vacuum"), 0);
        pagesBefore = raw.number("PRAGMA page_count");
        ASSERT_GT(raw.number("PRAGMA freelist_count") * 4, pagesBefore * 3);
    }
    int before = 0;
    int after = 0;
    for (long micros = 2000; micros < 3000000 && after < 2; micros = micros * 3 / 2) {
        ASSERT_NO_FATAL_FAILURE(openAndKillAfter(path, micros));
        Raw raw(path);
        EXPECT_EQ(raw.text("PRAGMA integrity_check"), QByteArray("ok")) << micros;
        EXPECT_EQ(raw.number("PRAGMA user_version"), 2);
        EXPECT_EQ(raw.number("SELECT count(*) FROM record WHERE space ="
                             " (SELECT space FROM place WHERE key = 'HistoryID')"),
                  n);
        EXPECT_EQ(raw.number("SELECT value FROM setting WHERE key = 'HistoryID'"), n);
        if (raw.number("PRAGMA auto_vacuum") == 2)
            ++after;
        else
            ++before;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    expectWholeHistory(path, n);
    Raw raw(path);
    EXPECT_EQ(raw.number("PRAGMA auto_vacuum"), 2);
    EXPECT_LT(raw.number("PRAGMA page_count") * 3, pagesBefore);
}

// A file of an earlier version that cannot be written is read as it is, and left unchanged.
// A damaged page among an earlier file's entries stops a read of them in name order: what lies
// past it is read from the other end, so a damaged page costs only the entries on it.
TEST(DefaultsLayout, ADamagedEarlierFileGivesUpTheEntriesOnBothSidesOfTheDamage)
{
    constexpr int kEntries = 2000;
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    writeEarlierFile(path, Layout::Indexed, kEntries);
    {
        Raw settle(path);
        ASSERT_TRUE(settle.exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE"));
    }
    // Zeroes the page that holds entry "1000", early in the entries' name order.
    ASSERT_TRUE(testsupport::zeroPageHolding(path, recordText(1000).toUtf8()));
    std::optional<Defaults::Recovery> recovery;
    {
        Defaults defaults(path);
        recovery = defaults.recovery();
    }
    ASSERT_TRUE(recovery.has_value());
    EXPECT_EQ(recovery->recordsBefore, kEntries + 1);
    EXPECT_GT(recovery->records, kEntries * 9 / 10);
    EXPECT_LT(recovery->records, kEntries + 1);
    Defaults reopened(path);
    const Dictionary history = *reopened.dictionaryForKey("HistoryID");
    EXPECT_EQ(history.size() + reopened.dictionaryForKey("MarkID")->size(), recovery->records);
    const Dictionary::Map all = history.toMap();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        ASSERT_EQ(it.value(), recordText(it.key().toInt())) << it.key().toStdString();
    EXPECT_EQ(history.value(QString::number(kEntries)), recordText(kEntries));
}

TEST(DefaultsLayout, AnEarlierFileThatCannotBeWrittenIsReadAsItIs)
{
    for (const Layout layout : {Layout::Plain, Layout::Indexed, Layout::Spaces}) {
        SCOPED_TRACE(int(layout));
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        writeEarlierFile(path, layout, 30);
        {
            Raw settle(path);
            ASSERT_TRUE(settle.exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE"));
        }
        // Run by another user when the tests run as root, who could write anything.
        ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        const QByteArray out = storetest::runHelper({"status", path}).trimmed();
        EXPECT_EQ(out, QByteArray("status=") + QByteArray::number(int(Defaults::Status::ReadOnly)) +
                           " value=en pending=1 history=30 newest=30");
        Raw raw(path);
        EXPECT_TRUE(raw.hasTable("entry"));
        EXPECT_FALSE(raw.hasTable("record"));
    }
}

}  // namespace
