#pragma once

#include <memory>

#include <QFile>
#include <QObject>
#include <QString>

#include "platform/media/media_backend.h"
#include "platform/network/transcription.h"

namespace platform {

// Captures speech as 16 kHz, 16-bit mono PCM from the default microphone, or, when the
// configuration names a WAV recording ("SpeechInputFile"), from that recording in its place, so
// that tests and demonstrations need no microphone. The microphone is the media module's, loaded
// with the first dictation from it.
class AudioCapture final : public QObject, private AudioSourceEvents {
    Q_OBJECT
public:
    explicit AudioCapture(QObject* parent = nullptr);
    ~AudioCapture() override;

    // Starts capturing. When `recordingPath` is not empty the samples are also written there as
    // raw PCM while they come. False, with a message for the user, when there is neither a
    // microphone nor a readable recording, or the file cannot be written.
    bool start(const QString& recordingPath, QString* error);
    // Ends the capture and hands back everything captured. Harmless when not capturing.
    PcmAudio stop();

    // The recording to use in place of the microphone, or empty.
    static QString configuredInputFile();

signals:
    // The loudness of the latest samples, 0 to 1.
    void levelChanged(qreal level);
    // The input has run out (the end of a recording given in place of the microphone).
    void ended();

private:
    void take(const QByteArray& samples);
    void readMicrophone();
    void audioSourceReadable() override { readMicrophone(); }

    std::unique_ptr<AudioSource> mSource;
    int mDeviceRate = 16000;
    int mDeviceChannels = 1;
    QFile mFile;
    PcmAudio mAudio{{}, 16000, 1};
    bool mCapturing = false;
    bool mFull = false;  // the longest dictation has been taken
};

}  // namespace platform
