/*
 * Passes text and settings from a sentence screen to the platform synthesiser, and the
 * synthesiser's callbacks back to whichever screen called setDelegate last. setDelegate holds the
 * screen weakly and makes this speaker the synthesiser's own delegate again, so the screen that
 * calls it later takes the callbacks from any other. Every callback is dropped while no delegate
 * is held.
 */
#include "sentence_speaker.h"

SynthesizerSentenceSpeaker::SynthesizerSentenceSpeaker(platform::SpeechSynthesizer& synthesizer,
                                                       QObject* parent)
    : QObject(parent), mSynthesizer(synthesizer)
{
}

void SynthesizerSentenceSpeaker::setDelegate(SentenceSpeakerDelegate* delegate)
{
    mDelegate.set(delegate);
    // The latest screen to take the synthesiser hears it, as with the main screen.
    mSynthesizer.setDelegate(this);
}

void SynthesizerSentenceSpeaker::setParameter(const QString& value, const QString& key)
{
    mSynthesizer.setParameter(value, key);
}

void SynthesizerSentenceSpeaker::speak(const QString& text, int /*code*/)
{
    // The play button's code goes no further: the synthesiser is given only the text.
    mSynthesizer.startSpeaking(text);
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
    // The screen receives only the error's code, not the rest of the error.
    if (SentenceSpeakerDelegate* listener = mDelegate.get()) listener->onCompleted(error.errorCode);
}
