#include "common_action_class.h"

#include <mutex>

#include <QDir>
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
            recreateSharingFolder();
        else
            platform::paths::makeOwnerOnlyPath(sharingFolderPath());
    } else if (QFileInfo(sharingFolderPath()).isDir()) {
        // A folder left wider by an older version becomes owner-only.
        platform::paths::makeOwnerOnlyPath(sharingFolderPath());
    }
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
        const QStringList newest = records->keysByIntegerDescending();
        if (!newest.isEmpty()) next = qMax(next, platform::integerValue(newest.first()) + 1);
    }
    return next;
}

QString CommonActionClass::sharingFolderPath() const
{
    return QDir(mDocuments).filePath(kSharingFolderName);
}

void CommonActionClass::recreateSharingFolder() const
{
    // Whatever lies at the folder's path goes, so the folder starts empty. Failures leave the
    // app running without it; the export reports its own failure later.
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
    mDb = std::make_unique<SqliteDatabase>(mDatabasePath);
    mDb->open();
    if (mDatabasePath.isNull()) return;
    // A damaged file can hold pages that lead back to themselves, and a query over them never
    // ends. The file is small: its structure is checked once, and a damaged one shows nothing.
    auto check = mDb->executeQuery(QStringLiteral("PRAGMA quick_check"));
    if (check && check->next() &&
        check->stringForColumn(QStringLiteral("quick_check")) == QLatin1String("ok"))
        return;
    CONSOLE << "The sentence database" << mDatabasePath << "is damaged; no sentences are shown";
    mDb = std::make_unique<SqliteDatabase>(QString());
    mDb->open();
}

// A NULL text reads as an empty text, so a row with one still shows.
QList<TitleInfo> CommonActionClass::getTypesFromDB() const
{
    QList<TitleInfo> types;
    auto rows = mDb->executeQuery(QStringLiteral("SELECT * FROM Title"));
    while (rows && rows->next()) {
        types.append({QString::number(rows->intForColumn(QStringLiteral("titleid"))),
                      rows->stringForColumn(QStringLiteral("name")),
                      rows->stringForColumn(QStringLiteral("detailinfo"))});
    }
    return types;
}

QList<SubTitleGroup> CommonActionClass::getSentencesWithType(const QVariant& type) const
{
    QList<SubTitleGroup> groups;
    // An id beyond 32 bits wraps the way a 32-bit column id would.
    const auto titleid = static_cast<qint32>(platform::integerValue(type));
    auto rows = mDb->executeQuery(QStringLiteral("SELECT * FROM SubTitle where titleid=?"),
                                  {QVariant::fromValue<qint64>(titleid)});
    while (rows && rows->next()) {
        SubTitleGroup group;
        group.name = rows->stringForColumn(QStringLiteral("name"));
        const qint64 subtitleid = rows->intForColumn(QStringLiteral("subtitleid"));
        auto sentences = mDb->executeQuery(
            QStringLiteral("SELECT * FROM Sentence where subtitleid=?"), {subtitleid});
        while (sentences && sentences->next()) {
            group.sentences.append({sentences->stringForColumn(QStringLiteral("ens")),
                                    sentences->stringForColumn(QStringLiteral("cns"))});
        }
        groups.append(std::move(group));
    }
    return groups;
}
