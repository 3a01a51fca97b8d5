#pragma once

#include <QByteArray>

#include "platform/media/audio_output.h"

namespace testsupport {

// Stands in for the process-wide audio output while it lives: keeps what would have been
// played. `available` false acts as a machine without a sound device.
class RecordingAudioOutput final : public platform::AudioOutput {
public:
    RecordingAudioOutput() { platform::AudioOutput::setShared(this); }
    ~RecordingAudioOutput() override { platform::AudioOutput::setShared(nullptr); }
    RecordingAudioOutput(const RecordingAudioOutput&) = delete;
    RecordingAudioOutput& operator=(const RecordingAudioOutput&) = delete;

    bool start(const platform::AudioFormat& f) override
    {
        ++starts;
        if (!available) return false;
        format = f;
        samples.clear();
        finished = false;
        return true;
    }
    void write(const QByteArray& pcm) override { samples += pcm; }
    void finish() override { finished = true; }
    void stop() override { ++stops; }

    bool available = true;
    int starts = 0;
    int stops = 0;
    bool finished = false;
    platform::AudioFormat format;
    QByteArray samples;
};

}  // namespace testsupport
