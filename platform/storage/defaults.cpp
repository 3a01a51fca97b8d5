#include "platform/storage/defaults.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/core/console.h"
#include "platform/core/paths.h"
#include "platform/core/single_instance.h"
#include "platform/core/values.h"
#include "platform/storage/background_purge.h"
#include "platform/storage/defaults_salvage.h"
#include "platform/storage/defaults_schema.h"
#include "platform/storage/sqlite.h"

namespace platform {

using namespace defaults_schema;

namespace {

const char* const kSideFiles[] = {"", "-wal", "-shm"};

// Steps a read to its end, handing each row to `take`, and leaves the statement reset so that it
// holds no lock. Returns SQLITE_DONE, or the failing step's code with its text in `why` (read
// before the reset, which would clear it).
template <typename Take>
int readEveryRow(sqlite::Statement& read, QString& why, Take take)
{
    int rc;
    while ((rc = read.step()) == SQLITE_ROW) take(read);
    why = read.error();
    read.reset();
    return rc;
}

// Marks a file SQLite found damaged while the app ran; the next start checks it in full.
QString checkMarkerPath(const QString& path)
{
    return path + QStringLiteral(".check");
}

// Whether the check marker of `path` is there: a regular file of that name, never a link.
bool hasCheckMarker(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(checkMarkerPath(path)).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

// Leaves the check marker of `path`: an empty regular file, owner-only, made without following a
// link (whatever lies at its name that is not a regular file is removed, never what it points
// to).
enum class Marker { Placed, AlreadyThere, NotMade };
Marker placeCheckMarker(const QString& path)
{
    const QByteArray marker = QFile::encodeName(checkMarkerPath(path));
    if (hasCheckMarker(path)) return Marker::AlreadyThere;
    ::unlink(marker.constData());
    const int fd =
        ::open(marker.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Marker::NotMade;
    ::close(fd);
    return Marker::Placed;
}

// Makes the store's file, owner-only, when there is none: SQLite gives the side files the mode
// of the main file. True when this call made it.
bool createOwnerOnly(const QString& path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void bindNumber(sqlite::Statement& statement, int index, const QString& name)
{
    if (const auto number = integerKey(name))
        statement.bind(index, *number);
    else
        statement.bindNull(index);
}

}  // namespace

bool DictionaryStream::nextValueUtf8(QByteArray& value)
{
    QString key;
    QString text;
    if (!next(key, text)) return false;
    value = text.toUtf8();
    return true;
}

namespace {

// A stream over a copy in memory.
class CopyStream final : public DictionaryStream {
public:
    explicit CopyStream(const Dictionary& dictionary)
        : mKeys(dictionary.keysByIntegerDescending()), mEntries(dictionary.toMap())
    {
    }
    qsizetype size() const override { return mKeys.size(); }
    bool next(QString& key, QString& value) override
    {
        while (mNext < mKeys.size()) {
            key = mKeys.at(mNext++);
            if (const auto it = mEntries.constFind(key); it != mEntries.cend()) {
                value = *it;
                return true;
            }
        }
        return false;
    }
    QString error() const override { return {}; }

private:
    QStringList mKeys;
    Dictionary::Map mEntries;
    qsizetype mNext = 0;
};

// A stream over the file: a read transaction of its own connection, begun when the stream is
// opened, so that it reads the file as it was then, whatever is written meanwhile.
class FileStream final : public DictionaryStream {
public:
    FileStream(const QString& path, qint64 space, qsizetype size) : mPath(path), mSize(size)
    {
        if (mDb.open(QFile::encodeName(path), SQLITE_OPEN_READONLY) != SQLITE_OK) {
            mError = mDb.error();
            return;
        }
        mDb.setBusyTimeout(2000);
        if (mDb.exec("BEGIN") != SQLITE_OK) {
            mError = mDb.error();
            return;
        }
        mRows = sqlite::Statement(mDb,
                                  "SELECT name, value FROM record WHERE space = ?1"
                                  " ORDER BY number DESC, name");
        if (!mRows) {
            mError = mRows.error();
            return;
        }
        mRows.bind(1, space);
        // The first step starts the read: from here on the stream sees this moment's file.
        mLast = mRows.step();
        mPrimed = true;
    }
    qsizetype size() const override { return mSize; }
    bool next(QString& key, QString& value) override
    {
        if (!step()) return false;
        key = mRows.text(0);
        value = mRows.text(1);
        return true;
    }
    bool nextValueUtf8(QByteArray& value) override
    {
        if (!step()) return false;
        // Copied into the caller's buffer, which keeps its room from row to row.
        const QByteArrayView bytes = mRows.utf8(1);
        value.resize(bytes.size());
        if (!bytes.isEmpty()) std::memcpy(value.data(), bytes.data(), size_t(bytes.size()));
        return true;
    }
    QString error() const override { return mError; }

private:
    // Moves to the next whole row; false at the end or on failure, which ends the read. Damage
    // met (a failing read, a record cut short, which is passed over) asks the next start for
    // a full check.
    bool step()
    {
        if (!mRows) return false;
        int rc = mPrimed ? mLast : mRows.step();
        mPrimed = false;
        while (rc == SQLITE_ROW && isFragment(mRows.utf8(1))) {
            placeCheckMarker(mPath);
            rc = mRows.step();
        }
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) mError = mRows.error();
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB) placeCheckMarker(mPath);
        mRows = sqlite::Statement();
        mDb.exec("COMMIT");
        return false;
    }

    QString mPath;
    sqlite::Connection mDb;
    sqlite::Statement mRows;
    qsizetype mSize;
    int mLast = SQLITE_DONE;
    bool mPrimed = false;
    QString mError;
};

}  // namespace

// What one flush changed: places moved or gone, and the old values of single entries,
// applied to the state in memory once the transaction has committed.
struct Defaults::Written {
    QHash<QString, std::optional<Place>> places;
    QList<std::pair<qint64, std::pair<QString, std::optional<QString>>>> olds;
    bool dropped = false;
};

Defaults& Defaults::standard()
{
    const QString path = QDir(paths::dataDirectory()).filePath(QStringLiteral("defaults.sqlite"));
    // Two writers on one file mix their records: a process without its folder's lock keeps
    // nothing rather than open the file.
    static Defaults instance = dataFolderRefusal().isEmpty()
                                   ? Defaults(path)
                                   : Defaults(path, KeepNothing{dataFolderRefusal()});
    return instance;
}

Defaults::Defaults(QString filePath, const KeepNothing& reason)
    : mPath(std::move(filePath)), mOpenError(reason.why), mBusyTimeoutMs(2000)
{
    mStatus = Status::Unavailable;
    CONSOLE << "defaults: the store" << mPath << "is not opened (" << reason.why
            << "); nothing will be kept in this session";
}

Defaults::Defaults(QString filePath, int busyTimeoutMs)
    : mPath(std::move(filePath)), mBusyTimeoutMs(busyTimeoutMs)
{
    // A folder made here is the store's own: owner-only, like the file. One that exists is
    // the caller's and is left as it is.
    const QString folder = QFileInfo(mPath).absolutePath();
    if (!QFileInfo::exists(folder)) paths::makeOwnerOnlyPath(folder);
    mCreated = createOwnerOnly(mPath);
    const QByteArray native = QFile::encodeName(mPath);
    for (const char* suffix : kSideFiles) {
        const QByteArray side = native + suffix;
        struct stat info {};
        if (::lstat(side.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & 0077) != 0)
            ::chmod(side.constData(), info.st_mode & 0700);
    }

    OpenResult result = open(false);
    if (result == OpenResult::Ok) result = load();
    if (result == OpenResult::Damaged) {
        forgetLoadedState();
        QString aside;
        if (moveDamagedFileAside(mOpenError, aside)) {
            result = open(false);
            if (result == OpenResult::Ok) result = load();
            if (result == OpenResult::Ok) carryOverFrom(aside);
        } else {
            result = OpenResult::Failed;
        }
    }
    if (result == OpenResult::ReadOnly || result == OpenResult::Failed) {
        // Perhaps it can still be read: show what it holds, write nothing.
        const QString why = mOpenError;
        forgetLoadedState();
        mReadOnly = true;
        auto readable = [this](bool immutable) {
            mImmutable = immutable;
            forgetLoadedState();
            return open(true) == OpenResult::Ok && load() == OpenResult::Ok;
        };
        // Without write access to its folder SQLite cannot share the log's index; reading the
        // file as it stands is then the only way to show what it holds.
        if (readable(false) || readable(true)) {
            mStatus = Status::ReadOnly;
            CONSOLE << "defaults: the store" << mPath << "cannot be written (" << why
                    << "); it is used read-only and nothing new will be kept";
            return;
        }
        mReadOnly = false;
        mOpenError = why;
        result = OpenResult::Failed;
    }
    if (result == OpenResult::Ok) {
        checkWritable();
        if (mStatus == Status::Ready) writeRepairs();
        return;
    }

    // Locked or unusable: leave the file alone and run in memory. Nothing is ever written back
    // from this session, because what it holds did not come from the file.
    closeDatabase();
    forgetLoadedState();
    mStatus = result == OpenResult::Busy ? Status::InUse : Status::Unavailable;
    CONSOLE << "defaults: the store" << mPath
            << (result == OpenResult::Busy ? "is in use by another program ("
                                           : "cannot be opened (")
            << mOpenError << "); it was left as it is and nothing will be kept in this session";
}

// Takes the write lock and lets it go at once, so that a file another program keeps locked
// for writing is reported at start rather than at the first save.
void Defaults::checkWritable()
{
    const BackgroundPurge::AppWrite writing(mPurge.get());
    const int rc = mDb->exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
        mDb->exec("ROLLBACK");
        return;
    }
    const QString why = mDb->error();
    const OpenResult kind = classify(rc);
    if (kind != OpenResult::Busy && kind != OpenResult::ReadOnly) return;
    mStatus = kind == OpenResult::Busy ? Status::InUse : Status::ReadOnly;
    if (kind == OpenResult::Busy) setBusyLimit(50);
    CONSOLE << "defaults: the store" << mPath
            << (kind == OpenResult::Busy ? "is being written by another program ("
                                         : "cannot be written (")
            << why << "); changes are kept in memory until they can be written";
}

void Defaults::forgetLoadedState()
{
    mValues.clear();
    mPlaces.clear();
    mRepairs.clear();
    mPending.clear();
    mLastSpace = 0;
}

Defaults::~Defaults()
{
    // Nobody is left to tell on screen.
    mWriteStateObserver = nullptr;
    mDamageObserver = nullptr;
    mClosing = true;
    synchronize();
    if (!mPending.isEmpty())
        CONSOLE << "defaults:" << mPending.size() << "changed values could not be written to"
                << mPath << "and are lost";
    // Copies handed out that outlive the store keep their content.
    mValues.clear();
    freezeSources();
    closeDatabase();
}

void Defaults::freezeSources()
{
    for (const auto& weak : std::as_const(mSources))
        if (const auto source = weak.lock()) source->freeze();
    mSources.clear();
}

void Defaults::setBusyLimit(int ms)
{
    if (mDb) mDb->setBusyTimeout(ms);
}

Defaults::OpenResult Defaults::failed(int rc, const QString& why)
{
    mOpenError = why.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : why;
    return classify(rc);
}

Defaults::OpenResult Defaults::classify(int rc) const
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return OpenResult::Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return OpenResult::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenResult::Busy;
    case SQLITE_READONLY:
        return OpenResult::ReadOnly;
    default:
        return OpenResult::Failed;
    }
}

