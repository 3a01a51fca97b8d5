// Saving one record into the history, as the main screen does after every good reply:
// take the history from the store, add one record, hand the whole dictionary back.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/defaults.h"
#include "store/common_action_class.h"

namespace {

void SaveOneRecord(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath("defaults.sqlite"));
    CommonActionClass store(defaults, dir.filePath("Documents"), QString());
    {
        platform::Dictionary history;
        for (qint64 i = 0; i < state.range(0); ++i)
            history.insert(QString::number(i),
                           QStringLiteral("1+=+1700000000.000000+=+en+=+zh-CHS+=+sentence number %1"
                                          "+=+[Google]+=+translated sentence %1")
                               .arg(i));
        store.setHistoryDictionary(history);
    }
    qint64 key = state.range(0);
    for (auto _ : state) {
        platform::Dictionary history = *store.getHistoryDictionary();
        history.insert(QString::number(key),
                       QStringLiteral("1+=+1700000000.000000+=+en+=+fr+=+hello+=+[Google]+=+bonjour"));
        store.setHistoryDictionary(history);
        ++key;
    }
    state.counters["entries"] = double(state.range(0));
}
BENCHMARK(SaveOneRecord)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
