#include "platform/core/configuration.h"

#include <cctype>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The file's text, read once. Nothing and no reason when the file is absent (not worth a word:
// the defaults are what a new user has); nothing and the reason when it cannot serve as the
// configuration.
std::optional<QString> readText(const QString& path, QString* why)
{
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) {
        *why = QStringLiteral("it is a folder");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(file.readAll());
    if (utf8.hasError()) {
        *why = QStringLiteral("it is not UTF-8 text");
        return std::nullopt;
    }
    return text;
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
    else if (!why.isEmpty())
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
