#pragma once

#include <QHash>
#include <QString>

namespace platform {

// The settings the platform reads for itself, beside their defaults: the deadline and reply cap
// of its connections, and the desktop's stand-ins for the device's speech recogniser, microphone
// and camera. The app's own keys live above the platform. Credentials have no built-in values.
namespace config {
struct TextKey {
    const char* name;
    const char* defaultValue;
    bool secret;
};
struct IntKey {
    const char* name;
    int defaultValue;
};

// The deadline of every request, counted from its start.
inline constexpr IntKey RequestTimeoutMs{"RequestTimeoutMs", 60'000};
// The longest reply body taken; a longer one is cut off and counts as unusable. A translation is
// shown whole in the result view on the main thread: 32 KiB of the worst text (one unbroken word)
// is laid out well within 100 ms, and the longest real reply to a text of 300 characters is a
// few kilobytes (README, Performance).
inline constexpr IntKey MaxReplyBytes{"MaxReplyBytes", 32 * 1024};
// The speech recogniser of dictation: host (or https://host), path, key and model.
inline constexpr TextKey TranscriptionHost{"TranscriptionHost", "", false};
inline constexpr TextKey TranscriptionPath{"TranscriptionPath", "/v1/audio/transcriptions", false};
inline constexpr TextKey TranscriptionApiKey{"TranscriptionApiKey", "", true};
inline constexpr TextKey TranscriptionModel{"TranscriptionModel", "whisper-1", false};
// A WAV recording dictated in place of the microphone.
inline constexpr TextKey SpeechInputFile{"SpeechInputFile", "", false};
// A folder of images that stands in for the camera (demonstrations and tests).
inline constexpr TextKey CameraStandInFolder{"CameraStandInFolder", "", false};
}  // namespace config

// Service hosts, ports, application ids, keys and addresses: settings, never literals.
//
// They are read once, when the configuration is made, from one INI file in the app's
// configuration folder ("parlance.conf", created with every known key and owner-only
// permissions on first use); each value can be overridden by an environment variable
// PARLANCE_<KEY> in upper case with underscores (GoogleHost -> PARLANCE_GOOGLE_HOST), looked up
// on every read. Values that are secrets must never be logged or shown. Which keys there are is
// told by the layer that makes the configuration; the platform knows only its own.
class Configuration final {
public:
    // A known key with its default as text.
    struct Key {
        const char* name;
        QByteArray defaultValue;
        bool secret;
    };
    static Key keyOf(const config::TextKey& key)
    {
        return Key{key.name, QByteArray(key.defaultValue), key.secret};
    }
    static Key keyOf(const config::IntKey& key)
    {
        return Key{key.name, QByteArray::number(key.defaultValue), false};
    }
    // The platform's own keys (`config` above), in the order the file lists them.
    static const QList<Key>& platformKeys();

    // The file of the running app: "parlance.conf" in the configuration folder.
    static QString standardFilePath();
    // The running app's file as the platform reads it, for its own keys, on first use. It does
    // not create the file; the app's configuration does, with every key.
    static const Configuration& forPlatform();

    // A configuration over `filePath` that knows `keys`: their defaults stand where the file and
    // the environment have no value. A file value listed in `replacedDefaults` (a default that
    // an earlier version wrote into the file) reads as today's default. A missing file is
    // created listing every key when `createIfMissing`.
    Configuration(QString filePath, QList<Key> keys, QHash<QString, QString> replacedDefaults = {},
                  bool createIfMissing = true);

    const QList<Key>& keys() const { return mKeys; }
    QString value(const QString& key) const;
    int intValue(const QString& key, int fallback) const;
    QString value(const config::TextKey& key) const { return value(QLatin1String(key.name)); }
    // The default when the value is not a number.
    int value(const config::IntKey& key) const
    {
        return intValue(QLatin1String(key.name), key.defaultValue);
    }
    const QString& filePath() const { return mPath; }

    static QString environmentName(const QString& key);

private:
    void createIfMissing() const;
    QString mPath;
    QList<Key> mKeys;
    QHash<QString, QString> mReplacedDefaults;
    QHash<QString, QString> mStored;  // the file's values, read once
};

}  // namespace platform
