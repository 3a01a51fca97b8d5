// What the app has loaded when its first frame is drawn: nothing of Qt Network or Qt Multimedia
// and the libraries they bring, on a first start and on a later one. They come with the first
// connection, sound, microphone or camera.
#include <gtest/gtest.h>

#include <csignal>

#include <QFile>
#include <QProcess>

#include "support/app_process.h"
#include "support/mapped_files.h"
#include "support/temporary_home.h"
#include "support/wait.h"

namespace {

// The state letter of /proc/<pid>/stat: 'T' for a stopped process.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return '?';
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text[end + 2] : '?';
}

TEST(FirstFrame, NothingOfTheNetworkOrMediaLibrariesIsLoaded)
{
    testsupport::TemporaryHome home;
    QProcessEnvironment env = testsupport::appEnvironment(home);
    // The app stops itself once its first frame is drawn, to be looked at.
    env.insert("PARLANCE_STOP_AT_FIRST_FRAME", "1");
    for (const char* start : {"first start", "later start"}) {
        SCOPED_TRACE(start);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PARLANCE_APP_BINARY));
        ASSERT_TRUE(app.waitForStarted());
        const qint64 pid = app.processId();
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return processState(pid) == 'T' || app.state() != QProcess::Running; }, 30000));
        ASSERT_EQ(app.state(), QProcess::Running) << app.readAll().toStdString();
        const QStringList mapped = testsupport::mappedFileNames(pid);
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(app.waitForFinished(30000));
        EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();

        // The reading itself works: the app's own libraries are there.
        EXPECT_FALSE(testsupport::mappedStartingWith(mapped, "libQt6Widgets").isEmpty());
        for (const char* library :
             {"libQt6Network", "libQt6Multimedia", "libpulse", "libsndfile", "libgssapi_krb5",
              "libkrb5", "libparlance_network", "libparlance_media"})
            EXPECT_EQ(testsupport::mappedStartingWith(mapped, QLatin1String(library)),
                      QStringList());
    }
}

}  // namespace
