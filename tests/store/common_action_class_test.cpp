#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "support/temporary_home.h"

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

}  // namespace
