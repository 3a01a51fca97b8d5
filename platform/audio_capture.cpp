/*
 * Gathers 16-bit audio for dictation into m_audio, either from a WAV file named in configuration
 * or from the default microphone. start picks the source and can open a file to record into. Each
 * chunk goes through take, which appends it, writes it to that file, and emits levelChanged with
 * the chunk's peak. A configured file is delivered whole at once, then ended follows on a later
 * event-loop pass. Microphone data arrives through readyRead into readMicrophone. stop drains the
 * microphone, closes the file, and returns everything gathered since start.
 */
#include "audio_capture.h"

#include <cstdlib>

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>

#include "configuration.h"

namespace platform {

AudioCapture::AudioCapture(QObject* parent) : QObject(parent) {}

AudioCapture::~AudioCapture()
{
    stop();
}

QString AudioCapture::configuredInputFile()
{
    return Configuration::standard().value(config::SpeechInputFile).trimmed();
}

bool AudioCapture::start(const QString& recordingPath, QString* error)
{
    // Calling stop first means a repeated start does not leave the previous source or file open.
    // m_audio then restarts empty at 16 kHz mono.
    stop();
    m_audio = PcmAudio{{}, 16000, 1};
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
        // Falls back to the device's preferred rate and channels but keeps Int16, since take reads
        // samples as qint16. The actual rate and channels are kept for conversion in
        // readMicrophone.
        if (!device.isFormatSupported(format)) {
            format = device.preferredFormat();
            format.setSampleFormat(QAudioFormat::Int16);
        }
        m_deviceRate = format.sampleRate();
        m_deviceChannels = format.channelCount();
        m_source = std::make_unique<QAudioSource>(device, format);
    }
    if (!recordingPath.isEmpty()) {
        m_file.setFileName(recordingPath);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error =
                QStringLiteral("The recording could not be written: %1.").arg(m_file.errorString());
            // A failed file open drops the source so no microphone is left set up.
            m_source.reset();
            return false;
        }
    }
    m_capturing = true;
    if (m_source) {
        m_device = m_source->start();
        if (!m_device) {
            *error = QStringLiteral("The microphone could not be opened.");
            // stop closes the recording file and clears m_capturing.
            stop();
            return false;
        }
        connect(m_device, &QIODevice::readyRead, this, &AudioCapture::readMicrophone);
        return true;
    }
    // A given recording arrives whole and then runs out, as if the speaker had stopped.
    take(recording.samples);
    // The zero delay makes ended arrive after start returns. The m_capturing check suppresses it
    // if stop came first.
    QTimer::singleShot(0, this, [this] {
        if (m_capturing) emit ended();
    });
    return true;
}

void AudioCapture::readMicrophone()
{
    if (!m_device) return;
    const QByteArray raw = m_device->readAll();
    if (raw.isEmpty()) return;
    if (m_deviceRate == 16000 && m_deviceChannels == 1) {
        take(raw);
        return;
    }
    // Input is cut to whole frames before conversion. Stereo has 4-byte frames, so 1023 bytes
    // become 1020, and the 3 leftover bytes are not kept for the next read.
    const int frameBytes = 2 * m_deviceChannels;
    take(toSpeechFormat(PcmAudio{raw.left(raw.size() - raw.size() % frameBytes), m_deviceRate,
                                 m_deviceChannels})
             .samples);
}

void AudioCapture::take(const QByteArray& samples)
{
    if (samples.isEmpty()) return;
    m_audio.samples += samples;
    if (m_file.isOpen()) {
        m_file.write(samples);
        m_file.flush();
    }
    // The peak absolute sample is scaled by 32768, so a full-scale sample of -32768 reports 1.0.
    const auto* s = reinterpret_cast<const qint16*>(samples.constData());
    int peak = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i) peak = qMax(peak, std::abs(int(s[i])));
    emit levelChanged(qreal(peak) / 32768.0);
}

PcmAudio AudioCapture::stop()
{
    if (m_source) {
        // Reads once more before stopping so audio still buffered by the device reaches m_audio.
        if (m_device) readMicrophone();
        m_source->stop();
        m_source.reset();
    }
    m_device = nullptr;
    if (m_file.isOpen()) m_file.close();
    m_capturing = false;
    // m_audio is not cleared here, so it stays available until the next start.
    return m_audio;
}

}  // namespace platform
