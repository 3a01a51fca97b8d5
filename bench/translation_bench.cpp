// The main thread's cost of one translation, from the tap on translate to the result shown and
// saved, with a history of 10,000 records and a service on 127.0.0.1 that answers at once.
// Reported time is the main thread's CPU time, with its median, 99th percentile and maximum
// ("cpu_*"), and the same of the elapsed time ("wall_*").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/pasteboard.h"
#include "platform/widgets/window.h"
#include "rules/app_config.h"
#include "rules/engine_choice.h"
#include "sample_stats.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "workspace/main_view_controller.h"

namespace {

// Real sentences, English and Chinese mixed, of the lengths people type.
const QStringList kSentences{
    QStringLiteral("The weather is lovely today."),
    QStringLiteral("今天天气很好，我们去公园散步吧。"),
    QStringLiteral("Could you tell me where the nearest subway station is?"),
    QStringLiteral("我想预订一张明天下午去上海的火车票。"),
    QStringLiteral("Please send the report to 李经理 before Friday."),
    QStringLiteral("这家餐厅的 dim sum 非常有名，周末总是排长队。"),
};

std::vector<double> inMillis(std::vector<double> seconds)
{
    for (double& value : seconds) value *= 1000;
    return seconds;
}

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
            history.insert(
                QString::number(i),
                QStringLiteral("1+=+1700000000.000000+=+en+=+zh-CHS+=+%1+=+[Google]+=+%2")
                    .arg(kSentences[i % kSentences.size()],
                         kSentences[(i + 1) % kSentences.size()]));
        store.setHistoryDictionary(history);
        store.setTotalCount(state.range(0));
    }
    defaults.setBool(keys::RatedCurrentVersion, true);
    store.setEngineOrder(EngineGoogle);

    platform::Window window(QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
    NetworkConnectionFactory connections;
    const AppServices services{&store,
                               &app_config::standard(),
                               &platform::Clock::current(),
                               &connections,
                               &platform::Scheduler::current(),
                               &platform::UrlOpener::shared(),
                               &platform::Pasteboard::general(),
                               &platform::NotificationCenter::defaultCenter(),
                               &platform::SpeechSynthesizer::sharedInstance()};
    auto* screen = new MainViewController(services);
    window.setRootViewController(new platform::NavigationController(screen));
    window.makeKeyAndVisible();

    std::vector<double> cpuTimes;
    std::vector<double> wallTimes;
    for (auto _ : state) {
        screen->inputView()->setText(kSentences[cpuTimes.size() % kSentences.size()]);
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
        cpuTimes.push_back(spent);
        wallTimes.push_back(elapsed);
        if (screen->outputView()->text().isEmpty()) {
            state.SkipWithError("no result arrived");
            break;
        }
        // Let the progress alert finish going away before the next tap.
        while (screen->progressAlert()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bench::report(state, inMillis(cpuTimes), "cpu_");
    bench::report(state, inMillis(wallTimes), "wall_");
    state.counters["history"] = double(store.getHistoryDictionary()->size());
    server.closeWriteChannel();
    server.waitForFinished(3000);
}
BENCHMARK(TranslateOnce)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
