// Any file given as the recording to dictate from: the WAV reader never reads outside the file,
// and what a dictation takes converts to 16 kHz mono of the same length, at most its longest.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fuzz_check.h"
#include "platform/network/transcription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    platform::PcmAudio audio;
    QString error;
    if (!platform::readWav(file, &audio, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(audio.channels >= 1 && audio.sampleRate >= 1);
    FUZZ_CHECK(audio.samples.size() <= file.size());
    FUZZ_CHECK(audio.samples.size() % (2 * audio.channels) == 0);
    if (!platform::isDictationAudio(audio, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const platform::PcmAudio speech = platform::toSpeechFormat(audio);
    FUZZ_CHECK(speech.sampleRate == 16000 && speech.channels == 1);
    const qint64 expected = audio.frameCount() * 16000 / audio.sampleRate;
    FUZZ_CHECK(speech.frameCount() == expected);
    FUZZ_CHECK(speech.frameCount() <= qint64(16000) * platform::kMaxDictationSeconds);
    // And back out as a file the reader takes again.
    platform::PcmAudio again;
    FUZZ_CHECK(platform::readWav(platform::wavFile(speech), &again, &error));
    FUZZ_CHECK(again.samples == speech.samples);
    return 0;
}
