#pragma once

#include <QProcess>
#include <QString>

// The tests' helper program (tests/tools/defaults_writer.cpp) run in one of its modes.
namespace storetest {

// Another program holding a store file locked, from `start` until `release` or destruction.
class Locker {
public:
    // `mode` is "lock" (no one else can read) or "hold-write" (others can read, not write).
    bool start(const QString& mode, const QString& path)
    {
        mProcess.start(QStringLiteral(DEFAULTS_WRITER), {mode, path});
        if (!mProcess.waitForStarted()) return false;
        QByteArray out;
        while (!out.contains("locked") && mProcess.waitForReadyRead(5000))
            out += mProcess.readAllStandardOutput();
        return out.contains("locked");
    }
    void release()
    {
        if (mProcess.state() == QProcess::NotRunning) return;
        mProcess.closeWriteChannel();
        mProcess.waitForFinished(5000);
    }
    ~Locker() { release(); }

private:
    QProcess mProcess;
};

// Runs the helper to the end and returns its standard output; `crashed` tells whether it died
// by a signal.
inline QByteArray runHelper(const QStringList& arguments, bool* crashed = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(DEFAULTS_WRITER), arguments);
    process.waitForFinished(20000);
    if (crashed) *crashed = process.exitStatus() == QProcess::CrashExit;
    return process.readAllStandardOutput();
}

}  // namespace storetest
