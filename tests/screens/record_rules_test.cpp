/*
 * Checks the record rules that the history and mark lists rely on. They cover how a stored record
 * string (fields joined by "+=+") is parsed, dated and turned into export text, how tall a row is
 * on each device profile, and how an export file is written into the sharing folder. Helpers build
 * records and local times, so expected dates can be written as wall-clock text. Other helpers read
 * and write files directly. The later tests drive exportList through a RecordReader callback that
 * hands each stored record's bytes to a take function, so the streaming, cancelling and failing
 * paths run without a store.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/device.h"
#include "screens/record_rules.h"

namespace {

// Converts a local wall-clock time to seconds since the epoch, so expectations written as local
// dates hold in whatever time zone the tests run in. For example, 2026-03-04 13:05:09 local should
// come back from dateText as that same text.
double localTime(int year, int month, int day, int hour, int minute, int second)
{
    return double(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

// Builds a seven-field stored record: a leading "1", the time printed with six decimals by %f, the
// two language codes, the input, the engine tag and the output. Callers append "+=+name+=+result"
// pairs to model later results.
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
    // A nullopt in fields means parseRecord is expected to reject the text.
    struct Case {
        const char* name;
        QString text;
        std::optional<records::RecordFields> fields;
    };
    // Fields past the seventh are ignored, and fewer than seven fields reject the record. A time
    // that does not read as a number is taken as 0 instead of rejecting the record, as the last
    // case shows.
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
    // The last case adds 0.999 s to 23:59:59 to show that the fraction is dropped, not rounded;
    // rounding would carry the date into the next year.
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
    // Expected heights per named profile. EXPECT_DOUBLE_EQ allows only a few units in the last
    // place, so rowHeight's arithmetic must land on values such as 90.88 as written.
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
    // Record 12 carries a later google result, and its input and output hold newlines, which the
    // export keeps as they are. Record 3 has only six fields.
    const QMap<QString, QString> stored = {
        {"7", record(t7, "en", "zh-CHS", "Good morning", "[Google]", "早上好")},
        {"12", record(t12, "zh-CHS", "en", "谢谢\n再见", "[Baidu]", "Thanks\nBye") +
                   "+=+google+=+Thank you"},
        {"3", "1+=+0+=+en+=+fr+=+short"},
    };
    // An entry is the date, " : ", CRLF, an indented From line with the language name in brackets
    // and the input, then a space, CRLF and an indented to line. Codes such as zh-CHS appear by
    // their names.
    const QString entry7 = QStringLiteral(
        "2026-03-04 13:05:09 : \r\n    From: [English] Good morning \r\n    to: "
        "[Chinese (Simplified)] 早上好");
    const QString entry12 = QStringLiteral(
        "2026-03-05 08:00:01 : \r\n    From: [Chinese (Simplified)] 谢谢\n再见 \r\n    to: "
        "[English] Thanks\nBye");
    EXPECT_EQ(records::exportText({"7"}, stored), entry7) << "one record: no separator, no end";
    // Entries follow the order of the keys given, 12 before 7, joined by " \r\n ". The six-field
    // record 3 adds neither text nor a separator.
    EXPECT_EQ(records::exportText({"12", "7", "3"}, stored), entry12 + " \r\n " + entry7)
        << "a record with a later result is exported with its first result; a short one is not";
    // A list whose only record is rejected and an empty list both export as an empty string.
    EXPECT_EQ(records::exportText({"3"}, stored), QString());
    EXPECT_EQ(records::exportText({}, {}), QString());
    EXPECT_EQ(records::exportFileName(records::HistoryList), QStringLiteral("History.txt"));
    EXPECT_EQ(records::exportFileName(records::MarkList), QStringLiteral("Mark.txt"));
}

// Reads a whole file for comparison. An unopenable path yields the marker "(none)", which no
// expected content equals, so a missing file fails a check instead of matching empty contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// ASSERT_TRUE inside a void helper returns only from the helper, so the calling test goes on after
// recording the failure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RecordRules, TheExportFileReplacesWhatLiesAtItsNameAndOnlyItsOwnerReadsIt)
{
    // Under umask 022 a freshly created file would keep group and other read bits, so a 0600
    // result shows the mode is set by the export itself. The old umask is restored at the end.
    const mode_t umaskBefore = ::umask(022);
    // Each case leaves something different at the export path: nothing, no folder at all, a
    // regular file, a link to a file outside, or a link to a path that does not exist.
    enum class Found { Nothing, MissingFolder, OlderFile, LinkToAFileOutside, DanglingLink };
    const QList<Found> cases = {Found::Nothing, Found::MissingFolder, Found::OlderFile,
                                Found::LinkToAFileOutside, Found::DanglingLink};
    for (const Found found : cases) {
        SCOPED_TRACE(int(found));
        // A fresh temporary home per case, so no case sees another's files.
        QTemporaryDir home;
        const QString folder = home.filePath("Documents/Sharing Files - NOT RENAME or DELETE");
        const QString outside = home.filePath("outside.txt");
        writeFile(outside, "not the app's");
        const QString path = QDir(folder).filePath("History.txt");
        if (found != Found::MissingFolder) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        if (found == Found::OlderFile) writeFile(path, "older export");
        if (found == Found::LinkToAFileOutside) {
            ASSERT_TRUE(QFile::link(outside, path));
        }
        if (found == Found::DanglingLink) {
            ASSERT_TRUE(QFile::link(home.filePath("gone"), path));
        }

        // nullopt means success; every prior state must be handled by the same call.
        EXPECT_EQ(records::writeExportFile(folder, "History.txt", "long text 长文本"),
                  std::nullopt);
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << "a link is replaced, not written through";
        EXPECT_EQ(contents(path), QStringLiteral("long text 长文本").toUtf8())
            << "whole, no byte-order mark";
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // Masks off the file type to leave the permission bits.
        EXPECT_EQ(status.st_mode & 0777, 0600u) << "owner-only, whatever the umask";
        // The link's target keeps its bytes and the dangling target is not created, which together
        // show that nothing was written through a link.
        EXPECT_EQ(contents(outside), QByteArray("not the app's"));
        EXPECT_FALSE(QFile::exists(home.filePath("gone")));
        // Listing with Hidden and System counts dot-files and links too, so History.txt must be
        // the only entry.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"History.txt"})
            << "no temporary file stays behind";
    }
    ::umask(umaskBefore);
}

TEST(RecordRules, AnExportFileThatCannotBeWrittenSaysWhereAndWhy)
{
    QTemporaryDir home;
    struct Case {
        const char* name;
        QString folder;
        QString blocker;  // made as a file, or a folder when it ends in "/"
    };
    // The path is blocked three ways: the folder itself is a file, a folder above it is a file, or
    // a non-empty folder stands at the file's name.
    const QList<Case> cases = {
        {"a file where the folder should be", home.filePath("file"), home.filePath("file")},
        {"a file where a folder above it should be", home.filePath("above/folder"),
         home.filePath("above")},
        {"a folder where the file should be", home.filePath("ok"), home.filePath("ok/Mark.txt/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blocker.endsWith('/')) {
            // The blocking folder gets an inner child so that it is not empty.
            ASSERT_TRUE(QDir().mkpath(c.blocker + "inner"));
        } else {
            writeFile(c.blocker, "in the way");
        }
        const auto failure = records::writeExportFile(c.folder, "Mark.txt", "x");
        ASSERT_NE(failure, std::nullopt);
        // The reported path is the intended file, even when the blocker sits higher up.
        EXPECT_EQ(failure->path, QDir(c.folder).filePath("Mark.txt"));
        EXPECT_FALSE(failure->reason.isEmpty());
        // isFile is false both when nothing exists at the name and when the blocking folder still
        // stands there.
        EXPECT_FALSE(QFileInfo(QDir(c.folder).filePath("Mark.txt")).isFile());
    }
}

// The sharing folder is checked at the export itself: replaced by a link (to a folder or to
// nothing) or not the user's own, it takes no file, and the failure says which folder and why.
TEST(RecordRules, AnExportIntoAFolderThatIsNotTheAppsOwnWritesNothing)
{
    // The sharing folder is a link to an existing folder, a link to nothing, or a real folder
    // owned by someone else.
    enum class Folder { LinkToAFolder, DanglingLink, OtherUsers };
    for (const Folder kind : {Folder::LinkToAFolder, Folder::DanglingLink, Folder::OtherUsers}) {
        SCOPED_TRACE(int(kind));
        QTemporaryDir home;
        const QString documents = home.filePath("Documents");
        const QString folder = QDir(documents).filePath("Sharing Files - NOT RENAME or DELETE");
        const QString elsewhere = home.filePath("elsewhere");
        ASSERT_TRUE(QDir().mkpath(documents));
        if (kind == Folder::LinkToAFolder) {
            ASSERT_TRUE(QDir().mkpath(elsewhere));
            ASSERT_TRUE(QFile::link(elsewhere, folder));
        } else if (kind == Folder::DanglingLink) {
            ASSERT_TRUE(QFile::link(elsewhere, folder));
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
            // Only the superuser can hand a folder to another user.
            if (::geteuid() != 0) continue;
            // Gives the folder to uid and gid 65534, which differ from the 0 of the root user
            // running this case.
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }

        const auto failure = records::writeExportFile(folder, "History.txt", "the user's text");
        ASSERT_NE(failure, std::nullopt);
        EXPECT_EQ(failure->path, QDir(folder).filePath("History.txt"));
        EXPECT_TRUE(failure->reason.contains("not the app's own folder"))
            << failure->reason.toStdString();
        // Each kind checks that nothing reached the place the folder stands for: the link's target
        // stays empty, the dangling target is not created, and the foreign folder stays empty.
        if (kind == Folder::LinkToAFolder) {
            EXPECT_EQ(
                QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{});
        } else if (kind == Folder::DanglingLink) {
            EXPECT_FALSE(QFileInfo::exists(elsewhere));
        } else {
            EXPECT_EQ(
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                QStringList{});
        }
    }
}

// The export entry of a record as its text reads: the fields of the QString the stored bytes
// make, split at every separator.
QString referenceEntry(const QByteArray& stored)
{
    // The whole record is decoded as UTF-8 before splitting. The reference therefore reflects the
    // QString the bytes make, including any replacement characters, and the streamed export must
    // match it byte for byte.
    const QStringList fields = QString::fromUtf8(stored).split(QStringLiteral("+=+"));
    if (fields.size() < 7) return {};
    bool ok = false;
    // trimmed drops whitespace as QChar::isSpace sees it. A time that fails to parse, or that
    // parses to an infinity or NaN, is dated as 0.
    const double time = fields[1].trimmed().toDouble(&ok);
    // Fields 2 and 4 give the From line and fields 3 and 6 the to line. Field 5, the engine tag,
    // is not exported.
    return records::dateText(ok && std::isfinite(time) ? time : 0) +
           " : \r\n    From: " + records::languageLine(fields[2], fields[4]) +
           " \r\n    to: " + records::languageLine(fields[3], fields[6]);
}

TEST(RecordRules, TheExportFileHoldsTheTextOfEachStoredRecordExactly)
{
    const double t = localTime(2026, 3, 4, 13, 5, 9);
    // Six decimals, as record() prints them, so the hand-built byte cases share t.
    const QByteArray stamp = QByteArray::number(t, 'f', 6);
    struct Case {
        const char* name;
        QByteArray stored;
    };
    // The cases stress decoding and the time field: bytes that are not UTF-8, pluses that only
    // look like separators, padding longer than a fixed buffer, times at and past the 32-bit
    // range, extra or missing decimals, non-ASCII digits, text that is no number, a later result,
    // and a language code with an empty partner.
    const QList<Case> cases = {
        {"English and Chinese",
         record(t, "en", "zh-CHS", "Good morning", "[Google]", "早上好").toUtf8()},
        {"bytes that are no UTF-8",
         "1+=+" + stamp + "+=+en+=+fr+=+Caf\xE9 \xF0\x9F+=+[G]+=+\xC0\xAF"},
        {"a lone surrogate's bytes", "1+=+" + stamp + "+=+fr+=+en+=+a\xED\xA0\x80z+=+[G]+=+b"},
        {"pluses that are no separator", "1+=+" + stamp + "+=+en+=+fr+=+a++b+=c+=++=+[G]+=+=+x"},
        {"a time in wide spaces",
         "1+=+\xE3\x80\x80" + stamp + "\xE3\x80\x80+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time longer than a buffer",
         "1+=+" + QByteArray(80, ' ') + stamp + "+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time at the end of 32 bits", "1+=+4294967295.999999+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time of ten digits past 32 bits", "1+=+9999999999.999999+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time past 32 bits", "1+=+99999999999.999999+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time to the tenth of a microsecond", "1+=+1741093509.9999999+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time of whole seconds", "1+=+1741093509+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time that ends in a point", "1+=+1741093509.+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time in Chinese digits", "1+=+１２３+=+en+=+fr+=+a+=+[G]+=+b"},
        {"a time that is no number", "1+=+soon+=+zh-CHS+=+en+=+a+=+[G]+=+b"},
        {"a later result", record(t, "en", "fr", "hi", "[G]", "salut").toUtf8() + "+=+bing+=+yo"},
        {"an unknown language", "1+=+" + stamp + "+=+xx+=++=+a+=+[G]+=+"},
    };
    QTemporaryDir home;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = referenceEntry(c.stored);
        // Guards the reference itself: every case must have at least seven fields.
        ASSERT_FALSE(expected.isEmpty());
        // The reader hands the same record twice and ignores take's return value. Returning
        // nullopt reports no read error, so the file must hold the entry twice, joined by " \r\n
        // ".
        const records::RecordReader reader =
            [&](const std::function<bool(QByteArrayView)>& take) -> std::optional<QString> {
            take(c.stored);
            take(c.stored);
            return std::nullopt;
        };
        // Never set, so the export runs to the end.
        std::atomic_bool cancelled = false;
        ASSERT_EQ(records::exportList(reader, home.path(), "Mark.txt", cancelled), std::nullopt);
        EXPECT_EQ(contents(home.filePath("Mark.txt")), (expected + " \r\n " + expected).toUtf8());
    }
}

TEST(RecordRules, TheExportStreamsItsRecordsAndLeavesTheEarlierFileWhenItWritesNothing)
{
    QTemporaryDir home;
    const QString folder = home.filePath("share");
    const QString path = QDir(folder).filePath("History.txt");
    const double t = localTime(2026, 3, 4, 13, 5, 9);
    const QString good = record(t, "en", "fr", "Good morning", "[Google]", "Bonjour");
    const QString entry = QStringLiteral(
        "2026-03-04 13:05:09 : \r\n    From: [English] Good morning \r\n    to: [French] Bonjour");
    struct Case {
        const char* name;
        QStringList records;
        bool cancel;
        std::optional<QString> readError;
        QByteArray expected;  // the file afterwards
        bool fails;
    };
    // Enough records to pass through the writer in several pieces.
    QStringList many(30000, good);
    QStringList manyEntries(30000, entry);
    // A short record between two good ones is skipped, and 30000 records arrive whole. When no
    // record qualifies, after a cancel at the tenth record, or after a read error, the earlier
    // file stays untouched. Only the read error counts as a failure, and it carries the reader's
    // message.
    const QList<Case> cases = {
        {"two records",
         {good, "short", good},
         false,
         {},
         (entry + " \r\n " + entry).toUtf8(),
         false},
        {"many records", many, false, {}, manyEntries.join(" \r\n ").toUtf8(), false},
        {"none qualifies", {"short"}, false, {}, "earlier", false},
        {"cancelled", many, true, {}, "earlier", false},
        {"the records cannot be read", many, false, QStringLiteral("disk I/O error"), "earlier",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Each case starts from an earlier export holding "earlier", so replacing it and keeping
        // it can be told apart.
        writeFile(path, "earlier");
        std::atomic_bool cancelled = false;
        int read = 0;
        const records::RecordReader reader =
            [&](const std::function<bool(QByteArrayView)>& take) -> std::optional<QString> {
            for (const QString& r : c.records) {
                ++read;
                // Sets the flag from inside the reader, mid-stream. The export is expected to
                // notice and make take return false, which ends this loop well before the
                // twentieth record.
                if (c.cancel && read == 10) cancelled = true;
                if (!take(r.toUtf8())) break;
            }
            // A message returned after the loop models a failed read.
            return c.readError;
        };
        const auto failure = records::exportList(reader, folder, "History.txt", cancelled);
        EXPECT_EQ(failure.has_value(), c.fails);
        if (failure) {
            EXPECT_EQ(failure->reason, *c.readError);
        }
        EXPECT_EQ(contents(path), c.expected);
        if (c.cancel) {
            EXPECT_LT(read, 20) << "a cancelled export stops reading";
        }
        // Only History.txt remains, whether the export replaced it or gave up.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"History.txt"});
    }
}

}  // namespace
