/*
 * Checks the store over the defaults database: what the first launch writes, what later launches
 * leave alone, and how the store prepares the sharing folder under Documents. It also covers
 * recovery from a database that is damaged, emptied, locked or partly deleted. Each test gets a
 * temporary home, and launch builds a store over a Defaults opened on the file. Reopening the file
 * in a new Defaults stands in for the next process. Some tests edit the SQLite file directly, or
 * run a helper process that dies partway, to see what survives.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "support/temporary_home.h"
#include "tools/store_process.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

class StoreTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    QString defaultsPath = home.file(QStringLiteral("defaults.sqlite"));
    QString documents = home.file(QStringLiteral("Documents"));
    // The sharing folder's path under Documents, which a first launch creates.
    QString sharing = QDir(documents).filePath(kSharingFolderName);

    // Each test declares the store after its Defaults, so the store is destroyed first.
    std::unique_ptr<CommonActionClass> launch(Defaults& defaults)
    {
        return std::make_unique<CommonActionClass>(defaults, documents, QString());
    }
};

TEST_F(StoreTest, FirstLaunchWritesTheDefaultsAndAnEmptySharingFolder)
{
    {
        Defaults defaults(defaultsPath);
        auto store = launch(defaults);
        EXPECT_EQ(store->mTotalCount(), 1);
        EXPECT_EQ(store->mEngineList(), 1);
        EXPECT_FALSE(store->mIsBackFromHis());
    }
    // Read back from the file, as the next process would.
    Defaults stored(defaultsPath);
    EXPECT_TRUE(stored.boolForKey(keys::FirstUse));
    EXPECT_EQ(stored.stringForKey(keys::FromLang), QStringLiteral("en"));
    EXPECT_EQ(stored.stringForKey(keys::ToLang), QStringLiteral("zh-CHS"));
    EXPECT_EQ(stored.integerForKey(keys::EngineList), 1);
    EXPECT_EQ(stored.integerForKey(keys::TotalCount), 1);
    EXPECT_EQ(stored.integerForKey(keys::Background), 0);
    EXPECT_EQ(stored.integerForKey(keys::OCRDelayTime), 10);
    ASSERT_TRUE(stored.dictionaryForKey(keys::HistoryID).has_value());
    EXPECT_TRUE(stored.dictionaryForKey(keys::HistoryID)->isEmpty());
    ASSERT_TRUE(stored.dictionaryForKey(keys::MarkID).has_value());
    EXPECT_TRUE(stored.dictionaryForKey(keys::MarkID)->isEmpty());
    // No Bing record is written on first run: the key is absent, not empty.
    EXPECT_FALSE(stored.contains(keys::BingRecord));
    EXPECT_TRUE(QFileInfo(sharing).isDir());
    // Hidden and System flags make sure nothing at all is inside.
    EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System));
}

TEST_F(StoreTest, SecondLaunchRewritesNothingAndLeavesTheFolderAlone)
{
    {
        Defaults defaults(defaultsPath);
        auto store = launch(defaults);
        // Mixes store setters and a direct Defaults write. The last three setters cover values
        // that are not expected to persist.
        store->setTotalCount(57);
        store->setFromLanguage(QStringLiteral("fr"));
        defaults.setInteger(keys::Background, 2);
        store->setMIsBackFromHis(true);
        store->setMInputStr(QStringLiteral("hello"));
        store->setMOutputStr(QStringLiteral("bonjour"));
    }
    // An export placed in the sharing folder, to show that a second launch does not empty it.
    QFile exported(QDir(sharing).filePath(QStringLiteral("History.txt")));
    ASSERT_TRUE(exported.open(QIODevice::WriteOnly));
    exported.close();

    Defaults defaults(defaultsPath);
    auto store = launch(defaults);
    EXPECT_EQ(store->mTotalCount(), 57);
    EXPECT_EQ(store->getTotalCount(), 57);
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(defaults.integerForKey(keys::Background), 2);
    EXPECT_TRUE(exported.exists());
    // The hand-over lives in memory only.
    EXPECT_FALSE(store->mIsBackFromHis());
    EXPECT_TRUE(store->mInputStr().isEmpty());
    EXPECT_TRUE(store->mOutputStr().isEmpty());
}

// Whatever stands at the sharing path on first launch is to be replaced by an empty real folder.
// That may be a file, a folder with a file, a nested tree, or a link to home.
TEST_F(StoreTest, FirstLaunchReplacesWhateverLiesAtTheFolderPath)
{
    enum class Found { File, FullFolder, NestedFolder, Symlink };
    for (const Found found :
         {Found::File, Found::FullFolder, Found::NestedFolder, Found::Symlink}) {
        SCOPED_TRACE(int(found));
        // The whole home is wiped so each case is a first launch.
        QDir(home.path()).removeRecursively();
        QDir().mkpath(documents);
        const QString outside = home.file(QStringLiteral("keep-me.txt"));
        QFile keep(outside);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("must survive");
        keep.close();
        switch (found) {
        case Found::File: {
            QFile file(sharing);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("in the way");
            break;
        }
        case Found::FullFolder:
        case Found::NestedFolder: {
            const QString inner =
                found == Found::NestedFolder ? QDir(sharing).filePath("a/b") : sharing;
            ASSERT_TRUE(QDir().mkpath(inner));
            QFile file(QDir(inner).filePath(QStringLiteral("Mark.txt")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        case Found::Symlink:
            // A link is removed, never followed: what it points to stays.
            ASSERT_TRUE(QFile::link(home.path(), sharing));
            break;
        }
        {
            Defaults defaults(defaultsPath);
            launch(defaults);
        }
        EXPECT_TRUE(QFileInfo(sharing).isDir());
        EXPECT_FALSE(QFileInfo(sharing).isSymLink());
        EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                          QDir::System));
        EXPECT_TRUE(QFile::exists(outside));
        // Removes the database and SQLite's WAL and shared-memory files, so the next case is a
        // first launch again.
        QFile::remove(defaultsPath);
        QFile::remove(defaultsPath + "-wal");
        QFile::remove(defaultsPath + "-shm");
    }
}

TEST_F(StoreTest, AccessorsReadWhatWasStored)
{
    Defaults defaults(defaultsPath);
    auto store = launch(defaults);

    store->setTotalCount(12);
    EXPECT_EQ(store->getTotalCount(), 12);
    EXPECT_EQ(store->mTotalCount(), 12);

    store->setEngineOrder(3);
    EXPECT_EQ(store->mEngineList(), 3);
    EXPECT_EQ(defaults.integerForKey(keys::EngineList), 3);

    store->setToLanguage(QStringLiteral("tlh"));
    EXPECT_EQ(store->getToLanguage(), QStringLiteral("tlh"));

    Dictionary record;
    // A value with a quote in it, to show it round-trips unchanged.
    record.insert(QStringLiteral("BingURL"), QStringLiteral("http://example.invalid/t?appId=\""));
    store->setBingRecord(record);
    EXPECT_EQ(store->getBingRecord(), record);
    // nullopt removes the key instead of storing an empty dictionary.
    store->setBingRecord(std::nullopt);
    EXPECT_FALSE(store->getBingRecord().has_value());
    EXPECT_FALSE(defaults.contains(keys::BingRecord));
}

TEST_F(StoreTest, RecordDictionariesAreCopies)
{
    Defaults defaults(defaultsPath);
    auto store = launch(defaults);
    // Changing this copy must not change the store until it is set back.
    Dictionary history = *store->getHistoryDictionary();
    history.insert(QStringLiteral("2"), QStringLiteral("1+=+x"));
    EXPECT_TRUE(store->getHistoryDictionary()->isEmpty());
    store->setHistoryDictionary(history);
    EXPECT_EQ(store->getHistoryDictionary()->value(QStringLiteral("2")), QStringLiteral("1+=+x"));
    EXPECT_TRUE(store->getMarkDictionary()->isEmpty());

    // An absent dictionary reads as nothing, never as an empty one.
    defaults.removeObjectForKey(keys::MarkID);
    EXPECT_FALSE(store->getMarkDictionary().has_value());
}

TEST_F(StoreTest, AStoreThatStartsEmptyKeepsTheExportedFiles)
{
    // The file cannot be used as it is in three ways: it is overwritten with bytes that are no
    // database, it is truncated to zero with its WAL files removed, or another process holds it
    // locked.
    enum class Start { Damaged, ZeroLength, Locked };
    for (const Start start : {Start::Damaged, Start::ZeroLength, Start::Locked}) {
        SCOPED_TRACE(int(start));
        QDir(home.path()).removeRecursively();
        {
            Defaults defaults(defaultsPath);
            launch(defaults);
        }
        const QString exported = QDir(sharing).filePath(QStringLiteral("History.txt"));
        {
            QFile file(exported);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("1+=+exported, not yet copied");
        }
        // The locker lives for the whole iteration, so in the Locked case the lock is held while
        // the store opens.
        storetest::Locker locker;
        switch (start) {
        case Start::Damaged: {
            QFile file(defaultsPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no longer a database");
            break;
        }
        case Start::ZeroLength:
            for (const char* suffix : {"-wal", "-shm"}) QFile::remove(defaultsPath + suffix);
            ASSERT_TRUE(QFile::resize(defaultsPath, 0));
            break;
        case Start::Locked:
            ASSERT_TRUE(locker.start("lock", defaultsPath));
            break;
        }
        Defaults defaults(defaultsPath, 100);
        auto store = launch(defaults);
        // The first-run values are back, and the user's file is still there.
        EXPECT_EQ(store->mEngineList(), 1);
        EXPECT_EQ(store->getToLanguage(), QStringLiteral("zh-CHS"));
        EXPECT_TRUE(store->getHistoryDictionary().has_value());
        EXPECT_TRUE(QFile::exists(exported));
    }
}

TEST_F(StoreTest, AResetStoreMakesAMissingSharingFolder)
{
    // Documents exists but the sharing folder does not, and the defaults file is empty, so the
    // store starts over and must create the folder.
    QDir().mkpath(documents);
    {
        QFile file(defaultsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Defaults defaults(defaultsPath);
    launch(defaults);
    EXPECT_TRUE(QFileInfo(sharing).isDir());
}

// A store whose first-run flag is gone or unreadable is not a first run: the first-run values
// fill what is missing and replace nothing, above all not the records.
TEST_F(StoreTest, ALostFirstRunFlagKeepsRecordsAndSettings)
{
    enum class Flag { Removed, Damaged };
    const struct {
        Flag flag;
        bool counterLost;
    } cases[] = {{Flag::Removed, false}, {Flag::Damaged, false}, {Flag::Removed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.flag) << " counter lost " << c.counterLost);
        QDir(home.path()).removeRecursively();
        Dictionary history;
        Dictionary marks;
        for (int key = 1; key <= 50; ++key) {
            history.insert(QString::number(key),
                           QStringLiteral("1|0|en|zh-CHS|record %1").arg(key));
            if (key % 2 == 0)
                marks.insert(QString::number(key), QStringLiteral("mark %1").arg(key));
        }
        {
            Defaults defaults(defaultsPath);
            launch(defaults);
            defaults.setDictionary(keys::HistoryID, history);
            defaults.setDictionary(keys::MarkID, marks);
            // One past the highest key, 50.
            defaults.setInteger(keys::TotalCount, 51);
            defaults.setString(keys::FromLang, QStringLiteral("fr"));
            defaults.setInteger(keys::Background, 3);
            if (c.flag == Flag::Removed)
                defaults.removeObjectForKey(keys::FirstUse);
            else
                defaults.setString(keys::FirstUse, QStringLiteral("\x01garbage"));
            // With the counter removed, the store must still give 51: the highest history key, 50,
            // plus one.
            if (c.counterLost) defaults.removeObjectForKey(keys::TotalCount);
            // Removed in every case, to show that missing values are filled in.
            defaults.removeObjectForKey(keys::OCRDelayTime);
        }
        {
            Defaults defaults(defaultsPath);
            auto store = launch(defaults);
            // The next record goes above every stored one.
            EXPECT_EQ(store->mTotalCount(), 51);
        }
        Defaults stored(defaultsPath);
        EXPECT_TRUE(stored.boolForKey(keys::FirstUse));
        ASSERT_TRUE(stored.dictionaryForKey(keys::HistoryID).has_value());
        EXPECT_EQ(stored.dictionaryForKey(keys::HistoryID)->toMap(), history.toMap());
        ASSERT_TRUE(stored.dictionaryForKey(keys::MarkID).has_value());
        EXPECT_EQ(stored.dictionaryForKey(keys::MarkID)->toMap(), marks.toMap());
        EXPECT_EQ(stored.stringForKey(keys::FromLang), QStringLiteral("fr"));
        EXPECT_EQ(stored.integerForKey(keys::Background), 3);
        // What was missing is filled.
        EXPECT_EQ(stored.integerForKey(keys::OCRDelayTime), 10);
        EXPECT_EQ(stored.stringForKey(keys::ToLang), QStringLiteral("zh-CHS"));
    }
}

// Rows of the store's own bookkeeping lost (deleted by hand, or by a tool that "cleaned" the
// file): the records still in the file are shown again under their lists, and the next
// translation is filed under a key of its own, never over an old record.
TEST_F(StoreTest, RecordsOutliveLostSettingsAndANewRecordNeverLandsOnAnOldKey)
{
    const struct {
        const char* name;
        const char* sql;
        bool marks;
    } cases[] = {
        {"setting rows deleted", "DELETE FROM setting", true},
        {"setting and place rows deleted", "DELETE FROM setting; DELETE FROM place", true},
        {"setting and place rows deleted, no marks", "DELETE FROM setting; DELETE FROM place",
         false},
        {"place rows deleted", "DELETE FROM place", true},
        // A purge killed while it rewrote rows leaves its spacer: no list's record.
        {"setting and place rows deleted beside the purge's spacer, no marks",
         "INSERT INTO record(space, name, number, value) VALUES(-1, '', NULL, 'spacer');"
         " DELETE FROM setting; DELETE FROM place",
         false},
        {"counter behind the records", "UPDATE setting SET value = 3 WHERE key = 'TotalCount'",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home.path()).removeRecursively();
        Dictionary history;
        Dictionary marks;
        // Keys 2 to 301, with marks at 100, 200 and 300 when the case has them.
        for (int key = 2; key <= 301; ++key) {
            history.insert(QString::number(key),
                           QStringLiteral("1+=+source %1+=+en+=+zh-CHS+=+译文 %1").arg(key));
            if (c.marks && key % 100 == 0)
                marks.insert(QString::number(key), *history.value(QString::number(key)));
        }
        {
            Defaults defaults(defaultsPath);
            auto store = launch(defaults);
            store->setHistoryDictionary(history);
            store->setMarkDictionary(marks);
            store->setTotalCount(301);
        }
        {
            // Edits the database with raw SQL while no Defaults has it open.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(defaultsPath).constData(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        qint64 newKey = 0;
        {
            Defaults defaults(defaultsPath);
            auto store = launch(defaults);
            ASSERT_TRUE(store->getHistoryDictionary().has_value());
            // All 300 records come back under history, and the marks under marks, even with the
            // setting and place rows gone.
            EXPECT_EQ(store->getHistoryDictionary()->toMap(), history.toMap());
            ASSERT_TRUE(store->getMarkDictionary().has_value());
            EXPECT_EQ(store->getMarkDictionary()->toMap(), marks.toMap());
            // An old record marked: when there were no marks, they start afresh.
            Dictionary marked = *store->getMarkDictionary();
            marked.insert(QStringLiteral("150"), *history.value(QStringLiteral("150")));
            store->setMarkDictionary(marked);
            // The main screen advances the counter and files the result under it.
            newKey = store->getTotalCount() + 1;
            EXPECT_GT(newKey, 301);
            store->setTotalCount(newKey);
            Dictionary withNew = *store->getHistoryDictionary();
            withNew.insert(QString::number(newKey), QStringLiteral("1+=+new+=+en+=+zh-CHS+=+新"));
            store->setHistoryDictionary(withNew);
        }
        Defaults reopened(defaultsPath);
        auto store = launch(reopened);
        Dictionary::Map expected = history.toMap();
        expected.insert(QString::number(newKey), QStringLiteral("1+=+new+=+en+=+zh-CHS+=+新"));
        EXPECT_EQ(store->getHistoryDictionary()->toMap(), expected);
        Dictionary::Map expectedMarks = marks.toMap();
        expectedMarks.insert(QStringLiteral("150"), *history.value(QStringLiteral("150")));
        EXPECT_EQ(store->getMarkDictionary()->toMap(), expectedMarks);
        EXPECT_EQ(store->getTotalCount(), newKey);
    }
}

TEST_F(StoreTest, AFirstRunKilledMidwayLeavesNoTraceAndRunsAgain)
{
    // The helper is told to die at the killAt-th of nine first-run values; each run uses a fresh
    // home.
    constexpr int kFirstRunValues = 9;
    for (int killAt = 1; killAt <= kFirstRunValues; ++killAt) {
        SCOPED_TRACE(killAt);
        QDir(home.path()).removeRecursively();
        bool crashed = false;
        storetest::runHelper({"first-run", defaultsPath, documents, QString::number(killAt)},
                             &crashed);
        ASSERT_TRUE(crashed);
        {
            Defaults left(defaultsPath);
            // None of the nine keys may remain, so a first run cut short leaves nothing behind.
            for (const QString& key :
                 {keys::FirstUse, keys::ToLang, keys::FromLang, keys::EngineList, keys::TotalCount,
                  keys::Background, keys::OCRDelayTime, keys::HistoryID, keys::MarkID})
                EXPECT_FALSE(left.contains(key)) << key.toStdString();
        }
        {
            // A normal launch afterwards must carry out the first run in full.
            Defaults defaults(defaultsPath);
            launch(defaults);
        }
        Defaults stored(defaultsPath);
        EXPECT_TRUE(stored.boolForKey(keys::FirstUse));
        EXPECT_EQ(stored.integerForKey(keys::EngineList), 1);
        EXPECT_EQ(stored.integerForKey(keys::OCRDelayTime), 10);
        EXPECT_TRUE(stored.dictionaryForKey(keys::HistoryID).has_value());
        EXPECT_TRUE(stored.dictionaryForKey(keys::MarkID).has_value());
    }
    // One more than there are values: the run completes.
    QDir(home.path()).removeRecursively();
    bool crashed = true;
    storetest::runHelper(
        {"first-run", defaultsPath, documents, QString::number(kFirstRunValues + 1)}, &crashed);
    EXPECT_FALSE(crashed);
    EXPECT_TRUE(Defaults(defaultsPath).boolForKey(keys::FirstUse));
}

TEST_F(StoreTest, ALargeHistoryIsReadAndWrittenARowAtATime)
{
    {
        Defaults defaults(defaultsPath);
        auto store = launch(defaults);
        Dictionary history;
        // 20000 rows, each with its own input and output.
        for (int i = 1; i <= 20000; ++i)
            history.insert(QString::number(i),
                           QStringLiteral("1+=+0+=+en+=+zh-CHS+=+%1+=+[Google]+=+第%1").arg(i));
        store->setHistoryDictionary(history);
    }
    Defaults defaults(defaultsPath);
    auto store = launch(defaults);
    Dictionary history = *store->getHistoryDictionary();
    EXPECT_EQ(history.size(), 20000);
    // The order is by number, not text: 20000 comes first and 1 last, whereas text order would put
    // 9999 first.
    const QStringList order = history.keysByIntegerDescending();
    ASSERT_EQ(order.size(), 20000);
    EXPECT_EQ(order.first(), QStringLiteral("20000"));
    EXPECT_EQ(order.last(), QStringLiteral("1"));
    // Dropping the top key and adding 20001 keeps the count at 20000 and puts 20001 first.
    history.remove(QStringLiteral("20000"));
    history.insert(QStringLiteral("20001"), QStringLiteral("new"));
    store->setHistoryDictionary(history);
    EXPECT_EQ(store->getHistoryDictionary()->size(), 20000);
    EXPECT_EQ(store->getHistoryDictionary()->keysByIntegerDescending().first(),
              QStringLiteral("20001"));

    // An empty dictionary is stored as empty, not absent, as a freshly opened Defaults shows.
    store->setHistoryDictionary(Dictionary());
    EXPECT_TRUE(store->getHistoryDictionary()->isEmpty());
    EXPECT_TRUE(Defaults(defaultsPath).dictionaryForKey(keys::HistoryID)->isEmpty());
}

}  // namespace
