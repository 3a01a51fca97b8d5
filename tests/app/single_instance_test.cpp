// One app per data folder: a second start on a folder in use brings the running window forward
// and leaves without opening the store; a folder whose app died is free again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/immutable_flag.h"
#include "support/temporary_home.h"
#include "support/unix_socket.h"
#include "support/wait.h"

namespace {

// Starts the app on `home`'s data folder, to run until it is ended, and waits until it is up:
// listening for second starts, with its store made.
void startRunning(QProcess& app, const testsupport::TemporaryHome& home)
{
    QProcessEnvironment running = testsupport::appEnvironment(home);
    running.remove("PARLANCE_QUIT_AFTER_FIRST_FRAME");
    app.setProcessEnvironment(running);
    app.start(QStringLiteral(PARLANCE_APP_BINARY));
    ASSERT_TRUE(app.waitForStarted());
    const QDir data(QDir(home.dataHome()).filePath("parlance"));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return QFile::exists(data.filePath("parlance.socket")) &&
                   QFile::exists(data.filePath("defaults.sqlite"));
        },
        20000));
}

TEST(SingleInstance, ASecondStartOnTheSameDataFolderLeavesItToTheFirst)
{
    testsupport::TemporaryHome home;
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = QDir(data).filePath("defaults.sqlite");

    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startRunning(first, home));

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

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A lock file that cannot be taken guards nothing, so the start that meets one writes nothing:
// no store is made, an existing one is left as it was, a link at the lock's place is neither
// written through nor followed to make a file, and the user is told which file stands in the
// way and what to do.
TEST(SingleInstance, AnUnusableLockFileKeepsTheStartFromWritingAnything)
{
    for (const char* kind : {"folder", "link to a file", "dangling link", "immutable file"}) {
        SCOPED_TRACE(kind);
        const QString name = QString::fromLatin1(kind);
        testsupport::TemporaryHome home;
        const QString data = QDir(home.dataHome()).filePath("parlance");
        const QString lock = QDir(data).filePath("parlance.lock");
        const QString store = QDir(data).filePath("defaults.sqlite");
        const QString target = home.file("elsewhere.txt");
        ASSERT_TRUE(QDir().mkpath(data));
        if (name == "folder") {
            ASSERT_TRUE(QDir().mkpath(lock));
        } else if (name == "link to a file") {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not the app's\n");
            file.close();
            ASSERT_TRUE(QFile::link(target, lock));
        } else if (name == "dangling link") {
            ASSERT_TRUE(QFile::link(target, lock));
        } else {
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            if (!testsupport::setImmutable({lock}, true))
                continue;  // the folder stands for a failed open
        }

        const testsupport::AppRun run = testsupport::runApp(testsupport::appEnvironment(home));
        if (name == "immutable file") testsupport::setImmutable({lock}, false);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.output().toStdString();
        EXPECT_TRUE(run.output().contains("The lock file " + lock + " cannot be used"))
            << run.output().toStdString();
        // The on-screen alert says so too (its console line).
        EXPECT_TRUE(run.output().contains("Store not saving: the data folder's lock"))
            << run.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(store));
        EXPECT_EQ(QDir(data).entryList({"defaults.sqlite*", "parlance.socket"}, QDir::AllEntries),
                  QStringList{});
        if (name == "link to a file") EXPECT_EQ(contents(target), QByteArray("not the app's\n"));
        if (name == "dangling link") EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A store kept by earlier runs is left exactly as it was by a start whose lock is unusable.
TEST(SingleInstance, AStoreFromEarlierRunsIsNotOpenedWithoutTheLock)
{
    testsupport::TemporaryHome home;
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = QDir(data).filePath("defaults.sqlite");
    const testsupport::AppRun first = testsupport::runApp(testsupport::appEnvironment(home));
    ASSERT_EQ(first.exitCode, 0) << first.output().toStdString();
    ASSERT_TRUE(QFileInfo::exists(store));
    const QByteArray before = contents(store);
    const QStringList filesBefore = QDir(data).entryList(QDir::Files | QDir::System);

    ASSERT_TRUE(QFile::remove(QDir(data).filePath("parlance.lock")));
    ASSERT_TRUE(QDir().mkpath(QDir(data).filePath("parlance.lock")));
    // The store's side files are where a writer would show first.
    const testsupport::AppRun run = testsupport::runApp(testsupport::appEnvironment(home));
    EXPECT_EQ(run.exitCode, 0) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains("is not opened")) << run.output().toStdString();
    EXPECT_EQ(contents(store), before);
    QStringList filesAfter = QDir(data).entryList(QDir::Files | QDir::System);
    filesAfter.removeAll("parlance.lock");
    QStringList expected = filesBefore;
    expected.removeAll("parlance.lock");
    EXPECT_EQ(filesAfter, expected);
}

// 20,000 connections to the running app's doorbell in one burst bring its window forward once,
// with one console line.
TEST(SingleInstance, AFloodOfKnocksIsOneLineAndOneRaise)
{
    testsupport::TemporaryHome home;
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString socket = QDir(data).filePath("parlance.socket");
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startRunning(app, home));

    int answered = 0;
    for (int i = 0; i < 20000; ++i)
        if (testsupport::connectAndClose(socket)) ++answered;
    EXPECT_EQ(answered, 20000);
    QByteArray said;
    testsupport::waitUntil(
        [&] {
            app.waitForReadyRead(50);
            said += app.readAllStandardError() + app.readAllStandardOutput();
            return false;
        },
        1000);
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_EQ(said.count("A second start on this data folder"), 1) << said.toStdString();
    app.kill();
    app.waitForFinished();
}

}  // namespace
