/*
 * Backs the hosted-service interfaces with local clients. Each shared() dereferences a
 * function-static pointer slot that starts at a function-static local client; setShared swaps it,
 * and nullptr puts the local one back. The speech utility is instead owned by a unique_ptr slot
 * and made by a replaceable factory, whose default parses the init text into a parameter map.
 */
#include "hosted_clients.h"

#include <memory>

#include "platform/core/console.h"

namespace hosted {

namespace {

class LocalAnalyticsClient final : public AnalyticsClient {
public:
    void startWithAppKey(const QString& appKey) override
    {
        // An empty key leaves the client not started. The console line names only the outcome,
        // never the key.
        mStarted = !appKey.isEmpty();
        CONSOLE << (mStarted ? "analytics: started" : "analytics: no app key configured");
    }
    bool isStarted() const override { return mStarted; }

private:
    bool mStarted = false;
};

class LocalRecognitionClient final : public RecognitionClient {
public:
    void setApiKey(const QString& apiKey) override { mKey = apiKey; }
    bool hasApiKey() const override { return !mKey.isEmpty(); }

private:
    QString mKey;
};

class LocalSpeechUtility final : public SpeechUtility {
public:
    explicit LocalSpeechUtility(const QString& initText) : mParameters(parseInitText(initText)) {}
    QVariantMap parameters() const override { return mParameters; }

private:
    QVariantMap mParameters;
};

template <typename Local>
Local& localInstance()
{
    static Local local;
    return local;
}

template <typename Interface, typename Local>
Interface*& sharedSlot()
{
    static Interface* current = &localInstance<Local>();
    return current;
}

template <typename Interface, typename Local>
void install(Interface* client)
{
    // Because nullptr puts back the local client, shared() never dereferences null.
    sharedSlot<Interface, Local>() = client ? client : &localInstance<Local>();
}

SpeechUtility* makeLocalUtility(const QString& initText) { return new LocalSpeechUtility(initText); }

SpeechUtility::Factory& factory()
{
    static SpeechUtility::Factory current = &makeLocalUtility;
    return current;
}

std::unique_ptr<SpeechUtility>& utilitySlot()
{
    static std::unique_ptr<SpeechUtility> utility;
    return utility;
}

}  // namespace

AnalyticsClient& AnalyticsClient::shared() { return *sharedSlot<AnalyticsClient, LocalAnalyticsClient>(); }
void AnalyticsClient::setShared(AnalyticsClient* client)
{
    install<AnalyticsClient, LocalAnalyticsClient>(client);
}

RecognitionClient& RecognitionClient::shared()
{
    return *sharedSlot<RecognitionClient, LocalRecognitionClient>();
}
void RecognitionClient::setShared(RecognitionClient* client)
{
    install<RecognitionClient, LocalRecognitionClient>(client);
}

SpeechUtility& SpeechUtility::createUtility(const QString& initText)
{
    // The factory runs before reset, so the earlier utility is destroyed only once the new one
    // exists. The factory's result must be heap-allocated, since the slot deletes it.
    utilitySlot().reset(factory()(initText));
    return *utilitySlot();
}

SpeechUtility* SpeechUtility::utility() { return utilitySlot().get(); }

void SpeechUtility::setFactory(Factory f) { factory() = f ? f : &makeLocalUtility; }

QVariantMap parseInitText(const QString& initText)
{
    QVariantMap parameters;
    for (const QString& piece : initText.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        // eq is -1 when there is no '=' and 0 when the key is empty, and both are skipped; the
        // value keeps any later '='. For example, "appid=a, ,=3,timeout= 9" gives {appid: a,
        // timeout: 9}, and a repeated key keeps its last value.
        if (eq <= 0) continue;
        parameters.insert(piece.left(eq).trimmed(), piece.mid(eq + 1).trimmed());
    }
    return parameters;
}

}  // namespace hosted
