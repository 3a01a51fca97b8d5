#include <gtest/gtest.h>

#include <QLocale>

#include "rules/translation_record.h"

namespace {

TEST(TranslationRecord, TagsAndWordsPerKind)
{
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
    EXPECT_EQ(appendResult(first, ResultAll, "x"), first);
}

TEST(TranslationRecord, SeparatorInsideATextShiftsTheFields)
{
    const QString record = composeRecord(1, 1, "en", "fr", "a+=+b", ResultGoogle, "c");
    EXPECT_EQ(splitRecord(record),
              (QStringList{"1", "1.000000", "en", "fr", "a", "b", "[Google]", "c"}));
    EXPECT_EQ(splitRecord("+=+"), (QStringList{"", ""}));
    EXPECT_EQ(splitRecord(""), (QStringList{""}));
}

TEST(TranslationRecord, ShownResultsCombine)
{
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
