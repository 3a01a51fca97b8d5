#include "engine_order_table_view_controller.h"

#include <array>

#include "platform/localization.h"

using platform::localized;

namespace engine_order {

namespace {

enum Name { Baidu, Bing, Google };

// Row order of each number, from 1.
constexpr std::array<std::array<Name, 3>, 6> kOrders{{
    {Baidu, Bing, Google},
    {Baidu, Google, Bing},
    {Bing, Baidu, Google},
    {Bing, Google, Baidu},
    {Google, Bing, Baidu},
    {Google, Baidu, Bing},
}};

QStringList namesOf(const std::array<Name, 3>& order, const QStringList& names)
{
    QStringList rows;
    for (Name name : order) rows << names.at(name);
    return rows;
}

}  // namespace

QStringList localizedEngineNames()
{
    return {localized(QStringLiteral("Baidu Engine")), localized(QStringLiteral("Bing Engine")),
            localized(QStringLiteral("Google Engine"))};
}

std::optional<QStringList> namesForOrder(qint64 number)
{
    if (number < 1 || number > qint64(kOrders.size())) return std::nullopt;
    return namesOf(kOrders.at(std::size_t(number - 1)), localizedEngineNames());
}

qint64 orderForNames(const QStringList& rows)
{
    const QStringList names = localizedEngineNames();
    for (std::size_t i = 0; i < kOrders.size(); ++i)
        if (namesOf(kOrders.at(i), names) == rows) return qint64(i + 1);
    return 1;
}

void moveEntry(QStringList& rows, int from, int to)
{
    if (from < 0 || to < 0 || from >= rows.size() || to >= rows.size()) return;
    rows.move(from, to);
}

}  // namespace engine_order
