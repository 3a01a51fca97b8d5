// The data folder's lock and the doorbell a second start rings: taken by one holder at a time,
// free again the moment the holder is gone (whatever it left on disk), and reachable only by
// this user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/core/single_instance.h"
#include "support/wait.h"

namespace {

using platform::InstanceDoorbell;
using platform::InstanceLock;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenItIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("parlance.lock");
    {
        InstanceLock first(path);
        ASSERT_EQ(first.take(), InstanceLock::Outcome::Taken);
        EXPECT_EQ(first.take(), InstanceLock::Outcome::Taken);  // taking again keeps it

        InstanceLock second(path);
        EXPECT_EQ(second.take(), InstanceLock::Outcome::HeldElsewhere);
        EXPECT_EQ(second.holder(), static_cast<qint64>(::getpid()));
    }
    // The file stays behind, as after a crash; it holds nobody.
    ASSERT_TRUE(QFile::exists(path));
    InstanceLock next(path);
    EXPECT_EQ(next.take(), InstanceLock::Outcome::Taken);
}

TEST(InstanceLock, AFileLeftByAnotherProgramOrVersionDoesNotHoldTheFolder)
{
    // What an earlier version's lock file held when its process died: an id, the application,
    // the host; and a file of junk.
    for (const QByteArray& leftover : {QByteArray("999999\nparlance\nhost\n"),
                                       QByteArray("\xff\xfe not a lock"), QByteArray()}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("parlance.lock");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(leftover);
        file.close();

        InstanceLock lock(path);
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::Taken) << leftover.toStdString();
        InstanceLock other(path);
        EXPECT_EQ(other.take(), InstanceLock::Outcome::HeldElsewhere);
        EXPECT_EQ(other.holder(), static_cast<qint64>(::getpid())) << leftover.toStdString();
    }
}

TEST(InstanceLock, AFolderThatDoesNotExistCannotBeLocked)
{
    QTemporaryDir dir;
    InstanceLock lock(dir.filePath("missing/parlance.lock"));
    EXPECT_EQ(lock.take(), InstanceLock::Outcome::Unavailable);
    EXPECT_EQ(lock.holder(), 0);
}

TEST(InstanceDoorbell, AKnockReachesTheListenerAndNobodyAnswersWhenItIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("parlance.socket");
    // A socket file a dead holder left behind is replaced.
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    {
        InstanceDoorbell doorbell;
        ASSERT_TRUE(doorbell.listen(path));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        QSignalSpy knocked(&doorbell, &InstanceDoorbell::knocked);
        EXPECT_TRUE(InstanceDoorbell::knock(path));
        EXPECT_TRUE(InstanceDoorbell::knock(path));
        EXPECT_TRUE(testsupport::waitUntil([&] { return knocked.size() == 2; }));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(InstanceDoorbell::knock(path));
    EXPECT_FALSE(InstanceDoorbell::knock(dir.filePath(QString(200, 'x'))));
}

}  // namespace
