#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include "platform/network/url_opener.h"

namespace testsupport {

// Records every URL handed to it instead of opening it; installed as the app's opener while it
// lives. `accepts` says whether a program "took" the URLs.
class RecordingUrlOpener final : public platform::UrlOpener {
public:
    RecordingUrlOpener() { platform::UrlOpener::setShared(this); }
    ~RecordingUrlOpener() override { platform::UrlOpener::setShared(nullptr); }
    RecordingUrlOpener(const RecordingUrlOpener&) = delete;
    RecordingUrlOpener& operator=(const RecordingUrlOpener&) = delete;

    bool openURL(const QUrl& url) override
    {
        opened.append(url);
        return accepts;
    }

    QList<QUrl> opened;
    bool accepts = true;
};

// The desktop's programs by scheme, as a test sets them; installed while it lives.
class FakeSchemeHandlers final : public platform::SchemeHandlers {
public:
    explicit FakeSchemeHandlers(QSet<QString> handled = {}) : handled(std::move(handled))
    {
        platform::SchemeHandlers::setShared(this);
    }
    ~FakeSchemeHandlers() override { platform::SchemeHandlers::setShared(nullptr); }
    FakeSchemeHandlers(const FakeSchemeHandlers&) = delete;
    FakeSchemeHandlers& operator=(const FakeSchemeHandlers&) = delete;

    Answer handlerFor(const QString& scheme) const override
    {
        return handled.contains(scheme) ? Answer::Handled : Answer::Unhandled;
    }

    QSet<QString> handled;
};

}  // namespace testsupport
