// One app per data folder: a second start on a folder in use brings the running window forward
// and leaves without opening the store; a folder whose app died is free again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/temporary_home.h"
#include "support/wait.h"

namespace {

TEST(SingleInstance, ASecondStartOnTheSameDataFolderLeavesItToTheFirst)
{
    testsupport::TemporaryHome home;
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = QDir(data).filePath("defaults.sqlite");

    QProcessEnvironment running = testsupport::appEnvironment(home);
    running.remove("PARLANCE_QUIT_AFTER_FIRST_FRAME");
    QProcess first;
    first.setProcessEnvironment(running);
    first.start(QStringLiteral(PARLANCE_APP_BINARY));
    ASSERT_TRUE(first.waitForStarted());
    // Up and listening, with its store made.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return QFile::exists(QDir(data).filePath("parlance.socket")) && QFile::exists(store);
        },
        20000));

    const testsupport::AppRun second = testsupport::runApp(testsupport::appEnvironment(home));
    EXPECT_FALSE(second.crashed);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.output().contains("already running")) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains("defaults:")) << second.output().toStdString();
    // The running app heard the knock.
    QByteArray said;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        first.waitForReadyRead(50);
        said += first.readAllStandardError() + first.readAllStandardOutput();
        return said.contains("window comes forward") || first.state() != QProcess::Running;
    }));
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first dies without a word: its lock is stale and the folder is free again.
    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    const testsupport::AppRun third = testsupport::runApp(testsupport::appEnvironment(home));
    EXPECT_EQ(third.exitCode, 0) << third.output().toStdString();
    EXPECT_FALSE(third.output().contains("already running"));

    EXPECT_EQ(QDir(data).entryList({"*damaged*"}, QDir::Files).size(), 0);
    platform::Defaults defaults(store);
    EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
}

}  // namespace
