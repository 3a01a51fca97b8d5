#include "platform/core/configuration.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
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

// Why the file at `path` cannot serve as the configuration, or nothing when it can (or is absent,
// which is not worth a word: the defaults are what a new user has).
std::optional<QString> unreadableBecause(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) return QStringLiteral("it is a folder");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(bytes));
    if (utf8.hasError()) return QStringLiteral("it is not UTF-8 text");
    return std::nullopt;
}

}  // namespace

Configuration::Configuration(QString filePath, QList<Key> keys,
                             QHash<QString, QString> replacedDefaults, bool createIfMissing)
    : mPath(std::move(filePath)),
      mKeys(std::move(keys)),
      mReplacedDefaults(std::move(replacedDefaults))
{
    if (createIfMissing) this->createIfMissing();
    if (const auto why = unreadableBecause(mPath)) {
        CONSOLE << "Configuration file" << mPath << "is ignored because" << *why
                << "- the built-in defaults are used.";
        return;
    }
    QSettings settings(mPath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("services"));
    for (const QString& key : settings.childKeys())
        mStored.insert(key, settings.value(key).toString());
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
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    QFile file(mPath);
    // Created owner-only before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
