#pragma once

#include <optional>

#include <QStringList>

// The engine-order list's own numbering of the six orders of the three engines, kept apart from
// the widgets so that it can be checked by itself. Numbers 4 to 6 are the same orders as the
// engine selections 4 to 6 of the dispatch; 1 to 3 are three-engine orders of this list only,
// which the dispatch, reading the stored number, takes as single engines.
namespace engine_order {

// The localized engine names ("Baidu Engine", "Bing Engine", "Google Engine"), looked up anew on
// each call.
QStringList localizedEngineNames();
// The rows of order `number`, from the top; nothing for a number outside 1 to 6.
std::optional<QStringList> namesForOrder(qint64 number);
// The number of the order whose rows equal `rows` exactly; 1 when none does (possible only when
// two names localize to the same text, or `rows` is not three engine names).
qint64 orderForNames(const QStringList& rows);
// Moves the entry at `from` to `to`, as a drag in the list does; indices outside the list leave
// it as it is.
void moveEntry(QStringList& rows, int from, int to);

}  // namespace engine_order