Defaults::OpenResult Defaults::open(bool readOnly)
{
    closeDatabase();
    // SQLite would take a file of text for an empty database only after reading it; a header
    // check is free and catches a file that is plainly not a database.
    {
        QFile file(mPath);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            const QByteArray header = file.read(16);
            if (header != QByteArray("SQLite format 3\0", 16)) {
                mOpenError = QStringLiteral("the file does not start like a database");
                return OpenResult::Damaged;
            }
        }
    }
    mDb = std::make_unique<sqlite::Connection>();
    // Never through a link at its name: what it points to is not the app's to write.
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOFOLLOW;
    QByteArray name = QFile::encodeName(mPath);
    if (readOnly && mImmutable) name = QUrl::fromLocalFile(mPath).toEncoded() + "?immutable=1";
    int rc = mDb->open(name, mImmutable && readOnly ? flags | SQLITE_OPEN_URI : flags);
    if (rc != SQLITE_OK) {
        const QString why = mDb->error();
        mDb.reset();
        return failed(rc == SQLITE_CANTOPEN ? SQLITE_ERROR : rc, why);
    }
    // Another program's lock: SQLite's own waiting. The store's own background work never
    // meets the app's writes on the lock (see BackgroundPurge).
    setBusyLimit(mBusyTimeoutMs);
    if (!readOnly) {
        if (sqlite3_db_readonly(mDb->handle(), "main") == 1) {
            mOpenError = QStringLiteral("the file is read-only");
            return OpenResult::ReadOnly;
        }
        // A new file takes 8 KB pages: records of 1 to 2 KB then fill their pages (1.16 times
        // the data, against 1.38 with 4 KB pages), and a save still writes few bytes. A file
        // that exists keeps its page size. A new file gives its free pages back in steps (the
        // background purge takes them); one of an earlier release is carried over by `prepare`
        // (on a file that exists the setting takes the write lock, which another may hold).
        const bool empty = [this] {
            sqlite::Statement pages(*mDb, "PRAGMA page_count");
            return pages.step() == SQLITE_ROW && pages.integer(0) == 0;
        }();
        // The page size first: setting auto-vacuum makes the file.
        const char* const settings[] = {"PRAGMA page_size=8192", "PRAGMA auto_vacuum=INCREMENTAL",
                                        "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"};
        for (const char* sql : settings) {
            if (sql == settings[1] && !empty) continue;
            if ((rc = mDb->exec(sql)) != SQLITE_OK) return failed(rc, mDb->error());
        }
        if ((rc = BackgroundPurge::configure(*mDb)) != SQLITE_OK) return failed(rc, mDb->error());
        QString why;
        if ((rc = prepare(*mDb, why)) != SQLITE_OK) return failed(rc, why);
    } else {
        QString why;
        if ((rc = prepareReadOnly(*mDb, why)) != SQLITE_OK) return failed(rc, why);
    }

    // A damage noticed while the app last ran is checked in full, once.
    const QString marker = checkMarkerPath(mPath);
    if (hasCheckMarker(mPath)) {
        sqlite::Statement check(*mDb, "PRAGMA quick_check");
        rc = check.step();
        if (rc == SQLITE_ROW && check.text(0) != QLatin1String("ok")) {
            mOpenError = QStringLiteral("the integrity check failed: ") + check.text(0);
            return OpenResult::Damaged;
        }
        if (rc != SQLITE_ROW) return failed(rc, check.error());
        // A count that disagrees with the rows that can be read is damage too.
        sqlite::Statement counts(*mDb,
                                 "SELECT s.key, s.value, (SELECT count(*) FROM record r"
                                 " WHERE r.space = p.space) FROM setting s JOIN place p"
                                 " ON p.key = s.key WHERE s.kind = 4");
        while ((rc = counts.step()) == SQLITE_ROW) {
            if (counts.integer(1) != counts.integer(2)) {
                mOpenError = QStringLiteral("%1 counts %2 records, the file holds %3")
                                 .arg(counts.text(0))
                                 .arg(counts.integer(1))
                                 .arg(counts.integer(2));
                return OpenResult::Damaged;
            }
        }
        if (counts && rc != SQLITE_DONE) return failed(rc, counts.error());
        // So is a record cut short, which SQLite's own check does not see.
        sqlite::Statement cut(
            *mDb,
            "SELECT name FROM record WHERE substr(CAST(value AS BLOB), -1) = x'00'"
            " LIMIT 1");
        if ((rc = cut.step()) == SQLITE_ROW) {
            mOpenError = QStringLiteral("the record %1 was cut short").arg(cut.text(0));
            return OpenResult::Damaged;
        }
        if (cut && rc != SQLITE_DONE) return failed(rc, cut.error());
        if (!readOnly) QFile::remove(marker);
    }

    mStatements = std::make_unique<Statements>(*mDb);
    if (!mStatements->ok(!readOnly)) {
        sqlite::Statement probe(*mDb, "SELECT 1 FROM record, place, setting LIMIT 1");
        const int code = sqlite3_extended_errcode(mDb->handle());
        return failed(code == SQLITE_OK ? SQLITE_ERROR : code, probe.error());
    }
    mPinned = std::make_shared<PinnedSpaces>();
    if (!readOnly) {
        mPurge = std::make_unique<BackgroundPurge>(QFile::encodeName(mPath), mPinned);
        // A copy let go of frees its old space for the purge.
        BackgroundPurge* purge = mPurge.get();
        mPinned->setOnReleased([purge] { purge->request(true); });
        sqlite3_wal_hook(mDb->handle(), &BackgroundPurge::onCommit, mPurge.get());
        if (BackgroundPurge::hasWork(*mDb)) mPurge->request(true);
    }
    return OpenResult::Ok;
}

