// The main of the benchmarks that build the app's screens: a GUI application on the offscreen
// platform (unless another is asked for), the app's resources and the English strings.
#include <QApplication>
#include <QLocale>

#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "sample_stats.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Bundle::setMainDirectory(QStringLiteral(PARLANCE_RESOURCE_DIR_FOR_BENCH));
    platform::localization::load(QLocale(QLocale::English));
    return bench::runBenchmarks(argc, argv);
}
