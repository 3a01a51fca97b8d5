// The main of the benchmarks that need a Qt core application and nothing more.
#include <QCoreApplication>

#include "sample_stats.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
