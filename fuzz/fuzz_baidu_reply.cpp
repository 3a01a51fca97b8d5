// Any body a Baidu server sends: the reader never fails, accepts only an object with a
// non-empty "trans_result" list, and loses none of the list's "dst" texts.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz_check.h"
#include "rules/baidu_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> result = readBaiduReply(body);
    if (!result) return 0;

    const QJsonDocument document = QJsonDocument::fromJson(body);
    FUZZ_CHECK(document.isObject());
    const QJsonValue list = document.object().value(QLatin1String("trans_result"));
    FUZZ_CHECK(list.isArray() && !list.toArray().isEmpty());
    bool anyText = false;
    for (const QJsonValue& item : list.toArray()) {
        const QJsonValue dst = item.toObject().value(QLatin1String("dst"));
        if (!dst.isString()) continue;
        anyText = true;
        FUZZ_CHECK(result->contains(dst.toString()));
    }
    FUZZ_CHECK(anyText);
    return 0;
}
