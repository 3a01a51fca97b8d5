#include "platform/media/audio_output.h"

#include <memory>

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

namespace platform {

namespace {

// Push mode over QAudioSink: the sink takes only as much as it has room for, so the rest waits
// here and a short timer tops the sink up.
class SinkOutput final : public AudioOutput {
public:
    SinkOutput()
    {
        mPump.setInterval(10);
        QObject::connect(&mPump, &QTimer::timeout, [this] { pump(); });
    }

    bool start(const QAudioFormat& format) override
    {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        mSink = std::make_unique<QAudioSink>(device, format);
        mDevice = mSink->start();
        if (!mDevice) {
            mSink.reset();
            return false;
        }
        mPump.start();
        return true;
    }

    void write(const QByteArray& pcm) override
    {
        mPending += pcm;
        pump();
    }

    void finish() override { mFinishing = true; }

    void stop() override
    {
        mPump.stop();
        mPending.clear();
        mFinishing = false;
        if (mSink) mSink->stop();
        mSink.reset();
        mDevice = nullptr;
    }

private:
    void pump()
    {
        if (!mSink || !mDevice) return;
        while (!mPending.isEmpty()) {
            const qsizetype room = mSink->bytesFree();
            if (room <= 0) break;
            const qint64 written =
                mDevice->write(mPending.constData(), qMin(room, mPending.size()));
            if (written <= 0) break;
            mPending.remove(0, written);
        }
        if (mPending.isEmpty() && mFinishing) mPump.stop();
    }

    std::unique_ptr<QAudioSink> mSink;
    QIODevice* mDevice = nullptr;  // owned by the sink
    QByteArray mPending;
    bool mFinishing = false;
    QTimer mPump;
};

AudioOutput*& slot()
{
    static AudioOutput* current = nullptr;
    return current;
}

}  // namespace

AudioOutput& AudioOutput::shared()
{
    if (!slot()) {
        static SinkOutput ours;
        slot() = &ours;
    }
    return *slot();
}

void AudioOutput::setShared(AudioOutput* output)
{
    slot() = output;
}

}  // namespace platform
