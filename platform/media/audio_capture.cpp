#include "platform/media/audio_capture.h"

#include <cstdlib>

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>

#include "platform/core/configuration.h"

namespace platform {

AudioCapture::AudioCapture(QObject* parent) : QObject(parent) {}

AudioCapture::~AudioCapture()
{
    stop();
}

QString AudioCapture::configuredInputFile()
{
    return Configuration::forPlatform().value(config::SpeechInputFile).trimmed();
}

bool AudioCapture::start(const QString& recordingPath, QString* error)
{
    stop();
    mAudio = PcmAudio{{}, 16000, 1};
    const QString input = configuredInputFile();
    PcmAudio recording;
    if (!input.isEmpty()) {
        QFile file(input);
        QString why;
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        else
            readWav(file.readAll(), &recording, &why);
        if (!why.isEmpty()) {
            *error = QStringLiteral("The recording \"%1\" could not be read: %2.").arg(input, why);
            return false;
        }
        recording = toSpeechFormat(recording);
    } else {
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            *error = QStringLiteral("No microphone is available.");
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(16000);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
            format.setSampleFormat(QAudioFormat::Int16);
        }
        mDeviceRate = format.sampleRate();
        mDeviceChannels = format.channelCount();
        mSource = std::make_unique<QAudioSource>(device, format);
    }
    if (!recordingPath.isEmpty()) {
        mFile.setFileName(recordingPath);
        if (!mFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error =
                QStringLiteral("The recording could not be written: %1.").arg(mFile.errorString());
            mSource.reset();
            return false;
        }
    }
    mCapturing = true;
    if (mSource) {
        mDevice = mSource->start();
        if (!mDevice) {
            *error = QStringLiteral("The microphone could not be opened.");
            stop();
            return false;
        }
        connect(mDevice, &QIODevice::readyRead, this, &AudioCapture::readMicrophone);
        return true;
    }
    // A given recording arrives whole and then runs out, as if the speaker had stopped.
    take(recording.samples);
    QTimer::singleShot(0, this, [this] {
        if (mCapturing) emit ended();
    });
    return true;
}

void AudioCapture::readMicrophone()
{
    if (!mDevice) return;
    const QByteArray raw = mDevice->readAll();
    if (raw.isEmpty()) return;
    if (mDeviceRate == 16000 && mDeviceChannels == 1) {
        take(raw);
        return;
    }
    const int frameBytes = 2 * mDeviceChannels;
    take(toSpeechFormat(
             PcmAudio{raw.left(raw.size() - raw.size() % frameBytes), mDeviceRate, mDeviceChannels})
             .samples);
}

void AudioCapture::take(const QByteArray& samples)
{
    if (samples.isEmpty()) return;
    mAudio.samples += samples;
    if (mFile.isOpen()) {
        mFile.write(samples);
        mFile.flush();
    }
    const auto* s = reinterpret_cast<const qint16*>(samples.constData());
    int peak = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i) peak = qMax(peak, std::abs(int(s[i])));
    emit levelChanged(qreal(peak) / 32768.0);
}

PcmAudio AudioCapture::stop()
{
    if (mSource) {
        if (mDevice) readMicrophone();
        mSource->stop();
        mSource.reset();
    }
    mDevice = nullptr;
    if (mFile.isOpen()) mFile.close();
    mCapturing = false;
    return mAudio;
}

}  // namespace platform
