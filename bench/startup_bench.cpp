// Time from process start to the first drawn frame (the program leaves right after it), and the
// peak resident memory of that process, for:
//   - two yardsticks: a bare Qt window that draws nothing, and a window with one line of text and
//     one PNG picture (it pays the font and image set-up every real screen pays);
//   - the app on a first run (a fresh user folder each time);
//   - the app on later runs with an empty history;
//   - the app on later runs with 100,000 history records and 10,000 marks of realistic text.
// All five are run in turn, round after round, in the same process, so that drift of the machine
// falls on all of them alike, each twice a round: free to use every core, and pinned to one core
// (`PARLANCE_BENCH_CPU`, else the last one), where the wall time adds up every thread's work as on
// a busy machine. Each reports the median, the 99th percentile and the maximum of the wall time,
// of the CPU time (user and system, all threads), of the pinned wall time and of the peak resident
// memory (`rss_*`, MB, of the starts free to use every core); the app's variants also give their
// medians as multiples of the text-and-picture window's, and each variant the number of shared
// libraries its process has mapped at the first frame (`libraries`).
#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "platform/storage/defaults.h"
#include "realistic_records.h"
#include "sample_stats.h"
#include "store/common_action_class.h"

namespace {

constexpr int kRounds = 40;

struct Run {
    double millis = -1;
    double residentMb = 0;
    double cpuMillis = 0;
};

int pinnedCore()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue("PARLANCE_BENCH_CPU", &ok);
    return ok ? chosen : std::max(0, QThread::idealThreadCount() - 1);
}

// A program's environment: its user folders under `home`, leaving after its first frame.
QProcessEnvironment environmentFor(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QDir(home).filePath("data"));
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath("config"));
    env.insert("PARLANCE_QUIT_AFTER_FIRST_FRAME", "1");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Starts `program` with the user folders under `home`, waits for it, and measures it; pinned to
// one core when `pinned`.
Run runOnce(const QString& program, const QString& home, bool pinned = false)
{
    QProcess process;
    process.setProcessEnvironment(environmentFor(home));
    QStringList arguments;
    if (pinned) arguments << QStringLiteral("--cpu") << QString::number(pinnedCore());
    arguments << program;
    process.start(QStringLiteral(RUN_MEASURED), arguments);
    Run run;
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return run;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3) return run;
    run.millis = fields[0].toDouble();
    run.residentMb = fields[1].toDouble() / 1024.0;
    run.cpuMillis = fields[2].toDouble();
    return run;
}

// The number of shared libraries `program` has mapped when its first frame is drawn: it stops
// itself there (PARLANCE_STOP_AT_FIRST_FRAME), is counted, and is let go. -1 when it did not stop.
int librariesAtFirstFrame(const QString& program, const QString& home)
{
    QProcessEnvironment env = environmentFor(home);
    env.insert("PARLANCE_STOP_AT_FIRST_FRAME", "1");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program);
    if (!process.waitForStarted()) return -1;
    const QString statPath = QStringLiteral("/proc/%1/stat").arg(process.processId());
    const auto stopped = [&] {
        QFile stat(statPath);
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        return end >= 0 && text.mid(end + 2, 1) == "T";
    };
    while (!stopped() && process.state() == QProcess::Running) QThread::msleep(1);
    if (process.state() != QProcess::Running) return -1;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    QStringList libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash < 0) continue;
            const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
            if (name.contains(QLatin1String(".so")) && !libraries.contains(name)) libraries << name;
        }
    }
    ::kill(pid_t(process.processId()), SIGCONT);
    process.waitForFinished(30000);
    return int(libraries.size());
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
    std::vector<double> cpuMillis;
    std::vector<double> pinnedMillis;
    int libraries = -1;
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
    {
        QTemporaryDir fresh;
        all[Bare].libraries = librariesAtFirstFrame(QStringLiteral(BARE_WINDOW), fresh.path());
        all[TextAndImage].libraries =
            librariesAtFirstFrame(QStringLiteral(TEXT_IMAGE_WINDOW), fresh.path());
        all[FirstRun].libraries = librariesAtFirstFrame(QStringLiteral(PARLANCE_APP), fresh.path());
        all[LaterEmpty].libraries =
            librariesAtFirstFrame(QStringLiteral(PARLANCE_APP), emptyHome.path());
        all[LaterFull].libraries =
            librariesAtFirstFrame(QStringLiteral(PARLANCE_APP), fullHome.path());
    }
    for (int round = 0; round < kRounds; ++round) {
        for (int v = 0; v < VariantCount; ++v) {
            for (const bool pinned : {false, true}) {
                QTemporaryDir fresh;
                QString program = QStringLiteral(PARLANCE_APP);
                QString home = fresh.path();
                if (v == Bare) program = QStringLiteral(BARE_WINDOW);
                if (v == TextAndImage) program = QStringLiteral(TEXT_IMAGE_WINDOW);
                if (v == LaterEmpty) home = emptyHome.path();
                if (v == LaterFull) home = fullHome.path();
                const Run run = runOnce(program, home, pinned);
                Samples& s = all[Variant(v)];
                if (run.millis < 0) s.failed = true;
                if (pinned) {
                    s.pinnedMillis.push_back(run.millis);
                } else {
                    s.millis.push_back(run.millis);
                    s.residentMb.push_back(run.residentMb);
                    s.cpuMillis.push_back(run.cpuMillis);
                }
            }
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
    bench::report(state, s.cpuMillis, "cpu_");
    bench::report(state, s.pinnedMillis, "pinned_");
    bench::report(state, s.residentMb, "rss_", "mb");
    state.counters["libraries"] = s.libraries;
    if (variant >= FirstRun) {
        const Samples& y = samples().at(TextAndImage);
        state.counters["x_cpu"] =
            bench::summarize(s.cpuMillis).median / bench::summarize(y.cpuMillis).median;
        state.counters["x_pinned"] =
            bench::summarize(s.pinnedMillis).median / bench::summarize(y.pinnedMillis).median;
        state.counters["x_wall"] =
            bench::summarize(s.millis).median / bench::summarize(y.millis).median;
    }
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
