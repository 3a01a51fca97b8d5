// A store file damaged in the ways disks and crashes damage files: it is moved aside, kept, and
// everything SQLite can still read from it is carried over into the new store, which says how
// much that was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/storage/background_purge.h"
#include "platform/storage/defaults.h"
#include "platform/storage/sqlite.h"
#include "support/store_file_query.h"
#include "support/temporary_home.h"

using platform::Defaults;
using platform::Dictionary;

namespace {

constexpr int kRecords = 2000;

QString recordText(int i)
{
    return QStringLiteral("1+=+%1+=+en+=+zh-CHS+=+").arg(i) +
           QStringLiteral("A sentence long enough to fill a page or two. 一个句子。").repeated(4);
}

enum class Damage { FlippedBytes, ZeroedPage, CutFile };

// Damages the page that holds record 800 (cutting the file there for a cut).
void damage(const QString& path, Damage how)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray content = file.readAll();
    const qint64 page = 8192;
    const qint64 found = content.indexOf(recordText(800).toUtf8());
    ASSERT_GT(found, 0);
    const qint64 at = found / page * page;
    switch (how) {
    case Damage::FlippedBytes: {
        QByteArray bytes = content.mid(at, 24);
        for (char& c : bytes) c = char(c ^ 0x5a);
        file.seek(at);
        file.write(bytes);
        break;
    }
    case Damage::ZeroedPage:
        file.seek(at);
        file.write(QByteArray(page, '\0'));
        break;
    case Damage::CutFile:
        file.resize(at);
        break;
    }
}

TEST(DefaultsDamage, WhatCanBeReadIsCarriedOverAndTheDamagedFileKept)
{
    struct Case {
        const char* name;
        Damage how;
    };
    for (const Case& c :
         {Case{"flipped bytes", Damage::FlippedBytes}, Case{"zeroed page", Damage::ZeroedPage},
          Case{"cut file", Damage::CutFile}}) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        {
            Defaults defaults(path);
            Dictionary history;
            for (int i = 1; i <= kRecords; ++i) history.insert(QString::number(i), recordText(i));
            defaults.setDictionary("HistoryID", history);
            defaults.setString("FromLang", "en");
            defaults.setBool("FirstUse", true);
            defaults.setDictionary("MarkID", Dictionary(Dictionary::Map{{"3", recordText(3)}}));
            defaults.synchronize();
        }
        for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        damage(path, c.how);

        // Found at start, or while reading, and then at the next start.
        std::optional<Defaults::Recovery> recovery;
        for (int start = 0; start < 2 && !recovery; ++start) {
            Defaults defaults(path);
            recovery = defaults.recovery();
            if (!recovery) (void)defaults.dictionaryForKey("HistoryID")->toMap();
        }
        ASSERT_TRUE(recovery.has_value());
        EXPECT_TRUE(QFile::exists(recovery->damagedFile));
        const QStringList aside =
            QDir(home.path()).entryList({QStringLiteral("defaults.sqlite.damaged-*")});
        EXPECT_EQ(aside.filter(QRegularExpression(QStringLiteral("-(wal|shm)$"))).size() + 1,
                  aside.size());
        EXPECT_EQ(recovery->recordsBefore, kRecords + 1);
        // Most of the records lie outside the damaged part.
        EXPECT_GT(recovery->records, kRecords / 2);
        EXPECT_LT(recovery->records, kRecords + 1);

        Defaults reopened(path);
        EXPECT_FALSE(reopened.recovery().has_value());
        EXPECT_EQ(reopened.status(), Defaults::Status::Ready);
        EXPECT_EQ(reopened.stringForKey("FromLang"), QStringLiteral("en"));
        EXPECT_TRUE(reopened.boolForKey("FirstUse"));
        const Dictionary history = *reopened.dictionaryForKey("HistoryID");
        const qint64 marks = reopened.dictionaryForKey("MarkID")->size();
        EXPECT_EQ(history.size() + marks, recovery->records);
        const Dictionary::Map all = history.toMap();
        EXPECT_EQ(all.size(), history.size());
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            ASSERT_EQ(it.value(), recordText(it.key().toInt())) << it.key().toStdString();
    }
}

