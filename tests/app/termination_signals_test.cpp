// SIGTERM (a desktop session's log-out) and SIGINT end the real program through its close path,
// as closing its window does: the doorbell's socket is removed, and changes that could not be
// written get their last try and their message.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/temporary_home.h"
#include "support/wait.h"
#include "tools/store_process.h"

namespace {

// The real program, kept running until it is told to end.
class RunningApp {
public:
    explicit RunningApp(const testsupport::TemporaryHome& home)
    {
        QProcessEnvironment env = testsupport::appEnvironment(home);
        env.remove("PARLANCE_QUIT_AFTER_FIRST_FRAME");
        mProcess.setProcessEnvironment(env);
        mProcess.start(QStringLiteral(PARLANCE_APP_BINARY));
    }
    ~RunningApp()
    {
        if (mProcess.state() == QProcess::NotRunning) return;
        mProcess.kill();
        mProcess.waitForFinished();
    }
    QProcess& process() { return mProcess; }
    // Waits until the console holds `text`; false when the program ends or time runs out first.
    bool waitToSay(const QByteArray& text, int ms = 20000)
    {
        return testsupport::waitUntil(
                   [&] {
                       mProcess.waitForReadyRead(20);
                       mSaid += mProcess.readAllStandardError() + mProcess.readAllStandardOutput();
                       return mSaid.contains(text) || mProcess.state() == QProcess::NotRunning;
                   },
                   ms) &&
               mSaid.contains(text);
    }
    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }
    QString said()
    {
        mSaid += mProcess.readAllStandardError() + mProcess.readAllStandardOutput();
        return QString::fromUtf8(mSaid);
    }

private:
    QProcess mProcess;
    QByteArray mSaid;
};

TEST(TerminationSignals, EndTheAppThroughItsCloseAndRemoveTheSocket)
{
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        testsupport::TemporaryHome home;
        const QString data = QDir(home.dataHome()).filePath("parlance");
        const QString socket = QDir(data).filePath("parlance.socket");
        RunningApp app(home);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return QFile::exists(socket) &&
                       QFile::exists(QDir(data).filePath("defaults.sqlite"));
            },
            20000));

        app.signal(number);
        ASSERT_TRUE(app.process().waitForFinished(20000));
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << app.said().toStdString();
        EXPECT_EQ(app.process().exitCode(), 0);
        EXPECT_TRUE(app.said().contains("received: the app closes")) << app.said().toStdString();
        EXPECT_FALSE(QFile::exists(socket));
        platform::Defaults defaults(QDir(data).filePath("defaults.sqlite"));
        EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
    }
}

// Changes the store cannot take yet: the first signal is a close that says what would be lost
// and leaves the app running, as the window's close does; the next ends it, and what became
// writable meanwhile is written as the app closes.
TEST(TerminationSignals, UnwrittenChangesGetTheCloseMessageThenTheirLastWrite)
{
    testsupport::TemporaryHome home;
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = QDir(data).filePath("defaults.sqlite");
    ASSERT_TRUE(QDir().mkpath(data));
    {
        platform::Defaults made(store);
        made.setInteger(keys::TotalCount, 57);
    }
    storetest::Locker locker;
    ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), store));

    RunningApp app(home);
    // The first-run values wait in memory while another program holds the store.
    ASSERT_TRUE(app.waitToSay("Store not saving")) << app.said().toStdString();

    app.signal(SIGTERM);
    ASSERT_TRUE(app.waitToSay("lost at quit")) << app.said().toStdString();
    EXPECT_FALSE(app.process().waitForFinished(500));
    EXPECT_EQ(app.process().state(), QProcess::Running);

    locker.release();
    app.signal(SIGTERM);
    ASSERT_TRUE(app.process().waitForFinished(20000));
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit) << app.said().toStdString();
    EXPECT_EQ(app.process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(QDir(data).filePath("parlance.socket")));
    platform::Defaults defaults(store);
    EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
    EXPECT_EQ(defaults.integerForKey(keys::TotalCount), 57);
}

}  // namespace
