#pragma once

namespace platform {

// The layout of PCM the app plays and records: signed 16-bit samples, little-endian, channels
// interleaved, at `sampleRate` frames a second.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;

    bool isValid() const { return sampleRate > 0 && channels > 0; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

}  // namespace platform
