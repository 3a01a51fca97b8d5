#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace platform {

// One process per data folder, held by a kernel lock (flock) on a file in it. The kernel lets
// go when the process ends, however it ends, so a dead holder never blocks the next start, and
// taking the lock writes nothing that has to reach the disk. The file holds the holder's process
// id for messages only; nothing depends on it.
//
// The file is opened without following a link and must be a regular file: a link is never
// written through (nor a file made at a dangling link's target), and anything else at the path
// (a folder, a link, a file that cannot be opened for writing) leaves the lock Unavailable. An
// Unavailable lock guards nothing, so whoever asked must treat the folder as not theirs.
class InstanceLock {
public:
    enum class Outcome {
        Taken,          // this process holds the folder until the lock is destroyed
        HeldElsewhere,  // another live process holds it
        Unavailable,    // the file cannot be opened or locked at all (`problem` says why)
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome take();
    // The process id the holder wrote, or 0 when none can be read.
    qint64 holder() const;
    const QString& path() const { return mPath; }
    // Why the last `take` found the lock Unavailable, in a few words; empty otherwise.
    const QString& problem() const { return mProblem; }

private:
    QString mPath;
    QString mProblem;
    int mFd = -1;
};

// Why this process must keep its hands off its data folder's files: set by the application loop
// when the folder's lock could not be taken for a reason other than another live holder (the
// lock's path and cause, for the user); empty while the folder is this process's or nobody
// asked. The store reads it before it opens its file.
QString dataFolderRefusal();
void setDataFolderRefusal(const QString& why);

// A local socket, readable by this user only, on which a running instance hears that another
// start wanted its data folder. A burst of connections (each less than `kQuietMs` after the one
// before, on the current scheduler) is one knock: a flood of them raises the window and writes
// the console once, not once per connection.
class InstanceDoorbell : public QObject {
    Q_OBJECT
public:
    explicit InstanceDoorbell(QObject* parent = nullptr);
    ~InstanceDoorbell() override;

    // Replaces a socket file a dead holder left behind; call only while holding the folder's lock.
    bool listen(const QString& path);

    // Knocks on the instance listening at `path`. False when nobody answers at once.
    static bool knock(const QString& path);

    static constexpr int kQuietMs = 500;

signals:
    void knocked();

private:
    void accept();
    // Takes every waiting connection (up to a bound); answers how many.
    int takeWaiting();
    void endBurstWhenQuiet();

    int mFd = -1;
    qint64 mLastConnectionMs = 0;
    // The scheduled check for the end of the burst under way; 0 when none is.
    quint64 mQuietCheck = 0;
    QString mPath;
    QSocketNotifier* mNotifier = nullptr;
};

}  // namespace platform
