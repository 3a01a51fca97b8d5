// The store at the sizes a long-time user reaches: histories of realistic records (English and
// Chinese sentence pairs, about 490 bytes each) and 10,000 marks. Every figure is the median,
// the 99th percentile and the maximum of single operations, each timed on its own.
#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/storage/defaults.h"
#include "realistic_records.h"
#include "sample_stats.h"
#include "store/common_action_class.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bench::RecordMaker& maker()
{
    static bench::RecordMaker instance(bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL)));
    return instance;
}

// A store file with `history` records and 10,000 marks, made once per size and reused.
struct Filled {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.sqlite")); }
    QString documents() const { return dir.filePath(QStringLiteral("Documents")); }
    double averageBytes = 0;
};

Filled& filled(qint64 history)
{
    static std::map<qint64, std::unique_ptr<Filled>> made;
    auto& slot = made[history];
    if (!slot) {
        slot = std::make_unique<Filled>();
        platform::Defaults defaults(slot->path());
        CommonActionClass store(defaults, slot->documents(), QString());
        const platform::Dictionary records = maker().dictionary(history);
        qint64 bytes = 0;
        for (const QString& key : records.keys()) bytes += records.value(key)->toUtf8().size();
        slot->averageBytes = double(bytes) / double(std::max<qint64>(history, 1));
        store.setHistoryDictionary(records);
        store.setMarkDictionary(maker().dictionary(10000));
        store.setTotalCount(history + 1);
    }
    return *slot;
}

// The main screen's save after a good reply: take the history, add one record, hand it back.
void SaveOneRecord(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Filled& file = filled(state.range(0));
    platform::Defaults defaults(file.path());
    CommonActionClass store(defaults, file.documents(), QString());
    qint64 key = store.getTotalCount();
    std::vector<QString> records;
    for (int i = 0; i < 2000; ++i) records.push_back(maker().next());
    std::vector<double> samples;
    for (auto _ : state) {
        for (const QString& record : records) {
            const auto start = Clock::now();
            platform::Dictionary history = *store.getHistoryDictionary();
            history.insert(QString::number(key++), record);
            store.setHistoryDictionary(history);
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
    state.counters["entries"] = double(state.range(0));
    state.counters["record_bytes"] = file.averageBytes;
}
BENCHMARK(SaveOneRecord)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Opening the store as the app does at start (settings, counter, engine), history untouched.
void OpenStore(benchmark::State& state)
{
    Filled& file = filled(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            const auto start = Clock::now();
            platform::Defaults defaults(file.path());
            CommonActionClass store(defaults, file.documents(), QString());
            benchmark::DoNotOptimize(store.mTotalCount());
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
}
BENCHMARK(OpenStore)->Arg(0)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the history list needs to open: the count, the keys newest first, the first rows.
void OpenHistoryList(benchmark::State& state)
{
    Filled& file = filled(100000);
    platform::Defaults defaults(file.path());
    CommonActionClass store(defaults, file.documents(), QString());
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            const auto start = Clock::now();
            const platform::Dictionary history = *store.getHistoryDictionary();
            const QStringList keys = history.keysByIntegerDescending();
            qsizetype shown = 0;
            for (qsizetype row = 0; row < 12 && row < keys.size(); ++row)
                shown += history.value(keys[row])->size();
            benchmark::DoNotOptimize(shown + history.size());
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
}
BENCHMARK(OpenHistoryList)->Iterations(1)->Unit(benchmark::kMillisecond);

// Deleting one record from the list: take, remove, hand back.
void RemoveOneRecord(benchmark::State& state)
{
    Filled& file = filled(100000);
    platform::Defaults defaults(file.path());
    CommonActionClass store(defaults, file.documents(), QString());
    std::vector<double> samples;
    qint64 key = 1;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            platform::Dictionary history = *store.getHistoryDictionary();
            history.remove(QString::number(key++));
            store.setHistoryDictionary(history);
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
}
BENCHMARK(RemoveOneRecord)->Iterations(1)->Unit(benchmark::kMillisecond);

// A copy, in `dir`, of the store holding 100,000 records, whole in its main file.
QString copyOfFull(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("defaults.sqlite"));
    {
        platform::Defaults source(filled(100000).path());
        source.synchronize();
    }
    QFile::copy(filled(100000).path(), path);
    return path;
}

// Export reads every record; clearing drops them all. Each on a fresh copy of the full file.
void ExportAndClear(benchmark::State& state)
{
    std::vector<double> exports;
    std::vector<double> clears;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            QTemporaryDir dir;
            const QString path = copyOfFull(dir);
            platform::Defaults defaults(path);
            CommonActionClass store(defaults, dir.filePath(QStringLiteral("Documents")), QString());
            const qsizetype stored = store.getHistoryDictionary()->size();
            auto start = Clock::now();
            const platform::Dictionary::Map all = store.getHistoryDictionary()->toMap();
            exports.push_back(millisSince(start));
            if (stored < 100000 || all.size() != stored)
                return state.SkipWithError("export lost records");
            start = Clock::now();
            store.setHistoryDictionary(platform::Dictionary());
            clears.push_back(millisSince(start));
        }
    }
    bench::report(state, exports, "export_");
    bench::report(state, clears, "clear_");
}
BENCHMARK(ExportAndClear)->Iterations(1)->Unit(benchmark::kMillisecond);

// Saving right after a history of 100,000 was cleared, while its old rows are being deleted in
// the background.
void SaveWhileAClearedHistoryIsPurged(benchmark::State& state)
{
    std::vector<double> samples;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString path = copyOfFull(dir);
        platform::Defaults defaults(path);
        CommonActionClass store(defaults, dir.filePath(QStringLiteral("Documents")), QString());
        store.setHistoryDictionary(platform::Dictionary());
        qint64 key = 1;
        for (int i = 0; i < 2000; ++i) {
            const QString record = maker().next();
            const auto start = Clock::now();
            platform::Dictionary history = *store.getHistoryDictionary();
            history.insert(QString::number(key++), record);
            store.setHistoryDictionary(history);
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
}
BENCHMARK(SaveWhileAClearedHistoryIsPurged)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
