// Time from process start to the first drawn frame (the program leaves right after it), and the
// peak resident memory of that process, for:
//   - two yardsticks: a bare Qt window that draws nothing, and a window with one line of text and
//     one PNG picture (it pays the font and image set-up every real screen pays);
//   - the app on a first run (a fresh user folder each time);
//   - the app on later runs with an empty history;
//   - the app on later runs with 100,000 history records and 10,000 marks of realistic text.
// All five are run in turn, round after round, in the same process, so that drift of the machine
// falls on all of them alike. Each reports the median, the 99th percentile and the maximum.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/storage/defaults.h"
#include "realistic_records.h"
#include "sample_stats.h"
#include "store/common_action_class.h"

namespace {

constexpr int kRounds = 40;

struct Run {
    double millis = -1;
    double residentMb = 0;
};

// Starts `program` with the user folders under `home`, waits for it, and measures it.
Run runOnce(const QString& program, const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QDir(home).filePath("data"));
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath("config"));
    env.insert("PARLANCE_QUIT_AFTER_FIRST_FRAME", "1");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RUN_MEASURED), {program});
    Run run;
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return run;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) return run;
    run.millis = fields[0].toDouble();
    run.residentMb = fields[1].toDouble() / 1024.0;
    return run;
}

// A user folder whose store holds 100,000 history records and 10,000 marks.
void fillHome(const QString& home)
{
    const QString data = QDir(home).filePath("data/parlance");
    QDir().mkpath(data);
    platform::Defaults defaults(QDir(data).filePath("defaults.sqlite"));
    CommonActionClass store(defaults, QDir(data).filePath("Documents"), QString());
    bench::RecordMaker maker(bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL)));
    store.setHistoryDictionary(maker.dictionary(100000));
    store.setMarkDictionary(maker.dictionary(10000));
    store.setTotalCount(100001);
    defaults.synchronize();
}

enum Variant { Bare, TextAndImage, FirstRun, LaterEmpty, LaterFull, VariantCount };

struct Samples {
    std::vector<double> millis;
    std::vector<double> residentMb;
    bool failed = false;
};

const std::map<Variant, Samples>& samples()
{
    static std::map<Variant, Samples> all;
    static bool done = false;
    if (done) return all;
    done = true;
    QTemporaryDir emptyHome;
    QTemporaryDir fullHome;
    fillHome(fullHome.path());
    // Each later-run home has had its first run already.
    runOnce(QStringLiteral(PARLANCE_APP), emptyHome.path());
    runOnce(QStringLiteral(PARLANCE_APP), fullHome.path());
    for (int round = 0; round < kRounds; ++round) {
        for (int v = 0; v < VariantCount; ++v) {
            QTemporaryDir fresh;
            Run run;
            switch (Variant(v)) {
            case Bare:
                run = runOnce(QStringLiteral(BARE_WINDOW), fresh.path());
                break;
            case TextAndImage:
                run = runOnce(QStringLiteral(TEXT_IMAGE_WINDOW), fresh.path());
                break;
            case FirstRun:
                run = runOnce(QStringLiteral(PARLANCE_APP), fresh.path());
                break;
            case LaterEmpty:
                run = runOnce(QStringLiteral(PARLANCE_APP), emptyHome.path());
                break;
            case LaterFull:
                run = runOnce(QStringLiteral(PARLANCE_APP), fullHome.path());
                break;
            default:
                break;
            }
            Samples& s = all[Variant(v)];
            if (run.millis < 0) s.failed = true;
            s.millis.push_back(run.millis);
            s.residentMb.push_back(run.residentMb);
        }
    }
    return all;
}

void report(benchmark::State& state, Variant variant)
{
    for (auto _ : state) {
    }
    const Samples& s = samples().at(variant);
    if (s.failed) return state.SkipWithError("the program did not start and leave cleanly");
    bench::report(state, s.millis);
    state.counters["rss_median_mb"] = bench::summarize(s.residentMb).median;
    state.counters["rss_max_mb"] = bench::summarize(s.residentMb).max;
}

void BareWindow(benchmark::State& state)
{
    report(state, Bare);
}
void TextAndImageWindow(benchmark::State& state)
{
    report(state, TextAndImage);
}
void ParlanceFirstRun(benchmark::State& state)
{
    report(state, FirstRun);
}
void ParlanceLaterRuns(benchmark::State& state)
{
    report(state, LaterEmpty);
}
void ParlanceLaterRunsFullStore(benchmark::State& state)
{
    report(state, LaterFull);
}

BENCHMARK(BareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TextAndImageWindow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ParlanceFirstRun)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ParlanceLaterRuns)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ParlanceLaterRunsFullStore)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
