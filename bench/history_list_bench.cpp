// The history list at 100,000 records, against the store as it is on this branch (records kept
// in memory, each change written to the defaults store on disk):
//   OpenList     tap to the first drawn frame: make the screen, push it, paint the window;
//   DeleteOneRow one row deleted by the user, including the write-back through the store;
//   ClearAll     "Clear" confirmed, including the write-back and the reload;
//   Export       the export file built and written.
// Records are real sentence pairs from the bundled database, English and Chinese both ways,
// every fifth history record carrying a later result. Each repetition is one sample; the
// median, the 99th percentile and the maximum are reported. OpenList also reports how much the
// process's resident memory grew while the list opened ("rss_growth_mb"), next to the same for an
// empty list ("empty_rss_growth_mb").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "sample_stats.h"
#include "screens/history_table_view_controller.h"
#include "store/common_action_class.h"

namespace {

constexpr int kRecords = 100000;

struct Pair {
    QString en;
    QString zh;
};

QList<Pair> sentencePairs()
{
    QList<Pair> pairs;
    const QByteArray path =
        QFile::encodeName(QStringLiteral(PARLANCE_RESOURCE_DIR_FOR_BENCH "/dialysentence.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT ens, cns FROM Sentence", -1, &statement, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                pairs.append({QString::fromUtf8(
                                  reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                              QString::fromUtf8(reinterpret_cast<const char*>(
                                  sqlite3_column_text(statement, 1)))});
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    if (pairs.isEmpty()) qFatal("no sentence pairs in %s", path.constData());
    return pairs;
}

platform::Dictionary historyOf(int count)
{
    static const QList<Pair> pairs = sentencePairs();
    static const char* tags[] = {"[Google]", "[Bing]", "[Baidu]"};
    platform::Dictionary history;
    const double start = 1.7e9;
    for (int i = 1; i <= count; ++i) {
        const Pair& pair = pairs.at(i % pairs.size());
        const bool toChinese = i % 2 == 0;
        QString record =
            QStringList{QStringLiteral("1"),           QString::asprintf("%f", start + i * 37.5),
                        toChinese ? "en" : "zh-CHS",   toChinese ? "zh-CHS" : "en",
                        toChinese ? pair.en : pair.zh, QString::fromLatin1(tags[i % 3]),
                        toChinese ? pair.zh : pair.en}
                .join(QStringLiteral("+=+"));
        if (i % 5 == 0) record += QStringLiteral("+=+bing+=+") + (toChinese ? pair.zh : pair.en);
        history.insert(QString::number(i), record);
    }
    return history;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

class Root final : public platform::ViewController {};

// A window with the main screen's stand-in under a navigation controller, over one store.
struct Stage {
    QTemporaryDir dir;
    platform::Defaults defaults{dir.filePath(QStringLiteral("defaults.sqlite"))};
    CommonActionClass store{defaults, dir.filePath(QStringLiteral("Documents")), QString()};
    platform::Window window{QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds)};
    platform::NavigationController* navigation = nullptr;

    Stage()
    {
        navigation = new platform::NavigationController(new Root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
    }

    HistoryTableViewController* openList()
    {
        auto* list = new HistoryTableViewController(store, 0);
        navigation->pushViewController(list, false);
        window.repaint();
        return list;
    }

    void closeList()
    {
        navigation->popViewControllerAnimated(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

template <typename F>
double timeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void OpenList(benchmark::State& state)
{
    Stage stage;
    stage.store.setHistoryDictionary(historyOf(int(state.range(0))));
    for (auto _ : state) {
        state.SetIterationTime(timeMs([&] { stage.openList(); }) / 1000.0);
        stage.closeList();
    }
}

// Resident memory added by an open list: an empty one, then one of 100,000 records (both
// measured while open, after one-time work such as loading fonts has been done once).
void OpenListMemory(benchmark::State& state)
{
    Stage stage;
    stage.openList();
    stage.closeList();
    qint64 before = residentBytes();
    stage.openList();
    const qint64 emptyGrowth = residentBytes() - before;
    stage.closeList();
    stage.store.setHistoryDictionary(historyOf(int(state.range(0))));
    qint64 growth = 0;
    for (auto _ : state) {
        before = residentBytes();
        state.SetIterationTime(timeMs([&] { stage.openList(); }) / 1000.0);
        growth = residentBytes() - before;
    }
    state.counters["empty_list_mb"] = double(emptyGrowth) / (1 << 20);
    state.counters["full_list_mb"] = double(growth) / (1 << 20);
}

void DeleteOneRow(benchmark::State& state)
{
    Stage stage;
    stage.store.setHistoryDictionary(historyOf(int(state.range(0))));
    HistoryTableViewController* list = stage.openList();
    int row = 0;
    for (auto _ : state) {
        // Rows spread over the list, not always the top one.
        row = (row + 7919) % int(list->mHistoryKeys().size());
        state.SetIterationTime(timeMs([&] { list->tableView()->commitDelete({0, row}); }) / 1000.0);
    }
}

void ClearAll(benchmark::State& state)
{
    Stage stage;
    const platform::Dictionary full = historyOf(int(state.range(0)));
    for (auto _ : state) {
        stage.store.setHistoryDictionary(full);
        HistoryTableViewController* list = stage.openList();
        list->clearAllRecords();
        platform::AlertView* alert = list->clearAlert();
        state.SetIterationTime(timeMs([&] { alert->tapButton(1); }) / 1000.0);
        stage.closeList();
    }
}

void Export(benchmark::State& state)
{
    Stage stage;
    stage.store.setHistoryDictionary(historyOf(int(state.range(0))));
    HistoryTableViewController* list = stage.openList();
    for (auto _ : state)
        state.SetIterationTime(timeMs([&] { list->exportRecordsToTxtFile(); }) / 1000.0);
}

void samples(benchmark::internal::Benchmark* b, int repetitions)
{
    bench::singleOperations(b->Arg(kRecords), repetitions);
}

BENCHMARK(OpenList)->Apply([](benchmark::internal::Benchmark* b) { samples(b, 30); });
BENCHMARK(OpenListMemory)
    ->Arg(kRecords)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteOneRow)->Apply([](benchmark::internal::Benchmark* b) { samples(b, 100); });
BENCHMARK(ClearAll)->Apply([](benchmark::internal::Benchmark* b) { samples(b, 10); });
BENCHMARK(Export)->Apply([](benchmark::internal::Benchmark* b) { samples(b, 20); });

}  // namespace