// Settings add up over the years (a day count per day): a damaged page among them stops a
// read in key order, and what lies past it is read from the other end.
TEST(DefaultsDamage, SettingsPastADamagedPageAreCarriedOver)
{
    constexpr int kSettings = 3000;
    const auto key = [](int i) { return QStringLiteral("Day%1").arg(i, 5, 10, QChar(u'0')); };
    const auto text = [](int i) { return QStringLiteral("setting number %1 of the day").arg(i); };
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    {
        Defaults defaults(path);
        defaults.beginBatch();
        for (int i = 0; i < kSettings; ++i) defaults.setString(key(i), text(i));
        defaults.endBatch();
        defaults.synchronize();
    }
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    // Zeroes the page that holds an early setting.
    ASSERT_TRUE(testsupport::zeroPageHolding(path, text(100).toUtf8()));
    std::optional<Defaults::Recovery> recovery;
    {
        Defaults defaults(path);
        recovery = defaults.recovery();
    }
    ASSERT_TRUE(recovery.has_value());
    EXPECT_GT(recovery->settings, kSettings * 9 / 10);
    EXPECT_LT(recovery->settings, kSettings);
    Defaults reopened(path);
    EXPECT_EQ(reopened.stringForKey(key(kSettings - 1)), text(kSettings - 1));
    int kept = 0;
    for (int i = 0; i < kSettings; ++i) {
        if (const auto value = reopened.stringForKey(key(i))) {
            EXPECT_EQ(*value, text(i));
            ++kept;
        }
    }
    EXPECT_EQ(kept, recovery->settings);
}

// A store at `path` whose history holds `records` records while its setting row counts
// `counted`, as a damaged page dropped from the table's tree leaves it.
void writeHistoryCounting(const QString& path, int records, int counted)
{
    {
        Defaults defaults(path);
        Dictionary history;
        for (int i = 1; i <= records; ++i) history.insert(QString::number(i), recordText(i));
        defaults.setDictionary("HistoryID", history);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const QByteArray update =
        "UPDATE setting SET value = " + QByteArray::number(counted) + " WHERE key = 'HistoryID'";
    const int rc = sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK);
}

// A count that says more records than the file holds (as a damaged page dropped from a tree
// leaves it) is damage: noticed when the records are read, handled at the next start.
TEST(DefaultsDamage, ACountThatDisagreesWithTheRowsIsDamage)
{
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    ASSERT_NO_FATAL_FAILURE(writeHistoryCounting(path, 300, 305));
    {
        Defaults defaults(path);
        EXPECT_FALSE(defaults.recovery().has_value());
        EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->keys().size(), 300);
    }
    std::optional<Defaults::Recovery> recovery;
    {
        Defaults defaults(path);
        recovery = defaults.recovery();
        ASSERT_TRUE(recovery.has_value());
        EXPECT_EQ(recovery->records, 300);
        EXPECT_EQ(recovery->recordsBefore, 305);
        EXPECT_EQ(defaults.dictionaryForKey("HistoryID")->size(), 300);
    }
    Defaults reopened(path);
    EXPECT_FALSE(reopened.recovery().has_value());
    EXPECT_EQ(reopened.dictionaryForKey("HistoryID")->toMap().size(), 300);
}

}  // namespace

