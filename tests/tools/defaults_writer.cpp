// Writes history records into a defaults store without end, printing the number of each write
// once the setter has returned, until it is killed. Used to check that a killed app loses no
// completed write.
#include <cstdio>

#include <QCoreApplication>

#include "platform/defaults.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    platform::Defaults defaults(QString::fromLocal8Bit(argv[1]));
    platform::Dictionary history = defaults.dictionaryForKey(QStringLiteral("HistoryID")).value_or(platform::Dictionary());
    for (qint64 i = 0;; ++i) {
        history.insert(QString::number(i), QStringLiteral("record %1").arg(i));
        defaults.setDictionary(QStringLiteral("HistoryID"), history);
        defaults.setInteger(QStringLiteral("TotalCount"), i);
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}
