/*
 * Tests that CommonActionClass reads categories, and the groups of sentence pairs under each one,
 * from a SQLite file. Before each test, SetUp writes the kFixture schema and rows into a new
 * database in a temporary home. Each test then builds a store over that path and checks the lists
 * it gets back: their row order, ids given as text, NULL read as empty text, several ways of
 * passing a category id, and empty results for missing, junk or damaged files. A last test checks
 * the bounds on the bundled database's shape.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFile>

#include "platform/core/bundle.h"
#include "store/common_action_class.h"
#include "support/temporary_home.h"

using platform::Defaults;

namespace {

// Rows are inserted out of id order on purpose: the lists follow the tables' row order.
constexpr const char* kFixture = R"sql(
CREATE TABLE Title(titleid INTEGER, name TEXT, detailinfo TEXT, extra TEXT);
CREATE TABLE SubTitle(subtitleid INTEGER, titleid INTEGER, name TEXT);
CREATE TABLE Sentence(subtitleid INTEGER, ens TEXT, cns TEXT);
INSERT INTO Title VALUES (7, 'Travel', 'On the road', 'ignored');
INSERT INTO Title VALUES (2, 'Dining', NULL, NULL);
INSERT INTO Title VALUES (9, 'Empty', 'No groups', NULL);
INSERT INTO SubTitle VALUES (30, 7, 'At the airport');
INSERT INTO SubTitle VALUES (10, '7', 'key');
INSERT INTO SubTitle VALUES (20, 7, 'Nothing here');
INSERT INTO SubTitle VALUES (40, 2, 'Ordering');
INSERT INTO Sentence VALUES (30, 'Where is gate 5?', '5号登机口在哪里？');
INSERT INTO Sentence VALUES (10, 'Take the key.', NULL);
INSERT INTO Sentence VALUES (30, 'My flight is delayed.', '我的航班延误了。');
INSERT INTO Sentence VALUES (40, 'A table for two, please.', '请给我们一张两人桌。');
)sql";

class SentenceDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sqlite3* db = nullptr;
        // SQLite creates the file when it is absent, and QFile::encodeName turns the Qt path into
        // local 8-bit bytes. An ASSERT failing inside SetUp stops the test before its body runs.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
        // kFixture holds several statements, and sqlite3_exec runs them in turn. The null error
        // pointer means there is no message to free.
        ASSERT_EQ(sqlite3_exec(db, kFixture, nullptr, nullptr, nullptr), SQLITE_OK);
        // The handle is closed before any store opens the same file, so the store reads a finished
        // database.
        sqlite3_close(db);
    }

    testsupport::TemporaryHome home;
    // The members are built in order of declaration, so home has to come before dbPath and
    // defaults, which both take paths from it.
    QString dbPath = home.file(QStringLiteral("fixture.db"));
    Defaults defaults{home.file(QStringLiteral("defaults.sqlite"))};
};

TEST_F(SentenceDatabaseTest, CategoriesComeInRowOrderWithTextIds)
{
    CommonActionClass store(defaults, home.file("Documents"), dbPath);
    const QList<TitleInfo> types = store.getTypesFromDB();
    const QList<TitleInfo> expected{
        {"7", "Travel", "On the road"}, {"2", "Dining", ""}, {"9", "Empty", "No groups"}};
    EXPECT_EQ(types, expected);
    // Two calls read afresh and give equal lists.
    EXPECT_EQ(store.getTypesFromDB(), types);
}

TEST_F(SentenceDatabaseTest, GroupsCarryTheirSentencesInRowOrder)
{
    CommonActionClass store(defaults, home.file("Documents"), dbPath);
    const QList<SubTitleGroup> groups = store.getSentencesWithType(QStringLiteral("7"));
    // Travel (titleid 7) has three groups, 30, 10 and 20, in the order their rows were inserted.
    // Group 10 stores its titleid as the text '7' and still counts.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].name, QStringLiteral("At the airport"));
    EXPECT_EQ(groups[0].sentences,
              (QList<SentencePair>{{"Where is gate 5?", "5号登机口在哪里？"},
                                   {"My flight is delayed.", "我的航班延误了。"}}));
    // A group may be called "key"; a NULL text reads as an empty text.
    EXPECT_EQ(groups[1].name, QStringLiteral("key"));
    EXPECT_EQ(groups[1].sentences, (QList<SentencePair>{{"Take the key.", ""}}));
    // Group 20 has no Sentence rows, yet it still shows up, with an empty list.
    EXPECT_EQ(groups[2].name, QStringLiteral("Nothing here"));
    EXPECT_TRUE(groups[2].sentences.isEmpty());
}

TEST_F(SentenceDatabaseTest, CategoryIdMayBeATextOrANumber)
{
    CommonActionClass store(defaults, home.file("Documents"), dbPath);
    const auto byText = store.getSentencesWithType(QStringLiteral("7"));
    // An int, a qint64 and the string "7" are all expected to pick the same groups.
    EXPECT_EQ(store.getSentencesWithType(7), byText);
    EXPECT_EQ(store.getSentencesWithType(qint64(7)), byText);
    // A text with spaces and trailing words is expected to match by its leading number, 7.
    EXPECT_EQ(store.getSentencesWithType(QStringLiteral(" 7 apples")), byText);
    struct Case {
        QVariant id;
        qsizetype groups;
    };
    // Category 9 has no groups, "abc" and a null QVariant match nothing, and 2 has only
    // "Ordering". (1 << 32) | 2 is 4294967298, and it is expected to match category 2.
    const Case cases[] = {{9, 0}, {QStringLiteral("abc"), 0}, {QVariant(), 0}, {2, 1},
                          {qint64(1) << 32 | 2, 1}};  // wraps to 32 bits like the column id
    for (const Case& c : cases)
        EXPECT_EQ(store.getSentencesWithType(c.id).size(), c.groups) << c.id.toString().toStdString();
}

TEST_F(SentenceDatabaseTest, MissingOrUnreadableDatabaseGivesEmptyLists)
{
    QFile junk(home.file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    // The three paths are a null QString, a file that does not exist, and a file that holds plain
    // text.
    for (const QString& path : {QString(), home.file("absent.db"), home.file("junk.db")}) {
        CommonActionClass store(defaults, home.file("Documents"), path);
        EXPECT_TRUE(store.getTypesFromDB().isEmpty()) << path.toStdString();
        EXPECT_TRUE(store.getSentencesWithType(7).isEmpty()) << path.toStdString();
    }
}

// A damaged copy of the bundled database whose pages lead back to themselves: a query over its
// groups never ended. Damage is found when the file is opened, and nothing is shown from it.
TEST_F(SentenceDatabaseTest, ADamagedDatabaseShowsNothing)
{
    const QString damaged = home.file(QStringLiteral("damaged.db"));
    // The damaged file is copied into the home, so the test data itself is never opened or
    // changed.
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(PARLANCE_TEST_DATA_DIR "/sentences_with_looping_pages.db"), damaged));
    CommonActionClass store(defaults, home.file("Documents"), damaged);
    ASSERT_TRUE(store.getTypesFromDB().isEmpty());
    for (int id = 0; id < 10; ++id) EXPECT_TRUE(store.getSentencesWithType(id).isEmpty()) << id;
}

TEST(BundledSentences, EveryCategoryHasGroupsOfSentencePairs)
{
    testsupport::TemporaryHome home;
    Defaults defaults(home.file("defaults.sqlite"));
    // The bundled file is looked up the way the app finds it, as a resource of the main bundle.
    const QString path = platform::Bundle::main().pathForResource("dialysentence", "db");
    ASSERT_FALSE(path.isNull()) << "the build lays out dialysentence.db";
    CommonActionClass store(defaults, home.file("Documents"), path);
    const QList<TitleInfo> types = store.getTypesFromDB();
    // The bundled data is expected to hold at least 6 categories, 3 to 5 groups in each, and 5 to
    // 10 pairs in each group, with no blank text on either side.
    EXPECT_GE(types.size(), 6);
    for (const TitleInfo& type : types) {
        SCOPED_TRACE(type.name.toStdString());
        EXPECT_FALSE(type.name.isEmpty());
        EXPECT_FALSE(type.detailinfo.isEmpty());
        const auto groups = store.getSentencesWithType(type.titleid);
        EXPECT_GE(groups.size(), 3);
        EXPECT_LE(groups.size(), 5);
        for (const SubTitleGroup& group : groups) {
            EXPECT_GE(group.sentences.size(), 5) << group.name.toStdString();
            EXPECT_LE(group.sentences.size(), 10) << group.name.toStdString();
            for (const SentencePair& pair : group.sentences) {
                EXPECT_FALSE(pair.ens.trimmed().isEmpty());
                EXPECT_FALSE(pair.cns.trimmed().isEmpty());
            }
        }
    }
}

}  // namespace
