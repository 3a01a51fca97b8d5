/*
 * Checks the fixed language tables: the app's 41 codes in picker order, which targets each source
 * may pick, each engine's code list, the mapping to each engine's wire codes, and which input
 * buttons a source offers. kCodesInPickerOrder and withoutCantonese restate the expected lists, so
 * each table is compared in full, order included.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "rules/language_tables.h"

namespace {

// The 41 language codes in the order the picker lists them.
const QStringList kCodesInPickerOrder{
    "zh-CHS", "zh-CHT", "yue", "en", "fr", "de", "ko", "ja", "ru", "es", "th", "ar", "pt",  "it",
    "bg",     "ca",     "cs",  "da", "nl", "et", "fi", "el", "he", "hi", "hu", "id", "tlh", "lv",
    "lt",     "ms",     "mt",  "no", "fa", "ro", "sk", "sl", "sv", "tr", "uk", "vi", "cy"};

// Gives the 40-code list an ordinary source allows, in picker order.
QStringList withoutCantonese()
{
    QStringList codes = kCodesInPickerOrder;
    codes.removeAll("yue");
    return codes;
}

TEST(LanguageTables, CodeListHasTheFortyOneCodesInPickerOrder)
{
    EXPECT_EQ(LanguageCodeList(), kCodesInPickerOrder);
    // Building a set from the list shows that no code appears twice.
    EXPECT_EQ(QSet<QString>(LanguageCodeList().begin(), LanguageCodeList().end()).size(), 41);
}

TEST(LanguageTables, AllowedTargetsHoldThreeLists)
{
    const auto& table = allowedTargetTable();
    ASSERT_EQ(table.size(), 41);
    for (const QString& code : kCodesInPickerOrder) {
        ASSERT_TRUE(table.contains(code)) << code.toStdString();
        // There are three shapes: "zh-CHS" allows all 41 codes, "yue" allows only "zh-CHS", and
        // every other code allows the 40 without "yue".
        const QStringList expected = code == "zh-CHS" ? kCodesInPickerOrder
                                     : code == "yue"  ? QStringList{"zh-CHS"}
                                                      : withoutCantonese();
        EXPECT_EQ(table.value(code), expected) << code.toStdString();
    }
    EXPECT_EQ(table.value("zh-CHS").at(2), "yue");
    EXPECT_EQ(table.value("en").mid(0, 3), (QStringList{"zh-CHS", "zh-CHT", "en"}));
}

// The swap relies on this: every allowed pair read backwards is allowed again.
TEST(LanguageTables, AllowedPairsAreSymmetricAndAlwaysReachChinese)
{
    for (const QString& source : kCodesInPickerOrder) {
        const QStringList& targets = allowedTargets(source);
        EXPECT_TRUE(targets.contains("zh-CHS")) << source.toStdString();
        // Each source may target itself, except "yue", whose list holds only "zh-CHS".
        EXPECT_EQ(targets.contains(source), source != "yue") << source.toStdString();
        for (const QString& target : targets)
            EXPECT_TRUE(allowedTargets(target).contains(source))
                << source.toStdString() << " -> " << target.toStdString();
    }
}

TEST(LanguageTables, UnknownSourceGetsTheFortyCodeList)
{
    // Lookup is exact, so an empty code, an unlisted one and wrongly cased ones all fall back to
    // the 40-code list.
    for (const QString& code : {QString(), QString("xx"), QString("ZH-CHS"), QString("Yue")})
        EXPECT_EQ(allowedTargets(code), withoutCantonese()) << code.toStdString();
}

TEST(LanguageTables, EngineListsServeTheirCodesInOrder)
{
    // Baidu's 13 codes keep their own order, with "yue" last.
    EXPECT_EQ(baiduCodes(), (QStringList{"zh-CHS", "en", "fr", "de", "ko", "ja", "ru", "es", "th",
                                         "ar", "pt", "it", "yue"}));
    EXPECT_EQ(bingCodes().size(), 40);
    EXPECT_EQ(bingCodes().mid(0, 15),
              (QStringList{"zh-CHS", "en", "fr", "de", "ko", "ja", "ru", "es", "th", "ar", "pt",
                           "it", "bg", "ca", "zh-CHT"}));
    QStringList bingWithoutKlingon = bingCodes();
    bingWithoutKlingon.removeAll("tlh");
    // Google's list is Bing's in the same order minus "tlh", giving 39 codes against Bing's 40.
    EXPECT_EQ(googleCodes(), bingWithoutKlingon);
    EXPECT_EQ(googleCodes().size(), 39);

    // "yue" is Baidu's alone and "tlh" Bing's alone; every engine code is an app code.
    for (const QString& code : kCodesInPickerOrder) {
        // Counting the lists that hold each code shows that every picker code has at least one
        // engine.
        const int engines = int(baiduCodes().contains(code)) + int(bingCodes().contains(code)) +
                            int(googleCodes().contains(code));
        EXPECT_GE(engines, 1) << code.toStdString();
    }
    EXPECT_FALSE(bingCodes().contains("yue"));
    EXPECT_FALSE(baiduCodes().contains("tlh"));
    for (const QStringList* list : {&baiduCodes(), &bingCodes(), &googleCodes()})
        for (const QString& code : *list)
            EXPECT_TRUE(kCodesInPickerOrder.contains(code)) << code.toStdString();
}

TEST(LanguageTables, WireCodes)
{
    struct Case {
        const char* code;
        const char* google;
        const char* baidu;
    };
    // Codes with no mapping, the empty code and wrongly cased codes pass through unchanged.
    const Case cases[] = {
        {"zh-CHS", "zh-CN", "zh"},
        {"zh-CHT", "zh-TW", "zh-CHT"},
        {"he", "iw", "he"},
        {"fr", "fr", "fra"},
        {"ko", "ko", "kor"},
        {"ja", "ja", "jp"},
        {"es", "es", "spa"},
        {"ar", "ar", "ara"},
        {"en", "en", "en"},
        {"yue", "yue", "yue"},
        {"tlh", "tlh", "tlh"},
        {"", "", ""},
        {"zh-chs", "zh-chs", "zh-chs"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(googleWireCode(c.code), c.google) << c.code;
        EXPECT_EQ(baiduWireCode(c.code), c.baidu) << c.code;
    }
}

TEST(LanguageTables, InputButtonsBySource)
{
    // Only membership in this set is checked, so its order does not matter.
    const QStringList voiceCodes{"zh-CHS", "en", "yue", "fr",     "de", "ko", "ja", "ru",
                                 "es",     "pt", "it",  "zh-CHT", "da", "nl", "sv"};
    int withVoice = 0;
    for (const QString& code : kCodesInPickerOrder) {
        const InputButtons buttons = inputButtonsFor(code);
        EXPECT_EQ(buttons.voice, voiceCodes.contains(code)) << code.toStdString();
        EXPECT_EQ(buttons.photo, code == "en") << code.toStdString();
        withVoice += buttons.voice;
    }
    // Fifteen of the 41 sources offer voice input.
    EXPECT_EQ(withVoice, 15);
    EXPECT_EQ(inputButtonsFor("th"), (InputButtons{false, false}));
    EXPECT_EQ(inputButtonsFor(""), (InputButtons{false, false}));
}

}  // namespace
