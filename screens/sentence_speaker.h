#pragma once

#include <QObject>
#include <QString>

#include "platform/core/weak_delegate.h"
#include "platform/media/speech_synthesizer.h"

// What a screen hears back from the process-wide speech synthesiser. Every callback arrives on
// the main thread; all but the completion may be ignored.
class SentenceSpeakerDelegate {
public:
    virtual ~SentenceSpeakerDelegate() = default;
    virtual void onSpeakBegin() {}
    virtual void onBufferProgress(int /*progress*/, const QString& /*message*/) {}
    virtual void onSpeakProgress(int /*progress*/) {}
    virtual void onSpeakPaused() {}
    virtual void onSpeakResumed() {}
    // `error` is 0 when the text was spoken to its end.
    virtual void onCompleted(int error) = 0;
};

// The process-wide speech synthesiser as the sentence screen uses it. It is shared: whichever
// screen set itself up as the delegate last hears the callbacks.
class SentenceSpeaker {
public:
    virtual ~SentenceSpeaker() = default;

    // Held weakly when the delegate is a QObject (platform::WeakDelegate).
    virtual void setDelegate(SentenceSpeakerDelegate* delegate) = 0;
    virtual SentenceSpeakerDelegate* delegate() const = 0;
    // A setting of the synthesiser, such as "voice_name".
    virtual void setParameter(const QString& value, const QString& key) = 0;
    // Speaks `text`, the sentence of the play button `code`; the completion goes to the delegate.
    virtual void speak(const QString& text, int code) = 0;
};

// The sentence screens' view of the process-wide synthesiser of the platform: while a sentence
// screen is its delegate, the synthesiser's callbacks reach that screen. The language of each
// sentence is told from its text.
class SynthesizerSentenceSpeaker final : public QObject,
                                         public SentenceSpeaker,
                                         private platform::SpeechSynthesizerDelegate {
    Q_OBJECT
public:
    // Speaks through `synthesizer`, which outlives this speaker.
    explicit SynthesizerSentenceSpeaker(platform::SpeechSynthesizer& synthesizer,
                                        QObject* parent = nullptr);

    void setDelegate(SentenceSpeakerDelegate* delegate) override;
    SentenceSpeakerDelegate* delegate() const override { return mDelegate.get(); }
    void setParameter(const QString& value, const QString& key) override;
    void speak(const QString& text, int code) override;

private:
    void onSpeakBegin() override;
    void onBufferProgress(int progress, const QString& message) override;
    void onSpeakProgress(int progress) override;
    void onSpeakPaused() override;
    void onSpeakResumed() override;
    void onCompleted(const platform::SpeechError& error) override;

    platform::SpeechSynthesizer& mSynthesizer;
    platform::WeakDelegate<SentenceSpeakerDelegate> mDelegate;
};
