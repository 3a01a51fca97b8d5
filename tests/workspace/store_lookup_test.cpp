// The store's lookup of the app's record: the 120-day window, the reading of a reply, the request,
// and one lookup against a lookup server of the test's own.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/run_loop.h"
#include "rules/app_config.h"
#include "rules/app_services.h"
#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/test_configuration.h"
#include "support/wait.h"
#include "workspace/outreach/store_lookup.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;

namespace {

// Noon on 1 September 2026 where the test runs; the dates below count back from it.
const QDateTime kNow(QDate(2026, 9, 1), QTime(12, 0));

// Shifts kNow's date back by `days` days, formats it as yyyy-MM-dd and appends `rest`, such as a
// time suffix. A negative count gives a date still to come, for example -30 gives thirty days
// after kNow.
QString daysBefore(int days, const char* rest = "")
{
    return kNow.date().addDays(-days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(rest);
}

// dateInScore must be true only while fewer than 120 whole days lie between the date and the given
// moment. The time of day of "now" counts, but a time written into the date string does not. A
// date 119 days back checked at 23:59:59 is still 119 days, not 120. Unpadded, impossible,
// differently ordered or empty dates all fall outside the window.
TEST(StoreLookup, TheScoreIsFewerThan120WholeDays)
{
    // Each case pairs a date string with a time of day, joined to kNow's date to make "now", and
    // gives the expected result.
    const struct {
        QString date;
        QTime now;  // the time of day of kNow's date
        bool within;
    } cases[] = {
        {daysBefore(0), QTime(12, 0), true},
        {daysBefore(119), QTime(0, 0), true},
        {daysBefore(119, "T07:00:00Z"), QTime(23, 59, 59), true},  // 119.99 days: 119
        {daysBefore(120), QTime(0, 0), false},                     // 120 days to the second
        {daysBefore(120, "T23:59:59Z"), QTime(0, 0), false},       // the time is not read
        {daysBefore(119), QTime(23, 59, 59), true},
        {daysBefore(121), QTime(12, 0), false},
        {daysBefore(-30), QTime(12, 0), true},  // a date still to come
        {QStringLiteral("2026-9-1"), QTime(12, 0), false},
        {QStringLiteral("2026-02-30"), QTime(12, 0), false},
        {QStringLiteral("01/09/2026"), QTime(12, 0), false},
        {QString(), QTime(12, 0), false},
    };
    // SCOPED_TRACE names the date and time, so a failing expectation shows which case broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toStdString() + " at " + c.now.toString().toStdString());
        // Only the time of "now" varies between cases. The date under test comes from c.date.
        EXPECT_EQ(dateInScore(c.date, QDateTime(kNow.date(), c.now)), c.within);
    }
}

// appstoreVersionAnswer is true when the last record's version is numerically above 2.3, which the
// cases treat as the app's own version. With the date check on, that record's releaseDate must
// also lie within the 120-day window. Anything that is not an object holding a results array of
// objects answers false.
TEST(StoreLookup, TheLastRecordsVersionAndDateDecide)
{
    // Ten days back is inside the window and 200 days back is outside it. Both carry a time
    // suffix, as store replies do.
    const QByteArray recent = daysBefore(10, "T07:00:00Z").toLatin1();
    const QByteArray old = daysBefore(200, "T07:00:00Z").toLatin1();
    // The version is pasted in raw, so callers pass it already quoted as a JSON string, or bare to
    // make a JSON number.
    const auto record = [](const QByteArray& version, const QByteArray& date) {
        return R"({"version":)" + version + R"(,"releaseDate":")" + date + R"("})";
    };
    // resultCount is always 1 here, even when two records follow. The cases show the count is not
    // what decides.
    const auto body = [](const QByteArray& results) {
        return R"({"resultCount":1,"results":[)" + results + "]}";
    };
    const struct {
        const char* name;
        QByteArray body;
        bool answer;          // the version alone
        bool answerWithDate;  // the version and the date
    } cases[] = {
        {"a newer version, recent", body(record(R"("2.4")", recent)), true, true},
        {"a newer version, old", body(record(R"("2.4")", old)), true, false},
        {"2.3 itself", body(record(R"("2.3")", recent)), false, false},
        {"2.30 is 2.3", body(record(R"("2.30")", recent)), false, false},
        {"2.3.1 is read as 2.3", body(record(R"("2.3.1")", recent)), false, false},
        {"10.0 as a number", body(record(R"("10.0")", recent)), true, true},
        {"a version given as a JSON number", body(record("2.5", recent)), true, true},
        {"a version that is no number", body(record(R"("beta")", recent)), false, false},
        {"the last record decides",
         body(record(R"("3.0")", recent) + "," + record(R"("1.0")", recent)), false, false},
        {"the last record decides, both ways",
         body(record(R"("1.0")", recent) + "," + record(R"("3.0")", old)), true, false},
        {"no date", body(R"({"version":"3.0"})"), true, false},
        {"no results", body(""), false, false},
        {"results not an array", R"({"results":{"version":"3.0"}})", false, false},
        {"a record that is not an object", body(R"("3.0")"), false, false},
        {"an array, not an object", "[" + record(R"("3.0")", recent) + "]", false, false},
        {"a page, not JSON", "<html><body>Service unavailable</body></html>", false, false},
        {"JSON cut short", body(record(R"("3.0")", recent)).chopped(2), false, false},
        {"empty", "", false, false},
    };
    // Every body is judged twice against the same kNow, once without the date check and once with
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appstoreVersionAnswer(c.body, false, kNow), c.answer);
        EXPECT_EQ(appstoreVersionAnswer(c.body, true, kNow), c.answerWithDate);
    }
}

