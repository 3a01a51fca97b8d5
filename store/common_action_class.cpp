#include "common_action_class.h"

#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/core/bundle.h"
#include "platform/core/console.h"
#include "platform/core/paths.h"
#include "platform/core/values.h"
#include "settings_keys.h"

CommonActionClass& CommonActionClass::shareCommonActionClass()
{
    static std::once_flag once;
    static CommonActionClass* instance = nullptr;
    std::call_once(once, [] {
        instance = new CommonActionClass(
            platform::Defaults::standard(), platform::paths::documentsDirectory(),
            platform::Bundle::main().pathForResource(QStringLiteral("dialysentence"),
                                                     QStringLiteral("db")));
    });
    return *instance;
}

CommonActionClass::CommonActionClass(platform::Defaults& defaults, QString documentsDirectory,
                                     QString sentenceDatabasePath)
    : mDefault(defaults),
      mDocuments(std::move(documentsDirectory)),
      mDatabasePath(std::move(sentenceDatabasePath))
{
    if (!mDefault.boolForKey(keys::FirstUse)) {
        writeFirstRunDefaults();
        // Only a real first run empties the folder: a store that starts empty because its file
        // was damaged or could not be used must not cost the user files they exported.
        if (mDefault.fileWasCreated())
            emptySharingFolder();
        else
            platform::paths::makeOwnerOnlyPath(sharingFolderPath());
    } else if (QFileInfo(sharingFolderPath()).isDir()) {
        // A folder left wider by an older version becomes owner-only.
        platform::paths::makeOwnerOnlyPath(sharingFolderPath());
    }
    // A counter behind the newest record (its setting lost or damaged, say) would file the next
    // translation over an old record: it moves past them.
    if (const qint64 next = nextFreeRecordKey();
        mDefault.integerForKey(keys::TotalCount) < next - 1)
        mDefault.setInteger(keys::TotalCount, next);
    m_totalCount = mDefault.integerForKey(keys::TotalCount);
    m_engineList = mDefault.integerForKey(keys::EngineList);
    mDefault.synchronize();
    m_isBackFromHis = false;
    initDatabase();
}

// One transaction: a start killed midway leaves none of them, and the next start runs the
// first-run work again. Only keys that are missing are filled: a store whose flag was lost or
// damaged keeps its history, its marks and its settings.
void CommonActionClass::writeFirstRunDefaults()
{
    const auto fill = [this](const QString& key, const platform::Defaults::Value& value) {
        if (!mDefault.contains(key)) mDefault.setObject(key, value);
    };
    // Records still in the file whose lists lost their settings are shown again: the larger
    // such set is taken for the history, the next for the marks.
    for (const QString& key : {keys::HistoryID, keys::MarkID})
        if (!mDefault.contains(key)) mDefault.adoptUnclaimedRecords(key);
    mDefault.beginBatch();
    mDefault.setBool(keys::FirstUse, true);
    fill(keys::ToLang, keys::defaults::ToLang);
    fill(keys::FromLang, keys::defaults::FromLang);
    fill(keys::EngineList, keys::defaults::EngineList);
    fill(keys::TotalCount, nextFreeRecordKey());
    fill(keys::Background, keys::defaults::Background);
    fill(keys::OCRDelayTime, keys::defaults::OCRDelayTime);
    fill(keys::HistoryID, platform::Dictionary());
    fill(keys::MarkID, platform::Dictionary());
    mDefault.endBatch();
}

// The first counter value no stored record uses: a new record must never land on an old one.
qint64 CommonActionClass::nextFreeRecordKey() const
{
    qint64 next = keys::defaults::TotalCount;
    for (const QString& key : {keys::HistoryID, keys::MarkID}) {
        const std::optional<platform::Dictionary> records = mDefault.dictionaryForKey(key);
        if (!records || records->isEmpty()) continue;
        const QStringList newest = records->keysByIntegerDescending(0, 1);
        if (!newest.isEmpty()) next = qMax(next, platform::integerValue(newest.first()) + 1);
    }
    return next;
}

QString CommonActionClass::sharingFolderPath() const
{
    return QDir(mDocuments).filePath(kSharingFolderName);
}

void CommonActionClass::emptySharingFolder() const
{
    const QString path = sharingFolderPath();
    const QFileInfo existing(path);
    if (existing.isDir() && !existing.isSymLink())
        QDir(path).removeRecursively();
    else if (existing.exists() || existing.isSymLink())
        QFile::remove(path);
    platform::paths::makeOwnerOnlyPath(path);
}

std::optional<platform::Dictionary> CommonActionClass::getHistoryDictionary() const
{
    return mDefault.dictionaryForKey(keys::HistoryID);
}

void CommonActionClass::setHistoryDictionary(const platform::Dictionary& history)
{
    mDefault.setDictionary(keys::HistoryID, history);
}

