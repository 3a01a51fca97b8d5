#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/temporary_home.h"

namespace testsupport {

// How one run of the real program ended.
struct AppRun {
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
    QString output() const { return out + err; }
};

// The environment of a run of the program over `home`: the offscreen platform, the home's data
// and configuration folders, and leaving as soon as the first frame is drawn.
inline QProcessEnvironment appEnvironment(const TemporaryHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("PARLANCE_QUIT_AFTER_FIRST_FRAME", "1");
    return env;
}

// Runs the app's program (the test binary's PARLANCE_APP_BINARY) to its end.
inline AppRun runApp(const QProcessEnvironment& env, const QStringList& arguments = {})
{
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(PARLANCE_APP_BINARY), arguments);
    AppRun run;
    EXPECT_TRUE(app.waitForFinished(30000)) << "the app did not end";
    run.exitCode = app.exitCode();
    run.crashed = app.exitStatus() == QProcess::CrashExit;
    run.out = QString::fromUtf8(app.readAllStandardOutput());
    run.err = QString::fromUtf8(app.readAllStandardError());
    return run;
}

}  // namespace testsupport
