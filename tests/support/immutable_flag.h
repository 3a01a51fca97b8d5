#pragma once

#include <QProcess>
#include <QStringList>

namespace testsupport {

// Sets or clears the immutable flag of `paths` the way `chattr` does; false where the file
// system or the user's rights do not allow it.
inline bool setImmutable(const QStringList& paths, bool on)
{
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"),
                 QStringList{on ? QStringLiteral("+i") : QStringLiteral("-i")} + paths);
    return chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit &&
           chattr.exitCode() == 0;
}

}  // namespace testsupport
