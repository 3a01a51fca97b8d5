// The store at the sizes a long-time user reaches: histories of 1,000, 100,000 and 1,000,000
// realistic records (English and Chinese sentence pairs, about 520 bytes each) and 10,000
// marks. Every figure is the median, the 99th percentile and the maximum of single operations,
// each timed on its own.
//
// Each benchmark works on a copy of its own of a settled store file (built once per size, its
// log copied into the main file), so that no benchmark sees what another changed and none
// measures the settling of a file just written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/storage/defaults.h"
#include "realistic_records.h"
#include "sample_stats.h"
#include "store/common_action_class.h"
#include "store_fixture.h"
#include "tests/support/store_file_query.h"

namespace {

using Clock = std::chrono::steady_clock;
using bench::millisSince;

bench::RecordMaker& maker()
{
    static bench::RecordMaker instance(bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL)));
    return instance;
}

// A record of about 1.2 KB: several sentence pairs, as a long pasted text gives.
QString longRecord()
{
    QString record = maker().next();
    while (record.toUtf8().size() < 1200) record += QLatin1Char(' ') + maker().next();
    return record;
}

// A settled store file with `history` records (long ones when `longRecords`) and 10,000 marks,
// made once per size and only ever copied.
struct Template {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.sqlite")); }
    qint64 dataBytes = 0;  // the records' and marks' text, UTF-8
    qint64 markBytes = 0;  // the marks' text alone
};

const Template& storeTemplate(qint64 history, bool longRecords = false)
{
    static std::map<std::pair<qint64, bool>, std::unique_ptr<Template>> made;
    auto& slot = made[{history, longRecords}];
    if (slot) return *slot;
    slot = std::make_unique<Template>();
    {
        platform::Defaults defaults(slot->path());
        CommonActionClass store(defaults, slot->dir.filePath(QStringLiteral("Documents")),
                                QString());
        bench::fillHistory(store, history, [&] {
            const QString record = longRecords ? longRecord() : maker().next();
            slot->dataBytes += record.toUtf8().size();
            return record;
        });
        const platform::Dictionary marks = maker().dictionary(10000);
        for (const QString& key : marks.keys())
            slot->markBytes += marks.value(key)->toUtf8().size();
        slot->dataBytes += slot->markBytes;
        store.setMarkDictionary(marks);
        store.setTotalCount(history + 1);
    }
    return *slot;
}

// A copy of the template for one benchmark, in a folder of its own.
struct Copy {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;

    Copy(qint64 history, bool longRecords = false)
        : path(dir.filePath(QStringLiteral("defaults.sqlite")))
    {
        bench::copySettled(storeTemplate(history, longRecords).path(), path);
        defaults = std::make_unique<platform::Defaults>(path);
        store = std::make_unique<CommonActionClass>(
            *defaults, dir.filePath(QStringLiteral("Documents")), QString());
    }

    // The main screen's save after a good reply, timed in milliseconds: take the history, add
    // `record` under `key`, hand it back.
    double timedSave(qint64 key, const QString& record)
    {
        const auto start = Clock::now();
        platform::Dictionary history = *store->getHistoryDictionary();
        history.insert(QString::number(key), record);
        store->setHistoryDictionary(history);
        return millisSince(start);
    }
};

// How many of `samples` are over 5 ms, the longest a save may take.
double over5ms(const std::vector<double>& samples)
{
    return double(std::count_if(samples.begin(), samples.end(), [](double ms) { return ms > 5; }));
}

const auto kSizes = {qint64(1000), qint64(100000), qint64(1000000)};

void sizes(benchmark::internal::Benchmark* b)
{
    for (const qint64 size : kSizes) b->Arg(size);
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}

// The main screen's save after a good reply: take the history, add one record, hand it back.
void SaveOneRecord(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    qint64 key = copy.store->getTotalCount();
    std::vector<QString> records;
    for (int i = 0; i < 2000; ++i) records.push_back(maker().next());
    std::vector<double> samples;
    for (auto _ : state) {
        for (const QString& record : records) samples.push_back(copy.timedSave(key++, record));
    }
    bench::report(state, samples);
}
BENCHMARK(SaveOneRecord)->Apply(sizes);

