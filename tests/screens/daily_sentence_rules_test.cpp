/*
 * Checks the pure rules behind the sentence screen without any widgets: how play codes are built
 * from a section and row and read back, which group text a code names, how many rows a group
 * shows, where the table scrolls after a header toggle, and how text is trimmed before it is
 * spoken. Every case is a fixed table of inputs and expected results, so each rule can be read
 * straight from the data.
 */
#include <gtest/gtest.h>

#include "screens/daily_sentence_rules.h"

namespace {

// Three groups: one of four sentences, one empty, one of two.
QList<SubTitleGroup> threeGroups()
{
    // Each sentence is an English and Chinese pair; first-text codes name the Chinese and
    // second-text codes the English.
    return {
        {QStringLiteral("At the airport"),
         {{QStringLiteral("Where is gate 5?"), QStringLiteral("5号登机口在哪里？")},
          {QStringLiteral("My flight is delayed."), QStringLiteral("我的航班延误了。")},
          {QStringLiteral("Window seat, please."), QStringLiteral("请给我靠窗的座位。")},
          {QStringLiteral("Is this the line for Beijing?"), QStringLiteral("这是去北京的队吗？")}}},
        {QStringLiteral("Nothing here"), {}},
        {QStringLiteral("Ordering"),
         {{QStringLiteral("A table for two, please."), QStringLiteral("请给我们一张两人桌。")},
          {QStringLiteral("The bill, please."), QStringLiteral("请结账。")},
          {QStringLiteral("Is service included?"), QStringLiteral("含服务费吗？")},
          {QStringLiteral("No ice, thanks."), QStringLiteral("不要冰，谢谢。")}}},
    };
}

TEST(DailySentenceRules, PlayButtonCodesAndTheirReading)
{
    struct Case {
        int section;
        int row;
        int src;
        int dest;
    };
    // First-text codes are 10000 + 1000 × section + row and second-text codes 2000 × section +
    // row; for section 5 row 0 both give 10000.
    const Case cases[] = {
        {0, 0, 10000, 0},    {0, 999, 10999, 999}, {2, 3, 12003, 4003},
        {4, 7, 14007, 8007}, {5, 0, 15000, 10000},  // from section 5 the codes collide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " row " << c.row);
        EXPECT_EQ(daily::srcButtonCode(c.section, c.row), c.src);
        EXPECT_EQ(daily::destButtonCode(c.section, c.row), c.dest);
        // Every first-text code reads back to the section and row it was made from.
        EXPECT_EQ(daily::sentenceForButtonCode(c.src),
                  (daily::SentenceRef{c.section, c.row, true}));
    }

    // A second-text code reads back as what it names while it stays below 10000.
    struct Reading {
        int code;
        std::optional<daily::SentenceRef> ref;
    };
    // Codes below 10000 are read as second texts: 9999 splits into section 4 (9999 / 2000) and row
    // 1999; negative codes name nothing.
    const Reading readings[] = {
        {4003, daily::SentenceRef{2, 3, false}},
        {0, daily::SentenceRef{0, 0, false}},
        {9999, daily::SentenceRef{4, 1999, false}},
        {10000, daily::SentenceRef{0, 0, true}},  // section 5's second text reads as a first text
        {-1, std::nullopt},
    };
    for (const Reading& r : readings)
        EXPECT_EQ(daily::sentenceForButtonCode(r.code), r.ref) << r.code;
}

TEST(DailySentenceRules, CodesNameTheirTextsAndNothingOutsideTheGroups)
{
    const QList<SubTitleGroup> groups = threeGroups();
    struct Case {
        int code;
        std::optional<QString> text;
    };
    // 12003 is section 2 row 3's Chinese, 1 is section 0 row 1's English; 10004 asks for row 4 of
    // a four-sentence group and 6000 for section 3 of three groups.
    const Case cases[] = {
        {12003, QStringLiteral("不要冰，谢谢。")},
        {4003, QStringLiteral("No ice, thanks.")},
        {10000, QStringLiteral("5号登机口在哪里？")},
        {1, QStringLiteral("My flight is delayed.")},
        {11000, std::nullopt},  // the empty group has no row 0
        {10004, std::nullopt},  // past the first group's last row
        {6000, std::nullopt},   // no section 3
        {-5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(daily::sentenceText(groups, c.code), c.text) << c.code;
    // With no groups at all, every code names nothing.
    EXPECT_EQ(daily::sentenceText({}, 10000), std::nullopt);
}

TEST(DailySentenceRules, OneFlagExpandsEveryGroupAndTheTappedOneComesToTheTop)
{
    const QList<SubTitleGroup> groups = threeGroups();
    // Collapsed, every group shows zero rows, including non-empty ones.
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(daily::numberOfRows(groups, section, false), 0) << section;
    EXPECT_EQ(daily::numberOfRows(groups, 0, true), 4);
    EXPECT_EQ(daily::numberOfRows(groups, 1, true), 0);
    EXPECT_EQ(daily::numberOfRows(groups, 2, true), 4);
    // Sections outside the list, past the end or negative, show no rows rather than failing.
    EXPECT_EQ(daily::numberOfRows(groups, 3, true), 0);
    EXPECT_EQ(daily::numberOfRows(groups, -1, true), 0);

    struct Case {
        int section;
        bool isShow;
        std::optional<daily::ScrollTarget> target;
    };
    // An expanding tap scrolls to row 0 of the tapped group, or to its header when the group is
    // empty; collapsing and unknown sections give no target.
    const Case cases[] = {
        {0, true, daily::ScrollTarget{0, 0}},
        {2, true, daily::ScrollTarget{2, 0}},
        {1, true, daily::ScrollTarget{1, std::nullopt}},  // an empty group: its header
        {2, false, std::nullopt},                         // a collapse never scrolls
        {7, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daily::scrollTargetAfterToggle(groups, c.section, c.isShow), c.target)
            << c.section << " " << c.isShow;
}

TEST(DailySentenceRules, SpeechTrimsSpacesAndTabsButKeepsLineBreaks)
{
    struct Case {
        const char* text;
        const char* trimmed;
    };
    // Spaces, tabs and the ideographic space are stripped from both ends, inner runs are kept, and
    // line breaks survive at the ends; input made only of blanks becomes empty.
    const Case cases[] = {
        {"  Where is gate 5?\t", "Where is gate 5?"},
        {"\t\n请结账。\n ", "\n请结账。\n"},
        {"\u3000不要冰，谢谢。\u3000", "不要冰，谢谢。"},  // the ideographic space
        {"a  b", "a  b"},
        {" \t ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daily::trimmedForSpeech(QString::fromUtf8(c.text)), QString::fromUtf8(c.trimmed))
            << c.text;
}

}  // namespace
