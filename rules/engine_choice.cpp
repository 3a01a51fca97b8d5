/*
 * Decides which engine serves a translation and keeps the day's Baidu count. chooseEngine maps a
 * stored selection to a decision. Selections 1-3 pick one engine through the engine table and flag
 * the pair as unsupported when its code list lacks either code. Selections 4-6 walk a fixed order
 * with firstServing. A Baidu selection past the daily limit falls to the Bing-first order with a
 * warning. isBaiduLimitReached and nextTodayNumber read and advance the count stored under
 * todayNumberKey.
 */
#include "engine_choice.h"

#include <array>
#include <limits>

#include "engine_table.h"
#include "platform/core/values.h"

namespace {

EngineDecision single(Engine engine, const QString& from, const QString& to)
{
    if (servesPair(engine, from, to)) return {engine, false, false};
    return {std::nullopt, true, false};
}

EngineDecision firstServing(const std::array<Engine, 3>& order, const QString& from,
                            const QString& to)
{
    for (const Engine engine : order)
        if (servesPair(engine, from, to)) return {engine, false, false};
    // When no engine of the order serves the pair, the last one is still returned with no alert;
    // for the order Google, Bing, Baidu that is Baidu.
    return {order.back(), false, false};
}

}  // namespace

bool servesPair(Engine engine, const QString& from, const QString& to)
{
    const QStringList& codes = engineRow(engine).codes();
    return codes.contains(from) && codes.contains(to);
}

EngineDecision chooseEngine(qint64 selection, const QString& from, const QString& to,
                            bool baiduLimitReached)
{
    switch (selection) {
    case EngineGoogle:
    case EngineBing:
        return single(engineRowForSelection(selection)->engine, from, to);
    case EngineBaidu: {
        if (!servesPair(Engine::Baidu, from, to)) return {std::nullopt, true, false};
        if (!baiduLimitReached) return {Engine::Baidu, false, false};
        EngineDecision decision =
            firstServing({Engine::Bing, Engine::Google, Engine::Baidu}, from, to);
        decision.baiduWarning = true;
        return decision;
    }
    case EngineBingGoogleBaidu:
        return firstServing({Engine::Bing, Engine::Google, Engine::Baidu}, from, to);
    case EngineGoogleBingBaidu:
        return firstServing({Engine::Google, Engine::Bing, Engine::Baidu}, from, to);
    case EngineGoogleBaiduBing:
        return firstServing({Engine::Google, Engine::Baidu, Engine::Bing}, from, to);
    default:
        return {};
    }
}

QString todayNumberKey(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool isBaiduLimitReached(const std::optional<QString>& stored)
{
    return stored && platform::integerValue(*stored) > kBaiduDailyLimit;
}

QString nextTodayNumber(const std::optional<QString>& stored)
{
    // With nothing stored the count starts at 1, so the first request stores "2" and the twentieth
    // stores "21". That is above kBaiduDailyLimit, so the next Baidu selection is redirected.
    const qint64 count = stored ? platform::integerValue(*stored) : 1;
    // A count already at the end of the range stays there instead of wrapping round.
    if (count == std::numeric_limits<qint64>::max()) return QString::number(count);
    return QString::number(count + 1);
}
