#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>

#include "platform/network/transcription.h"

class QAudioDecoder;
class QBuffer;

namespace platform {

// Turns an audio clip from a service (WAV, or a compressed format the desktop's media framework
// can decode, such as MP3) into 16-bit samples. Answers by exactly one of `decoded` or `failed`,
// always on a later pass of the run loop, unless cancelled.
class AudioClipDecoder final : public QObject {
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
    void finishCompressed();

    std::unique_ptr<QAudioDecoder> mDecoder;
    std::unique_ptr<QBuffer> mBuffer;
    QByteArray mClip;
    PcmAudio mAudio;
    quint64 mGeneration = 0;
};

}  // namespace platform