Defaults::OpenResult Defaults::load()
{
    QHash<QString, qint64> spaces;
    QHash<QString, qint64> placeless;  // dictionaries that count entries but have no place
    {
        sqlite::Statement places(*mDb, "SELECT key, space FROM place");
        int rc;
        while ((rc = places.step()) == SQLITE_ROW) spaces.insert(places.text(0), places.integer(1));
        if (rc != SQLITE_DONE) return failed(rc, places.error());
        // Records whose place was lost still hold their space: a new space never lands on them.
        sqlite::Statement last(*mDb,
                               "SELECT max(coalesce((SELECT max(space) FROM place), 0),"
                               " coalesce((SELECT max(space) FROM dropped), 0),"
                               " coalesce((SELECT max(space) FROM record), 0))");
        if ((rc = last.step()) != SQLITE_ROW) return failed(rc, last.error());
        mLastSpace = last.integer(0);
    }
    sqlite::Statement settings(*mDb, "SELECT key, kind, value FROM setting");
    if (!settings) return failed(sqlite3_extended_errcode(mDb->handle()), settings.error());
    int rc;
    while ((rc = settings.step()) == SQLITE_ROW) {
        const QString key = settings.text(0);
        switch (settings.integer(1)) {
        case KindText:
            mValues.insert(key, settings.text(2));
            break;
        case KindInteger:
            mValues.insert(key, settings.integer(2));
            break;
        case KindBool:
            mValues.insert(key, settings.integer(2) != 0);
            break;
        case KindDictionary: {
            const auto space = spaces.constFind(key);
            if (space == spaces.cend() && !settings.isNull(2) && settings.integer(2) > 0) {
                // Counted entries without a place: the place row was lost; taken up below.
                placeless.insert(key, settings.integer(2));
                mValues.insert(key, Dictionary());
                break;
            }
            if (space == spaces.cend()) {
                // A dictionary without a place has no entries.
                mValues.insert(key, Dictionary());
                break;
            }
            Place place{*space, qsizetype(settings.integer(2))};
            if (settings.isNull(2)) {
                // Only a file of an earlier version read without carrying it over has no count.
                sqlite::Statement count(*mDb, "SELECT count(*) FROM record WHERE space = ?1");
                count.bind(1, place.space);
                if ((rc = count.step()) != SQLITE_ROW) return failed(rc, count.error());
                place.count = count.integer(0);
            }
            mPlaces.insert(key, place);
            mValues.insert(key, Dictionary(newSource(place.space, place.count)));
            break;
        }
        default:
            CONSOLE << "defaults: ignoring" << key << "of unknown kind";
        }
    }
    if (rc != SQLITE_DONE) return failed(rc, settings.error());
    settings = sqlite::Statement();

    // A place whose setting row was lost still names its dictionary: its records are shown.
    for (auto it = spaces.cbegin(); it != spaces.cend(); ++it) {
        if (mValues.contains(it.key())) continue;
        const qsizetype count = countRecords(it.value());
        if (count < 0)
            return failed(SQLITE_CORRUPT, QStringLiteral("the records could not be counted"));
        mRepairs.insert(it.key(), Place{it.value(), count});
    }
    // Dictionaries that lost their place take up the spaces no place names, the one whose size
    // is theirs first, then the largest.
    if (!placeless.isEmpty()) {
        QList<Place> unclaimed = unclaimedSpaces();
        QStringList keys = placeless.keys();
        std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
            return placeless.value(a) > placeless.value(b);
        });
        for (const QString& key : std::as_const(keys)) {
            if (unclaimed.isEmpty()) break;
            qsizetype pick = 0;
            for (qsizetype i = 0; i < unclaimed.size(); ++i)
                if (unclaimed.at(i).count == placeless.value(key)) pick = i;
            mRepairs.insert(key, unclaimed.takeAt(pick));
        }
    }
    for (auto it = mRepairs.cbegin(); it != mRepairs.cend(); ++it) {
        CONSOLE << "defaults: the rows that file" << it.key() << "were lost;" << it->count
                << "records found in the file are kept under it";
        mPlaces.insert(it.key(), *it);
        mValues.insert(it.key(), Dictionary(newSource(it->space, it->count)));
    }
    return OpenResult::Ok;
}

