#include "platform/media/audio_clip.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QBuffer>
#include <QTimer>

namespace platform {

AudioClipDecoder::AudioClipDecoder(QObject* parent) : QObject(parent) {}

AudioClipDecoder::~AudioClipDecoder()
{
    cancel();
}

void AudioClipDecoder::cancel()
{
    ++mGeneration;
    if (mDecoder) {
        mDecoder->disconnect(this);
        mDecoder->stop();
    }
    mDecoder.reset();
    mBuffer.reset();
}

void AudioClipDecoder::decode(const QByteArray& clip)
{
    cancel();
    const quint64 generation = mGeneration;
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
    mBuffer = std::make_unique<QBuffer>(&mClip);
    mBuffer->open(QIODevice::ReadOnly);
    mDecoder = std::make_unique<QAudioDecoder>();
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    mDecoder->setAudioFormat(format);
    mDecoder->setSourceDevice(mBuffer.get());
    connect(mDecoder.get(), &QAudioDecoder::bufferReady, this, [this] {
        const QAudioBuffer buffer = mDecoder->read();
        if (!buffer.isValid() || buffer.format().sampleFormat() != QAudioFormat::Int16) return;
        mAudio.sampleRate = buffer.format().sampleRate();
        mAudio.channels = buffer.format().channelCount();
        mAudio.samples.append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(mDecoder.get(), &QAudioDecoder::finished, this, &AudioClipDecoder::finishCompressed);
    connect(
        mDecoder.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
        [this, generation](QAudioDecoder::Error) {
            const QString why = mDecoder ? mDecoder->errorString() : QString();
            QTimer::singleShot(0, this, [this, generation, why] {
                if (generation != mGeneration) return;
                cancel();
                emit failed(why.isEmpty() ? QStringLiteral("the clip could not be decoded") : why);
            });
        });
    mDecoder->start();
    if (mDecoder->error() != QAudioDecoder::NoError) {
        const QString why = mDecoder->errorString();
        QTimer::singleShot(0, this, [this, generation, why] {
            if (generation != mGeneration) return;
            cancel();
            emit failed(why);
        });
    }
}

void AudioClipDecoder::finishCompressed()
{
    const quint64 generation = mGeneration;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != mGeneration) return;
        const PcmAudio audio = mAudio;
        cancel();
        if (audio.isEmpty() || audio.sampleRate <= 0)
            emit failed(QStringLiteral("the clip holds no audio"));
        else
            emit decoded(audio);
    });
}

}  // namespace platform