// Deleting one record from the list: take, remove, hand back; 200 deletes on a settled file.
void DeleteOneRecord(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    std::vector<double> samples;
    qint64 key = state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            platform::Dictionary history = *copy.store->getHistoryDictionary();
            history.remove(QString::number(key));
            key -= 3;
            copy.store->setHistoryDictionary(history);
            samples.push_back(millisSince(start));
        }
    }
    if (copy.store->getHistoryDictionary()->size() != state.range(0) - 200)
        return state.SkipWithError("a delete was lost");
    bench::report(state, samples);
}
BENCHMARK(DeleteOneRecord)->Apply(sizes);

// Clearing the history while a copy of it is still held (as a list showing it holds one).
void ClearHistory(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            Copy copy(state.range(0));
            // A store that has been written since it opened, as in a running app.
            copy.store->setTotalCount(state.range(0) + 2);
            const platform::Dictionary held = *copy.store->getHistoryDictionary();
            const auto start = Clock::now();
            copy.store->setHistoryDictionary(platform::Dictionary());
            samples.push_back(millisSince(start));
            if (held.size() != state.range(0) || !copy.store->getHistoryDictionary()->isEmpty())
                return state.SkipWithError("the clear went wrong");
        }
    }
    bench::report(state, samples);
}
BENCHMARK(ClearHistory)->Apply(sizes);

