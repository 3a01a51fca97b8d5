// Any "Content" header of a promotion reply: read or refused, never more than it holds.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "fuzz_check.h"
#include "workspace/outreach/rating_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray header(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<PromotionAnswer> answer = readPromotionAnswer(header);
    // Reading the same header twice must give the same answer, so the reader keeps no state
    // between calls.
    FUZZ_CHECK(readPromotionAnswer(header) == answer);
    if (!answer) return 0;
    // An empty header is never accepted.
    FUZZ_CHECK(!header.isEmpty());
    FUZZ_CHECK(isWellFormed(answer->message) && isWellFormed(answer->appId));
    // Both fields plus at least one three-character separator must fit in the header. For example,
    // a 10-byte header carries at most 7 characters of message and id together.
    FUZZ_CHECK(answer->message.size() + answer->appId.size() + 3 <= header.size());
    // Neither field may keep a separator, so a field never swallows the one next to it.
    FUZZ_CHECK(!answer->message.contains(QLatin1String("+=+")));
    FUZZ_CHECK(!answer->appId.contains(QLatin1String("+=+")));
    return 0;
}
