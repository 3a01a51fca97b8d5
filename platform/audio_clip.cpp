/*
 * Turns a clip into PcmAudio and reports through decoded or failed, always on a later event-loop
 * pass. Clips starting with "RIFF" go through readWav. Anything else is fed from an in-memory
 * buffer to QAudioDecoder, gathering its Int16 buffers until it finishes. A generation counter,
 * bumped by cancel and so by each new decode, makes deferred callbacks from an older decode return
 * without emitting.
 */
#include "audio_clip.h"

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
    // Bumping the generation first makes any already-posted report from the previous decode do
    // nothing.
    ++m_generation;
    if (m_decoder) {
        // Disconnecting before stop keeps the stopping decoder from reaching this object's
        // handlers.
        m_decoder->disconnect(this);
        m_decoder->stop();
    }
    m_decoder.reset();
    m_buffer.reset();
}

void AudioClipDecoder::decode(const QByteArray& clip)
{
    cancel();
    const quint64 generation = m_generation;
    // The clip is kept as a member because the QBuffer reads from m_clip directly, so m_clip must
    // outlive the buffer.
    m_clip = clip;
    m_audio = PcmAudio{};
    if (clip.startsWith("RIFF")) {
        QTimer::singleShot(0, this, [this, generation] {
            if (generation != m_generation) return;
            PcmAudio audio;
            QString error;
            if (readWav(m_clip, &audio, &error) && !audio.isEmpty())
                emit decoded(audio);
            else
                emit failed(error.isEmpty() ? QStringLiteral("empty clip") : error);
        });
        return;
    }
    m_buffer = std::make_unique<QBuffer>(&m_clip);
    m_buffer->open(QIODevice::ReadOnly);
    m_decoder = std::make_unique<QAudioDecoder>();
    QAudioFormat format;
    format.setSampleFormat(QAudioFormat::Int16);
    m_decoder->setAudioFormat(format);
    m_decoder->setSourceDevice(m_buffer.get());
    connect(m_decoder.get(), &QAudioDecoder::bufferReady, this, [this] {
        const QAudioBuffer buffer = m_decoder->read();
        // Invalid or non-Int16 buffers are skipped. The rate and channels come from the last
        // buffer accepted.
        if (!buffer.isValid() || buffer.format().sampleFormat() != QAudioFormat::Int16) return;
        m_audio.sampleRate = buffer.format().sampleRate();
        m_audio.channels = buffer.format().channelCount();
        m_audio.samples.append(buffer.constData<char>(), buffer.byteCount());
    });
    connect(m_decoder.get(), &QAudioDecoder::finished, this, &AudioClipDecoder::finishCompressed);
    connect(
        m_decoder.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this,
        [this, generation](QAudioDecoder::Error) {
            // The error string is read now because the report runs later, and cancel destroys the
            // decoder before it is emitted.
            const QString why = m_decoder ? m_decoder->errorString() : QString();
            QTimer::singleShot(0, this, [this, generation, why] {
                if (generation != m_generation) return;
                cancel();
                emit failed(why.isEmpty() ? QStringLiteral("the clip could not be decoded") : why);
            });
        });
    m_decoder->start();
    // A failure already present right after start is reported the same deferred way.
    if (m_decoder->error() != QAudioDecoder::NoError) {
        const QString why = m_decoder->errorString();
        QTimer::singleShot(0, this, [this, generation, why] {
            if (generation != m_generation) return;
            cancel();
            emit failed(why);
        });
    }
}

void AudioClipDecoder::finishCompressed()
{
    // Deferring lets the finished signal return before cancel destroys the decoder that sent it.
    // The audio is copied before cancel runs.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation) return;
        const PcmAudio audio = m_audio;
        cancel();
        // A rate of 0 or less means no accepted buffer ever set the format.
        if (audio.isEmpty() || audio.sampleRate <= 0)
            emit failed(QStringLiteral("the clip holds no audio"));
        else
            emit decoded(audio);
    });
}

}  // namespace platform
