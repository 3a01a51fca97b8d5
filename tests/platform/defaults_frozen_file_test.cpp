// A store whose files are made immutable (`chattr +i`) while the app runs: SQLite's shared index
// is written through a shared mapping, and a write into a mapped page of an immutable file ends
// the process with SIGBUS. The store must instead report that it cannot write, as a full disk
// does, keep what it shows, and write it once the files can be written again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>

#include "support/immutable_flag.h"
#include "support/temporary_home.h"

namespace {

// A helper process that saves one record per line it is sent and answers with its state.
class Saver {
public:
    explicit Saver(const QString& path)
    {
        mProcess.start(QStringLiteral(DEFAULTS_WRITER), {QStringLiteral("save-on-input"), path});
    }
    ~Saver()
    {
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(10000)) mProcess.kill();
    }
    // The helper's answer to one save, or an empty text when it ended instead.
    QByteArray save()
    {
        mProcess.write("save\n");
        while (!mProcess.canReadLine())
            if (!mProcess.waitForReadyRead(10000)) return {};
        return mProcess.readLine().trimmed();
    }
    QProcess& process() { return mProcess; }

private:
    QProcess mProcess;
};

TEST(DefaultsFrozenFile, ImmutableFilesStopSavingWithoutACrash)
{
    testsupport::TemporaryHome home;
    const QString path = home.file(QStringLiteral("defaults.sqlite"));
    const QStringList files{path, path + "-wal", path + "-shm"};
    Saver saver(path);
    ASSERT_TRUE(saver.process().waitForStarted());
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(saver.save(), QByteArray("failing=0 pending=0 history=") + QByteArray::number(i));
    // Written back to the disk, the mapped pages of the shared index are clean: the next write
    // into one asks the file system, which refuses it for an immutable file.
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file.toStdString();
        ::fsync(fd);
        ::close(fd);
    }
    if (!testsupport::setImmutable(files, true))
        GTEST_SKIP() << "chattr +i is not allowed here (not root, or the file system keeps no "
                        "such flag)";
    struct Thaw {
        QStringList files;
        ~Thaw() { testsupport::setImmutable(files, false); }
    } thaw{files};

    // The record is kept in memory and shown; the write failure is what the app tells.
    EXPECT_EQ(saver.save(), QByteArray("failing=1 pending=1 history=21"));
    EXPECT_EQ(saver.save(), QByteArray("failing=1 pending=1 history=22"));
    EXPECT_NE(saver.process().state(), QProcess::NotRunning) << "the helper ended";

    ASSERT_TRUE(testsupport::setImmutable(files, false));
    EXPECT_EQ(saver.save(), QByteArray("failing=0 pending=0 history=23"));
    saver.process().closeWriteChannel();
    ASSERT_TRUE(saver.process().waitForFinished(10000));
    EXPECT_EQ(saver.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.process().exitCode(), 0);
}

}  // namespace
