#pragma once

#include <memory>

#include <QHash>
#include <QObject>
#include <QString>

#include "platform/core/weak_delegate.h"

class QThreadPool;

namespace platform {

// How a speech operation ended: code 0 is success.
struct SpeechError {
    int errorCode = 0;
    QString errorDescription;
};

// Error codes of the synthesiser's completion.
namespace speech_error {
constexpr int kNone = 0;
constexpr int kEngineUnavailable = 20001;  // the speech engine could not start
constexpr int kNoAudioOutput = 20002;      // there is no device to play on
constexpr int kSynthesisFailed = 20003;    // the engine refused the text
constexpr int kInterrupted = 20004;        // a newer request or stopSpeaking ended this one
}  // namespace speech_error

// What the synthesiser tells the one screen that is its delegate, on the main thread.
class SpeechSynthesizerDelegate {
public:
    virtual ~SpeechSynthesizerDelegate() = default;
    virtual void onSpeakBegin() {}
    virtual void onBufferProgress(int /*progress*/, const QString& /*message*/) {}
    virtual void onSpeakProgress(int /*progress*/) {}
    virtual void onSpeakPaused() {}
    virtual void onSpeakResumed() {}
    // Exactly once per speaking request.
    virtual void onCompleted(const SpeechError& error) = 0;
};

// The process-wide speech synthesiser. Text is rendered by espeak-ng on a worker thread and
// played through AudioOutput::shared() as it is rendered, so the first sound does not wait for
// the whole text. Parameters are strings under string keys; "voice_name" names the voice to use
// when the engine has one of that name (otherwise the voice follows the language).
class SpeechSynthesizer final : public QObject {
    Q_OBJECT
public:
    static SpeechSynthesizer& sharedInstance();

    SpeechSynthesizerDelegate* delegate() const { return mDelegate.get(); }
    // The latest caller receives every callback from then on.
    void setDelegate(SpeechSynthesizerDelegate* delegate) { mDelegate.set(delegate); }
    bool setParameter(const QString& value, const QString& key);
    QString parameter(const QString& key) const { return mParameters.value(key); }

    // Speaks `text` in `language` (one of the app's language codes; empty: guessed from the
    // text). A request replaces the one in progress, which completes as interrupted.
    void startSpeaking(const QString& text, const QString& language = {});
    // Plays already rendered 16-bit samples of `format` as a speaking request of their own.
    void playSamples(const QByteArray& pcm, int sampleRate, int channels);
    void stopSpeaking();
    bool isSpeaking() const { return mSpeaking; }

    // The espeak-ng voice for one of the app's language codes.
    static QString voiceForLanguage(const QString& code);

    ~SpeechSynthesizer() override;

private:
    SpeechSynthesizer();
    void onRendered(quint64 generation, const QByteArray& pcm);
    void onRenderFinished(quint64 generation, int code);
    void complete(int code);

    WeakDelegate<SpeechSynthesizerDelegate> mDelegate;
    QHash<QString, QString> mParameters;
    std::unique_ptr<QThreadPool> mWorker;  // one thread: the engine is not reentrant
    quint64 mGeneration = 0;               // the request in progress; older renders are dropped
    bool mSpeaking = false;
    bool mBegun = false;
    int mSampleRate = 0;
};

}  // namespace platform
