// The real app under the usual umask: the folders it keeps the user's data in are owner-only,
// also when an older version left them readable by others.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/temporary_home.h"

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

TEST(OwnerOnlyFolders, TheAppsFoldersAreOwnerOnlyUnderUmask022)
{
    const mode_t previous = ::umask(022);
    for (bool leftWide : {false, true}) {
        SCOPED_TRACE(leftWide);
        testsupport::TemporaryHome home;
        const QString data = QDir(home.dataHome()).filePath("parlance");
        const QString documents = QDir(data).filePath("Documents");
        const QString sharing = QDir(documents).filePath(kSharingFolderName);
        const QString config = QDir(home.configHome()).filePath("parlance");
        if (leftWide) {
            // What an older version left behind after its first run.
            const testsupport::AppRun made = testsupport::runApp(testsupport::appEnvironment(home));
            ASSERT_EQ(made.exitCode, 0) << made.output().toStdString();
            for (const QString& folder : {data, documents, sharing, config})
                ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        const testsupport::AppRun run = testsupport::runApp(testsupport::appEnvironment(home));
        ASSERT_EQ(run.exitCode, 0) << run.output().toStdString();
        for (const QString& folder : {data, documents, sharing, config})
            EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
        // The store itself was owner-only already.
        EXPECT_EQ(modeOf(QDir(data).filePath("defaults.sqlite")), 0600u);
    }
    ::umask(previous);
}

}  // namespace
