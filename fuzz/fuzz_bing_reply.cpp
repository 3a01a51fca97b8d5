// Any body the Bing service sends: the reader never fails, accepts only a body with "([{" and
// a non-empty JSON list after it, and loses none of the list's "TranslatedText" texts.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz_check.h"
#include "rules/bing_client.h"
#include "rules/reply_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> result = readBingReply(body);
    if (!result) return 0;

    const std::optional<QString> text = decodeStrictUtf8(body);
    FUZZ_CHECK(text.has_value());
    const qsizetype start = text->indexOf(QLatin1String("([{"));
    FUZZ_CHECK(start >= 0);
    const QJsonDocument document =
        QJsonDocument::fromJson(text->mid(start + 1, text->size() - start - 3).toUtf8());
    FUZZ_CHECK(document.isArray() && !document.array().isEmpty());
    bool anyText = false;
    for (const QJsonValue& item : document.array()) {
        const QJsonValue translated = item.toObject().value(QLatin1String("TranslatedText"));
        if (!translated.isString()) continue;
        anyText = true;
        FUZZ_CHECK(result->contains(translated.toString()));
    }
    FUZZ_CHECK(anyText);
    return 0;
}
