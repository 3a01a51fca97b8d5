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
        m_process.start(QStringLiteral(DEFAULTS_WRITER), {mode, path});
        if (!m_process.waitForStarted()) return false;
        QByteArray out;
        while (!out.contains("locked") && m_process.waitForReadyRead(5000))
            out += m_process.readAllStandardOutput();
        return out.contains("locked");
    }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    ~Locker() { release(); }

private:
    QProcess m_process;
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
