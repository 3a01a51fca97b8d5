// The history list over the defaults store on disk, at 1,000, 100,000 and 1,000,000 records:
//   OpenList       tap to the first drawn frame: make the screen, push it, paint the window;
//   OpenListMemory the resident memory the first open adds at its peak, measured in a process of
//                  its own (this program run again) so that no earlier work's freed heap hides it;
//                  also over records in English alone, to show what drawing Chinese adds, and
//                  over the app's main screen instead of a stand-in that draws nothing, as the
//                  user opens it: the main screen has set up the fonts and drawn Latin text;
//   Export         "Export" to the help screen pushed with the file written; also the longest
//                  time the main thread stayed away from its event loop meanwhile ("stall_*");
//   DeleteOneRow   one row deleted by the user, including the write-back through the store;
//   ClearAll       "Clear" confirmed, including the write-back and the reload.
// Records are made by `bench::RecordMaker` from the bundled sentence pairs: English and Chinese
// both ways, 20 to 200 characters of input, a third of them with a second engine's answer, about
// 520 bytes each. Each size's store file is built once per process, through the store's own
// layer in batches of 10,000, and every benchmark works on a copy of its own. Each repetition is
// one sample; the median, the 99th percentile and the maximum are reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "realistic_records.h"
#include "resident_pages.h"
#include "rules/app_config.h"
#include "rules/app_services.h"
#include "sample_stats.h"
#include "screens/history_table_view_controller.h"
#include "stall_monitor.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "store_fixture.h"
#include "tests/support/shared_platform_services.h"
#include "workspace/main_view_controller.h"

namespace {

// The records' texts: English and Chinese as users make them, or English on both sides (the
// same sentences, each paired with another), to tell what drawing Chinese costs.
enum class Texts { Mixed, EnglishOnly };

bench::SentencePairs sentencePairs(Texts texts)
{
    bench::SentencePairs pairs = bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL));
    if (texts == Texts::EnglishOnly && !pairs.english.isEmpty()) {
        pairs.chinese = pairs.english;
        pairs.chinese.move(0, pairs.chinese.size() - 1);
    }
    return pairs;
}

// A settled store file of `count` history records, made once per size and only ever copied.
const QString& storeTemplate(qint64 count, Texts texts = Texts::Mixed)
{
    struct Made {
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("defaults.sqlite"));
    };
    static std::map<std::pair<qint64, Texts>, std::unique_ptr<Made>> made;
    auto& slot = made[{count, texts}];
    if (slot) return slot->path;
    slot = std::make_unique<Made>();
    {
        platform::Defaults defaults(slot->path);
        CommonActionClass store(defaults, slot->dir.filePath(QStringLiteral("Documents")),
                                QString());
        bench::RecordMaker maker(sentencePairs(texts));
        bench::fillHistory(store, count, [&maker] { return maker.next(); });
        store.setTotalCount(count + 1);
        defaults.synchronize();
    }
    return slot->path;
}

// A figure of /proc/self/status in bytes: "VmHWM" (the peak resident memory), "RssAnon" (the
// process's own memory now: heap and other private pages), "RssFile" (pages of mapped files now:
// libraries' code, font files).
qint64 statusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The main screen's stand-in under the list: a screen that draws nothing.
class Root final : public platform::ViewController {};

// What the list is opened over: the stand-in, or the app's own main screen, drawn first as the
// user sees it before tapping the history button.
enum class Under { StandIn, MainScreen };

// A window with the main screen's stand-in (or the main screen) under a navigation controller,
// over a copy of the store of `count` records (or over the store file `existing` itself).
struct Stage {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    NetworkConnectionFactory connections;
    platform::Window window{QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds)};
    platform::NavigationController* navigation = nullptr;

    explicit Stage(qint64 count, QString existing = {}, Under under = Under::StandIn)
        : path(existing.isEmpty() ? dir.filePath(QStringLiteral("defaults.sqlite")) : existing)
    {
        if (existing.isEmpty()) bench::copySettled(storeTemplate(count), path);
        defaults = std::make_unique<platform::Defaults>(path);
        store = std::make_unique<CommonActionClass>(
            *defaults, dir.filePath(QStringLiteral("Documents")), QString());
        platform::ViewController* root = nullptr;
        if (under == Under::MainScreen) {
            // Its configuration and data in this stage's folder, no rating prompt over it.
            qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
            defaults->setBool(keys::RatedCurrentVersion, true);
            root = new MainViewController(testsupport::withSharedPlatformServices(
                {store.get(), &app_config::standard(), &platform::Clock::current(), &connections,
                 &platform::Scheduler::current(), &platform::UrlOpener::shared()}));
        } else {
            root = new Root;
        }
        navigation = new platform::NavigationController(root);
        window.setRootViewController(navigation);
        window.makeKeyAndVisible();
        // The window paints only once it is exposed, which the platform posts: without this the
        // repaints below would draw nothing and the figures would leave the drawing out.
        for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!window.windowHandle() || !window.windowHandle()->isExposed())
            std::fprintf(stderr, "the window was never exposed: nothing is drawn\n");
        window.repaint();
    }

    HistoryTableViewController* openList()
    {
        auto* list = new HistoryTableViewController(*store, 0);
        navigation->pushViewController(list, false);
        window.repaint();
        return list;
    }

    void closeList()
    {
        while (navigation->viewControllers().size() > 1)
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
    return bench::millisSince(start);
}

