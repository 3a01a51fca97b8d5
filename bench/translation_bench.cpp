// The main thread's cost of one translation, from the tap on translate to the result shown and
// saved, with a history of 10,000 records and a service on 127.0.0.1 that answers at once.
//
// `TranslateOnce`: texts of 20 to 299 characters (the longest the main screen takes) made of the
// bundled English and Chinese sentences, each answered by a translation as long as the text.
// Reported: the main thread's CPU time ("cpu_*") and the elapsed time ("wall_*"), median, 99th
// percentile and maximum, and the CPU time of the texts of 200 to 299 characters alone
// ("cpu_200_299_*").
//
// `LongReply/<bytes>`: a reply of one unbroken word of that many bytes (the worst text a reply
// within the size cap can hold for the result view), the cap raised to take it. Reported: the
// main thread's CPU time of the whole translation, and the longest time the main thread did not
// return to its event loop ("stall_*", measured by a 1 ms timer over the whole translation).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "realistic_records.h"
#include "rules/app_config.h"
#include "rules/engine_choice.h"
#include "sample_stats.h"
#include "stall_monitor.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "tests/support/shared_platform_services.h"
#include "workspace/main_view_controller.h"

namespace {

double threadCpuMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A main screen over a history of `records` realistic records, translating through a loopback
// service started with `serverArguments`.
class Stage {
public:
    Stage(int records, const QStringList& serverArguments)
    {
        mServer.start(QStringLiteral(LOOPBACK_SERVER), serverArguments);
        if (!mServer.waitForReadyRead(10000)) return;
        const QByteArray port = mServer.readLine().trimmed();
        qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(mHome.filePath("config")));
        qputenv("PARLANCE_GOOGLE_HOST", "127.0.0.1:" + port);

        defaults = std::make_unique<platform::Defaults>(mHome.filePath("defaults.sqlite"));
        store =
            std::make_unique<CommonActionClass>(*defaults, mHome.filePath("Documents"), QString());
        bench::RecordMaker maker(bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL)));
        store->setHistoryDictionary(maker.dictionary(records));
        store->setTotalCount(records + 1);
        defaults->setBool(keys::RatedCurrentVersion, true);
        store->setEngineOrder(EngineGoogle);

        mWindow = std::make_unique<platform::Window>(
            QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
        const AppServices services = testsupport::withSharedPlatformServices(
            {store.get(), &app_config::standard(), &platform::Clock::current(), &mConnections,
             &platform::Scheduler::current(), &platform::UrlOpener::shared()});
        screen = new MainViewController(services);
        mWindow->setRootViewController(new platform::NavigationController(screen));
        mWindow->makeKeyAndVisible();
        ready = true;
    }
    ~Stage()
    {
        mWindow.reset();
        mServer.closeWriteChannel();
        mServer.waitForFinished(3000);
    }

    // Translates `text` and waits for the result to be shown; false when none came.
    bool translate(const QString& text, bench::StallMonitor* monitor, double& cpuMillis,
                   double& wallMillis, double& stallMillis)
    {
        screen->inputView()->setText(text);
        screen->outputView()->setText(QString());
        QEventLoop shown;
        const auto watch =
            QObject::connect(screen->outputView(), &QPlainTextEdit::textChanged, &shown, [&] {
                if (!screen->outputView()->text().isEmpty()) shown.quit();
            });
        QTimer::singleShot(60000, &shown, &QEventLoop::quit);
        if (monitor) monitor->start();
        const double cpu = threadCpuMillis();
        const auto wall = std::chrono::steady_clock::now();
        screen->doTranslatorWithAll();
        shown.exec();
        // The view draws the result on the next turn of the loop.
        screen->outputView()->viewport()->repaint();
        cpuMillis = threadCpuMillis() - cpu;
        wallMillis = bench::millisSince(wall);
        stallMillis = monitor ? monitor->stop() : 0;
        QObject::disconnect(watch);
        const bool arrived = !screen->outputView()->text().isEmpty();
        // Let the progress alert finish going away before the next tap.
        while (screen->progressAlert()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return arrived;
    }

    bool ready = false;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    MainViewController* screen = nullptr;

private:
    QProcess mServer;
    QTemporaryDir mHome;
    NetworkConnectionFactory mConnections;
    std::unique_ptr<platform::Window> mWindow;
};

void TranslateOnce(benchmark::State& state)
{
    Stage stage(int(state.range(0)), {});
    if (!stage.ready) return state.SkipWithError("the loopback server did not start");
    bench::RecordMaker maker(bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL)), 299);
    std::vector<double> cpu, wall, cpuLong;
    for (auto _ : state) {
        const QString text = maker.text(20, 299).input;
        double c = 0, w = 0, stall = 0;
        if (!stage.translate(text, nullptr, c, w, stall)) {
            state.SkipWithError("no result arrived");
            break;
        }
        state.SetIterationTime(c / 1000);
        cpu.push_back(c);
        wall.push_back(w);
        if (text.size() >= 200) cpuLong.push_back(c);
    }
    bench::report(state, cpu, "cpu_");
    bench::report(state, wall, "wall_");
    bench::report(state, cpuLong, "cpu_200_299_");
    state.counters["history"] = double(stage.store->getHistoryDictionary()->size());
}
BENCHMARK(TranslateOnce)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The reply cap set to `bytes` while it lives; what was set before (or nothing) afterwards.
class RaisedReplyCap {
public:
    explicit RaisedReplyCap(qint64 bytes)
        : mWasSet(qEnvironmentVariableIsSet(kName)), mBefore(qgetenv(kName))
    {
        qputenv(kName, QByteArray::number(bytes));
    }
    ~RaisedReplyCap()
    {
        if (mWasSet)
            qputenv(kName, mBefore);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char* kName = "PARLANCE_MAX_REPLY_BYTES";
    const bool mWasSet;
    const QByteArray mBefore;
};

void LongReply(benchmark::State& state)
{
    const qint64 bytes = state.range(0);
    // The cap raised for this benchmark alone, whichever way it ends.
    const RaisedReplyCap cap(std::max<qint64>(bytes, 1024));
    Stage stage(10000, {QStringLiteral("--word"), QString::number(bytes)});
    if (!stage.ready) return state.SkipWithError("the loopback server did not start");
    bench::StallMonitor monitor;
    std::vector<double> cpu, stalls;
    for (auto _ : state) {
        double c = 0, w = 0, stall = 0;
        if (!stage.translate(QStringLiteral("Good morning"), &monitor, c, w, stall)) {
            state.SkipWithError("no result arrived");
            break;
        }
        state.SetIterationTime(c / 1000);
        cpu.push_back(c);
        stalls.push_back(stall);
    }
    bench::report(state, cpu, "cpu_");
    bench::report(state, stalls, "stall_");
}
BENCHMARK(LongReply)
    ->Arg(16 << 10)
    ->Arg(32 << 10)
    ->Arg(64 << 10)
    ->Arg(128 << 10)
    ->Arg(512 << 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
