#pragma once

#include <QString>
#include <QVariantMap>

namespace hosted {

// The hosted-service clients the screens use, each a process-wide shared instance behind an
// interface so that tests can install recorders. None of them may log or show a credential.

// Usage analytics: started once at launch with the app's key; nothing else reports to it.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void startWithAppKey(const QString& appKey) = 0;
    virtual bool isStarted() const = 0;

    static AnalyticsClient& shared();
    static void setShared(AnalyticsClient* client);  // not owned; nullptr restores ours
};

// The second speech-recognition client: holds its API key from launch on.
class RecognitionClient {
public:
    virtual ~RecognitionClient() = default;
    virtual void setApiKey(const QString& apiKey) = 0;
    virtual bool hasApiKey() const = 0;

    static RecognitionClient& shared();
    static void setShared(RecognitionClient* client);
};

// The speech service's utility, made once from an init text "appid=<id>,timeout=<ms>".
class SpeechUtility {
public:
    virtual ~SpeechUtility() = default;
    // The parameters read from the init text.
    virtual QVariantMap parameters() const = 0;

    // Makes the shared utility from `initText` (replacing an earlier one) and returns it.
    static SpeechUtility& createUtility(const QString& initText);
    // The shared utility, or nullptr before `createUtility`.
    static SpeechUtility* utility();
    // Test hook: the function that makes utilities; nullptr restores ours.
    using Factory = SpeechUtility* (*)(const QString& initText);
    static void setFactory(Factory factory);
};

// Reads "key=value,key=value" into a map; pieces without "=" are skipped.
QVariantMap parseInitText(const QString& initText);

}  // namespace hosted
