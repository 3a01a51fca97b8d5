/*
 * Reads service settings from the "services" group of an INI file once, at construction. If the
 * file is absent, it is first written with every known key and its default, readable by the owner
 * only. `value` checks the environment variable PARLANCE_<KEY> on every call, then the file's
 * stored values, then the built-in default from `keys`, else returns a null text. `intValue`
 * parses that text as a number. `standard` is the process-wide instance over parlance.conf in the
 * configuration folder.
 */
#include "configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "console.h"
#include "paths.h"

namespace platform {

const QList<Configuration::Key>& Configuration::keys()
{
    // Credentials have no built-in values: a user who has an account with a service writes its
    // credentials into the file (or the environment).
    static const QList<Key> all{
        {"AnalyticsAppKey", "", true},
        {"SpeechRecognitionApiKey", "", true},
        {"SpeechAppId", "", true},
        {"GoogleHost", "translate.google.com", false},
        {"BaiduHost", "api.fanyi.baidu.com", false},
        {"BaiduAppId", "", true},
        {"BaiduSecretKey", "", true},
        {"OwnServerHost", "", false},
        {"BingUrlPort", "8599", false},
        {"PromotionPort", "8896", false},
        {"RequestTimeoutMs", "60000", false},
        {"StoreAppId", "", false},
        {"SupportMailAddress", "", false},
        // A folder of images that stands in for the camera (demonstrations and tests).
        {"CameraStandInFolder", "", false},
    };
    return all;
}

Configuration& Configuration::standard()
{
    static Configuration instance(
        QDir(paths::configDirectory()).filePath(QStringLiteral("parlance.conf")));
    return instance;
}

Configuration::Configuration(QString filePath) : m_path(std::move(filePath))
{
    createIfMissing();
    QSettings settings(m_path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("services"));
    for (const QString& key : settings.childKeys())
        m_stored.insert(key, settings.value(key).toString());
}

QString Configuration::environmentName(const QString& key)
{
    QString name = QStringLiteral("PARLANCE_");
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        // An underscore goes before a capital that follows a non-capital. "GoogleHost" gives
        // PARLANCE_GOOGLE_HOST, and "RequestTimeoutMs" gives PARLANCE_REQUEST_TIMEOUT_MS.
        if (c.isUpper() && i > 0 && !key.at(i - 1).isUpper()) name += u'_';
        name += c.toUpper();
    }
    return name;
}

void Configuration::createIfMissing() const
{
    if (QFileInfo::exists(m_path)) return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    // Created owner-only before anything is written into it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text = "[services]\n";
    for (const Key& key : keys()) text += QByteArray(key.name) + '=' + key.defaultValue + '\n';
    file.write(text);
}

QString Configuration::value(const QString& key) const
{
    const QByteArray env = qgetenv(environmentName(key).toLatin1().constData());
    // Tested with `isNull`, so a variable set to empty overrides the value with empty text.
    if (!env.isNull()) return QString::fromUtf8(env);
    if (const auto stored = m_stored.constFind(key); stored != m_stored.cend()) return *stored;
    for (const Key& known : keys())
        if (key == QLatin1String(known.name)) return QString::fromUtf8(known.defaultValue);
    return {};
}

int Configuration::intValue(const QString& key, int fallback) const
{
    bool ok = false;
    const int number = value(key).toInt(&ok);
    // Text such as "abc", or an empty value, gives the fallback.
    return ok ? number : fallback;
}

}  // namespace platform
