// The main of the benchmarks that need a Qt core application and nothing more.
#include <benchmark/benchmark.h>

#include "sample_stats.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::addLoadContext();
    benchmark::RunSpecifiedBenchmarks();
    bench::printLoad("after");
    benchmark::Shutdown();
    return 0;
}
