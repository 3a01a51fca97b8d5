#pragma once

#include <optional>

#include <QDate>
#include <QString>

// Which engine a translation goes to, and the day's count of Baidu requests that limits Baidu.

// The value stored under "EngineList". 1-3 come from the main screen's engine switch, 4-6 from
// the engine-order table; any other stored value chooses no engine.
enum EngineSelection : qint64 {
    EngineGoogle = 1,
    EngineBing = 2,
    EngineBaidu = 3,
    EngineBingGoogleBaidu = 4,
    EngineGoogleBingBaidu = 5,
    EngineGoogleBaiduBing = 6,
};

enum class Engine { Google, Bing, Baidu };

// Whether the engine's code list holds both codes, compared as exact text. An empty (not
// stored) code is in no list.
bool servesPair(Engine engine, const QString& from, const QString& to);

// What the dispatch does for one translation.
struct EngineDecision {
    // The engine whose request starts; nothing when no request starts.
    std::optional<Engine> engine;
    // The single engine chosen by a selection of 1-3 does not serve the pair: the progress alert
    // goes and the failure alert is shown instead of a request.
    bool unsupported = false;
    // The day's Baidu limit sent a Baidu selection elsewhere: the warning is shown and the
    // request goes to `engine` without waiting for the user.
    bool baiduWarning = false;

    friend bool operator==(const EngineDecision&, const EngineDecision&) = default;
};

// The engine for `selection` and the pair. The daily limit matters only for selection 3; the
// ordered selections 4-6 take the first engine of their order that serves the pair, else the
// last of the order unchecked. Any other selection: no engine and no alert.
EngineDecision chooseEngine(qint64 selection, const QString& from, const QString& to,
                            bool baiduLimitReached);

// Baidu requests a day before the warning: the limit is reached once the stored count is above.
constexpr int kBaiduDailyLimit = 20;

// The defaults key under which the Baidu requests of `date` are counted: "yyyy-MM-dd" with the
// calendar year, so every day of the year has a key of its own.
QString todayNumberKey(const QDate& date);

// Whether the value stored under today's key says the limit is reached: its integer value
// (leading decimal number) is above kBaiduDailyLimit. Nothing stored: not reached.
bool isBaiduLimitReached(const std::optional<QString>& stored);

// The value to store under today's key when a Baidu request starts: the stored integer value
// plus one, with nothing stored counting as 1 (so the day's first request stores "2").
QString nextTodayNumber(const std::optional<QString>& stored);
