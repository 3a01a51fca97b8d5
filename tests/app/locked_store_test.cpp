// The real program over a store that another program holds locked: it starts, says that nothing
// will be kept, and leaves the user's store as it was.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/temporary_home.h"
#include "tools/store_process.h"

namespace {

TEST(LockedStore, TheAppStartsSaysNothingIsKeptAndLeavesTheStoreAlone)
{
    testsupport::TemporaryHome home;
    const QProcessEnvironment env = testsupport::appEnvironment(home);
    const auto run = [&] {
        const testsupport::AppRun done = testsupport::runApp(env);
        return std::make_pair(done.exitCode, done.output());
    };

    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = QDir(data).filePath("defaults.sqlite");
    const auto [firstCode, firstOutput] = run();
    ASSERT_EQ(firstCode, 0) << firstOutput.toStdString();
    EXPECT_FALSE(firstOutput.contains("Store not saving"));
    {
        platform::Defaults defaults(store);
        defaults.setInteger(keys::TotalCount, 57);
    }

    {
        storetest::Locker locker;
        ASSERT_TRUE(locker.start(QStringLiteral("lock"), store));
        const auto [code, output] = run();
        EXPECT_EQ(code, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("Store not saving: in use by another program"))
            << output.toStdString();
    }

    // Nothing was moved aside and the user's values are still there.
    EXPECT_EQ(QDir(data).entryList({"*damaged*"}, QDir::Files).size(), 0);
    platform::Defaults defaults(store);
    EXPECT_EQ(defaults.status(), platform::Defaults::Status::Ready);
    EXPECT_EQ(defaults.integerForKey(keys::TotalCount), 57);
    EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
}

}  // namespace
