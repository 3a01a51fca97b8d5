/*
 * Plays raw PCM through the system's default audio output in push mode. `write` appends bytes to a
 * pending buffer, and `pump` copies as much as the sink has free into the sink's device; a 10 ms
 * timer repeats that while bytes remain. `finish` only marks the end of the stream, so the timer
 * stops once the buffer drains, and `stop` drops the sink and any pending bytes. `shared` returns
 * a process-wide output: the one given to `setShared`, else a built-in `SinkOutput`.
 */
#include "audio_output.h"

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
        m_pump.setInterval(10);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
    }

    bool start(const QAudioFormat& format) override
    {
        // Restarting discards the previous sink and any pending bytes, including those written
        // before `start`.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return false;
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_device = m_sink->start();
        if (!m_device) {
            m_sink.reset();
            return false;
        }
        m_pump.start();
        return true;
    }

    void write(const QByteArray& pcm) override
    {
        m_pending += pcm;
        pump();
    }

    // This does not flush anything: pending bytes keep playing, and `pump` stops the timer once
    // they are all written.
    void finish() override { m_finishing = true; }

    void stop() override
    {
        m_pump.stop();
        m_pending.clear();
        m_finishing = false;
        if (m_sink) m_sink->stop();
        m_sink.reset();
        m_device = nullptr;
    }

private:
    void pump()
    {
        if (!m_sink || !m_device) return;
        while (!m_pending.isEmpty()) {
            const qsizetype room = m_sink->bytesFree();
            if (room <= 0) break;
            const qint64 written =
                m_device->write(m_pending.constData(), qMin(room, m_pending.size()));
            if (written <= 0) break;
            m_pending.remove(0, written);
        }
        // Without `finish`, the timer keeps ticking while idle, ready for later writes.
        if (m_pending.isEmpty() && m_finishing) m_pump.stop();
    }

    std::unique_ptr<QAudioSink> m_sink;
    QIODevice* m_device = nullptr;  // owned by the sink
    QByteArray m_pending;
    bool m_finishing = false;
    QTimer m_pump;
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
    // Only the pointer is stored, so the caller must keep the output alive while it is shared;
    // null brings back the built-in output.
    slot() = output;
}

}  // namespace platform
