#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/app_process.h"
#include "support/temporary_home.h"

namespace {

// The real program with no display of any kind: what it prints for an option that needs none.
TEST(CommandLine, HelpAndVersionNeedNoDisplay)
{
    struct Case {
        QString option;
        QString expected;  // a pattern the output must match
    };
    const Case cases[] = {
        {"--help", "^Usage: parlance .*--device.*--system-version"},
        {"-h", "--device"},
        {"--version", "^parlance \\d+\\.\\d+\\.\\d+\\n$"},
        {"-v", "^parlance \\d+\\.\\d+\\.\\d+\\n$"},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        const testsupport::AppRun run = testsupport::runApp(env, {c.option});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QRegularExpression pattern(c.expected,
                                         QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(pattern.match(run.out).hasMatch()) << run.out.toStdString();
    }
}

// Without a display the program says in one line what it needs and how to get it, and ends
// with an error instead of Qt's abort; a display that is named but cannot be reached likewise.
TEST(CommandLine, WithoutADisplayTheProgramSaysSoAndEnds)
{
    testsupport::TemporaryHome home;
    QProcessEnvironment none = testsupport::appEnvironment(home);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) none.remove(name);
    QProcessEnvironment unreachable = none;
    unreachable.insert("DISPLAY", ":7391");  // no X server answers there
    unreachable.insert("XAUTHORITY", home.file("no-xauthority"));

    const struct {
        const char* name;
        QProcessEnvironment env;
        bool qtSpeaksFirst;  // Qt's own warnings come before the line
    } cases[] = {{"no display", none, false},
                 {"a display that does not answer", unreachable, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::AppRun run = testsupport::runApp(c.env);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        if (!c.qtSpeaksFirst) {
            EXPECT_EQ(lines.size(), 1) << run.err.toStdString();
        }
        EXPECT_EQ(lines.last(),
                  "Parlance needs a display to show its window: start it with scripts/setup.sh "
                  "run, which uses Xvfb when there is none, or set DISPLAY.");
    }
}

}  // namespace
