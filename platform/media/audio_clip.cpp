/*
 * Decodes one clip at a time. A WAV clip is parsed in-process on a later pass, and anything else
 * goes to the media backend, whose callbacks gather samples into mAudio. A generation counter,
 * bumped by each cancel and so by each decode, lets callbacks still queued for an abandoned clip
 * drop themselves.
 */
#include "platform/media/audio_clip.h"

#include <QTimer>

namespace platform {

AudioClipDecoder::AudioClipDecoder(QObject* parent) : QObject(parent) {}

AudioClipDecoder::~AudioClipDecoder()
{
    cancel();
}

void AudioClipDecoder::cancel()
{
    // Invalidates every queued answer and releases the backend decoding.
    ++mGeneration;
    mDecoding.reset();
}

void AudioClipDecoder::decode(const QByteArray& clip)
{
    cancel();
    const quint64 generation = mGeneration;
    // Kept here because the WAV parse runs later and reads the clip from this member.
    mClip = clip;
    mAudio = PcmAudio{};
    if (clip.startsWith("RIFF")) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != mGeneration) return;
            PcmAudio audio;
            QString error;
            if (readWav(mClip, &audio, &error) && !audio.isEmpty())
                emit decoded(audio);
            else
                emit failed(error.isEmpty() ? QStringLiteral("empty clip") : error);
        });
        return;
    }
    MediaBackend* media = mediaBackend();
    if (!media) {
        failLater(QStringLiteral("the media module could not be loaded"));
        return;
    }
    mDecoding.reset(media->startDecoding(clip, this));
}

void AudioClipDecoder::decodedSamples(const QByteArray& pcm, const AudioFormat& format)
{
    // The format is taken from the latest chunk, while samples accumulate across calls.
    mAudio.sampleRate = format.sampleRate;
    mAudio.channels = format.channels;
    mAudio.samples.append(pcm);
}

void AudioClipDecoder::failLater(const QString& why)
{
    const quint64 generation = mGeneration;
    QTimer::singleShot(0, this, [this, generation, why] {
        if (generation != mGeneration) return;
        cancel();
        emit failed(why.isEmpty() ? QStringLiteral("the clip could not be decoded") : why);
    });
}

void AudioClipDecoder::decodingFailed(const QString& why)
{
    failLater(why);
}

void AudioClipDecoder::decodingFinished()
{
    const quint64 generation = mGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != mGeneration) return;
        // Copies the samples before cancel releases the backend decoding, then answers once. Audio
        // with no samples or no sample rate counts as a failure.
        const PcmAudio audio = mAudio;
        cancel();
        if (audio.isEmpty() || audio.sampleRate <= 0)
            emit failed(QStringLiteral("the clip holds no audio"));
        else
            emit decoded(audio);
    });
}

}  // namespace platform
