// Any stored record, as the history and mark lists read it back and as the export writes it:
// the fields split and join again, a later result appends without touching what was there,
// and the export leaves out exactly the records that are too short.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QMap>

#include "fuzz_check.h"
#include "rules/translation_record.h"
#include "screens/record_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString record = QString::fromUtf8(bytes);

    const QStringList fields = splitRecord(record);
    FUZZ_CHECK(fields.join(kRecordSeparator) == record);
    const std::optional<RecordFields> parsed = parseRecord(record);
    FUZZ_CHECK(parsed.has_value() == (fields.size() >= 7));
    if (parsed) {
        FUZZ_CHECK(parsed->fromCode == fields.at(2));
        FUZZ_CHECK(parsed->inputText == fields.at(4));
        FUZZ_CHECK(parsed->outputText == fields.at(6));
        (void)records::dateText(parsed->timeStamp);
        (void)records::languageLine(parsed->fromCode, parsed->inputText);
    }

    const QString appended = appendResult(record, ResultGoogle, QStringLiteral("r"));
    FUZZ_CHECK(appended.startsWith(record));
    FUZZ_CHECK(appended.size() ==
               record.size() + qsizetype(QStringLiteral("+=+google+=+r").size()));
    (void)combineShownResults(record, record);

    // One record and a short one: the export holds the first only when it parses.
    const QMap<QString, QString> records{{QStringLiteral("2"), record},
                                         {QStringLiteral("1"), QStringLiteral("short")}};
    const QString text = records::exportText(
        {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("missing")}, records);
    FUZZ_CHECK(text.isEmpty() == !parsed.has_value());
    return 0;
}