qsizetype Defaults::countRecords(qint64 space) const
{
    sqlite::Statement count(*mDb, "SELECT count(*) FROM record WHERE space = ?1");
    count.bind(1, space);
    return count.step() == SQLITE_ROW ? qsizetype(count.integer(0)) : -1;
}

// Spaces with records that neither a place nor the purge's list names, largest first (spaces
// below zero hold the purge's own spacer, never a record). Only
// damage or a hand on the file leaves such records; reading them walks the whole index.
QList<Defaults::Place> Defaults::unclaimedSpaces() const
{
    QList<Place> found;
    if (!mDb) return found;
    sqlite::Statement read(*mDb,
                           "SELECT space, count(*) FROM record WHERE space >= 0 AND space NOT IN"
                           " (SELECT space FROM place) AND space NOT IN (SELECT space FROM dropped)"
                           " GROUP BY space ORDER BY count(*) DESC, space DESC");
    while (read.step() == SQLITE_ROW) {
        const qint64 space = read.integer(0);
        bool taken = false;
        for (const Place& place : std::as_const(mPlaces)) taken = taken || place.space == space;
        for (const Place& place : std::as_const(mRepairs)) taken = taken || place.space == space;
        if (!taken) found.append(Place{space, qsizetype(read.integer(1))});
    }
    return found;
}

