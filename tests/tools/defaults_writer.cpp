// Helper program for the store's tests, run as a separate process:
//   defaults_writer PATH             writes history records without end, printing the number of
//                                    each write once the setter has returned, until killed;
//   defaults_writer lock PATH        holds the file locked so that no one else can read it;
//   defaults_writer hold-write PATH  holds the write lock (others can still read);
//   defaults_writer first-run PATH DOCUMENTS N
//                                    makes the store as the app does and kills itself with
//                                    SIGKILL when the Nth value is taken in;
//   defaults_writer open-killed PATH MICROSECONDS
//                                    opens the store (carrying an older file over) and is
//                                    killed with SIGKILL that long after it started, done or not;
//   defaults_writer status PATH      opens the store (as nobody when run as root), tries one
//                                    write and prints "status=S value=V pending=P history=N
//                                    newest=K".
//   defaults_writer save-on-input PATH
//                                    for each line read, adds one history record, waits for the
//                                    store's background work and prints "failing=F pending=P
//                                    history=N"; ends when its input closes.
// The lock modes print "locked" and hold until their input is closed.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>

#include "platform/storage/defaults.h"
#include "store/common_action_class.h"

namespace {

int writeForever(const QString& path)
{
    platform::Defaults defaults(path);
    platform::Dictionary history =
        defaults.dictionaryForKey(QStringLiteral("HistoryID")).value_or(platform::Dictionary());
    for (qint64 i = 0;; ++i) {
        history.insert(QString::number(i), QStringLiteral("record %1").arg(i));
        defaults.setDictionary(QStringLiteral("HistoryID"), history);
        defaults.setInteger(QStringLiteral("TotalCount"), i);
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}

int holdLock(const QString& path, bool exclusive)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return 3;
    sqlite3_busy_timeout(db, 5000);
    const char* sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                  "INSERT OR REPLACE INTO setting VALUES('lock', 2, 1);"
                                : "BEGIN IMMEDIATE;"
                                  "INSERT OR REPLACE INTO setting VALUES('lock', 2, 1);";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 4;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

int saveOnInput(const QString& path)
{
    platform::Defaults defaults(path);
    platform::Dictionary history =
        defaults.dictionaryForKey(QStringLiteral("HistoryID")).value_or(platform::Dictionary());
    std::string line;
    for (qint64 i = 1; std::getline(std::cin, line); ++i) {
        history.insert(QString::number(i), QStringLiteral("record %1").arg(i));
        defaults.setDictionary(QStringLiteral("HistoryID"), history);
        const auto stored = defaults.dictionaryForKey(QStringLiteral("HistoryID"));
        // The background copy of the log a save starts is over before the answer.
        for (int wait = 0; wait < 500 && !defaults.backgroundIdle(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::printf("failing=%d pending=%d history=%lld\n", int(defaults.writesFailing()),
                    int(defaults.hasPendingWrites()),
                    static_cast<long long>(stored ? stored->keys().size() : -1));
        std::fflush(stdout);
    }
    return 0;
}

int firstRun(const QString& path, const QString& documents, int killAt)
{
    platform::Defaults defaults(path);
    int taken = 0;
    defaults.setWriteObserver([&](const QString&) {
        if (++taken == killAt) ::raise(SIGKILL);
    });
    CommonActionClass store(defaults, documents, QString());
    return 0;
}

int openKilled(const QString& path, long micros)
{
    std::thread([micros] {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        ::raise(SIGKILL);
    }).detach();
    platform::Defaults defaults(path);
    // Done before the kill: wait for it, so that every run ends the same way.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

int status(const QString& path)
{
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return 5;
    }
    platform::Defaults defaults(path, 100);
    const QString value = defaults.stringForKey(QStringLiteral("FromLang")).value_or("-");
    defaults.setString(QStringLiteral("FromLang"), QStringLiteral("changed"));
    const auto history = defaults.dictionaryForKey(QStringLiteral("HistoryID"));
    std::printf("status=%d value=%s pending=%d history=%lld newest=%s\n", int(defaults.status()),
                qPrintable(value), int(defaults.hasPendingWrites()),
                static_cast<long long>(history ? history->size() : -1),
                history && !history->isEmpty()
                    ? qPrintable(history->keysByIntegerDescending(0, 1).value(0))
                    : "-");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1) return writeForever(args[0]);
    if (args.size() == 2 && args[0] == QLatin1String("lock")) return holdLock(args[1], true);
    if (args.size() == 2 && args[0] == QLatin1String("hold-write")) return holdLock(args[1], false);
    if (args.size() == 4 && args[0] == QLatin1String("first-run"))
        return firstRun(args[1], args[2], args[3].toInt());
    if (args.size() == 3 && args[0] == QLatin1String("open-killed"))
        return openKilled(args[1], args[2].toLong());
    if (args.size() == 2 && args[0] == QLatin1String("status")) return status(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("save-on-input")) return saveOnInput(args[1]);
    return 2;
}
