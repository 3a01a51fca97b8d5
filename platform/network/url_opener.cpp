/*
 * Decides whether the desktop has a program for a URL's scheme and hands URLs to the desktop.
 * SchemeHandlers::shared and UrlOpener::shared return the instance installed with setShared when
 * there is one, else a function-local default made on first use. DesktopUrlOpener asks its
 * handlers (the shared ones, looked up at each call, when none were given) and only then passes
 * the URL to QDesktopServices. XdgSchemeHandlers runs the xdg-mime tool directly and reads an
 * empty answer as "no program".
 */
#include "platform/network/url_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/core/console.h"

namespace platform {

namespace {

XdgSchemeHandlers& desktopHandlers()
{
    static XdgSchemeHandlers handlers;
    return handlers;
}

SchemeHandlers*& installedHandlers()
{
    static SchemeHandlers* handlers = nullptr;
    return handlers;
}

DesktopUrlOpener& desktopOpener()
{
    static DesktopUrlOpener opener;
    return opener;
}

UrlOpener*& installedOpener()
{
    static UrlOpener* opener = nullptr;
    return opener;
}

// A scheme name is a letter followed by letters, digits, '+', '.' or '-': "mailto" passes, while
// "" or "a b" fails. The scheme goes into the tool's argument only after this check.
bool isPlainScheme(const QString& scheme)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    return plain.match(scheme).hasMatch();
}

}  // namespace

SchemeHandlers& SchemeHandlers::shared()
{
    SchemeHandlers* installed = installedHandlers();
    return installed ? *installed : desktopHandlers();
}

void SchemeHandlers::setShared(SchemeHandlers* handlers)
{
    installedHandlers() = handlers;
}

XdgSchemeHandlers::XdgSchemeHandlers(QString program, int timeoutMs)
    : mProgram(std::move(program)), mTimeoutMs(timeoutMs)
{
}

SchemeHandlers::Answer XdgSchemeHandlers::handlerFor(const QString& scheme) const
{
    // A scheme that is not a plain name counts as having no program, and the tool is not started.
    if (!isPlainScheme(scheme)) return Answer::Unhandled;
    // A program given with a '/' is a path, used only when it is executable; a bare name is
    // searched in PATH at each call, so a tool installed later is found without a restart.
    const QString tool = mProgram.contains(u'/')
                             ? (QFileInfo(mProgram).isExecutable() ? mProgram : QString())
                             : QStandardPaths::findExecutable(mProgram);
    if (tool.isEmpty()) {
        CONSOLE << "Cannot tell which program opens" << scheme + u':' << "links: the desktop's"
                << mProgram << "tool (package xdg-utils) is missing";
        return Answer::Unknown;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tool, {QStringLiteral("query"), QStringLiteral("default"),
                         QStringLiteral("x-scheme-handler/") + scheme.toLower()});
    // Each of the two waits has the full time-out, so a hung tool can hold the caller for about
    // twice mTimeoutMs. It is then killed and waited on for up to a second.
    if (!process.waitForStarted(mTimeoutMs) || !process.waitForFinished(mTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        CONSOLE << "Cannot tell which program opens" << scheme + u':' << "links:" << mProgram
                << "did not answer";
        return Answer::Unknown;
    }
    // A crash or a nonzero exit gives Unknown, not Unhandled, so the opener still hands the URL
    // on.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Answer::Unknown;
    // The trailing newline is trimmed; any remaining text (the handler's name) means a program is
    // registered.
    return process.readAllStandardOutput().trimmed().isEmpty() ? Answer::Unhandled
                                                               : Answer::Handled;
}

UrlOpener& UrlOpener::shared()
{
    UrlOpener* installed = installedOpener();
    return installed ? *installed : desktopOpener();
}

void UrlOpener::setShared(UrlOpener* opener)
{
    installedOpener() = opener;
}

DesktopUrlOpener::DesktopUrlOpener(const SchemeHandlers* handlers) : mHandlers(handlers) {}

bool DesktopUrlOpener::openURL(const QUrl& url)
{
    // An invalid URL or one without a scheme is refused before the desktop is asked anything.
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    // Handlers given at construction win; otherwise SchemeHandlers::shared is read here, so a
    // test's setShared also reaches an opener made earlier.
    const SchemeHandlers& handlers = mHandlers ? *mHandlers : SchemeHandlers::shared();
    // Only the scheme is written: a link's query may hold what the user wrote.
    if (handlers.handlerFor(url.scheme()) == SchemeHandlers::Answer::Unhandled) {
        CONSOLE << "No program opens" << url.scheme() + u':' << "links";
        return false;
    }
    // Both Handled and Unknown reach this point, and the hand-over's own result is returned.
    return QDesktopServices::openUrl(url);
}

}  // namespace platform
