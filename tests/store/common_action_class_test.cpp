#include <gtest/gtest.h>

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
    QString sharing = QDir(documents).filePath(kSharingFolderName);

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
    EXPECT_FALSE(stored.contains(keys::BingRecord));
    EXPECT_TRUE(QFileInfo(sharing).isDir());
    EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(StoreTest, SecondLaunchRewritesNothingAndLeavesTheFolderAlone)
{
    {
        Defaults defaults(defaultsPath);
        auto store = launch(defaults);
        store->setTotalCount(57);
        store->setFromLanguage(QStringLiteral("fr"));
        defaults.setInteger(keys::Background, 2);
        store->setMIsBackFromHis(true);
        store->setMInputStr(QStringLiteral("hello"));
        store->setMOutputStr(QStringLiteral("bonjour"));
    }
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

TEST_F(StoreTest, FirstLaunchReplacesWhateverLiesAtTheFolderPath)
{
    enum class Found { File, FullFolder, NestedFolder, Symlink };
    for (const Found found : {Found::File, Found::FullFolder, Found::NestedFolder, Found::Symlink}) {
        SCOPED_TRACE(int(found));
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
        EXPECT_TRUE(QDir(sharing).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        EXPECT_TRUE(QFile::exists(outside));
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
    record.insert(QStringLiteral("BingURL"), QStringLiteral("http://example.invalid/t?appId=\""));
    store->setBingRecord(record);
    EXPECT_EQ(store->getBingRecord(), record);
    store->setBingRecord(std::nullopt);
    EXPECT_FALSE(store->getBingRecord().has_value());
    EXPECT_FALSE(defaults.contains(keys::BingRecord));
}

TEST_F(StoreTest, RecordDictionariesAreCopies)
{
    Defaults defaults(defaultsPath);
    auto store = launch(defaults);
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
    QDir().mkpath(documents);
    {
        QFile file(defaultsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Defaults defaults(defaultsPath);
    launch(defaults);
    EXPECT_TRUE(QFileInfo(sharing).isDir());
}

TEST_F(StoreTest, AFirstRunKilledMidwayLeavesNoTraceAndRunsAgain)
{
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
            for (const QString& key :
                 {keys::FirstUse, keys::ToLang, keys::FromLang, keys::EngineList, keys::TotalCount,
                  keys::Background, keys::OCRDelayTime, keys::HistoryID, keys::MarkID})
                EXPECT_FALSE(left.contains(key)) << key.toStdString();
        }
        {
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
        for (int i = 1; i <= 20000; ++i)
            history.insert(QString::number(i),
                           QStringLiteral("1+=+0+=+en+=+zh-CHS+=+%1+=+[Google]+=+第%1").arg(i));
        store->setHistoryDictionary(history);
    }
    Defaults defaults(defaultsPath);
    auto store = launch(defaults);
    Dictionary history = *store->getHistoryDictionary();
    EXPECT_EQ(history.size(), 20000);
    const QStringList order = history.keysByIntegerDescending();
    ASSERT_EQ(order.size(), 20000);
    EXPECT_EQ(order.first(), QStringLiteral("20000"));
    EXPECT_EQ(order.last(), QStringLiteral("1"));
    history.remove(QStringLiteral("20000"));
    history.insert(QStringLiteral("20001"), QStringLiteral("new"));
    store->setHistoryDictionary(history);
    EXPECT_EQ(store->getHistoryDictionary()->size(), 20000);
    EXPECT_EQ(store->getHistoryDictionary()->keysByIntegerDescending().first(),
              QStringLiteral("20001"));

    store->setHistoryDictionary(Dictionary());
    EXPECT_TRUE(store->getHistoryDictionary()->isEmpty());
    EXPECT_TRUE(Defaults(defaultsPath).dictionaryForKey(keys::HistoryID)->isEmpty());
}

}  // namespace
