/*
 * Asks a store lookup service whether a newer version of the app is out, and answers yes or no
 * once through a callback. AppstoreVersionCheck starts the request as it is constructed and
 * gathers the status and body from the connection callbacks. When loading finishes, it hands them
 * to appstoreVersionAnswer, which reads the last record's version and release date. A failure, a
 * refused request or a status outside 2xx answers no. answer() lets only the first answer through
 * and drops the connection, so later callbacks are ignored.
 */
#include "store_lookup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include "platform/core/clock.h"
#include "platform/core/configuration.h"
#include "platform/core/run_loop.h"
#include "rules/app_config.h"
#include "rules/service_url.h"

namespace {

// "2.4.1" reads as 2.4 and passes, while 2.3 itself does not.
constexpr double kLowestNewerVersion = 2.3;  // a version must be above it
// A release counts only while fewer than 120 whole days have passed since its midnight.
constexpr qint64 kScoreDays = 120;
constexpr qint64 kSecondsPerDay = 86400;

// The number at the start of a text, as a reader of "2.4.1" or " 3" takes it; 0 without one.
double leadingNumber(const QString& text)
{
    // The pattern takes optional space and a sign, then digits with an optional fraction or a bare
    // fraction, then an optional exponent: "2.4.1" matches "2.4", and "v2" does not match at all.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
}

double versionNumber(const QJsonValue& value)
{
    // A JSON number is used as is and a string is cut to its leading number; anything else, a
    // missing field included, is 0 and fails the version check.
    if (value.isDouble()) return value.toDouble();
    if (value.isString()) return leadingNumber(value.toString());
    return 0;
}

}  // namespace

bool dateInScore(const QString& releaseDate, const QDateTime& now)
{
    // Only the part before 'T' is read, so a full timestamp and a bare date give the same day.
    const QDate date =
        QDate::fromString(releaseDate.section(u'T', 0, 0), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid() || !now.isValid()) return false;
    // Midnight is taken in now's time zone, so the day count follows the caller's clock.
    const QDateTime midnight(date, QTime(0, 0), now.timeZone());
    if (!midnight.isValid()) return false;
    // Whole days, truncated toward zero as a division of the elapsed seconds.
    const qint64 days = midnight.secsTo(now) / kSecondsPerDay;
    // A release 119.9 days back gives 119 and counts, exactly 120 days does not, and a future date
    // gives zero or less and always counts.
    return days < kScoreDays;
}

bool appstoreVersionAnswer(const QByteArray& body, bool checkDate, const QDateTime& now)
{
    // An empty body, invalid JSON or a top level that is not an object answers no.
    if (body.isEmpty()) return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
    // The last record decides; a record that is not an object has neither field.
    double version = 0;
    QString released;
    // A missing or non-array "results" iterates nothing, which leaves version 0 and a no.
    for (const QJsonValue& record : document.object().value(QLatin1String("results")).toArray()) {
        const QJsonObject fields = record.toObject();
        version = versionNumber(fields.value(QLatin1String("version")));
        released = fields.value(QLatin1String("releaseDate")).toString();
    }
    if (!(version > kLowestNewerVersion)) return false;
    // The release date matters only with checkDate; without it, a new enough version alone answers
    // yes.
    return !checkDate || dateInScore(released, now);
}

platform::HttpRequest buildStoreLookupRequest(const platform::Configuration& configuration)
{
    platform::HttpRequest request;
    request.url =
        serviceUrl(configuration.value(app_config::StoreLookupHost), QStringLiteral("/lookup"));
    // Without a valid host, the request is returned with its invalid URL and no query.
    if (!request.url.isValid()) return request;
    const QString id = configuration.value(app_config::StoreAppId);
    // The id is percent-encoded, so characters such as '&' or '=' stay inside the id value.
    request.url.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                         QUrl::StrictMode);
    return request;
}

AppstoreVersionCheck::AppstoreVersionCheck(bool checkDate, const AppServices& services,
                                           std::function<void(bool)> answer)
    : mCheckDate(checkDate), mClock(services.clock), mAnswer(std::move(answer))
{
    const platform::Configuration& config = *services.configuration;
    mConnection = services.connections->start(buildStoreLookupRequest(config), this,
                                              config.value(platform::config::RequestTimeoutMs),
                                              config.value(platform::config::MaxReplyBytes));
    // A request the connections refused is answered no, on a later pass like any other answer.
    if (!mConnection) {
        // The scheduler is kept only in this case, so the destructor cancels the refusal only when
        // one was scheduled.
        mScheduler = services.scheduler;
        // The lambda captures this, which is why the destructor cancels the task if the object
        // goes before the task runs.
        mRefusal = mScheduler->schedule(0, nullptr, [this] { this->answer(false); });
    }
}

AppstoreVersionCheck::~AppstoreVersionCheck()
{
    // mConnection is already null once answered; otherwise the cancel stops callbacks into a
    // destroyed object.
    if (mConnection) mConnection->cancel();
    // Once answered, the refusal has already run or was never scheduled, so there is nothing to
    // cancel.
    if (mScheduler && !mAnswered) mScheduler->cancel(mRefusal);
}

void AppstoreVersionCheck::didReceiveResponse(platform::UrlConnection* connection,
                                              const platform::UrlResponse& response)
{
    // Responses from any other connection, or arriving after the answer, are ignored.
    if (connection == mConnection) mStatus = response.statusCode;
}

void AppstoreVersionCheck::didReceiveData(platform::UrlConnection* connection,
                                          const QByteArray& data)
{
    // Data is appended chunk by chunk until the load finishes.
    if (connection == mConnection) mBody += data;
}

void AppstoreVersionCheck::connectionDidFinishLoading(platform::UrlConnection* connection)
{
    if (connection != mConnection) return;
    // Only statuses 200 to 299 count, so a 404 answers no whatever the body holds.
    const bool success = mStatus >= 200 && mStatus <= 299;
    // The services' clock is used when one is given, and the platform's current clock otherwise.
    const QDateTime now = mClock ? mClock->now() : platform::Clock::current().now();
    answer(success && appstoreVersionAnswer(mBody, mCheckDate, now));
}

void AppstoreVersionCheck::didFailWithError(platform::UrlConnection* connection,
                                            const QString& /*error*/)
{
    if (connection == mConnection) answer(false);
}

void AppstoreVersionCheck::answer(bool yes)
{
    // Only the first answer passes, whether it comes from a refusal, a failure or a finished load.
    if (mAnswered) return;
    mAnswered = true;
    // Clearing the connection makes the connection check in every later callback fail.
    mConnection = nullptr;
    mBody.clear();
    // The callback runs last, after the state is reset, and is skipped when empty.
    if (mAnswer) mAnswer(yes);
}
