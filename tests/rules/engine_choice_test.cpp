/*
 * Checks how a translation engine is picked. servesPair says whether an engine's code list holds
 * both codes, and chooseEngine turns the user's selection, the pair and the Baidu daily-limit flag
 * into an EngineDecision. The daily-counter helpers read, advance and compare a stored count kept
 * under a per-day key. name and describe only turn values into text for failure messages.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "rules/engine_choice.h"

namespace {

const char* name(Engine engine)
{
    switch (engine) {
    case Engine::Google:
        return "Google";
    case Engine::Bing:
        return "Bing";
    case Engine::Baidu:
        return "Baidu";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

std::string describe(const EngineDecision& d)
{
    std::string text = d.engine ? name(*d.engine) : "none";
    if (d.unsupported) text += " +unsupported";
    if (d.baiduWarning) text += " +warning";
    return text;
}

TEST(EngineChoice, ServesPairOnlyWhenBothCodesAreListed)
{
    struct Case {
        Engine engine;
        const char* from;
        const char* to;
        bool serves;
    };
    // Matching is exact: case and surrounding spaces count, and an empty code is never listed.
    const Case cases[] = {
        {Engine::Baidu, "yue", "zh-CHS", true},   {Engine::Bing, "yue", "zh-CHS", false},
        {Engine::Google, "zh-CHS", "yue", false}, {Engine::Bing, "en", "tlh", true},
        {Engine::Google, "en", "tlh", false},     {Engine::Google, "zh-CHT", "he", true},
        {Engine::Baidu, "en", "he", false},       {Engine::Baidu, "en", "", false},
        {Engine::Bing, "", "en", false},          {Engine::Google, "EN", "fr", false},
        {Engine::Google, "en ", "fr", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servesPair(c.engine, c.from, c.to), c.serves)
            << name(c.engine) << ' ' << c.from << " -> " << c.to;
}

TEST(EngineChoice, ChoosesBySelectionPairAndDailyLimit)
{
    using E = Engine;
    const std::optional<E> none;
    struct Case {
        qint64 selection;
        const char* from;
        const char* to;
        bool limitReached;
        EngineDecision expected;
    };
    // From these rows, selections 1 to 3 name one engine; if it does not serve the pair, the
    // result is no engine plus the unsupported alert. The Baidu limit matters only once Baidu
    // serves the pair. Selections 4 to 6 take the first engine in their order that serves the
    // pair, else the last engine. Selection 4 begins with Bing and 5 with Google, and 6 ends with
    // Bing, as its empty-code row shows.
    const Case cases[] = {
        // One engine: it, or the failure alert.
        {1, "en", "fr", false, {E::Google, false, false}},
        {1, "zh-CHS", "yue", false, {none, true, false}},
        {1, "en", "fr", true, {E::Google, false, false}},
        {2, "en", "tlh", false, {E::Bing, false, false}},
        {2, "yue", "zh-CHS", false, {none, true, false}},
        {3, "en", "fr", false, {E::Baidu, false, false}},
        {3, "en", "tlh", false, {none, true, false}},
        {3, "en", "tlh", true, {none, true, false}},
        // Baidu over its daily limit: warned, then Bing, Google, Baidu, whichever serves first.
        {3, "en", "fr", true, {E::Bing, false, true}},
        {3, "yue", "zh-CHS", true, {E::Baidu, false, true}},
        // Orders: the first that serves, else the last unchecked; the limit is not consulted.
        {4, "en", "fr", false, {E::Bing, false, false}},
        {4, "zh-CHS", "yue", false, {E::Baidu, false, false}},
        {4, "en", "xx", false, {E::Baidu, false, false}},
        {5, "en", "fr", false, {E::Google, false, false}},
        {5, "en", "tlh", false, {E::Bing, false, false}},
        {5, "yue", "zh-CHS", true, {E::Baidu, false, false}},
        {5, "en", "xx", false, {E::Baidu, false, false}},
        {6, "en", "fr", true, {E::Google, false, false}},
        {6, "en", "tlh", false, {E::Bing, false, false}},
        {6, "yue", "zh-CHS", true, {E::Baidu, false, false}},
        {6, "", "", false, {E::Bing, false, false}},
        // Anything else starts nothing and shows nothing.
        {0, "en", "fr", false, {}},
        {7, "en", "fr", true, {}},
        {-1, "en", "fr", false, {}},
        {qint64(1) << 32 | 1, "en", "fr", false, {}},
    };
    for (const Case& c : cases) {
        // The selection is passed as a qint64. Cut to 32 bits, 4294967297 would read as 1 and pick
        // Google, but the expected empty decision rules that out.
        const EngineDecision decision = chooseEngine(c.selection, c.from, c.to, c.limitReached);
        EXPECT_EQ(decision, c.expected)
            << "selection " << c.selection << ' ' << c.from << " -> " << c.to
            << (c.limitReached ? " over the limit" : "") << ": got " << describe(decision)
            << ", want " << describe(c.expected);
    }
}

TEST(EngineChoice, TodayKeyUsesTheCalendarYear)
{
    // These cases sit at year turns, where a week-based year would differ from the calendar year
    // the key must use.
    const std::pair<QDate, const char*> cases[] = {
        {QDate(2015, 12, 31), "2015-12-31"}, {QDate(2015, 12, 27), "2015-12-27"},
        {QDate(2016, 1, 1), "2016-01-01"},   {QDate(2021, 1, 3), "2021-01-03"},
        {QDate(2024, 2, 29), "2024-02-29"},  {QDate(2008, 12, 29), "2008-12-29"},
    };
    for (const auto& [date, key] : cases)
        EXPECT_EQ(todayNumberKey(date), key) << date.toString(Qt::ISODate).toStdString();

    // Days at the turn of a year must never share a key with the same day a year apart.
    QSet<QString> keys;
    // One distinct key for every day of the range shows that no two days collide.
    for (QDate day(2014, 12, 1); day <= QDate(2017, 1, 31); day = day.addDays(1))
        keys.insert(todayNumberKey(day));
    EXPECT_EQ(keys.size(), QDate(2014, 12, 1).daysTo(QDate(2017, 1, 31)) + 1);
}

TEST(EngineChoice, DailyCountAndLimit)
{
    struct Case {
        std::optional<QString> stored;
        bool reached;
        const char* next;
    };
    // Per these rows, the count is read from its leading integer after leading spaces, and any
    // text or fraction after it is ignored. An unreadable or empty value counts as zero, so the
    // next number is "1", while no stored value at all gives "2". The limit is reached from 21 on.
    // The next number stops at the largest qint64 instead of wrapping, also for a value too large
    // to parse.
    const Case cases[] = {
        {std::nullopt, false, "2"},
        {"1", false, "2"},
        {"20", false, "21"},
        {"21", true, "22"},
        {"  25", true, "26"},
        {"21 requests", true, "22"},
        {"20.9", false, "21"},
        {"", false, "1"},
        {"abc", false, "1"},
        {"-30", false, "-29"},
        {"9223372036854775807", true, "9223372036854775807"},
        {"99999999999999999999", true, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        const std::string label = c.stored ? c.stored->toStdString() : "(nothing)";
        EXPECT_EQ(isBaiduLimitReached(c.stored), c.reached) << label;
        EXPECT_EQ(nextTodayNumber(c.stored), c.next) << label;
    }
}

// The first call turns nothing into "2", so after twenty calls the stored count is "21", the first
// value that reaches the limit. Every request before that found the limit not reached.
TEST(EngineChoice, TwentyRequestsADayReachTheLimit)
{
    std::optional<QString> stored;
    for (int request = 1; request <= kBaiduDailyLimit; ++request) {
        EXPECT_FALSE(isBaiduLimitReached(stored)) << "before request " << request;
        stored = nextTodayNumber(stored);
    }
    EXPECT_EQ(stored, QString("21"));
    EXPECT_TRUE(isBaiduLimitReached(stored));
}

}  // namespace