// The request is a GET to /lookup on the configured host, with the app id as the id query item.
// With no settings it uses the defaults. A host given as host:port yields plain http. The id is
// percent-encoded, so &, = and # cannot add query items. A host carrying a path or query, or an
// empty host, leaves the URL invalid.
TEST(StoreLookup, TheRequestAsksTheLookupServiceForTheAppsId)
{
    const struct {
        testsupport::ConfigurationValues values;
        const char* url;  // empty: not a valid URL
    } cases[] = {
        {{}, "https://itunes.apple.com/lookup?id=482915736"},
        {{{"StoreLookupHost", "127.0.0.1:8080"}, {"StoreAppId", "284417353"}},
         "http://127.0.0.1:8080/lookup?id=284417353"},
        {{{"StoreAppId", "1&id=2#x"}}, "https://itunes.apple.com/lookup?id=1%26id%3D2%23x"},
        {{{"StoreLookupHost", "lookup.example/path?x=1"}}, ""},
        {{{"StoreLookupHost", ""}}, ""},
    };
    // An empty expected URL means the case expects an invalid URL instead of a string match.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Each case builds its own configuration, so no value carries over into the next case.
        testsupport::TestConfiguration config(c.values);
        // The request is built from the configuration alone, so no server is needed here.
        const platform::HttpRequest request = buildStoreLookupRequest(config.configuration());
        EXPECT_EQ(request.method, "GET");
        if (*c.url) {
            EXPECT_EQ(request.url.toString(QUrl::FullyEncoded), QLatin1String(c.url));
        } else {
            EXPECT_FALSE(request.url.isValid());
        }
    }
}

// One lookup against a server of the test's own, with a short deadline.
class StoreLookupServerTest : public ::testing::Test {
protected:
    // Runs one check and returns its single answer. The callback must not fire inside the
    // constructor. The wait allows up to 10000 ms, after which the check must report itself
    // answered, the server must have nothing pending, and exactly one answer must have arrived.
    // The result is empty only when no answer came.
    std::optional<bool> lookUp(bool checkDate)
    {
        std::optional<bool> answer;
        int answers = 0;
        // The callback captures locals by reference. That holds because `check` lives in this
        // scope until the wait and the checks are done.
        AppstoreVersionCheck check(checkDate, services, [&](bool yes) {
            answer = yes;
            ++answers;
        });
        EXPECT_FALSE(answer.has_value()) << "answered from inside the constructor";
        EXPECT_TRUE(testsupport::waitUntil([&] { return answers > 0; }, 10000));
        EXPECT_TRUE(check.isAnswered());
        EXPECT_TRUE(server.settle());
        EXPECT_EQ(answers, 1);
        return answer;
    }

