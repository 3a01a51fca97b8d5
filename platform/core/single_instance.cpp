#include "platform/core/single_instance.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include "platform/core/run_loop.h"

namespace platform {

namespace {

// The socket address for `path`, or false when the path is too long for one.
bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    return true;
}

}  // namespace

InstanceLock::InstanceLock(QString path) : mPath(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    if (mFd >= 0) ::close(mFd);
}

InstanceLock::Outcome InstanceLock::take()
{
    if (mFd >= 0) return Outcome::Taken;
    mProblem.clear();
    // No link is followed (a dangling one would otherwise make a file at its target), and
    // nothing at the path can make the open wait (a FIFO).
    const int fd = ::open(QFile::encodeName(mPath).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        const int error = errno;
        mProblem = error == ELOOP    ? QStringLiteral("it is a symbolic link")
                   : error == EISDIR ? QStringLiteral("it is a folder")
                                     : QStringLiteral("it cannot be opened for writing: %1")
                                           .arg(QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::Unavailable;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        mProblem = QStringLiteral("it is not a regular file");
        return Outcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Outcome::HeldElsewhere;
        mProblem = QStringLiteral("it cannot be locked: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::Unavailable;
    }
    // The holder's id, for the message a second start prints; in the line layout an earlier
    // version's lock file used (id, application, host), which it also reads.
    char host[256] = {};
    ::gethostname(host, sizeof(host) - 1);
    const QByteArray text = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n' + host + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, text.constData(), text.size(), 0);
    }
    mFd = fd;
    return Outcome::Taken;
}

qint64 InstanceLock::holder() const
{
    const int fd = ::open(QFile::encodeName(mPath).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 0;
    char line[32] = {};
    struct stat info {};
    const ssize_t got =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, line, sizeof(line) - 1) : -1;
    ::close(fd);
    if (got <= 0) return 0;
    bool ok = false;
    const qint64 pid =
        QByteArray(line, static_cast<int>(got)).split('\n').first().trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

namespace {
QString& refusal()
{
    static QString why;
    return why;
}
}  // namespace

QString dataFolderRefusal()
{
    return refusal();
}

void setDataFolderRefusal(const QString& why)
{
    refusal() = why;
}

InstanceDoorbell::InstanceDoorbell(QObject* parent) : QObject(parent) {}

InstanceDoorbell::~InstanceDoorbell()
{
    if (mFd < 0) return;
    ::close(mFd);
    ::unlink(QFile::encodeName(mPath).constData());
}

bool InstanceDoorbell::listen(const QString& path)
{
    sockaddr_un address;
    if (mFd >= 0 || !socketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::unlink(address.sun_path);
    // Owner-only; the data folder it lives in is owner-only as well, so nobody else can reach it
    // between the bind and the chmod.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return false;
    }
    mFd = fd;
    mPath = path;
    mNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &InstanceDoorbell::accept);
    return true;
}

int InstanceDoorbell::takeWaiting()
{
    // Up to a bound, so that a flood cannot hold the run loop; the notifier comes back for the
    // rest.
    int taken = 0;
    for (; taken < 1024; ++taken) {
        const int client = ::accept4(mFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) break;
        ::close(client);
    }
    if (taken > 0) mLastConnectionMs = Scheduler::current().elapsedMs();
    return taken;
}

void InstanceDoorbell::accept()
{
    if (takeWaiting() == 0) return;
    // A burst lasts while its end is being looked for: only its first connection knocks.
    if (mQuietCheck) return;
    mQuietCheck = Scheduler::current().schedule(kQuietMs, this, [this] { endBurstWhenQuiet(); });
    emit knocked();
}

void InstanceDoorbell::endBurstWhenQuiet()
{
    // Connections still waiting (the run loop was busy) belong to the burst too.
    takeWaiting();
    Scheduler& scheduler = Scheduler::current();
    const qint64 quietFor = scheduler.elapsedMs() - mLastConnectionMs;
    if (quietFor >= kQuietMs) {
        mQuietCheck = 0;
        return;
    }
    mQuietCheck =
        scheduler.schedule(int(kQuietMs - quietFor), this, [this] { endBurstWhenQuiet(); });
}

bool InstanceDoorbell::knock(const QString& path)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A local connect is answered at once or refused; a full queue (EAGAIN) is not waited for.
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answered;
}

}  // namespace platform
