// Time from a tap on the play button to the first audio sample handed to the audio output, for
// results of 100 characters made of the bundled sentences (English, Chinese, and the two mixed),
// spoken by the machine's synthesiser: 400 taps, reported as their median, 99th percentile and
// maximum.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/run_loop.h"
#include "platform/media/audio_output.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/window.h"
#include "realistic_records.h"
#include "rules/app_config.h"
#include "rules/app_services.h"
#include "sample_stats.h"
#include "store/common_action_class.h"
#include "tests/support/shared_platform_services.h"
#include "workspace/main_view_controller.h"

namespace {

// Results of exactly 100 characters made of the bundled sentence pairs, with the target language
// they are in: English, Chinese, and both (each English sentence followed by its Chinese, as a
// result that keeps names and quotes in the source language reads).
struct Result {
    const char* language;
    QString text;
};

const QList<Result>& results()
{
    static const QList<Result> all = [] {
        const bench::SentencePairs pairs = bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL));
        QList<Result> made;
        if (pairs.english.isEmpty()) return made;
        std::mt19937 random(20261213);
        const auto hundred = [&](bool english, bool chinese) {
            QString text;
            while (text.size() < 100) {
                const auto i = qsizetype(random() % quint32(pairs.english.size()));
                if (english) text += pairs.english[i] + u' ';
                if (chinese) text += pairs.chinese[i];
            }
            return text.left(100);
        };
        for (int i = 0; i < 4; ++i)
            made << Result{"en", hundred(true, false)} << Result{"zh-CHS", hundred(false, true)}
                 << Result{"zh-CHS", hundred(true, true)};
        return made;
    }();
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

// Taps in turn over the results, on one main screen that is gone before the application is.
void PlayToFirstSample(benchmark::State& state)
{
    if (results().isEmpty()) return state.SkipWithError("no sentence pairs");
    Screen s;
    std::vector<double> samples;
    for (auto _ : state) {
        for (int tap = 0; tap < 400; ++tap) {
            const Result& result = results().at(tap % results().size());
            s.store->setToLanguage(QLatin1String(result.language));
            s.screen->outputView()->setText(result.text);
            s.output.started = false;
            s.output.firstSample.reset();
            QEventLoop loop;
            s.output.loop = &loop;
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            const auto start = std::chrono::steady_clock::now();
            s.screen->playButton()->click();
            if (!s.output.firstSample) loop.exec();
            s.output.loop = nullptr;
            if (!s.output.firstSample) return state.SkipWithError("no sound came");
            samples.push_back(
                std::chrono::duration<double, std::milli>(*s.output.firstSample - start).count());
            // The rest of the text is not waited for: the next tap interrupts it, as a user's
            // would.
        }
    }
    bench::report(state, samples);
}
BENCHMARK(PlayToFirstSample)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
