#include "platform/media/audio_capture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTimer>

#include "platform/core/configuration.h"

namespace platform {

namespace {
// The largest WAV file a dictation could take: its longest length at the highest rate, with
// room for the file's other chunks. A larger one is refused unread.
constexpr qint64 kMaxFileBytes =
    qint64(kMaxDictationRate) * kMaxDictationChannels * 2 * kMaxDictationSeconds + 1024 * 1024;
// The longest dictation at 16 kHz mono, as bytes of samples.
constexpr qsizetype kMaxSpeechBytes = qsizetype(16000) * 2 * kMaxDictationSeconds;
}  // namespace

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
    mFull = false;
    const QString input = configuredInputFile();
    PcmAudio recording;
    if (!input.isEmpty()) {
        QFile file(input);
        QString why;
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        else
            readWav(file.read(kMaxFileBytes + 1), &recording, &why) &&
                isDictationAudio(recording, &why);
        if (why.isEmpty() && file.size() > kMaxFileBytes)
            why = QStringLiteral("it is longer than %1 seconds").arg(kMaxDictationSeconds);
        if (!why.isEmpty()) {
            *error = QStringLiteral("The recording \"%1\" could not be used: %2.").arg(input, why);
            return false;
        }
        recording = toSpeechFormat(recording);
    }
    MediaBackend* media = input.isEmpty() ? mediaBackend() : nullptr;
    if (input.isEmpty() && (!media || !media->hasMicrophone())) {
        *error = QStringLiteral("No microphone is available.");
        return false;
    }
    if (!recordingPath.isEmpty()) {
        // A voice recording is the user's own: owner-only, also when an older one was not. A
        // link at its name is never written through (nor followed to make a file), and only a
        // regular file is written.
        const int fd = ::open(QFile::encodeName(recordingPath).constData(),
                              O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        QString why;
        struct stat info {};
        if (fd < 0)
            why = errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(recordingPath)
                                 : QString::fromLocal8Bit(std::strerror(errno));
        else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            why = QStringLiteral("%1 is not a regular file").arg(recordingPath);
        else if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0)
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (!mFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            why = mFile.errorString();
        if (!why.isEmpty()) {
            if (fd >= 0 && !mFile.isOpen()) ::close(fd);
            mFile.close();
            *error = QStringLiteral("The recording could not be written: %1.").arg(why);
            return false;
        }
    }
    mCapturing = true;
    if (media) {
        mSource.reset(media->startMicrophone(this));
        if (!mSource) {
            *error = QStringLiteral("The microphone could not be opened.");
            stop();
            return false;
        }
        mDeviceRate = mSource->format().sampleRate;
        mDeviceChannels = mSource->format().channels;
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
    if (!mSource) return;
    const QByteArray raw = mSource->readAll();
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

void AudioCapture::take(const QByteArray& input)
{
    // A dictation that reaches its longest length ends there, as if the speaker had stopped.
    const QByteArray samples =
        input.left(qMax<qsizetype>(0, kMaxSpeechBytes - mAudio.samples.size()));
    if (samples.isEmpty()) {
        if (!input.isEmpty() && mCapturing && !mFull) {
            mFull = true;
            QTimer::singleShot(0, this, [this] {
                if (mCapturing) emit ended();
            });
        }
        return;
    }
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
        readMicrophone();
        mSource.reset();  // stops it
    }
    if (mFile.isOpen()) mFile.close();
    mCapturing = false;
    return mAudio;
}

}  // namespace platform
