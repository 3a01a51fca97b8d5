#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/defaults.h"
#include "support/temporary_home.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

class DefaultsTest : public ::testing::Test {
protected:
    testsupport::TemporaryHome home;
    QString path = home.file(QStringLiteral("defaults.sqlite"));
};

TEST_F(DefaultsTest, AbsentKeysReadAsNothingNoAndZero)
{
    Defaults defaults(path);
    EXPECT_FALSE(defaults.contains("missing"));
    EXPECT_FALSE(defaults.stringForKey("missing").has_value());
    EXPECT_FALSE(defaults.dictionaryForKey("missing").has_value());
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
}

TEST_F(DefaultsTest, TypedValuesSurviveReopening)
{
    {
        Defaults defaults(path);
        defaults.setString("text", QStringLiteral("zh-CHS 你好"));
        defaults.setInteger("number", -57);
        defaults.setBool("flag", true);
        Dictionary d;
        d.insert("1", "one+=+two");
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
        SCOPED_TRACE(defaults.stringForKey("key").value_or("<not a text>").toStdString());
        EXPECT_EQ(defaults.integerForKey("key"), c.integer);
        EXPECT_EQ(defaults.boolForKey("key"), c.flag);
        EXPECT_EQ(defaults.stringForKey("key"), c.text);
    }
}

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

TEST_F(DefaultsTest, ReadModifyWriteOfALargeDictionaryKeepsEveryChange)
{
    {
        Defaults defaults(path);
        Dictionary history;
        for (int i = 0; i < 3000; ++i) history.insert(QString::number(i), QStringLiteral("r%1").arg(i));
        defaults.setDictionary("HistoryID", history);
        // Many small read-modify-write rounds, past the point where the held copy is compacted.
        for (int i = 0; i < 1200; ++i) {
            Dictionary copy = *defaults.dictionaryForKey("HistoryID");
            copy.insert(QString::number(i), QStringLiteral("changed %1").arg(i));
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
        for (const QString& name : aside) QFile::remove(home.file(name));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    }
}

TEST_F(DefaultsTest, AKilledWriterLosesNoCompletedWrite)
{
    QProcess writer;
    writer.start(QStringLiteral(DEFAULTS_WRITER), {path});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray output;
    while (output.count('\n') < 300 && writer.waitForReadyRead(5000)) output += writer.readAll();
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    output += writer.readAllStandardOutput();
    const QList<QByteArray> lines = output.split('\n');
    qint64 last = -1;
    for (const QByteArray& line : lines)
        if (!line.isEmpty()) last = line.toLongLong();
    ASSERT_GE(last, 299);

    Defaults reopened(path);
    const auto history = reopened.dictionaryForKey("HistoryID");
    ASSERT_TRUE(history.has_value());
    for (qint64 i = 0; i <= last; ++i)
        ASSERT_EQ(history->value(QString::number(i)), QStringLiteral("record %1").arg(i)) << i;
    EXPECT_GE(reopened.integerForKey("TotalCount"), last);
}

}  // namespace
