/*
 * Checks how a translation is stored as one "+=+"-separated record. composeRecord writes seven
 * fields, appendResult adds an engine word and a result for each later result, and splitRecord
 * cuts at every separator. Because texts may hold the separator themselves, parseRecord and
 * recordLayout locate the fields by the engine tag instead. recordLayout gives offsets, so the
 * same reading also works on UTF-8 bytes, and combineShownResults builds the text shown for
 * several results.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "rules/translation_record.h"
#include "support/separator_records.h"

namespace {

TEST(TranslationRecord, TagsAndWordsPerKind)
{
    // An out-of-range kind such as 3 has neither a tag nor a word, and ResultAll has a tag but no
    // word.
    const std::tuple<ResultKind, const char*, const char*> cases[] = {
        {ResultBaidu, "[Baidu]", "baidu"},
        {ResultBing, "[Bing]", "bing"},
        {ResultGoogle, "[Google]", "google"},
        {ResultAll, "[All]", ""},
        {ResultKind(3), "", ""},
    };
    for (const auto& [kind, tag, word] : cases) {
        EXPECT_EQ(engineTag(kind), tag) << kind;
        EXPECT_EQ(extraEngineWord(kind), word) << kind;
    }
}

// The time field must not follow the locale: records are read back by splitting and by number.
class RecordUnderCommaLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German)); }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(RecordUnderCommaLocale, NewRecordHasSevenFields)
{
    struct Case {
        qint64 selection;
        double time;
        QString input;
        ResultKind kind;
        QString result;
        QString record;
    };
    // The time always has six decimals and a point, and the selection may be negative. "%1" in a
    // text is kept as written, not filled in.
    const Case cases[] = {
        {1, 1449000000.25, "hello", ResultGoogle, "bonjour",
         "1+=+1449000000.250000+=+en+=+fr+=+hello+=+[Google]+=+bonjour"},
        {4, 0, "hello", ResultBaidu, "bonjour",
         "4+=+0.000000+=+en+=+fr+=+hello+=+[Baidu]+=+bonjour"},
        {-3, 1234567890.5, "50%1 %2", ResultBing, "%1",
         "-3+=+1234567890.500000+=+en+=+fr+=+50%1 %2+=+[Bing]+=+%1"},
        {2, 1449000000.5, "", ResultAll, "bonjour ",
         "2+=+1449000000.500000+=+en+=+fr+=++=+[All]+=+bonjour "},
    };
    for (const Case& c : cases) {
        const QString record =
            composeRecord(c.selection, c.time, "en", "fr", c.input, c.kind, c.result);
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(splitRecord(record).size(), 7) << record.toStdString();
    }
}

TEST(TranslationRecord, LaterResultsAppendTwoFieldsEach)
{
    const QString first =
        composeRecord(1, 1449000000.5, "en", "fr", "hello", ResultGoogle, "bonjour");
    const QString second = appendResult(first, ResultBing, "salut");
    EXPECT_EQ(second, first + "+=+bing+=+salut");
    const QString third = appendResult(second, ResultBaidu, "");
    EXPECT_EQ(third, second + "+=+baidu+=+");

    const QStringList fields = splitRecord(third);
    EXPECT_EQ(fields, (QStringList{"1", "1449000000.500000", "en", "fr", "hello", "[Google]",
                                   "bonjour", "bing", "salut", "baidu", ""}));
    // ResultAll appends nothing and returns the record unchanged.
    EXPECT_EQ(appendResult(first, ResultAll, "x"), first);
}

TEST(TranslationRecord, SeparatorInsideATextShiftsTheFields)
{
    const QString record = composeRecord(1, 1, "en", "fr", "a+=+b", ResultGoogle, "c");
    // splitRecord knows nothing of the fields: the separator inside the input makes eight fields
    // and pushes the tag to the seventh place.
    EXPECT_EQ(splitRecord(record),
              (QStringList{"1", "1.000000", "en", "fr", "a", "b", "[Google]", "c"}));
    // Empty parts are kept: the bare separator gives two empty fields, and the empty record gives
    // one.
    EXPECT_EQ(splitRecord("+=+"), (QStringList{"", ""}));
    EXPECT_EQ(splitRecord(""), (QStringList{""}));
}

// The texts of `record` as `recordLayout` reads its UTF-8 bytes.
RecordFields fieldsOfUtf8(const QString& record)
{
    // Spans index the UTF-8 bytes, so the slicing works on the byte array, not on the QString.
    const QByteArray utf8 = record.toUtf8();
    const std::optional<RecordLayout> layout = recordLayout(utf8);
    if (!layout) return {};
    const auto text = [&](const RecordLayout::Span& span) {
        return QString::fromUtf8(utf8.sliced(span.from, span.length));
    };
    return {utf8.sliced(layout->timeStamp.from, layout->timeStamp.length).toDouble(),
            text(layout->fromCode),
            text(layout->toCode),
            text(layout->inputText),
            text(layout->engineTag),
            text(layout->outputText)};
}

TEST(TranslationRecord, TextsHoldingTheSeparatorReadBackWhole)
{
    for (const testsupport::SeparatorRecord& c : testsupport::separatorRecords()) {
        SCOPED_TRACE(c.name);
        const QString record = testsupport::storedRecord(c, "en", "zh-CHS", 1449000000.5);
        const RecordFields expected{1449000000.5,      "en",    "zh-CHS", c.source,
                                    engineTag(c.kind), c.result};
        EXPECT_EQ(parseRecord(record), expected) << record.toStdString();
        EXPECT_EQ(fieldsOfUtf8(record), expected) << "the UTF-8 reading is the same";
        // The later results lie after the first result, unread but unchanged.
        const std::optional<RecordLayout> layout = recordLayout(record);
        ASSERT_TRUE(layout);
        // laterResults is the offset just past the first result, so the prefix up to it must
        // rebuild the one-result record exactly.
        EXPECT_EQ(layout->laterResults, layout->outputText.from + layout->outputText.length);
        EXPECT_EQ(record.sliced(0, layout->laterResults),
                  composeRecord(1, 1449000000.5, "en", "zh-CHS", c.source, c.kind, c.result));
    }
}

// Where a text itself looks like an anchor, the reading the record's contract chooses.
TEST(TranslationRecord, TextsThatLookLikeAnchorsReadAsTheContractSays)
{
    // The head holds the four fixed fields, and each case varies what follows the source.
    const QString head = "1+=+0.000000+=+en+=+fr+=+";
    const struct {
        const char* name;
        QString record;
        QString source;
        QString tag;
        QString result;
    } cases[] = {
        {"a result holding a tag: the source is kept whole before the result",
         head + "s+=+[Google]+=+a+=+[Bing]+=+b", "s+=+[Google]+=+a", "[Bing]", "b"},
        {"a history result holding an engine word begins a later result",
         head + "s+=+[Google]+=+a+=+bing+=+b", "s", "[Google]", "a"},
        {"a mark's result never holds later results", head + "s+=+[All]+=+a+=+bing+=+b", "s",
         "[All]", "a+=+bing+=+b"},
        {"no tag: read by place", head + "s+=+[Yandex]+=+r+=+x", "s", "[Yandex]", "r"},
        {"a tag in field 4 is source text", head + "[Bing]+=+y+=+z", "[Bing]", "y", "z"},
        {"a tag as the last field has no result", head + "s+=+[Bing]+=+r+=+[Google]", "s", "[Bing]",
         "r+=+[Google]"},
    };
    // From these rows, the tag is the last known tag that has a field after it; failing that, the
    // sixth field is the tag and the seventh the result, read by place. A tag in the source's own
    // place stays source text. After an engine tag other than [All], the result ends at an engine
    // word, which starts the later results; after [All] the result runs to the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RecordFields> fields = parseRecord(c.record);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->inputText, c.source);
        EXPECT_EQ(fields->engineTag, c.tag);
        EXPECT_EQ(fields->outputText, c.result);
        EXPECT_EQ(fieldsOfUtf8(c.record), *fields);
    }
    // A tag with nothing after it leaves no result, and six fields are too few for any reading.
    EXPECT_FALSE(parseRecord(head + "s+=+[Google]"));
    EXPECT_FALSE(recordLayout(QByteArrayView("1+=+2+=+3+=+4+=+5+=+6")));
}

TEST(TranslationRecord, ShownResultsCombine)
{
    // A non-empty shown text becomes " " + shown + " \n OR \n " + next, so "A " and "B " give " A
    // \n OR \n B ". An empty shown text yields next alone.
    const std::tuple<QString, QString, QString> cases[] = {
        {"", "B ", "B "},
        {"A ", "B ", " A  \n OR \n B "},
        {" A  \n OR \n B ", "C ", "  A  \n OR \n B  \n OR \n C "},
        {"A", "", " A \n OR \n "},
    };
    for (const auto& [shown, next, combined] : cases)
        EXPECT_EQ(combineShownResults(shown, next), combined) << shown.toStdString();
}

}  // namespace
