// Time from process start to the first drawn frame of the window, for the app and for a bare Qt
// window, in the same run. The app is measured on a first run (a fresh user folder each time, so
// the first-run work is included) and on later runs (one user folder throughout).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void runToFirstFrame(benchmark::State& state, const QString& program, bool freshHome)
{
    QTemporaryDir kept;
    for (auto _ : state) {
        QTemporaryDir fresh;
        const QTemporaryDir& home = freshHome ? fresh : kept;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("PARLANCE_QUIT_AFTER_FIRST_FRAME", "1");
        if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and leave cleanly");
            return;
        }
    }
}

void BareWindow(benchmark::State& state)
{
    runToFirstFrame(state, QStringLiteral(BARE_WINDOW), true);
}
void ParlanceFirstRun(benchmark::State& state)
{
    runToFirstFrame(state, QStringLiteral(PARLANCE_APP), true);
}
void ParlanceLaterRuns(benchmark::State& state)
{
    runToFirstFrame(state, QStringLiteral(PARLANCE_APP), false);
}

BENCHMARK(BareWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(ParlanceFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(ParlanceLaterRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
