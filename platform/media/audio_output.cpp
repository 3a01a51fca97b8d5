/*
 * Supplies the process-wide AudioOutput: by default a push-mode output over the media backend's
 * sink, or whatever setShared installed. PCM given to write joins a pending buffer. That buffer is
 * drained into the sink as far as its free space allows, at once and then every 10 ms by a timer
 * while the output is started.
 */
#include "platform/media/audio_output.h"

#include <memory>

#include <QTimer>

#include "platform/media/media_backend.h"

namespace platform {

namespace {

// Push mode over the media module's sink: the sink takes only as much as it has room for, so the
// rest waits here and a short timer tops the sink up.
class SinkOutput final : public AudioOutput {
public:
    SinkOutput()
    {
        mPump.setInterval(10);
        QObject::connect(&mPump, &QTimer::timeout, [this] { pump(); });
    }

    bool start(const AudioFormat& format) override
    {
        // Stopping first drops the previous sink and any queued bytes, so a new stream never plays
        // leftovers of the old one.
        stop();
        MediaBackend* media = mediaBackend();
        if (!media) return false;
        mSink.reset(media->openAudioSink(format));
        if (!mSink) return false;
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
        mSink.reset();
    }

private:
    void pump()
    {
        if (!mSink) return;
        while (!mPending.isEmpty()) {
            const qsizetype room = mSink->bytesFree();
            // A full sink ends this pass; the timer retries within 10 ms.
            if (room <= 0) break;
            const qint64 written =
                mSink->write(mPending.constData(), qMin<qint64>(room, mPending.size()));
            if (written <= 0) break;
            mPending.remove(0, written);
        }
        // The timer is stopped only after finish and an empty queue; without finish it keeps
        // polling, since more samples may still come.
        if (mPending.isEmpty() && mFinishing) mPump.stop();
    }

    std::unique_ptr<AudioSink> mSink;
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

// The fallback is a function-local static made on first use, so setShared(nullptr) brings back
// that same instance.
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