// Saves spread over the whole background work after a history is cleared: one save every 2 ms
// from the clear until the old rows are deleted, the rows kept around them rewritten, the free
// pages given back and the log started afresh. Reports the saves; how long the deletes took
// (`deletes_ms`) and the whole work (`background_ms`); and the file then (`file_mb`, the main
// file; `wal_mb`, its log) against the text it still holds, the marks and the records saved
// meanwhile (`data_mb`, `times_data`). Each save over 5 ms is named on the console with the step
// of the work the file shows right after it (rows still to delete, rows still to rewrite, free
// pages still to give back, or the log's copy and new start), and counted per step
// (`over_5ms_deleting`, `_rewriting`, `_giving_back`, `_log`).
void SaveWhileAClearedHistoryIsPurged(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    std::vector<double> samples;
    std::vector<double> later;  // the saves after the deletes ended
    double deletesMs = 0;
    double backgroundMs = 0;
    qint64 savedBytes = 0;
    std::map<std::string, int> slowBySteps;
    // The step the background work is at, read from the file (by a connection of its own).
    const auto step = [&copy]() -> std::string {
        if (testsupport::queryNumber(copy.path, "SELECT count(*) FROM dropped") > 0)
            return "deleting";
        if (testsupport::queryNumber(copy.path, "SELECT count(*) FROM scrub") > 0)
            return "rewriting";
        if (testsupport::queryNumber(copy.path, "PRAGMA freelist_count") > 0) return "giving_back";
        return "log";
    };
    for (auto _ : state) {
        copy.store->setHistoryDictionary(platform::Dictionary());
        const auto cleared = Clock::now();
        qint64 key = 1;
        for (;;) {
            const QString record = maker().next();
            savedBytes += record.toUtf8().size();
            samples.push_back(copy.timedSave(key++, record));
            if (deletesMs > 0) later.push_back(samples.back());
            if (samples.back() > 5) {
                const std::string now = step();
                ++slowBySteps[now];
                std::fprintf(stderr, "save %lld: %.2f ms, %.0f ms after the clear, %s\n",
                             static_cast<long long>(key - 1), samples.back(), millisSince(cleared),
                             now.c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (key % 50 != 0) continue;
            const bool deleted =
                testsupport::queryNumber(copy.path, "SELECT count(*) FROM dropped") == 0;
            if (deleted && deletesMs == 0) deletesMs = millisSince(cleared);
            if (deleted && copy.defaults->backgroundIdle()) break;
            if (millisSince(cleared) > 600000) return state.SkipWithError("the purge never ended");
        }
        backgroundMs = millisSince(cleared);
    }
    bench::report(state, samples);
    state.counters["saves"] = double(samples.size());
    state.counters["over_5ms"] = over5ms(samples);
    // The saves while the kept rows were rewritten and the pages given back.
    if (!later.empty()) bench::report(state, later, "after_deletes_");
    state.counters["after_deletes_saves"] = double(later.size());
    state.counters["after_deletes_over_5ms"] = over5ms(later);
    for (const char* name : {"deleting", "rewriting", "giving_back", "log"})
        state.counters[std::string("over_5ms_") + name] = slowBySteps[name];
    state.counters["deletes_ms"] = deletesMs;
    state.counters["background_ms"] = backgroundMs;
    const double file = double(QFileInfo(copy.path).size());
    const double data = double(storeTemplate(state.range(0)).markBytes + savedBytes);
    state.counters["file_mb"] = file / 1e6;
    state.counters["wal_mb"] = double(QFileInfo(copy.path + QStringLiteral("-wal")).size()) / 1e6;
    state.counters["data_mb"] = data / 1e6;
    state.counters["times_data"] = file / data;
}
BENCHMARK(SaveWhileAClearedHistoryIsPurged)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// For comparison with the saves during a purge: the same saves, one every 2 ms, 2,000 of them,
// with no background work going on.
void SaveEvery2msAlone(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        qint64 key = state.range(0) + 1;
        for (int i = 0; i < 2000; ++i) {
            samples.push_back(copy.timedSave(key++, maker().next()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bench::report(state, samples);
    state.counters["over_5ms"] = over5ms(samples);
}
BENCHMARK(SaveEvery2msAlone)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// What the history list needs to open: the count, the first keys newest first, their rows;
// and a window further down, as scrolling asks.
void OpenHistoryWindow(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    std::vector<double> first;
    std::vector<double> middle;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            auto start = Clock::now();
            const platform::Dictionary history = *copy.store->getHistoryDictionary();
            qsizetype shown = history.size();
            for (const QString& key : history.keysByIntegerDescending(0, 12))
                shown += history.value(key)->size();
            first.push_back(millisSince(start));
            start = Clock::now();
            for (const QString& key : history.keysByIntegerDescending(history.size() / 2, 12))
                shown += history.value(key)->size();
            middle.push_back(millisSince(start));
            benchmark::DoNotOptimize(shown);
        }
    }
    bench::report(state, first);
    bench::report(state, middle, "middle_");
}
BENCHMARK(OpenHistoryWindow)->Apply(sizes);

// Reading every record newest first for the export, streamed from a worker thread.
void StreamForExport(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    Copy copy(state.range(0));
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            auto stream = copy.defaults->openStream(*copy.store->getHistoryDictionary());
            qint64 rows = 0;
            qint64 bytes = 0;
            std::thread worker([&] {
                QString key;
                QString value;
                while (stream->next(key, value)) {
                    ++rows;
                    bytes += value.size();
                }
            });
            worker.join();
            samples.push_back(millisSince(start));
            if (rows != state.range(0)) return state.SkipWithError("export lost records");
            benchmark::DoNotOptimize(bytes);
        }
    }
    bench::report(state, samples);
}
BENCHMARK(StreamForExport)->Apply(sizes);

// Opening the store as the app does at start (settings, counter, engine), history untouched.
void OpenStore(benchmark::State& state)
{
    const QString path = storeTemplate(state.range(0)).path();
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("defaults.sqlite"));
    QFile::copy(path, own);
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            const auto start = Clock::now();
            platform::Defaults defaults(own);
            CommonActionClass store(defaults, dir.filePath(QStringLiteral("Documents")), QString());
            benchmark::DoNotOptimize(store.mTotalCount());
            samples.push_back(millisSince(start));
        }
    }
    bench::report(state, samples);
}
BENCHMARK(OpenStore)->Arg(0)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

// The file's size against the records' text: 100,000 realistic or long (1.2 KB) records.
void FileSize(benchmark::State& state)
{
    if (!maker().isUsable()) return state.SkipWithError("no sentence pairs");
    const bool longRecords = state.range(0) != 0;
    for (auto _ : state) {
        const Template& file = storeTemplate(100000, longRecords);
        const double size = double(QFileInfo(file.path()).size());
        state.counters["file_mb"] = size / 1e6;
        state.counters["data_mb"] = double(file.dataBytes) / 1e6;
        state.counters["times_data"] = size / double(file.dataBytes);
    }
}
BENCHMARK(FileSize)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
