// Any stored record, as the history and mark lists read it back and as the export writes it: the
// reading accounts for every character of the record, reads text and UTF-8 alike, keeps texts
// without anchors of their own whole, and the export leaves out exactly the records too short
// to read.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <QByteArray>
#include <QMap>

#include "fuzz_check.h"
#include "rules/translation_record.h"
#include "screens/record_rules.h"

namespace {

QString textOf(const QString& record, const RecordLayout::Span& span)
{
    return record.sliced(span.from, span.length);
}

QString textOf(const QByteArray& record, const RecordLayout::Span& span)
{
    return QString::fromUtf8(record.sliced(span.from, span.length));
}

// How often "+=+<anchor>+=+" stands in `text` for any of `anchors`, overlapping ones counted.
qsizetype anchorsIn(const QString& text, std::initializer_list<const char*> anchors)
{
    qsizetype count = 0;
    for (const char* anchor : anchors) {
        const QString pattern = kRecordSeparator + QLatin1String(anchor) + kRecordSeparator;
        for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern, at + 1))
            ++count;
    }
    return count;
}

const std::initializer_list<const char*> kTags{"[Baidu]", "[Bing]", "[Google]", "[All]"};
const std::initializer_list<const char*> kWords{"baidu", "bing", "google"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString record = QString::fromUtf8(bytes);

    // The reading covers the record: fields in order, each after its separator, nothing lost.
    const std::optional<RecordLayout> layout = recordLayout(record);
    FUZZ_CHECK(layout.has_value() == (splitRecord(record).size() >= 7));
    const std::optional<RecordFields> parsed = parseRecord(record);
    FUZZ_CHECK(parsed.has_value() == layout.has_value());
    if (layout) {
        const RecordLayout::Span spans[] = {
            layout->engineNumber, layout->timeStamp, layout->fromCode,  layout->toCode,
            layout->inputText,    layout->engineTag, layout->outputText};
        qsizetype at = 0;
        for (const RecordLayout::Span& span : spans) {
            if (span.from != 0) {
                FUZZ_CHECK(span.from == at + kRecordSeparator.size());
                FUZZ_CHECK(record.sliced(at, kRecordSeparator.size()) == kRecordSeparator);
            }
            FUZZ_CHECK(span.length >= 0 && span.from + span.length <= record.size());
            at = span.from + span.length;
        }
        FUZZ_CHECK(layout->laterResults == at);
        FUZZ_CHECK(at == record.size() || record.sliced(at).startsWith(kRecordSeparator));
        FUZZ_CHECK(parsed->inputText == textOf(record, layout->inputText));
        FUZZ_CHECK(parsed->outputText == textOf(record, layout->outputText));
        (void)records::dateText(parsed->timeStamp);
        (void)records::languageLine(parsed->fromCode, parsed->inputText);

        // The export reads the stored UTF-8 the same way.
        if (bytes.isValidUtf8()) {
            const std::optional<RecordLayout> utf8 = recordLayout(bytes);
            FUZZ_CHECK(utf8.has_value());
            FUZZ_CHECK(textOf(bytes, utf8->inputText) == parsed->inputText);
            FUZZ_CHECK(textOf(bytes, utf8->engineTag) == parsed->engineTag);
            FUZZ_CHECK(textOf(bytes, utf8->outputText) == parsed->outputText);
        }
    }

    // The input as two texts of a record the app writes: they read back whole unless one of
    // them holds an anchor of its own.
    const qsizetype half = record.size() / 2;
    const QString source = record.first(half);
    const QString result = record.sliced(half);
    const QString written =
        appendResult(composeRecord(1, 1449000000.5, QStringLiteral("en"), QStringLiteral("zh-CHS"),
                                   source, ResultGoogle, result),
                     ResultBing, QStringLiteral("r"));
    FUZZ_CHECK(written.endsWith(QStringLiteral("+=+bing+=+r")));
    const std::optional<RecordFields> back = parseRecord(written);
    FUZZ_CHECK(back.has_value());
    const QString around =
        QStringLiteral("+=+[Google]+=+") + result + QStringLiteral("+=+bing+=+r");
    if (anchorsIn(kRecordSeparator + source + QStringLiteral("+=+[Google]+=+"), kTags) == 1 &&
        anchorsIn(around, kTags) == 1 && anchorsIn(around, kWords) == 1) {
        FUZZ_CHECK(back->inputText == source);
        FUZZ_CHECK(back->outputText == result);
        FUZZ_CHECK(back->engineTag == QStringLiteral("[Google]"));
    }
    (void)combineShownResults(record, record);

    // One record and a short one: the export holds the first only when it reads.
    const QMap<QString, QString> records{{QStringLiteral("2"), record},
                                         {QStringLiteral("1"), QStringLiteral("short")}};
    const QString text = records::exportText(
        {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("missing")}, records);
    FUZZ_CHECK(text.isEmpty() == !parsed.has_value());
    return 0;
}