bool Defaults::adoptUnclaimedRecords(const QString& key)
{
    if (!mDb || mReadOnly || mValues.contains(key)) return false;
    const QList<Place> unclaimed = unclaimedSpaces();
    if (unclaimed.isEmpty()) return false;
    mRepairs.insert(key, unclaimed.first());
    mPlaces.insert(key, unclaimed.first());
    mValues.insert(key, Dictionary(newSource(unclaimed.first().space, unclaimed.first().count)));
    CONSOLE << "defaults:" << unclaimed.first().count << "records without a dictionary are kept"
            << "under" << key;
    writeRepairs();
    return true;
}

// Writes the place and setting rows of the dictionaries taken up at load, so that the next
// start finds them as any other. A failure costs nothing: the next start takes them up again.
void Defaults::writeRepairs()
{
    if (mRepairs.isEmpty() || !mDb || mReadOnly) return;
    const BackgroundPurge::AppWrite writing(mPurge.get());
    if (mDb->exec("BEGIN IMMEDIATE") != SQLITE_OK) return;
    bool ok = true;
    for (auto it = mRepairs.cbegin(); it != mRepairs.cend() && ok; ++it) {
        mStatements->putPlace.bind(1, it.key());
        mStatements->putPlace.bind(2, it->space);
        mStatements->putSetting.bind(1, it.key());
        mStatements->putSetting.bind(2, qint64(KindDictionary));
        mStatements->putSetting.bind(3, qint64(it->count));
        ok = mStatements->putPlace.run() == SQLITE_DONE &&
             mStatements->putSetting.run() == SQLITE_DONE;
    }
    if (ok && mDb->exec("COMMIT") == SQLITE_OK)
        mRepairs.clear();
    else
        mDb->exec("ROLLBACK");
}

std::shared_ptr<DiskSource> Defaults::newSource(qint64 space, qsizetype count)
{
    const SpaceReads* reads = this;
    auto source = std::make_shared<DiskSource>(reads, space, count, mPinned);
    mSources.removeIf([](const std::weak_ptr<DiskSource>& weak) { return weak.expired(); });
    mSources.append(source);
    return source;
}

bool Defaults::moveDamagedFileAside(const QString& why, QString& aside)
{
    closeDatabase();
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    aside = mPath + QStringLiteral(".damaged-") + stamp;
    bool moved = true;
    for (const char* suffix : kSideFiles) {
        const QString from = mPath + QLatin1String(suffix);
        if (QFile::exists(from) && !QFile::rename(from, aside + QLatin1String(suffix))) {
            moved = false;
            CONSOLE << "defaults: could not move" << from << "to" << aside + QLatin1String(suffix);
        }
    }
    if (!moved) {
        CONSOLE << "defaults: the store" << mPath << "is damaged (" << why
                << ") and could not be moved aside; it was left as it is";
        return false;
    }
    QFile::remove(checkMarkerPath(mPath));
    CONSOLE << "defaults: the store" << mPath << "is damaged (" << why << "); it was moved to"
            << aside << "; what can still be read from it is carried over";
    // The new file is made owner-only like the first one.
    createOwnerOnly(mPath);
    return true;
}

void Defaults::carryOverFrom(const QString& damaged)
{
    const defaults_salvage::Salvaged salvaged = defaults_salvage::salvage(damaged);
    Recovery recovery;
    recovery.damagedFile = damaged;
    recovery.records = salvaged.records;
    recovery.recordsBefore = salvaged.claimed;
    // One transaction: a crash in between leaves the new store empty and the damaged file
    // where it is.
    beginBatch();
    for (auto it = salvaged.values.cbegin(); it != salvaged.values.cend(); ++it) {
        if (const auto* map = std::get_if<Dictionary::Map>(&*it)) {
            setObject(it.key(), Dictionary(*map));
        } else {
            ++recovery.settings;
            std::visit(
                [&](const auto& value) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(value)>, Dictionary::Map>)
                        setObject(it.key(), value);
                },
                *it);
        }
    }
    endBatch();
    CONSOLE << "defaults: carried over" << recovery.settings << "settings and" << recovery.records
            << "of" << recovery.recordsBefore << "records from" << damaged;
    mRecovery = recovery;
}

void Defaults::closeDatabase()
{
    if (mDb && mDb->isOpen()) sqlite3_wal_hook(mDb->handle(), nullptr, nullptr);
    if (mPinned) mPinned->setOnReleased(nullptr);
    mPurge.reset();
    mStatements.reset();
    mDb.reset();
}

