// The data folder's lock and the doorbell a second start rings: taken by one holder at a time,
// free again the moment the holder is gone (whatever it left on disk), and reachable only by
// this user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/core/single_instance.h"
#include "support/immutable_flag.h"
#include "support/manual_scheduler.h"
#include "support/unix_socket.h"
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

// Whatever stands at the lock's path in place of a regular file the lock can write, the lock is
// not taken, says why, and writes nothing anywhere: a link is not followed, not even to make
// the file a dangling one names.
TEST(InstanceLock, AnythingButAWritableRegularFileLeavesItUnavailableAndUntouched)
{
    struct Case {
        const char* name;
        const char* problem;  // a part of what `problem` says
    };
    const Case cases[] = {
        {"link to a file", "symbolic link"},   {"dangling link", "symbolic link"},
        {"link to a folder", "symbolic link"}, {"folder", "folder"},
        {"fifo", "not a regular file"},        {"immutable file", "cannot be opened for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("parlance.lock");
        const QString target = dir.filePath("elsewhere/target");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
        const QByteArray before("someone else's file\n");
        const QString name = QString::fromLatin1(c.name);
        if (name == "link to a file") {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            ASSERT_TRUE(QFile::link(target, path));
        } else if (name == "dangling link") {
            ASSERT_TRUE(QFile::link(target, path));
        } else if (name == "link to a folder") {
            ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), path));
        } else if (name == "folder") {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (name == "fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
            file.close();
            // Where the flag cannot be set, the folder case stands for an open that fails.
            if (!testsupport::setImmutable({path}, true)) continue;
        }

        InstanceLock lock(path);
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::Unavailable);
        EXPECT_TRUE(lock.problem().contains(QLatin1String(c.problem)))
            << lock.problem().toStdString();
        // Asking again changes nothing, and a second lock is no holder either.
        EXPECT_EQ(lock.take(), InstanceLock::Outcome::Unavailable);
        EXPECT_EQ(lock.holder(), 0);

        if (name == "link to a file") {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
        } else if (name == "dangling link") {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else if (name == "immutable file") {
            EXPECT_TRUE(testsupport::setImmutable({path}, false));
        }
        EXPECT_EQ(
            QDir(dir.filePath("elsewhere")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            name == "link to a file" ? QStringList{"target"} : QStringList{});
    }
}

TEST(InstanceDoorbell, AKnockReachesTheListenerAndNobodyAnswersWhenItIsGone)
{
    testsupport::ManualScheduler scheduler;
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
        EXPECT_TRUE(testsupport::waitUntil([&] { return knocked.size() == 1; }));
        // A later start, after a quiet while, is heard again.
        scheduler.advance(InstanceDoorbell::kQuietMs);
        EXPECT_TRUE(InstanceDoorbell::knock(path));
        EXPECT_TRUE(testsupport::waitUntil([&] { return knocked.size() == 2; }));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(InstanceDoorbell::knock(path));
    EXPECT_FALSE(InstanceDoorbell::knock(dir.filePath(QString(200, 'x'))));
}

// A flood of connections is one burst: one knock, however many connections; the burst lasts
// while they keep coming less than the quiet period apart, and a knock after it is heard again.
TEST(InstanceDoorbell, AFloodOfConnectionsIsOneKnockPerBurst)
{
    testsupport::ManualScheduler scheduler;
    QTemporaryDir dir;
    const QString path = dir.filePath("parlance.socket");
    InstanceDoorbell doorbell;
    ASSERT_TRUE(doorbell.listen(path));
    QSignalSpy knocked(&doorbell, &InstanceDoorbell::knocked);

    std::atomic_int answered = 0;
    std::atomic_bool done = false;
    std::thread flood([&] {
        for (int i = 0; i < 20000; ++i)
            if (testsupport::connectAndClose(path)) ++answered;
        done = true;
    });
    const bool finished = testsupport::waitUntil([&] { return done.load(); }, 60000);
    flood.join();
    ASSERT_TRUE(finished);
    // Whatever is still queued is taken too.
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(answered.load(), 20000);
    EXPECT_EQ(knocked.size(), 1);

    // Still coming within the quiet period: the same burst.
    scheduler.advance(InstanceDoorbell::kQuietMs - 1);
    EXPECT_TRUE(InstanceDoorbell::knock(path));
    testsupport::waitUntil([] { return false; }, 100);
    scheduler.advance(InstanceDoorbell::kQuietMs - 1);
    EXPECT_EQ(knocked.size(), 1);
    // Quiet for the whole period: the next connection is a new knock.
    scheduler.advance(1);
    EXPECT_TRUE(InstanceDoorbell::knock(path));
    EXPECT_TRUE(testsupport::waitUntil([&] { return knocked.size() == 2; }));
}

}  // namespace