std::optional<platform::Dictionary> CommonActionClass::getMarkDictionary() const
{
    return mDefault.dictionaryForKey(keys::MarkID);
}

void CommonActionClass::setMarkDictionary(const platform::Dictionary& marks)
{
    mDefault.setDictionary(keys::MarkID, marks);
}

qint64 CommonActionClass::getTotalCount() const { return mDefault.integerForKey(keys::TotalCount); }

void CommonActionClass::setTotalCount(qint64 count)
{
    m_totalCount = count;
    mDefault.setInteger(keys::TotalCount, count);
}

std::optional<platform::Dictionary> CommonActionClass::getBingRecord() const
{
    return mDefault.dictionaryForKey(keys::BingRecord);
}

void CommonActionClass::setBingRecord(const std::optional<platform::Dictionary>& record)
{
    if (record)
        mDefault.setDictionary(keys::BingRecord, *record);
    else
        mDefault.removeObjectForKey(keys::BingRecord);
}

QString CommonActionClass::getFromLanguage() const
{
    return mDefault.stringForKey(keys::FromLang).value_or(QString());
}

void CommonActionClass::setFromLanguage(const QString& code)
{
    mDefault.setString(keys::FromLang, code);
}

QString CommonActionClass::getToLanguage() const
{
    return mDefault.stringForKey(keys::ToLang).value_or(QString());
}

void CommonActionClass::setToLanguage(const QString& code) { mDefault.setString(keys::ToLang, code); }

void CommonActionClass::setEngineOrder(qint64 selection)
{
    m_engineList = selection;
    mDefault.setInteger(keys::EngineList, selection);
}

void CommonActionClass::initDatabase()
{
    if (mDb.isOpen()) return;
    // A null path (the resource is missing) gives an empty database: every list reads empty.
    const int rc = mDatabasePath.isNull()
                       ? mDb.open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
                       : mDb.open(QFile::encodeName(mDatabasePath), SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK) {
        CONSOLE << "sqlite: cannot open" << mDatabasePath << ":" << mDb.error();
        return;
    }
    if (mDatabasePath.isNull()) return;
    // A damaged file can hold pages that lead back to themselves, and a query over them never
    // ends. The file is small: its structure is checked once, and a damaged one shows nothing.
    {
        platform::sqlite::Statement check(mDb, "PRAGMA quick_check");
        if (check && check.step() == SQLITE_ROW && check.text(0) == QLatin1String("ok")) return;
    }
    CONSOLE << "The sentence database" << mDatabasePath << "is damaged; no sentences are shown";
    mDb.close();
    mDb.open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

namespace {

// The rows of a query with one integer argument (or none), read by column name; a failure is
// said on the console and ends the rows.
template <typename Row>
void forEachRow(const platform::sqlite::Connection& db, const char* sql,
                std::optional<qint64> argument, Row&& row)
{
    platform::sqlite::Statement statement(db, sql);
    if (!statement) {
        CONSOLE << "sqlite: cannot prepare" << sql << ":" << statement.error();
        return;
    }
    if (argument) statement.bind(1, *argument);
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) row(statement);
    if (rc != SQLITE_DONE) CONSOLE << "sqlite: step failed:" << statement.error();
}

QString textColumn(const platform::sqlite::Statement& row, const char* name)
{
    const int index = row.columnIndex(name);
    return index < 0 ? QString() : row.text(index);
}

qint32 intColumn(const platform::sqlite::Statement& row, const char* name)
{
    const int index = row.columnIndex(name);
    return index < 0 ? 0 : qint32(row.integer(index));
}

}  // namespace

// A NULL text reads as an empty text, so a row with one still shows.
QList<TitleInfo> CommonActionClass::getTypesFromDB() const
{
    QList<TitleInfo> types;
    forEachRow(mDb, "SELECT * FROM Title", std::nullopt, [&](const auto& row) {
        types.append({QString::number(intColumn(row, "titleid")), textColumn(row, "name"),
                      textColumn(row, "detailinfo")});
    });
    return types;
}

QList<SubTitleGroup> CommonActionClass::getSentencesWithType(const QVariant& type) const
{
    QList<SubTitleGroup> groups;
    // An id beyond 32 bits wraps the way a 32-bit column id would.
    const auto titleid = static_cast<qint32>(platform::integerValue(type));
    forEachRow(mDb, "SELECT * FROM SubTitle where titleid=?", titleid, [&](const auto& row) {
        SubTitleGroup group;
        group.name = textColumn(row, "name");
        forEachRow(
            mDb, "SELECT * FROM Sentence where subtitleid=?", intColumn(row, "subtitleid"),
            [&](const auto& sentence) {
                group.sentences.append({textColumn(sentence, "ens"), textColumn(sentence, "cns")});
            });
        groups.append(std::move(group));
    });
    return groups;
}