std::optional<Defaults::Value> Defaults::objectForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    return *it;
}

std::optional<QString> Defaults::stringForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*it)) return *text;
    if (const auto* number = std::get_if<qint64>(&*it)) return QString::number(*number);
    return std::nullopt;
}

std::optional<Dictionary> Defaults::dictionaryForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return std::nullopt;
    if (const auto* dictionary = std::get_if<Dictionary>(&*it)) return *dictionary;
    return std::nullopt;
}

qint64 Defaults::integerForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return 0;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag ? 1 : 0;
    if (const auto* text = std::get_if<QString>(&*it)) return integerValue(*text);
    return 0;
}

bool Defaults::boolForKey(const QString& key) const
{
    const auto it = mValues.constFind(key);
    if (it == mValues.cend()) return false;
    if (const auto* flag = std::get_if<bool>(&*it)) return *flag;
    if (const auto* number = std::get_if<qint64>(&*it)) return *number != 0;
    if (const auto* text = std::get_if<QString>(&*it)) {
        const QString trimmed = text->trimmed();
        if (trimmed.isEmpty()) return false;
        const QChar first = trimmed.at(0);
        return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
               integerValue(trimmed) != 0;
    }
    return false;
}

void Defaults::recordPending(const QString& key, const Value* before, const Value* after)
{
    if (mObserver) mObserver(key);
    Pending& pending = mPending[key];
    if (pending.whole) return;
    const auto* older = before ? std::get_if<Dictionary>(before) : nullptr;
    const auto* newer = after ? std::get_if<Dictionary>(after) : nullptr;
    if (older && newer && mPlaces.contains(key)) {
        if (const auto changes = newer->changesSince(*older)) {
            for (const auto& [name, entry] : *changes) pending.entries.insert(name, entry);
            return;
        }
    }
    pending.whole = true;
    pending.entries.clear();
}

void Defaults::setObject(const QString& key, const Value& value)
{
    const auto previous = mValues.constFind(key);
    recordPending(key, previous == mValues.cend() ? nullptr : &*previous, &value);
    auto held = mValues.insert(key, value);
    // Without a file the held copy never gets a fresh base; keep its overlay small so that the
    // copies handed out stay cheap.
    if (auto* dictionary = std::get_if<Dictionary>(&*held);
        dictionary && !mDb && dictionary->overlaySize() > 512)
        dictionary->compact();
    if (mBatchDepth == 0) flush();
}

void Defaults::removeObjectForKey(const QString& key)
{
    if (!mValues.contains(key)) return;
    recordPending(key, nullptr, nullptr);
    mValues.remove(key);
    if (mBatchDepth == 0) flush();
}

bool Defaults::endBatch()
{
    if (mBatchDepth > 0) --mBatchDepth;
    return mBatchDepth > 0 || flush();
}

// Runs one statement of a write; on failure keeps SQLite's text for it.
#define WRITE_OR_FAIL(statement)           \
    do {                                   \
        const int rc_ = (statement).run(); \
        if (rc_ != SQLITE_DONE) {          \
            why = (statement).error();     \
            return rc_;                    \
        }                                  \
    } while (false)

int Defaults::writePending(Written& written, QString& why)
{
    Statements& s = *mStatements;
    const auto bindInsert = [&s](qint64 space, const QString& name, const QString& value) {
        s.insertRecord.bind(1, space);
        s.insertRecord.bind(2, name);
        bindNumber(s.insertRecord, 3, name);
        s.insertRecord.bind(4, value);
    };
    qint64 nextSpace = mLastSpace;
    // Each key is pending once, so the places in memory are the ones the file holds before
    // this flush.
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) {
        const QString& key = it.key();
        const auto value = mValues.constFind(key);
        const auto* dictionary =
            value == mValues.cend() ? nullptr : std::get_if<Dictionary>(&*value);
        // Single entries are only ever pending for a dictionary held now.
        if (!it->whole && !dictionary) continue;
        const auto current = mPlaces.constFind(key);
        std::optional<Place> place =
            current == mPlaces.cend() ? std::nullopt : std::optional<Place>(*current);
        qsizetype count = 0;  // a dictionary's entries once written
        if (it->whole) {
            // A dictionary's old entries go with their space, deleted in the background; a
            // plain value has no entries and costs its one row.
            if (place) {
                s.dropSpace.bind(1, place->space);
                WRITE_OR_FAIL(s.dropSpace);
                s.dropPlace.bind(1, key);
                WRITE_OR_FAIL(s.dropPlace);
                written.places.insert(key, std::nullopt);
                written.dropped = true;
            }
            if (value == mValues.cend()) {
                s.dropSetting.bind(1, key);
                WRITE_OR_FAIL(s.dropSetting);
                continue;
            }
            if (dictionary) {
                const Dictionary::Map entries = dictionary->toMap();
                if (!entries.isEmpty()) {
                    const qint64 space = ++nextSpace;
                    s.putPlace.bind(1, key);
                    s.putPlace.bind(2, space);
                    WRITE_OR_FAIL(s.putPlace);
                    for (auto e = entries.cbegin(); e != entries.cend(); ++e) {
                        bindInsert(space, e.key(), e.value());
                        WRITE_OR_FAIL(s.insertRecord);
                    }
                    written.places.insert(key, Place{space, entries.size()});
                }
                count = entries.size();
            }
        } else {
            if (!place) {
                // No space of its own yet: the entries start one.
                place = Place{++nextSpace, 0};
                s.putPlace.bind(1, key);
                s.putPlace.bind(2, place->space);
                WRITE_OR_FAIL(s.putPlace);
            }
            for (auto e = it->entries.cbegin(); e != it->entries.cend(); ++e) {
                const auto found = findRecord(place->space, e.key());
                const std::optional<QString> old =
                    found ? std::optional<QString>(found->second) : std::nullopt;
                if (e.value() && found) {
                    s.updateRecord.bind(1, found->first);
                    s.updateRecord.bind(2, *e.value());
                    WRITE_OR_FAIL(s.updateRecord);
                } else if (e.value()) {
                    bindInsert(place->space, e.key(), *e.value());
                    WRITE_OR_FAIL(s.insertRecord);
                    ++place->count;
                } else if (found) {
                    s.dropRecord.bind(1, found->first);
                    WRITE_OR_FAIL(s.dropRecord);
                    --place->count;
                }
                if (old != e.value()) written.olds.append({place->space, {e.key(), old}});
            }
            written.places.insert(key, place);
            count = place->count;
        }
        s.putSetting.bind(1, key);
        if (const auto* text = std::get_if<QString>(&*value)) {
            s.putSetting.bind(2, qint64(KindText));
            s.putSetting.bind(3, *text);
        } else if (const auto* number = std::get_if<qint64>(&*value)) {
            s.putSetting.bind(2, qint64(KindInteger));
            s.putSetting.bind(3, *number);
        } else if (const auto* flag = std::get_if<bool>(&*value)) {
            s.putSetting.bind(2, qint64(KindBool));
            s.putSetting.bind(3, qint64(*flag ? 1 : 0));
        } else {
            s.putSetting.bind(2, qint64(KindDictionary));
            s.putSetting.bind(3, qint64(count));
        }
        WRITE_OR_FAIL(s.putSetting);
    }
    return SQLITE_OK;
}

