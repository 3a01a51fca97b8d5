#pragma once

#include <functional>

#include <QtGlobal>

class CommonActionClass;
class QObject;

namespace platform {
class Clock;
class Configuration;
class NotificationCenter;
class Pasteboard;
class Scheduler;
class SpeechSynthesizer;
class UrlOpener;
class UrlConnection;
class UrlConnectionDelegate;
struct HttpRequest;
}  // namespace platform

// Starts URL connections; the app's one starts real ones, a test may record or refuse them.
class ConnectionFactory {
public:
    virtual ~ConnectionFactory() = default;
    // A started connection reporting to `delegate`, with the whole-request deadline `timeoutMs`
    // and a reply body of at most `maxReplyBytes`.
    virtual platform::UrlConnection* start(const platform::HttpRequest& request,
                                           platform::UrlConnectionDelegate* delegate, int timeoutMs,
                                           qint64 maxReplyBytes) = 0;
};

// Connections over the platform's network access.
class NetworkConnectionFactory final : public ConnectionFactory {
public:
    platform::UrlConnection* start(const platform::HttpRequest& request,
                                   platform::UrlConnectionDelegate* delegate, int timeoutMs,
                                   qint64 maxReplyBytes) override;
};

// The shared services, resolved once when the app starts and handed to every screen through its
// constructor, so that no screen looks one up and a test hands in its own. None is owned here;
// each outlives the screens it is handed to.
struct AppServices {
    CommonActionClass* store = nullptr;
    const platform::Configuration* configuration = nullptr;
    const platform::Clock* clock = nullptr;
    ConnectionFactory* connections = nullptr;
    platform::Scheduler* scheduler = nullptr;  // timers and later passes of the main run loop
    platform::UrlOpener* urlOpener = nullptr;  // store links, share pages, mail, "sms:"
    platform::Pasteboard* pasteboard = nullptr;             // the copy button, the MMS share
    platform::NotificationCenter* notifications = nullptr;  // the keyboard's notices
    platform::SpeechSynthesizer* synthesizer = nullptr;     // the process's one, shared by screens
};
