#pragma once

#include <QByteArray>

#include "platform/media/audio_format.h"

namespace platform {

// Where the app's sound goes: one process-wide output that takes PCM in pieces. Ours plays through
// the desktop's default audio output (the media module, loaded with the first sound); tests
// install a recorder in its place.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Opens the output for one stream of `format`, dropping whatever was queued. False when there
    // is no device to play on (or the media module cannot be loaded).
    virtual bool start(const AudioFormat& format) = 0;
    // Queues samples of the format given to `start`.
    virtual void write(const QByteArray& pcm) = 0;
    // No more samples follow: what is queued still plays.
    virtual void finish() = 0;
    // Stops at once and drops what is queued. Harmless when nothing plays.
    virtual void stop() = 0;

    static AudioOutput& shared();
    static void setShared(AudioOutput* output);  // not owned; nullptr restores ours
};

}  // namespace platform
