#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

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
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(PARLANCE_APP_BINARY), {c.option});
        ASSERT_TRUE(app.waitForFinished(30000));
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << err.toStdString();
        const QRegularExpression pattern(c.expected,
                                         QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(pattern.match(out).hasMatch()) << out.toStdString();
    }
}

}  // namespace
