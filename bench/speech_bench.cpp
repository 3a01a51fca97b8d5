// Time from a tap on the play button to the first audio sample handed to the audio output, for
// results of 100 characters (English, Chinese, and the two mixed), spoken by the machine's
// synthesiser. Each repetition is one tap; the report gives the median, the 99th percentile and
// the maximum over the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/notification_center.h"
#include "platform/core/run_loop.h"
#include "platform/media/audio_output.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/pasteboard.h"
#include "platform/widgets/window.h"
#include "rules/app_config.h"
#include "rules/app_services.h"
#include "sample_stats.h"
#include "store/common_action_class.h"
#include "tests/support/shared_platform_services.h"
#include "workspace/main_view_controller.h"

namespace {

// Real sentences, each cut to exactly 100 characters, with the target language they are in.
struct Result {
    const char* language;
    QString text;
};

QString hundred(const char* text)
{
    QString s = QString::fromUtf8(text);
    while (s.size() < 100) s += u' ' + QString::fromUtf8(text);
    return s.left(100);
}

const QList<Result>& results()
{
    static const QList<Result> all{
        {"en", hundred("The last train to the airport leaves at half past eleven, so we should "
                       "finish dinner by ten and take a taxi to the station.")},
        {"zh-CHS", hundred("今天下午三点在二楼会议室开会，请大家提前准备好上个季度的销售数据和"
                           "下个季度的计划。如果有问题，可以直接给我发邮件或者打电话。会议大约"
                           "持续一个小时，结束后我们一起去吃晚饭。")},
        {"zh-CHS",
         hundred("我们明天早上九点在 Central Station 见面，然后坐 Airport Express 去机场，"
                 "航班 CA 1234 十一点起飞。Please bring your passport and the printed "
                 "ticket.")},
        {"en", hundred("Could you tell me where the nearest pharmacy is? I need something for a "
                       "headache and my phone has no signal here.")},
    };
    return all;
}

// Notes when the first samples of a stream arrive and drops everything.
class FirstSampleOutput final : public platform::AudioOutput {
public:
    bool start(const platform::AudioFormat&) override
    {
        started = true;
        return true;
    }
    void write(const QByteArray& pcm) override
    {
        if (!started || pcm.isEmpty() || firstSample) return;
        firstSample = std::chrono::steady_clock::now();
        if (loop) loop->quit();
    }
    void finish() override {}
    void stop() override {}

    bool started = false;
    std::optional<std::chrono::steady_clock::time_point> firstSample;
    QEventLoop* loop = nullptr;
};

struct Screen {
    QTemporaryDir home;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;
    NetworkConnectionFactory connections;
    AppServices services;
    std::unique_ptr<platform::Window> window;
    MainViewController* screen = nullptr;
    FirstSampleOutput output;

    Screen()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("PARLANCE_TEXT_TO_SPEECH_HOST", "");
        defaults = std::make_unique<platform::Defaults>(home.filePath("defaults.sqlite"));
        store =
            std::make_unique<CommonActionClass>(*defaults, home.filePath("Documents"), QString());
        window = std::make_unique<platform::Window>(
            QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
        services = testsupport::withSharedPlatformServices(
            {store.get(), &app_config::standard(), &platform::Clock::current(), &connections,
             &platform::Scheduler::current(), &platform::UrlOpener::shared()});
        screen = new MainViewController(services);
        window->setRootViewController(new platform::NavigationController(screen));
        window->makeKeyAndVisible();
        platform::AudioOutput::setShared(&output);
    }
    ~Screen()
    {
        platform::SpeechSynthesizer::sharedInstance().stopSpeaking();
        platform::AudioOutput::setShared(nullptr);
    }
};

Screen& screen()
{
    static Screen s;
    return s;
}

void PlayToFirstSample(benchmark::State& state)
{
    Screen& s = screen();
    static int turn = 0;
    const Result& result = results().at(turn++ % results().size());
    s.store->setToLanguage(QLatin1String(result.language));
    s.screen->outputView()->setText(result.text);
    for (auto _ : state) {
        s.output.started = false;
        s.output.firstSample.reset();
        QEventLoop loop;
        s.output.loop = &loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const auto tap = std::chrono::steady_clock::now();
        s.screen->playButton()->click();
        if (!s.output.firstSample) loop.exec();
        s.output.loop = nullptr;
        if (!s.output.firstSample) {
            state.SkipWithError("no sound came");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*s.output.firstSample - tap).count());
        // The rest of the text is not waited for: the next tap interrupts it, as a user's would.
    }
}
BENCHMARK(PlayToFirstSample)->Apply([](benchmark::internal::Benchmark* b) {
    bench::singleOperations(b, 400);
});

}  // namespace
