#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "support/app_process.h"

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

}  // namespace
