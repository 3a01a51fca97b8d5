#pragma once

#include <QHash>
#include <QString>

namespace platform {

// Service hosts, ports, application ids, keys and addresses: settings, never literals.
//
// They are read once, when the configuration is made, from one INI file in the app's
// configuration folder ("parlance.conf", created with every known key and owner-only
// permissions on first use); each value can be overridden by an environment variable
// PARLANCE_<KEY> in upper case with underscores (GoogleHost -> PARLANCE_GOOGLE_HOST), looked up
// on every read. Values that are secrets must never be logged or shown.
class Configuration final {
public:
    // The keys the app knows, with their defaults.
    struct Key {
        const char* name;
        const char* defaultValue;
        bool secret;
    };
    static const QList<Key>& keys();

    // The configuration of the running app, read on first use.
    static Configuration& standard();
    // A configuration over a given file (tests point it at a temporary folder).
    explicit Configuration(QString filePath);

    QString value(const QString& key) const;
    int intValue(const QString& key, int fallback) const;
    const QString& filePath() const { return m_path; }

    static QString environmentName(const QString& key);

private:
    void createIfMissing() const;
    QString m_path;
    QHash<QString, QString> m_stored;  // the file's values, read once
};

}  // namespace platform