#undef WRITE_OR_FAIL

bool Defaults::flush()
{
    if (mPending.isEmpty()) return true;
    if (!mDb || mReadOnly) return false;

    // While the app writes, the background purge starts no chunk of its own.
    const BackgroundPurge::AppWrite writing(mPurge.get());
    int rc = mDb->exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        noteWriteFailure(rc, mPending.firstKey(), mDb->error());
        return false;
    }
    Written written;
    QString why;
    rc = writePending(written, why);
    if (rc == SQLITE_OK && (rc = mDb->exec("COMMIT")) != SQLITE_OK) why = mDb->error();
    if (rc != SQLITE_OK) {
        // The text is SQLite's for the statement that failed, taken before the rollback.
        mDb->exec("ROLLBACK");
        noteWriteFailure(rc, mPending.firstKey(), why);
        return false;
    }

    for (auto it = written.places.cbegin(); it != written.places.cend(); ++it) {
        if (it.value()) {
            mPlaces.insert(it.key(), *it.value());
            mLastSpace = std::max(mLastSpace, it.value()->space);
        } else {
            mPlaces.remove(it.key());
        }
    }
    if (written.dropped && mPurge) mPurge->request(true);
    for (const auto& [space, change] : written.olds) {
        for (const auto& weak : std::as_const(mSources)) {
            const auto source = weak.lock();
            if (source && source->space() == space) source->recordOld(change.first, change.second);
        }
    }
    for (auto it = mPending.cbegin(); it != mPending.cend(); ++it) {
        const auto value = mValues.find(it.key());
        if (value == mValues.end() || !std::holds_alternative<Dictionary>(*value)) continue;
        const auto place = mPlaces.constFind(it.key());
        *value = place == mPlaces.cend() ? Dictionary()
                                         : Dictionary(newSource(place->space, place->count));
    }
    mPending.clear();
    noteWritesWork();
    return true;
}

void Defaults::noteWritesWork()
{
    if (mStatus == Status::InUse) {
        CONSOLE << "defaults: the store" << mPath << "can be written again; nothing was lost";
        mStatus = Status::Ready;
        setBusyLimit(mBusyTimeoutMs);
    }
    if (mWritesFailing) {
        mWritesFailing = false;
        if (mWriteStateObserver) mWriteStateObserver(true);
    }
}

void Defaults::noteWriteFailure(int rc, const QString& what, const QString& why)
{
    const bool first = !mWritesFailing;
    mWritesFailing = true;
    const OpenResult kind = classify(rc);
    if (kind == OpenResult::Busy) {
        if (mStatus != Status::InUse && !mClosing)
            CONSOLE << "defaults: could not write" << what << "- the store is in use by another"
                    << "program; the change is kept in memory and written once it is free";
        // Do not stall every later write for the full wait while the lock lasts.
        mStatus = Status::InUse;
        setBusyLimit(50);
    } else {
        // Closing, no later write will come: the store's last line says what is lost.
        CONSOLE << "defaults: could not write" << what << "-" << why
                << (mClosing ? ""
                             : "; the change is kept in memory and written with the next write");
        if (kind == OpenResult::ReadOnly) mStatus = Status::ReadOnly;
        if (kind == OpenResult::Damaged) noteReadFailure(rc, why);
    }
    if (first && mWriteStateObserver) mWriteStateObserver(false);
}

