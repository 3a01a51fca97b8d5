#include "sentence_speaker.h"

#include <QTimer>

CompletingSentenceSpeaker::CompletingSentenceSpeaker(QObject* parent) : QObject(parent) {}

void CompletingSentenceSpeaker::setParameter(const QString& value, const QString& key)
{
    mParameters.insert(key, value);
}

void CompletingSentenceSpeaker::speak(const QString& /*text*/, int /*code*/)
{
    // The delegate is looked up when the report is delivered: it may have changed, or gone.
    QTimer::singleShot(0, this, [this] {
        if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onCompleted(0);
    });
}

SynthesizerSentenceSpeaker::SynthesizerSentenceSpeaker(QObject* parent) : QObject(parent) {}

void SynthesizerSentenceSpeaker::setDelegate(SentenceSpeakerDelegate* delegate)
{
    mDelegate.set(delegate);
    // The latest screen to take the synthesiser hears it, as with the main screen.
    platform::SpeechSynthesizer::sharedInstance().setDelegate(this);
}

void SynthesizerSentenceSpeaker::setParameter(const QString& value, const QString& key)
{
    platform::SpeechSynthesizer::sharedInstance().setParameter(value, key);
}

void SynthesizerSentenceSpeaker::speak(const QString& text, int /*code*/)
{
    platform::SpeechSynthesizer::sharedInstance().startSpeaking(text);
}

void SynthesizerSentenceSpeaker::onSpeakBegin()
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onSpeakBegin();
}

void SynthesizerSentenceSpeaker::onBufferProgress(int progress, const QString& message)
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get())
        listener->onBufferProgress(progress, message);
}

void SynthesizerSentenceSpeaker::onSpeakProgress(int progress)
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onSpeakProgress(progress);
}

void SynthesizerSentenceSpeaker::onSpeakPaused()
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onSpeakPaused();
}

void SynthesizerSentenceSpeaker::onSpeakResumed()
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onSpeakResumed();
}

void SynthesizerSentenceSpeaker::onCompleted(const platform::SpeechError& error)
{
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onCompleted(error.errorCode);
}
