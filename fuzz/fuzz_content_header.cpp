// Any "Content" header of the app's own server, and the Bing request built on what it gives.
// The first eight bytes, when there are more than eight, are the local time as a double (NaN
// and infinities included); the rest is the header, read as UTF-8 and as Latin-1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "fuzz_check.h"
#include "platform/core/values.h"
#include "rules/bing_client.h"

namespace {

const QByteArray kAdded = "&texts=%5B%22x%22%5D&from=%22en%22&to=%22fr%22";

void checkHeader(const QString& content, double now)
{
    const QStringList fields = splitContentFields(content);
    FUZZ_CHECK(!fields.isEmpty());
    FUZZ_CHECK(fields.join(QLatin1String("+=+")) == content);

    const OwnServerAnswer answer = readOwnServerAnswer(content, now);
    // Only a web URL is taken: anything else gives nothing to fetch and nothing to keep.
    if (!answer.url.isEmpty()) FUZZ_CHECK(isWebUrl(answer.url));
    if (fields.size() < 3) {
        FUZZ_CHECK(!answer.record);
        FUZZ_CHECK(answer.url == (isWebUrl(content) ? content : QString()));
    } else if (!isWebUrl(fixUpBingUrl(fields.at(2)))) {
        FUZZ_CHECK(!answer.record && answer.url.isEmpty());
    } else {
        FUZZ_CHECK(answer.record.has_value() && answer.record->size() == 4);
        FUZZ_CHECK(answer.record == makeBingRecord(fields, now));
        FUZZ_CHECK(answer.record->value(kBingStartTimeKey) == fields.at(0));
        FUZZ_CHECK(answer.record->value(kBingTimeoutKey) == fields.at(1));
        FUZZ_CHECK(answer.record->value(kBingUrlKey) == answer.url);
        FUZZ_CHECK(answer.record->value(kBingPrevTimeKey) == platform::formatFixed6(now));
        FUZZ_CHECK(answer.url == fixUpBingUrl(fields.at(2)));
        FUZZ_CHECK(answer.url.size() <= fields.at(2).size());
        if (isBingRecordUsable(*answer.record, now)) {
            FUZZ_CHECK(std::isfinite(now));
            FUZZ_CHECK(platform::integerValue(*answer.record->value(kBingTimeoutKey)) > 1);
        }
    }

    // Whatever the server's URL holds, the added values stay the last three and whole.
    const QUrl url = buildBingRequest(answer.url, QStringLiteral("x"), "en", "fr").url;
    FUZZ_CHECK(!url.hasFragment());
    if (url.isValid()) FUZZ_CHECK(url.toEncoded().endsWith(kAdded));

    // And whatever the text, its lines reach the service as a JSON list of exactly those lines.
    // Decoded by hand: QUrlQuery's decoding to text mangles noncharacters such as U+FFFF, which
    // go out correctly as %EF%BF%BF.
    const QUrlQuery query(buildBingRequest("http://h/t?a=1", content, "en", "fr").url);
    const QByteArray texts = QByteArray::fromPercentEncoding(
        query.queryItemValue("texts", QUrl::FullyEncoded).toLatin1());
    const QJsonDocument lines = QJsonDocument::fromJson(texts);
    FUZZ_CHECK(lines.isArray());
    const QStringList expected = content.split(u'\n');
    FUZZ_CHECK(lines.array().size() == expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        FUZZ_CHECK(lines.array().at(i).toString() == expected.at(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    double now = 1449000000.5;
    if (size > sizeof now) {
        std::memcpy(&now, data, sizeof now);
        data += sizeof now;
        size -= sizeof now;
    }
    const QByteArray header(reinterpret_cast<const char*>(data), qsizetype(size));
    checkHeader(QString::fromUtf8(header), now);
    checkHeader(QString::fromLatin1(header), now);
    return 0;
}
