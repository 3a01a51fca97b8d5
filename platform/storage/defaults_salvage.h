#pragma once

#include <variant>

#include <QHash>
#include <QString>

#include "platform/storage/dictionary.h"

namespace platform::defaults_salvage {

// What could be read from a damaged defaults file: every setting and every dictionary entry
// SQLite returned intact.
struct Salvaged {
    using Value = std::variant<QString, qint64, bool, Dictionary::Map>;
    QHash<QString, Value> values;
    qint64 records = 0;  // dictionary entries read
    // Dictionary entries the file's counts speak of; 0 when any count could not be read.
    qint64 claimed = 0;
};

// Reads what it can from the file at `path` (of any layout, with its log beside it), opened
// read-only. Reads go around damaged pages: a table is read forwards and backwards, and a scan
// that meets damage starts again past it.
Salvaged salvage(const QString& path);

}  // namespace platform::defaults_salvage
