#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/device.h"
#include "screens/record_rules.h"

namespace {

double localTime(int year, int month, int day, int hour, int minute, int second)
{
    return double(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

QString record(double time, const QString& from, const QString& to, const QString& input,
               const QString& tag, const QString& output)
{
    return QStringList{
        QStringLiteral("1"), QString::asprintf("%f", time), from, to, input, tag, output}
        .join(QStringLiteral("+=+"));
}

TEST(RecordRules, FieldsOneToSixAreReadFromEveryRecordOfSevenOrMore)
{
    const double t = localTime(2026, 3, 4, 13, 5, 9);
    const QString seven = record(t, "en", "zh-CHS", "Good morning", "[Google]", "早上好");
    const records::RecordFields expected{t, "en", "zh-CHS", "Good morning", "[Google]", "早上好"};
    struct Case {
        const char* name;
        QString text;
        std::optional<records::RecordFields> fields;
    };
    const QList<Case> cases = {
        {"seven fields", seven, expected},
        {"a later result", seven + "+=+bing+=+早安", expected},
        {"two later results", seven + "+=+bing+=+早安+=+baidu+=+早上好！", expected},
        {"six fields", "1+=+0+=+en+=+zh-CHS+=+hi+=+[Bing]", std::nullopt},
        {"empty", "", std::nullopt},
        {"a time that is no number", "1+=+soon+=+en+=+fr+=+a+=+[Bing]+=+b",
         records::RecordFields{0, "en", "fr", "a", "[Bing]", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records::parseRecord(c.text), c.fields);
    }
}

TEST(RecordRules, DatesUseTheTwentyFourHourClockToTheSecond)
{
    struct Case {
        double time;
        const char* shown;
    };
    const QList<Case> cases = {
        {localTime(2026, 3, 4, 13, 5, 9), "2026-03-04 13:05:09"},
        {localTime(2026, 3, 4, 0, 30, 0), "2026-03-04 00:30:00"},
        {localTime(2026, 3, 4, 1, 5, 9), "2026-03-04 01:05:09"},
        {localTime(2026, 12, 31, 23, 59, 59) + 0.999, "2026-12-31 23:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(records::dateText(c.time), QLatin1String(c.shown));
}

TEST(RecordRules, RowHeightsFollowTheScreen)
{
    const QList<std::pair<const char*, qreal>> cases = {
        {"phone-small", 96}, {"phone-tall", 90.88}, {"phone", 133.4}, {"tablet", 102.4}};
    for (const auto& [name, height] : cases) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(records::rowHeight(*platform::DeviceProfile::named(name)), height);
    }
}

TEST(RecordRules, ExportTextIsExactByteForByte)
{
    const double t7 = localTime(2026, 3, 4, 13, 5, 9);
    const double t12 = localTime(2026, 3, 5, 8, 0, 1);
    const QMap<QString, QString> stored = {
        {"7", record(t7, "en", "zh-CHS", "Good morning", "[Google]", "早上好")},
        {"12", record(t12, "zh-CHS", "en", "谢谢\n再见", "[Baidu]", "Thanks\nBye") +
                   "+=+google+=+Thank you"},
        {"3", "1+=+0+=+en+=+fr+=+short"},
    };
    const QString entry7 = QStringLiteral(
        "2026-03-04 13:05:09 : \r\n    From: [English] Good morning \r\n    to: "
        "[Chinese (Simplified)] 早上好");
    const QString entry12 = QStringLiteral(
        "2026-03-05 08:00:01 : \r\n    From: [Chinese (Simplified)] 谢谢\n再见 \r\n    to: "
        "[English] Thanks\nBye");
    EXPECT_EQ(records::exportText({"7"}, stored), entry7) << "one record: no separator, no end";
    EXPECT_EQ(records::exportText({"12", "7", "3"}, stored), entry12 + " \r\n " + entry7)
        << "a record with a later result is exported with its first result; a short one is not";
    EXPECT_EQ(records::exportText({"3"}, stored), QString());
    EXPECT_EQ(records::exportText({}, {}), QString());
    EXPECT_EQ(records::exportFileName(records::HistoryList), QStringLiteral("History.txt"));
    EXPECT_EQ(records::exportFileName(records::MarkList), QStringLiteral("Mark.txt"));
}

TEST(RecordRules, TheExportFileIsWrittenWholeIntoAFolderMadeIfMissing)
{
    QTemporaryDir home;
    const QString folder = home.filePath("Documents/Sharing Files - NOT RENAME or DELETE");
    ASSERT_FALSE(QDir(folder).exists());
    EXPECT_EQ(records::writeExportFile(folder, "History.txt", "long text 长文本"), std::nullopt);
    EXPECT_EQ(records::writeExportFile(folder, "History.txt", "短"), std::nullopt);
    QFile file(QDir(folder).filePath("History.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QStringLiteral("短").toUtf8())
        << "replaced whole, no byte-order mark";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"History.txt"});

    // A file where the folder should be is an error, not a silent loss.
    const QString blocked = home.filePath("blocked");
    QFile(blocked).open(QIODevice::WriteOnly);
    EXPECT_NE(records::writeExportFile(blocked, "Mark.txt", "x"), std::nullopt);

    // Emptying: the folder comes back empty, whatever was there.
    EXPECT_TRUE(records::emptyFolder(folder));
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(records::emptyFolder(blocked));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

}  // namespace