    // Members are built in declaration order: the server must exist before `config` reads its
    // address, and `services` takes pointers to config, clock and connections, all declared above
    // it.
    testsupport::FakeClock clock{kNow};
    FakeHttpServer server;
    // The 300 ms timeout ends the never-answering case quickly. The 4096-byte cap is below the
    // 8192-byte padded body of the last case.
    testsupport::TestConfiguration config{{{"StoreLookupHost", server.hostAndPort()},
                                           {"RequestTimeoutMs", "300"},
                                           {"MaxReplyBytes", "4096"}}};
    NetworkConnectionFactory connections;
    AppServices services{nullptr, &config.configuration(), &clock, &connections,
                         &platform::Scheduler::current()};
};

// A good body decides the answer only when it arrives whole with a success status. Every failure
// answers false, including a 500 status whose body holds a valid newer record.
TEST_F(StoreLookupServerTest, TheServersReplyDecidesAndEveryFailureAnswersNo)
{
    const QByteArray good = R"({"resultCount":1,"results":[{"version":"2.6","releaseDate":")" +
                            daysBefore(30, "T07:00:00Z").toLatin1() + R"("}]})";
    const struct {
        const char* name;
        CannedReply reply;
        bool checkDate;
        bool answer;
    } cases[] = {
        {"a newer recent version", CannedReply::ok(good), true, true},
        {"the version alone", CannedReply::ok(good), false, true},
        {"a page, not JSON", CannedReply::ok("<html>Lookup</html>"), false, false},
        {"an error status with the record", CannedReply::withStatus(500, good), false, false},
        {"no answer before the deadline", CannedReply::neverAnswer(), false, false},
        {"closed without an answer", CannedReply::closeWithoutAnswer(), false, false},
        {"closed mid-body", CannedReply::closeMidBody(good), false, false},
        {"a body over the reply cap",
         CannedReply::ok(R"({"results":[{"version":"2.6","pad":")" + QByteArray(8192, 'x') +
                         R"("}]})"),
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply("GET", "/lookup", c.reply);
        // The count is compared with "greater than" rather than "exactly one more", because a
        // retried GET is allowed.
        const int before = server.requestCount();
        EXPECT_EQ(lookUp(c.checkDate), std::optional<bool>(c.answer));
        // (The network layer may send a GET again once after a connection closed unanswered.)
        ASSERT_GT(server.requestCount(), before);
        // With no StoreAppId set, the query carries the default id.
        EXPECT_EQ(server.lastRequest().query, "id=482915736");
    }
}

// Destroying a check while its request is pending must cancel it and never call back. An unusable
// host must still answer false later, never inside the constructor.
TEST_F(StoreLookupServerTest, ACheckGoneBeforeItsAnswerCancelsTheRequest)
{
    server.setReply("GET", "/lookup", CannedReply::neverAnswer());
    int answers = 0;
    {
        // The braces end the check's life while the server is still holding the request.
        AppstoreVersionCheck check(false, services, [&](bool) { ++answers; });
        ASSERT_TRUE(server.waitForRequests(1));
    }
    // settle() confirms the server has no request left pending after the check went away.
    EXPECT_TRUE(server.settle());
    EXPECT_EQ(answers, 0);

    // An address that is not usable fails like any request, on a later pass.
    config.set("StoreLookupHost", QStringLiteral("lookup.example/path?x=1"));
    std::optional<bool> answer;
    // A separate check, built after the host was changed, so it reads the unusable address.
    AppstoreVersionCheck check(true, services, [&](bool yes) { answer = yes; });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, std::optional<bool>(false));
}

}  // namespace