// The marker that asks the next start for a full check is the store's own file: a link planted
// at its name is replaced, and whatever it points to is neither made nor changed.
TEST(DefaultsDamage, TheCheckMarkerIsNeverWrittenThroughALink)
{
    for (const bool targetExists : {false, true}) {
        SCOPED_TRACE(targetExists ? "link to a file" : "dangling link");
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        const QString target = home.file(QStringLiteral("elsewhere.txt"));
        ASSERT_NO_FATAL_FAILURE(writeHistoryCounting(path, 50, 60));
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("kept as it is");
        }
        ASSERT_TRUE(QFile::link(target, path + ".check"));
        {
            // Reading every record meets the count that disagrees: damage, marked for the next
            // start.
            Defaults defaults(path);
            (void)defaults.dictionaryForKey("HistoryID")->toMap();
        }
        const QFileInfo marker(path + ".check");
        EXPECT_FALSE(marker.isSymLink());
        EXPECT_TRUE(marker.isFile());
        if (targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("kept as it is"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        Defaults checked(path);
        EXPECT_TRUE(checked.recovery().has_value());
    }
}

// What the damage message says comes from here: how many records were carried over, and how
// many the damaged file held by its own counts, or nothing when its counts could not be read.
// It never reads as nothing lost when records are gone, and records whose place row was lost
// still go to their dictionary.
TEST(DefaultsDamage, TheRecoveredCountIsSetAgainstWhatTheFileHeld)
{
    constexpr int kHeld = 1000;
    enum class Kind { PlacePage, PlacePageBesideSpacer, SettingPage, RecordRoot, Cut };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"zeroed page of place", Kind::PlacePage},
                 // A purge killed while it rewrote rows leaves its spacer, a row of a space no
                 // dictionary ever has: it holds no record and goes to no dictionary.
                 {"zeroed page of place beside the purge's spacer", Kind::PlacePageBesideSpacer},
                 {"zeroed page of setting holding the history's row", Kind::SettingPage},
                 {"zeroed root page of record", Kind::RecordRoot},
                 {"file cut to 60 %", Kind::Cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        Dictionary history;
        // Beside the spacer the marks are empty: a dictionary of no records takes whatever
        // records are left over, unless they are known to be no dictionary's.
        const Dictionary marks = c.kind == Kind::PlacePageBesideSpacer
                                     ? Dictionary()
                                     : Dictionary(Dictionary::Map{{"3", recordText(3)}});
        const int held = kHeld + marks.size();
        {
            Defaults defaults(path);
            for (int i = 1; i <= kHeld; ++i) history.insert(QString::number(i), recordText(i));
            defaults.setDictionary("HistoryID", history);
            defaults.setDictionary("MarkID", marks);
            defaults.setString("FromLang", "en");
            // Settings enough to fill pages, sorted between the two dictionaries' rows: the
            // history's row and the marks' lie on pages of their own.
            defaults.beginBatch();
            for (int i = 0; i < 3000; ++i)
                defaults.setString(QStringLiteral("I%1").arg(i, 5, 10, QChar(u'0')),
                                   QStringLiteral("a setting of some length, number %1").arg(i));
            defaults.endBatch();
            defaults.synchronize();
        }
        for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        if (c.kind == Kind::PlacePageBesideSpacer) {
            platform::sqlite::Connection db;
            ASSERT_EQ(db.open(QFile::encodeName(path), SQLITE_OPEN_READWRITE), SQLITE_OK);
            const QByteArray insert = "INSERT INTO record(space, name, number, value) VALUES(" +
                                      QByteArray::number(platform::BackgroundPurge::kSpacerSpace) +
                                      ", '', NULL, '" + QByteArray(200, 'x') + "')";
            ASSERT_EQ(db.exec(insert.constData()), SQLITE_OK);
        }
        switch (c.kind) {
        case Kind::PlacePageBesideSpacer:
        case Kind::PlacePage: {
            const auto pages = testsupport::pagesOf(path, QStringLiteral("place"));
            ASSERT_EQ(pages.size(), 1);
            ASSERT_TRUE(testsupport::zeroPage(path, pages.first()));
            break;
        }
        case Kind::SettingPage: {
            // The page of the history's row: its count is lost, the marks' count is not.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            file.close();
            qint64 holding = 0;
            for (const qint64 page : testsupport::pagesOf(path, QStringLiteral("setting")))
                if (content.mid((page - 1) * 8192, 8192).contains("HistoryID")) holding = page;
            ASSERT_GT(holding, 0);
            ASSERT_FALSE(content.mid((holding - 1) * 8192, 8192).contains("MarkID"));
            ASSERT_TRUE(testsupport::zeroPage(path, holding));
            break;
        }
        case Kind::RecordRoot: {
            // Every record lies below it: none is reached through the table.
            const qint64 root = testsupport::queryNumber(
                path, "SELECT pageno FROM dbstat WHERE name = 'record' AND path = '/'");
            ASSERT_GT(root, 1);
            ASSERT_TRUE(testsupport::zeroPage(path, root));
            break;
        }
        case Kind::Cut: {
            QFile file(path);
            ASSERT_TRUE(file.resize(file.size() * 6 / 10));
            break;
        }
        }
        // Found at start, or while reading, and then at the next start.
        std::optional<Defaults::Recovery> recovery;
        for (int start = 0; start < 2 && !recovery; ++start) {
            Defaults defaults(path);
            recovery = defaults.recovery();
            if (!recovery) (void)defaults.dictionaryForKey("HistoryID")->toMap();
        }
        ASSERT_TRUE(recovery.has_value());
        switch (c.kind) {
        case Kind::PlacePage:
        case Kind::PlacePageBesideSpacer:
        case Kind::RecordRoot:
            EXPECT_EQ(recovery->records, held);
            EXPECT_EQ(recovery->recordsBefore, held);
            break;
        case Kind::SettingPage:
            EXPECT_EQ(recovery->records, kHeld + 1);
            EXPECT_EQ(recovery->recordsBefore, 0) << "the counts were lost with their rows";
            break;
        case Kind::Cut:
            EXPECT_GT(recovery->records, 0);
            EXPECT_LT(recovery->records, kHeld + 1);
            EXPECT_TRUE(recovery->recordsBefore == 0 || recovery->recordsBefore == kHeld + 1)
                << recovery->recordsBefore;
            break;
        }
        Defaults reopened(path);
        const Dictionary::Map kept = reopened.dictionaryForKey("HistoryID")->toMap();
        if (c.kind != Kind::Cut) EXPECT_EQ(kept, history.toMap());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            ASSERT_EQ(it.value(), recordText(it.key().toInt())) << it.key().toStdString();
        EXPECT_EQ(reopened.dictionaryForKey("MarkID").value_or(Dictionary()).size() + kept.size(),
                  recovery->records);
        if (c.kind != Kind::Cut)
            EXPECT_EQ(reopened.dictionaryForKey("MarkID").value_or(Dictionary()).toMap(),
                      marks.toMap());
    }
}

