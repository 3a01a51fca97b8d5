// The app's folders follow the XDG base directory rules: an absolute XDG variable names the base,
// a relative one is ignored for the folder under HOME, and without a usable home there is no
// folder at all (and the app is told why) rather than one at the root or the working folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/core/paths.h"
#include "support/scoped_env.h"

namespace {

TEST(Paths, XdgVariablesCountOnlyWhenAbsoluteAndHomeOnlyWhenUsable)
{
    struct Case {
        const char* name;
        const char* home;  // nullptr: unset
        const char* dataHome;
        const char* configHome;
        const char* data;  // the expected data folder; "" for none
        const char* config;
    };
    const Case cases[] = {
        {"absolute variables", "/home/u", "/x/data", "/x/config", "/x/data/parlance",
         "/x/config/parlance"},
        {"variables unset", "/home/u", nullptr, nullptr, "/home/u/.local/share/parlance",
         "/home/u/.config/parlance"},
        {"variables empty", "/home/u", "", "", "/home/u/.local/share/parlance",
         "/home/u/.config/parlance"},
        {"relative variables are ignored", "/home/u", "data", "./config",
         "/home/u/.local/share/parlance", "/home/u/.config/parlance"},
        {"absolute variables need no home", nullptr, "/x/data", "/x/config", "/x/data/parlance",
         "/x/config/parlance"},
        {"no home, no variables", nullptr, nullptr, nullptr, "", ""},
        {"relative home", "home/u", nullptr, nullptr, "", ""},
        {"the root is no home", "/", nullptr, nullptr, "", ""},
        {"relative variables and no home", nullptr, "data", "config", "", ""},
        {"one variable and no home", nullptr, "/x/data", nullptr, "/x/data/parlance", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnv env;
        const auto put = [&](const char* name, const char* value) {
            if (value)
                env.set(name, QString::fromUtf8(value));
            else
                env.unset(name);
        };
        put("HOME", c.home);
        put("XDG_DATA_HOME", c.dataHome);
        put("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(platform::paths::dataDirectory(), QString::fromUtf8(c.data));
        EXPECT_EQ(platform::paths::configDirectory(), QString::fromUtf8(c.config));
        const bool usable = *c.data && *c.config;
        EXPECT_EQ(platform::paths::homeProblem().isEmpty(), usable)
            << platform::paths::homeProblem().toStdString();
        EXPECT_EQ(platform::paths::documentsDirectory().isEmpty(), !*c.data);
    }
}

TEST(Paths, ARelativeFolderIsNeverMade)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_FALSE(platform::paths::makeOwnerOnlyPath(QStringLiteral("Sharing")));
    EXPECT_FALSE(platform::paths::makeOwnerOnlyPath(QString()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(before);
}

}  // namespace
