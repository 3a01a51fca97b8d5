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
    using namespace config;
    const auto text = [](const TextKey& key) {
        return Key{key.name, QByteArray(key.defaultValue), key.secret};
    };
    const auto number = [](const IntKey& key) {
        return Key{key.name, QByteArray::number(key.defaultValue), false};
    };
    static const QList<Key> all{
        text(AnalyticsAppKey),
        text(SpeechRecognitionApiKey),
        text(SpeechAppId),
        text(GoogleHost),
        text(BaiduHost),
        text(BaiduAppId),
        text(BaiduSecretKey),
        text(OwnServerHost),
        text(BingUrlPort),
        text(PromotionPort),
        number(RequestTimeoutMs),
        text(StoreAppId),
        text(SupportMailAddress),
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
    return ok ? number : fallback;
}

}  // namespace platform
