#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>

#include "platform/media/media_backend.h"
#include "platform/network/transcription.h"

namespace platform {

// Turns an audio clip from a service (WAV, or a compressed format the desktop's media framework
// can decode, such as MP3) into 16-bit samples. Answers by exactly one of `decoded` or `failed`,
// always on a later pass of the run loop, unless cancelled. A compressed clip loads the media
// module; without it, such a clip fails.
class AudioClipDecoder final : public QObject, private AudioDecodingEvents {
    Q_OBJECT
public:
    explicit AudioClipDecoder(QObject* parent = nullptr);
    ~AudioClipDecoder() override;

    void decode(const QByteArray& clip);
    void cancel();

signals:
    void decoded(const platform::PcmAudio& audio);
    void failed(const QString& error);

private:
    void decodedSamples(const QByteArray& pcm, const AudioFormat& format) override;
    void decodingFinished() override;
    void decodingFailed(const QString& why) override;
    void failLater(const QString& why);

    std::unique_ptr<AudioDecoding> mDecoding;
    QByteArray mClip;
    PcmAudio mAudio;
    quint64 mGeneration = 0;
};

}  // namespace platform
