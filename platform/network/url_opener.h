#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace platform {

// Which desktop program, if any, takes URLs of a scheme ("mailto", "https", "sms").
class SchemeHandlers {
public:
    enum class Answer {
        Handled,    // a program is registered for the scheme
        Unhandled,  // the desktop knows of none
        Unknown,    // the desktop could not be asked (its tool is missing or failed)
    };

    virtual ~SchemeHandlers() = default;
    virtual Answer handlerFor(const QString& scheme) const = 0;

    // The desktop's answer unless a test installed another.
    static SchemeHandlers& shared();
    static void setShared(SchemeHandlers* handlers);  // not owned; nullptr restores the desktop's
};

// Asks the desktop's MIME associations ("xdg-mime query default x-scheme-handler/<scheme>"),
// started directly, without a shell; the scheme is checked to be a plain scheme name first.
class XdgSchemeHandlers final : public SchemeHandlers {
public:
    // `program` is the name or path of the tool; it is looked up in PATH at every question.
    explicit XdgSchemeHandlers(QString program = QStringLiteral("xdg-mime"), int timeoutMs = 3000);
    Answer handlerFor(const QString& scheme) const override;

private:
    QString mProgram;
    int mTimeoutMs;
};

// Opens a URL in the program that handles it: store links, web pages, "sms:" and "mailto:".
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether a program took the URL. Where none does, nothing happens.
    virtual bool openURL(const QUrl& url) = 0;

    // The desktop's opener unless a test installed another.
    static UrlOpener& shared();
    static void setShared(UrlOpener* opener);  // not owned; nullptr restores the desktop's
};

// Hands URLs to the desktop (QDesktopServices). A URL whose scheme the desktop has no program
// for is not handed on, so that no "cannot open" window of the desktop's own comes up; when the
// desktop cannot be asked, the URL is handed on and the hand-over's answer counts.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(const SchemeHandlers* handlers = nullptr);
    bool openURL(const QUrl& url) override;

private:
    const SchemeHandlers* mHandlers;  // nullptr: the shared one at each call
};

}  // namespace platform
