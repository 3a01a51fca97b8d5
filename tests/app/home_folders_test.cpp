// The real program's folders under the XDG base directory rules: relative XDG variables are
// ignored for the folders under HOME, and without a usable home the program says so and writes
// nothing, neither in the folder it runs in nor at the root.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/app_process.h"
#include "support/temporary_home.h"

namespace {

QStringList everythingUnder(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot);
}

TEST(HomeFolders, RelativeXdgVariablesAreIgnoredAndNoUsableHomeKeepsNothing)
{
    struct Case {
        const char* name;
        const char* home;  // relative to the test's folder when it starts with "@"; nullptr: unset
        const char* xdg;   // both XDG variables' value; nullptr: unset
        bool starts;
    };
    const Case cases[] = {
        {"relative XDG variables, a home", "@home", "relative", true},
        {"no home, no XDG variables", nullptr, nullptr, false},
        {"a relative home and relative XDG variables", "home", "relative", false},
    };
    const bool rootHadLocal = QFileInfo::exists("/.local/share/parlance");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString work = dir.filePath("work");
        const QString home = dir.filePath("home");
        ASSERT_TRUE(QDir().mkpath(work));
        ASSERT_TRUE(QDir().mkpath(home));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PARLANCE_QUIT_AFTER_FIRST_FRAME", "1");
        env.remove("HOME");
        env.remove("XDG_DATA_HOME");
        env.remove("XDG_CONFIG_HOME");
        if (c.home) env.insert("HOME", c.home[0] == '@' ? home : QString::fromUtf8(c.home));
        if (c.xdg) {
            env.insert("XDG_DATA_HOME", QString::fromUtf8(c.xdg));
            env.insert("XDG_CONFIG_HOME", QString::fromUtf8(c.xdg));
        }
        QProcess app;
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(work);
        app.start(QStringLiteral(PARLANCE_APP_BINARY));
        ASSERT_TRUE(app.waitForFinished(30000));
        const QString output =
            QString::fromUtf8(app.readAllStandardError() + app.readAllStandardOutput());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);

        EXPECT_EQ(everythingUnder(work), QStringList{}) << "nothing in the working folder";
        if (c.starts) {
            EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(QFileInfo::exists(home + "/.local/share/parlance/defaults.sqlite"));
            EXPECT_TRUE(QFileInfo::exists(home + "/.config/parlance/parlance.conf"));
        } else {
            EXPECT_EQ(app.exitCode(), 1) << output.toStdString();
            EXPECT_TRUE(output.contains("no usable one")) << output.toStdString();
            EXPECT_TRUE(output.contains("Set HOME")) << output.toStdString();
            EXPECT_EQ(everythingUnder(home), QStringList{});
        }
    }
    EXPECT_EQ(QFileInfo::exists("/.local/share/parlance"), rootHadLocal) << "nothing at the root";
}

}  // namespace