void Defaults::noteReadFailure(int rc, const QString& why) const
{
    // A read the disk itself fails is checked like damage: the next start finds out which.
    if (classify(rc) != OpenResult::Damaged && (rc & 0xff) != SQLITE_IOERR) {
        CONSOLE << "defaults: could not read the store -" << why;
        return;
    }
    if (!mDamageTold && mDamageObserver) {
        mDamageTold = true;
        mDamageObserver();
    }
    switch (placeCheckMarker(mPath)) {
    case Marker::AlreadyThere:
        return;
    case Marker::Placed:
        CONSOLE << "defaults: the store" << mPath << "reports damage (" << why
                << "); it will be checked at the next start";
        return;
    case Marker::NotMade:
        // Without its marker the next start cannot know to check the file: say so rather than
        // promise a check that will not come.
        CONSOLE << "defaults: the store" << mPath << "reports damage (" << why
                << "); the mark that has it checked at the next start could not be made at"
                << checkMarkerPath(mPath) << "- remove what lies there";
        return;
    }
}

std::optional<std::pair<qint64, QString>> Defaults::findRecord(qint64 space,
                                                               const QString& name) const
{
    if (!mStatements) return std::nullopt;
    sqlite::Statement& read = mStatements->readRecord;
    read.bind(1, space);
    bindNumber(read, 2, name);
    read.bind(3, name);
    std::optional<std::pair<qint64, QString>> found;
    const int rc = read.step();
    if (rc == SQLITE_ROW) found = std::pair(read.integer(0), read.text(1));
    const QString why = read.error();
    read.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) noteReadFailure(rc, why);
    return found;
}

std::optional<QString> Defaults::readRecord(qint64 space, const QString& name) const
{
    auto found = findRecord(space, name);
    if (!found) return std::nullopt;
    if (isFragment(found->second)) {
        noteFragment(name);
        return std::nullopt;
    }
    return std::move(found->second);
}

void Defaults::noteFragment(const QString& name) const
{
    noteReadFailure(SQLITE_CORRUPT, QStringLiteral("the record %1 was cut short").arg(name));
}

QStringList Defaults::readNames(qint64 space) const
{
    QStringList names;
    if (!mStatements) return names;
    sqlite::Statement& read = mStatements->readNames;
    read.bind(1, space);
    QString why;
    const int rc =
        readEveryRow(read, why, [&](const sqlite::Statement& row) { names.append(row.text(0)); });
    if (rc != SQLITE_DONE)
        noteReadFailure(rc, why);
    else
        checkCount(space, names.size());
    return names;
}

void Defaults::checkCount(qint64 space, qsizetype read) const
{
    for (auto it = mPlaces.cbegin(); it != mPlaces.cend(); ++it) {
        if (it->space != space || it->count == read) continue;
        noteReadFailure(SQLITE_CORRUPT, QStringLiteral("%1 counts %2 records, %3 could be read")
                                            .arg(it.key())
                                            .arg(it->count)
                                            .arg(read));
        return;
    }
}

QStringList Defaults::readNamesInOrder(qint64 space, qsizetype offset, qsizetype limit) const
{
    QStringList names;
    if (!mStatements) return names;
    sqlite::Statement& read = mStatements->readOrdered;
    read.bind(1, space);
    read.bind(2, qint64(offset));
    read.bind(3, qint64(limit < 0 ? -1 : limit));
    QString why;
    const int rc =
        readEveryRow(read, why, [&](const sqlite::Statement& row) { names.append(row.text(0)); });
    if (rc != SQLITE_DONE)
        noteReadFailure(rc, why);
    else if (offset == 0 && limit < 0)
        checkCount(space, names.size());
    return names;
}

Dictionary::Map Defaults::readRecords(qint64 space) const
{
    Dictionary::Map map;
    if (!mStatements) return map;
    sqlite::Statement& read = mStatements->readRecords;
    read.bind(1, space);
    QString why;
    bool cut = false;
    const int rc = readEveryRow(read, why, [&](const sqlite::Statement& row) {
        QString value = row.text(1);
        if (isFragment(value))
            cut = true;
        else
            map.insert(row.text(0), std::move(value));
    });
    if (cut) noteFragment(QStringLiteral("of a dictionary"));
    if (rc != SQLITE_DONE)
        noteReadFailure(rc, why);
    else if (!cut)
        checkCount(space, map.size());
    return map;
}

std::unique_ptr<DictionaryStream> Defaults::openStream(const Dictionary& dictionary) const
{
    const auto* disk = dynamic_cast<const DiskSource*>(dictionary.source().get());
    if (mDb && !mImmutable && disk && dictionary.overlaySize() == 0 && disk->readsTheFileAsItIs()) {
        auto stream = std::make_unique<FileStream>(mPath, disk->space(), dictionary.size());
        if (stream->error().isEmpty()) return stream;
    }
    return std::make_unique<CopyStream>(dictionary);
}

bool Defaults::backgroundIdle() const
{
    return !mPurge || mPurge->isIdle();
}

bool Defaults::synchronize()
{
    if (!mDb || mReadOnly) return false;
    if (!flush()) return false;
    // A full checkpoint writes the log into the main file and syncs it. It waits for writers,
    // so the background purge starts no chunk meanwhile.
    const BackgroundPurge::AppWrite writing(mPurge.get());
    const int rc = mDb->exec("PRAGMA wal_checkpoint(FULL)");
    if (rc != SQLITE_OK) {
        // Nothing is lost: what was written stays in the log until a later copy succeeds.
        CONSOLE << "defaults: could not copy the log into" << mPath << "-" << mDb->error()
                << "; what was written stays in the log";
        return false;
    }
    // The log, now copied whole, is started afresh by the background thread: the next save
    // must not be the commit that syncs its new header.
    if (mPurge && !mClosing) mPurge->request(false);
    return true;
}

}  // namespace platform