// A long record spans pages; a lost last page reads as zeros, and the record would come back
// as a text padded with NUL characters. Such a fragment is neither shown, nor exported, nor
// carried over; the file moved aside keeps it.
TEST(DefaultsDamage, ARecordCutShortIsNeitherShownNorCarriedOver)
{
    constexpr int kRecords = 40;
    const auto longText = [](int i) {
        return QStringLiteral("1+=+%1+=+en+=+zh-CHS+=+").arg(i) +
               QStringLiteral("A long text spread over several pages. 一段很长的文字。")
                   .repeated(300) +
               QStringLiteral("the end of record %1").arg(i);
    };
    enum class Kind { LastPageZeroed, FileCut };
    for (const Kind kind : {Kind::LastPageZeroed, Kind::FileCut}) {
        SCOPED_TRACE(kind == Kind::LastPageZeroed ? "last page zeroed" : "file cut");
        testsupport::TemporaryHome home;
        const QString path = home.file(QStringLiteral("defaults.sqlite"));
        {
            Defaults defaults(path);
            Dictionary history;
            for (int i = 1; i <= kRecords; ++i) history.insert(QString::number(i), longText(i));
            defaults.setDictionary("HistoryID", history);
            defaults.synchronize();
        }
        for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        const int cut = kind == Kind::LastPageZeroed ? 15 : 30;
        if (kind == Kind::LastPageZeroed) {
            ASSERT_TRUE(testsupport::zeroPageHolding(
                path, QStringLiteral("the end of record %1").arg(cut).toUtf8()));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const qint64 at =
                file.readAll().indexOf(QStringLiteral("the end of record %1").arg(cut).toUtf8());
            ASSERT_GT(at, 0);
            ASSERT_TRUE(file.resize(at / 8192 * 8192));
        }

        std::optional<Defaults::Recovery> recovery;
        for (int start = 0; start < 2 && !recovery; ++start) {
            Defaults defaults(path);
            recovery = defaults.recovery();
            if (recovery) break;
            // Not seen at start: the list and the export pass over the fragment.
            const Dictionary history = *defaults.dictionaryForKey("HistoryID");
            EXPECT_FALSE(history.value(QString::number(cut)).has_value());
            auto stream = defaults.openStream(history);
            QString key;
            QString value;
            int streamed = 0;
            while (stream->next(key, value)) {
                ++streamed;
                EXPECT_EQ(value, longText(key.toInt())) << key.toStdString();
            }
            EXPECT_EQ(streamed, kRecords - 1);
        }
        ASSERT_TRUE(recovery.has_value()) << "the fragment is damage, found by the next start";
        EXPECT_LT(recovery->records, kRecords);
        Defaults reopened(path);
        const Dictionary::Map kept = reopened.dictionaryForKey("HistoryID")->toMap();
        EXPECT_FALSE(kept.contains(QString::number(cut)));
        EXPECT_GT(kept.size(), kRecords / 2);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            ASSERT_EQ(it.value(), longText(it.key().toInt())) << it.key().toStdString();
    }
}
