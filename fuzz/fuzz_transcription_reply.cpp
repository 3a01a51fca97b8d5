// Any body a speech recogniser sends: the reader answers either the text or a message, never
// both and never neither, and the message never quotes more than the reply's own error text.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fuzz_check.h"
#include "platform/network/transcription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    QString error;
    const bool ok = platform::readTranscriptionReply(body, &text, &error);
    if (ok) {
        FUZZ_CHECK(error.isEmpty());
        FUZZ_CHECK(text.size() <= body.size());
    } else {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(text.isEmpty());
        FUZZ_CHECK(error.size() <= body.size() + 80);
    }
    return 0;
}
