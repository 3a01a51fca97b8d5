#pragma once

#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include "platform/network/http_request.h"
#include "platform/network/url_connection.h"
#include "rules/app_services.h"

namespace platform {
class Configuration;
}

// The store's public lookup record of the app: whether the store holds a version above 2.3,
// released (when asked) within the last 120 days. Nothing in the app asks it yet.

// Whether a release date given as "yyyy-MM-dd", optionally followed by "T" and a time that is
// not read, lies fewer than 120 whole days (elapsed seconds / 86400, truncated) before `now`; the
// date counts from its midnight in `now`'s time zone. A date in the future counts as within. No
// for a text that is not such a date.
bool dateInScore(const QString& releaseDate, const QDateTime& now);

// Reads a lookup reply body: a JSON object whose array "results" holds records; the last record's
// "version", read as a number from its leading digits ("2.4.1" is 2.4), must be above 2.3, and
// with `checkDate` its "releaseDate" must be within the score (`dateInScore`). No for a body that
// is empty or not a JSON object, and for a record missing what is asked.
bool appstoreVersionAnswer(const QByteArray& body, bool checkDate, const QDateTime& now);

// GET <StoreLookupHost>/lookup?id=<StoreAppId>, the id escaped as one query value; an invalid URL
// when the host is not a usable address.
platform::HttpRequest buildStoreLookupRequest(const platform::Configuration& configuration);

// One lookup over the app's connections, with the configured whole-request deadline and reply
// cap. The answer comes once, on the main thread and never from inside the constructor: yes as
// `appstoreVersionAnswer` says of a 2xx reply; no for any other reply, a failure or the deadline.
// Destroying the check before its answer cancels the request, and no answer comes.
class AppstoreVersionCheck final : public platform::UrlConnectionDelegate {
public:
    AppstoreVersionCheck(bool checkDate, const AppServices& services,
                         std::function<void(bool)> answer);
    ~AppstoreVersionCheck() override;
    AppstoreVersionCheck(const AppstoreVersionCheck&) = delete;
    AppstoreVersionCheck& operator=(const AppstoreVersionCheck&) = delete;

    bool isAnswered() const { return mAnswered; }

private:
    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;
    void answer(bool yes);

    bool mCheckDate;
    const platform::Clock* mClock;
    std::function<void(bool)> mAnswer;
    QPointer<platform::UrlConnection> mConnection;
    int mStatus = 0;
    QByteArray mBody;
    bool mAnswered = false;
    platform::Scheduler* mScheduler = nullptr;  // set when the request was refused
    quint64 mRefusal = 0;
};
