// Any body a Google server sends: the reader never fails, and what it accepts is a non-empty,
// well-formed piece of the body's text that is no HTML page.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fuzz_check.h"
#include "rules/google_client.h"
#include "rules/reply_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> result = readGoogleReply(body);
    FUZZ_CHECK(readGoogleReply(body) == result);
    if (!result) return 0;

    const std::optional<QString> text = decodeStrictUtf8(body);
    FUZZ_CHECK(body.size() >= 6);
    FUZZ_CHECK(text.has_value() && text->size() >= 3);
    FUZZ_CHECK(!result->isEmpty());
    FUZZ_CHECK(isWellFormed(*result));
    if (text->startsWith(u'"')) {
        FUZZ_CHECK(text->mid(1).startsWith(*result));
        FUZZ_CHECK(result->size() >= text->size() - 3 && result->size() <= text->size() - 2);
    } else {
        FUZZ_CHECK(*result == *text);
    }
    const QString start = text->trimmed().left(14).toLower();
    FUZZ_CHECK(!start.startsWith(QLatin1String("<html")) &&
               !start.startsWith(QLatin1String("<!doctype html")));
    return 0;
}