void OpenList(benchmark::State& state)
{
    Stage stage(state.range(0));
    // Fonts and pictures are loaded by the first open whatever the size.
    stage.openList();
    stage.closeList();
    for (auto _ : state) {
        state.SetIterationTime(timeMs([&] { stage.openList(); }) / 1000.0);
        stage.closeList();
    }
}

// Run in a process of its own (see OpenListMemory): opens the list over the store file named by
// PARLANCE_BENCH_STORE once and prints the growth of the peak resident memory it caused.
void OpenOnceInAFreshProcess(benchmark::State& state)
{
    const QString path = qEnvironmentVariable("PARLANCE_BENCH_STORE");
    if (path.isEmpty()) return state.SkipWithError("only run by OpenListMemory");
    Stage stage(0, path,
                qEnvironmentVariableIsSet("PARLANCE_BENCH_OVER_MAIN_SCREEN") ? Under::MainScreen
                                                                             : Under::StandIn);
    // What the screen under the list started (its later passes) is done before the open.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The pages by kind are read first, so that what the reading keeps is in the baseline.
        const bench::ResidentPages before = bench::residentPages();
        const qint64 peak = statusBytes("VmHWM");
        stage.openList();
        const qint64 peakGrowth = statusBytes("VmHWM") - peak;
        const bench::ResidentPages after = bench::residentPages();
        std::printf(
            "peak-growth %lld own-growth %lld fonts-growth %lld code-growth %lld "
            "other-growth %lld\n",
            static_cast<long long>(peakGrowth), after.own - before.own, after.fonts - before.fonts,
            after.code - before.code, after.other - before.other);
        // With PARLANCE_BENCH_PAGES set, each file whose resident pages grew by 16 KiB or more,
        // for a closer look (on the standard error, which OpenListMemory passes on).
        if (qEnvironmentVariableIsSet("PARLANCE_BENCH_PAGES"))
            for (const auto& [file, bytes] : after.byFile) {
                const auto was = before.byFile.find(file);
                const long long grown = bytes - (was == before.byFile.end() ? 0 : was->second);
                if (grown >= 16 * 1024)
                    std::fprintf(stderr, "grown %7lld KiB %s\n", grown / 1024, file.c_str());
            }
        std::fflush(stdout);
    }
}

// The peak resident memory the first open of the list adds, each sample in a fresh process.
void OpenListMemory(benchmark::State& state)
{
    const QString path =
        storeTemplate(state.range(0), state.range(1) ? Texts::EnglishOnly : Texts::Mixed);
    std::vector<double> growth;
    // What the open leaves resident, by kind (see resident_pages.h).
    std::map<std::string, std::vector<double>> kinds;
    const char* const kindNames[] = {"own", "fonts", "code", "other"};
    for (auto _ : state) {
        QTemporaryDir copy;
        const QString store = copy.filePath(QStringLiteral("defaults.sqlite"));
        QFile::copy(path, store);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PARLANCE_BENCH_STORE"), store);
        if (state.range(2)) env.insert(QStringLiteral("PARLANCE_BENCH_OVER_MAIN_SCREEN"), "1");
        process.setProcessEnvironment(env);
        // The files whose pages grew, as the fresh process lists them, go to this standard error.
        if (qEnvironmentVariableIsSet("PARLANCE_BENCH_PAGES"))
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--benchmark_filter=OpenOnceInAFreshProcess")});
        process.waitForFinished(120000);
        const QByteArray out = process.readAllStandardOutput();
        const qsizetype at = out.indexOf("peak-growth ");
        if (at < 0) return state.SkipWithError("the fresh process gave no figure");
        const QList<QByteArray> words = out.mid(at, out.indexOf('\n', at) - at).split(' ');
        if (words.size() < 10) return state.SkipWithError("the fresh process gave no figure");
        const auto mb = [](const QByteArray& bytes) { return bytes.toDouble() / (1 << 20); };
        growth.push_back(mb(words[1]));
        for (int kind = 0; kind < 4; ++kind)
            kinds[kindNames[kind]].push_back(mb(words[3 + 2 * kind]));
        state.SetIterationTime(0.001);
    }
    bench::report(state, growth, "growth_", "mb");
    // What the open leaves resident, by kind: the process's own pages, pages of font files, of
    // libraries' and the program's code, of other files.
    for (const char* kind : kindNames)
        state.counters[std::string(kind) + "_median_mb"] = bench::summarize(kinds[kind]).median;
}

