// The main thread's cost of one translation, from the tap on translate to the result shown and
// saved, with a history of 10,000 records and a service on 127.0.0.1 that answers at once.
// Reported time is the main thread's CPU time; "wall_ms" is the elapsed time.
#include <benchmark/benchmark.h>

#include <ctime>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/alert_view.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/configuration.h"
#include "platform/defaults.h"
#include "platform/device.h"
#include "platform/navigation_controller.h"
#include "platform/window.h"
#include "rules/engine_choice.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "workspace/main_view_controller.h"

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void TranslateOnce(benchmark::State& state)
{
    QProcess server;
    server.start(QStringLiteral(LOOPBACK_SERVER), {});
    if (!server.waitForReadyRead(10000)) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    const QByteArray port = server.readLine().trimmed();

    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("PARLANCE_GOOGLE_HOST", "127.0.0.1:" + port);

    platform::Defaults defaults(home.filePath("defaults.sqlite"));
    CommonActionClass store(defaults, home.filePath("Documents"), QString());
    {
        platform::Dictionary history;
        for (qint64 i = 0; i < state.range(0); ++i)
            history.insert(QString::number(i),
                           QStringLiteral("1+=+1700000000.000000+=+en+=+fr+=+sentence %1"
                                          "+=+[Google]+=+phrase %1")
                               .arg(i));
        store.setHistoryDictionary(history);
        store.setTotalCount(state.range(0));
    }
    defaults.setBool(keys::RatedCurrentVersion, true);
    store.setEngineOrder(EngineGoogle);

    platform::Window window(QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
    NetworkConnectionFactory connections;
    RunLoopScheduler scheduler;
    const AppServices services{&store, &platform::Configuration::standard(),
                               &platform::Clock::current(), &connections, &scheduler};
    auto* screen = new MainViewController(services);
    window.setRootViewController(new platform::NavigationController(screen));
    window.makeKeyAndVisible();

    double totalElapsed = 0;
    for (auto _ : state) {
        screen->inputView()->setText(QStringLiteral("The weather is lovely today."));
        QEventLoop shown;
        const auto watch = QObject::connect(screen->outputView(), &QPlainTextEdit::textChanged,
                                            &shown, [&] {
                                                if (!screen->outputView()->text().isEmpty())
                                                    shown.quit();
                                            });
        QTimer::singleShot(10000, &shown, &QEventLoop::quit);
        const double cpu = threadCpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        screen->doTranslatorWithAll();
        shown.exec();
        const double spent = threadCpuSeconds() - cpu;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        QObject::disconnect(watch);
        state.SetIterationTime(spent);
        totalElapsed += elapsed;
        if (screen->outputView()->text().isEmpty()) {
            state.SkipWithError("no result arrived");
            break;
        }
        // Let the progress alert finish going away before the next tap.
        while (screen->progressAlert()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["wall_ms"] =
        benchmark::Counter(totalElapsed * 1000, benchmark::Counter::kAvgIterations);
    state.counters["history"] = double(store.getHistoryDictionary()->size());
    server.closeWriteChannel();
    server.waitForFinished(3000);
}
BENCHMARK(TranslateOnce)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Bundle::setMainDirectory(QStringLiteral(PARLANCE_RESOURCE_DIR_FOR_BENCH));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
