#include "platform/core/configuration.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>

#include "platform/core/console.h"
#include "platform/core/paths.h"

namespace platform {

const QList<Configuration::Key>& Configuration::platformKeys()
{
    using namespace config;
    static const QList<Key> all{
        keyOf(RequestTimeoutMs),  keyOf(MaxReplyBytes),       keyOf(TranscriptionHost),
        keyOf(TranscriptionPath), keyOf(TranscriptionApiKey), keyOf(TranscriptionModel),
        keyOf(SpeechInputFile),   keyOf(CameraStandInFolder),
    };
    return all;
}

QString Configuration::standardFilePath()
{
    return QDir(paths::configDirectory()).filePath(QStringLiteral("parlance.conf"));
}

const Configuration& Configuration::forPlatform()
{
    static const Configuration instance(standardFilePath(), platformKeys(), {}, false);
    return instance;
}

namespace {

// The longest configuration file read: a few dozen keys take a few KiB; anything near this is
// not a configuration, and is not read at all rather than read without end.
constexpr qint64 kMaxFileBytes = 1 << 20;

// The file's text, read once. Nothing and no reason when the file is absent (not worth a word:
// the defaults are what a new user has); nothing and the reason when it cannot serve as the
// configuration. Only a regular file is opened (a link to one is followed): a FIFO would block
// the start and a device could be read without end, so neither is ever opened, and no read
// waits or goes past the cap.
std::optional<QString> readText(const QString& path, QString* why)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        if (errno != ENOENT)
            *why = QStringLiteral("it cannot be read (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    const auto notRegular = [&](const struct stat& found) {
        if (S_ISDIR(found.st_mode)) return QStringLiteral("it is a folder");
        if (!S_ISREG(found.st_mode))
            return QStringLiteral("it is not a regular file (a FIFO, a device or a socket)");
        if (found.st_size > kMaxFileBytes)
            return QStringLiteral("it is larger than %1 KiB").arg(kMaxFileBytes / 1024);
        return QString();
    };
    if (*why = notRegular(info); !why->isEmpty()) return std::nullopt;
    // The same checks on what was opened: the path may have changed in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = QStringLiteral("it cannot be read (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    QByteArray bytes;
    if (::fstat(fd, &info) != 0) {
        *why = QStringLiteral("it cannot be read (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (*why = notRegular(info); why->isEmpty()) {
        // One byte past the cap tells a file that grew since.
        bytes.resize(kMaxFileBytes + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                *why = QStringLiteral("it cannot be read (%1)")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            if (n == 0) break;
            got += n;
        }
        bytes.truncate(got);
        if (why->isEmpty() && got > kMaxFileBytes)
            *why = QStringLiteral("it is larger than %1 KiB").arg(kMaxFileBytes / 1024);
    }
    ::close(fd);
    if (!why->isEmpty()) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        *why = QStringLiteral("it is not UTF-8 text");
        return std::nullopt;
    }
    return text;
}

// Whether `path` is named on the console for the first time in this process: the app and the
// platform each read the same file, and the user needs to hear of it once.
bool firstWordOn(const QString& path)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(path)) return false;
    told.insert(path);
    return true;
}

// One value of an INI line as QSettings writes it: surrounding spaces dropped, double quotes
// around parts taken off, backslash escapes undone, "@@" at the start read as "@". Commas stay
// part of the text. Nothing for a value QSettings would read as a serialized object ("@Variant(",
// "@ByteArray(" and the like): such a value is never decoded, since its bytes could ask for any
// amount of memory.
std::optional<QString> iniText(QStringView raw)
{
    raw = raw.trimmed();
    if (raw.startsWith(u'@')) {
        if (!raw.startsWith(QLatin1String("@@"))) return std::nullopt;
        raw = raw.mid(1);
    }
    QString text;
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (c != u'\\' || i + 1 >= raw.size()) {
            text += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case 'x': {
            // \xHHHH: one UTF-16 unit in up to four hex digits.
            qsizetype end = i + 1;
            while (end < raw.size() && end - i <= 4 && isxdigit(raw.at(end).toLatin1())) ++end;
            bool ok = false;
            const uint unit = raw.mid(i + 1, end - i - 1).toUInt(&ok, 16);
            if (ok) text += QChar(char16_t(unit));
            i = end - 1;
            break;
        }
        default:
            text += next;
            break;
        }
    }
    return text;
}

// The "[services]" group of the file's INI text, read as plain texts. Lines are "key=value";
// blank lines and lines starting with ';' or '#' are skipped.
QHash<QString, QString> readServices(const QString& ini, const QString& path)
{
    QHash<QString, QString> values;
    bool inServices = false;
    for (QStringView line : QStringView(ini).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[')) {
            inServices = line == QLatin1String("[services]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inServices || equals <= 0) continue;
        const QString key = line.left(equals).trimmed().toString();
        if (const std::optional<QString> text = iniText(line.mid(equals + 1)))
            values.insert(key, *text);
        else
            CONSOLE << "Configuration file" << path << ": the value of" << key
                    << "is not text and is ignored";
    }
    return values;
}

}  // namespace

Configuration::Configuration(QString filePath, QList<Key> keys,
                             QHash<QString, QString> replacedDefaults, bool createIfMissing)
    : mPath(std::move(filePath)),
      mKeys(std::move(keys)),
      mReplacedDefaults(std::move(replacedDefaults))
{
    if (createIfMissing) this->createIfMissing();
    QString why;
    if (const std::optional<QString> text = readText(mPath, &why))
        mStored = readServices(*text, mPath);
    else if (!why.isEmpty() && firstWordOn(mPath))
        CONSOLE << "Configuration file" << mPath << "is ignored because" << why
                << "- the built-in defaults are used.";
}

QString Configuration::environmentName(const QString& key)
{
    QString name = QStringLiteral("PARLANCE_");
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c.isUpper() && i > 0 && !key.at(i - 1).isUpper()) name += u'_';
        name += c.toUpper();
    }
    return name;
}

void Configuration::createIfMissing() const
{
    if (QFileInfo::exists(mPath)) return;
    // The file will hold keys: its folder and the file itself are owner-only from their first
    // moment, whatever the umask.
    if (!paths::makeOwnerOnlyPath(QFileInfo(mPath).absolutePath())) return;
    QFile file(mPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    QByteArray text = "[services]\n";
    for (const Key& key : mKeys) text += QByteArray(key.name) + '=' + key.defaultValue + '\n';
    file.write(text);
}

QString Configuration::value(const QString& key) const
{
    const QByteArray env = qgetenv(environmentName(key).toLatin1().constData());
    if (!env.isNull()) return QString::fromUtf8(env);
    if (const auto stored = mStored.constFind(key); stored != mStored.cend()) {
        // Files written by earlier versions list every key with the defaults of their day; a value
        // that is still such an old default gets today's default.
        const auto earlier = mReplacedDefaults.constFind(key);
        if (earlier == mReplacedDefaults.cend() || *earlier != *stored) return *stored;
    }
    for (const Key& known : mKeys)
        if (key == QLatin1String(known.name)) return QString::fromUtf8(known.defaultValue);
    return {};
}

int Configuration::intValue(const QString& key, int fallback) const
{
    bool ok = false;
    const int number = value(key).toInt(&ok);
    return ok ? number : fallback;
}

}  // namespace platform