void Export(benchmark::State& state)
{
    Stage stage(state.range(0));
    HistoryTableViewController* list = stage.openList();
    bench::StallMonitor monitor;
    for (auto _ : state) {
        monitor.start();
        state.SetIterationTime(timeMs([&] {
                                   list->exportRecords();
                                   // Waits without spinning: the stall monitor's timer
                                   // wakes the loop every millisecond.
                                   while (stage.navigation->topViewController() == list)
                                       QCoreApplication::processEvents(
                                           QEventLoop::WaitForMoreEvents);
                               }) /
                               1000.0);
        // One export per repetition: its median, 99th percentile and maximum come with the
        // repetitions' own.
        state.counters["stall_ms"] = monitor.stop();
        // A copy of the file for comparing the output of two builds byte for byte.
        if (const QString keep = qEnvironmentVariable("PARLANCE_BENCH_KEEP_EXPORT");
            !keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(stage.store->sharingFolderPath() + QStringLiteral("/History.txt"), keep);
        }
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts()) delete alert;
        stage.navigation->popViewControllerAnimated(false);
        QCoreApplication::processEvents();
    }
}

void DeleteOneRow(benchmark::State& state)
{
    Stage stage(state.range(0));
    HistoryTableViewController* list = stage.openList();
    // Each repetition is a store of its own: the count of deletes so far spreads the rows over
    // the list, not always the same one.
    static int deletes = 0;
    for (auto _ : state) {
        const int row =
            int((qint64(++deletes) * 7919) % list->tableView()->numberOfRowsInSection(0));
        // A row is deleted where it is shown: the list is scrolled to it first, untimed (a jump
        // deep into the list reads that window of keys; `OpenHistoryWindow` in store_bench times
        // such a read).
        list->tableView()->scrollToRowAtIndexPath({0, row},
                                                  platform::TableViewScrollPosition::Middle, false);
        QCoreApplication::processEvents();
        state.SetIterationTime(timeMs([&] { list->tableView()->commitDelete({0, row}); }) / 1000.0);
    }
}

void ClearAll(benchmark::State& state)
{
    for (auto _ : state) {
        Stage stage(state.range(0));
        HistoryTableViewController* list = stage.openList();
        list->clearAllRecords();
        platform::AlertView* alert = list->clearAlert();
        state.SetIterationTime(timeMs([&] { alert->tapButton(1); }) / 1000.0);
        stage.closeList();
    }
}

void sizes(benchmark::internal::Benchmark* b, int repetitions)
{
    for (const qint64 size : {1000, 100000, 1000000}) b->Arg(size);
    bench::singleOperations(b, repetitions);
}

BENCHMARK(OpenList)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 30); });
BENCHMARK(OpenListMemory)->Apply([](benchmark::internal::Benchmark* b) {
    // {records, English only, over the main screen}
    for (const qint64 size : {0, 1000, 100000, 1000000}) b->Args({size, 0, 0});
    b->Args({1000000, 1, 0});
    // As the user opens it: over the main screen, which has drawn its own text already.
    b->Args({1000000, 0, 1});
    b->Args({1000000, 1, 1});
    b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
});
BENCHMARK(OpenOnceInAFreshProcess)->Iterations(1);
BENCHMARK(Export)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 10); });
BENCHMARK(DeleteOneRow)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 100); });
BENCHMARK(ClearAll)->Apply([](benchmark::internal::Benchmark* b) { sizes(b, 10); });

}  // namespace
