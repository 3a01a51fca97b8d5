// Store files for the benchmarks: filled through the store's own layer, as the app fills them,
// and copied onto the disk before anything is measured.
#pragma once

#include <unistd.h>

#include <functional>

#include <QFile>
#include <QString>

#include "platform/storage/dictionary.h"
#include "store/common_action_class.h"

namespace bench {

// Adds `count` records, each made by `next`, to the store's history under the keys "1" to
// "count", as the counter numbers them. In batches of 10,000 entries added to the stored copy:
// the whole history is never in memory, and 1,000,000 records take a minute, not an hour.
inline void fillHistory(CommonActionClass& store, qint64 count,
                        const std::function<QString()>& next)
{
    for (qint64 from = 1; from <= count; from += 10000) {
        platform::Dictionary records = *store.getHistoryDictionary();
        for (qint64 key = from; key < from + 10000 && key <= count; ++key)
            records.insert(QString::number(key), next());
        store.setHistoryDictionary(records);
    }
}

// Copies the store file `from` to `to`, its pages on the disk before anything is measured, as a
// user's file long written is: freshly copied, half a gigabyte at 1,000,000 records is still
// being written back, and the first sync of the file (a checkpoint's, or a write's) would wait
// behind all of it, not behind its own work.
inline void copySettled(const QString& from, const QString& to)
{
    QFile::copy(from, to);
    QFile copy(to);
    if (copy.open(QIODevice::ReadOnly)) ::fsync(copy.handle());
}

}  // namespace bench
