/*
 * Checks the Bing client's rules from the server's answer through to the translated text. An
 * answer from the app's own server is split on "+=+" into fields, and fixUpBingUrl restores some
 * escapes in its URL. Three or more fields also make a cache record, whose freshness
 * isBingRecordUsable judges later. buildBingRequest appends the input's lines, as a JSON list, and
 * the two codes to that URL, and readBingReply pulls the translated texts out of the
 * callback-wrapped reply. Each table case puts its input in the failure message, so a broken row
 * can be found.
 */
#include <gtest/gtest.h>

#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUrlQuery>

#include "rules/bing_client.h"

namespace {

// Only escapes in the places these cases show are restored. A lowercase appid, a lone options
// value at the end of the text, and an empty string all pass through unchanged.
TEST(BingServerUrl, FixUpsReplaceEveryOccurrence)
{
    const std::pair<QString, QString> cases[] = {
        {"http://h/Ajax.svc/TranslateArray?appId=%22T1%22&options=%7B%7D&oncomplete=cb",
         "http://h/Ajax.svc/TranslateArray?appId=\"T1\"&options={}&oncomplete=cb"},
        {"appId=%22a%22&options&appId=%22b%22&options", "appId=\"a\"&options&appId=\"b\"&options"},
        {"x=%22y%22&appid=%22z", "x=%22y%22&appid=%22z"},
        {"&options=%7B%7D", "&options=%7B%7D"},
        {"", ""},
    };
    for (const auto& [url, fixed] : cases) EXPECT_EQ(fixUpBingUrl(url), fixed) << url.toStdString();
}

// Empty fields between, before or after separators are kept. In "+=+=+" the first three characters
// make one separator and the remaining "=+" holds none, so the fields are "" and "=+". Text
// without the exact three-character separator stays one field.
TEST(BingServerUrl, ContentFieldsKeepEmptyOnes)
{
    const std::pair<QString, QStringList> cases[] = {
        {"1449000000+=+600+=+http://h/t", {"1449000000", "600", "http://h/t"}},
        {"a+=++=+b", {"a", "", "b"}},
        {"a+=+", {"a", ""}},
        {"+=+=+", {"", "=+"}},
        {"", {""}},
        {"no separator + = +", {"no separator + = +"}},
    };
    for (const auto& [content, fields] : cases)
        EXPECT_EQ(splitContentFields(content), fields) << content.toStdString();
}

// German writes decimals with a comma, so these cases show that the record's fetch time still
// comes out with a point and six decimals.
class BingRecordUnderCommaLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German)); }
    void TearDown() override { QLocale::setDefault(saved); }
    // This member is built with the fixture, before SetUp runs, so it holds the default locale
    // that TearDown puts back.
    QLocale saved;
};

TEST_F(BingRecordUnderCommaLocale, AnswerOfThreeOrMoreFieldsMakesARecord)
{
    // Fields after the third, such as "ignored" here, are dropped. The record keeps the start, the
    // timeout, the fixed-up URL and the given time.
    const OwnServerAnswer answer = readOwnServerAnswer(
        "1449000000+=+3600+=+http://h/t?appId=%22T%22&options=%7B%7D&cb=x+=+ignored", 1449001234.5);
    EXPECT_EQ(answer.url, "http://h/t?appId=\"T\"&options={}&cb=x");
    ASSERT_TRUE(answer.record.has_value());
    EXPECT_EQ(answer.record->toMap(), (platform::Dictionary::Map{
                                          {"BingStartTime", "1449000000"},
                                          {"BingTimeout", "3600"},
                                          {"BingURL", "http://h/t?appId=\"T\"&options={}&cb=x"},
                                          {"kBingPrevTime", "1449001234.500000"},
                                      }));
}

// With fewer than three fields the whole answer is the URL and no record is made, so nothing is
// cached. Escapes and an upper-case scheme stay as given.
TEST(BingServerUrl, AnswerOfFewerFieldsIsTheUrlItself)
{
    for (const QString& content : {QString("http://h/t"), QString("HTTPS://h:8/t?appId=1")}) {
        const OwnServerAnswer answer = readOwnServerAnswer(content, 1449000000);
        EXPECT_EQ(answer.url, content);
        EXPECT_FALSE(answer.record.has_value()) << content.toStdString();
    }
}

// A URL from the server that is not a web URL is never fetched, nor cached for later.
TEST(BingServerUrl, OnlyHttpAndHttpsUrlsAreTaken)
{
    // The two-field answer fails too: with under three fields the whole text is taken as the URL,
    // and that text does not begin with a web scheme. "http:/h/t" and "//h/t" are refused even
    // though they look close to web URLs.
    const QString bad[] = {
        "file:///etc/hostname",
        "1449000000+=+3600+=+file:///etc/hostname",
        "1449000000+=+3600+=+qrc:/images/x.png",
        "1449000000+=+3600+=+data:text/plain,hello",
        "1449000000+=+3600+=+ftp://h/t",
        "1449000000+=+3600+=+//h/t",
        "1449000000+=+3600+=+http:/h/t",
        "1449000000+=+http://h/t?appId=%22T%22",
        "",
    };
    for (const QString& content : bad) {
        SCOPED_TRACE(content.toStdString());
        const OwnServerAnswer answer = readOwnServerAnswer(content, 1449000000);
        EXPECT_TRUE(answer.url.isEmpty());
        EXPECT_FALSE(answer.record.has_value());
    }
    // The same check guards cached records: this fresh record is refused only because of its file
    // URL, and it is accepted once the URL is https.
    platform::Dictionary cached;
    cached.insert(kBingStartTimeKey, "1448999000");
    cached.insert(kBingTimeoutKey, "3600");
    cached.insert(kBingPrevTimeKey, "1448999500");
    cached.insert(kBingUrlKey, "file:///etc/hostname");
    EXPECT_FALSE(isBingRecordUsable(cached, 1449000000));
    cached.insert(kBingUrlKey, "https://h/t");
    EXPECT_TRUE(isBingRecordUsable(cached, 1449000000));
}

TEST(BingRecordValidity, CachedUrlServesOnlyWhileFreshAndHeldAtLeastASecond)
{
    // The clock is half a second past the whole second that ago() counts from, so the fraction
    // matters in the fetch-time cases.
    const double now = 1449000000.5;
    // ago(100) gives "1448999900"; a negative argument gives a time in the future.
    const auto ago = [](qint64 seconds) { return QString::number(1449000000 - seconds); };
    struct Case {
        const char* label;
        std::optional<QString> start, validity, made;
        bool usable;
    };
    // Taken together, these rows set the rules. The start must lie at least one second back and
    // fewer than 50400 seconds back. The fetch time, cut to its whole second, must lie at least
    // one second back and less than the validity back, and never in the future. The validity must
    // be a positive number, and all three fields must be present. Each field is read from its
    // leading number, with any text after it ignored. Extreme 64-bit values are refused.
    const Case cases[] = {
        {"100 s old, 3600 valid, fetched 100 s ago", ago(100), "3600", ago(100), true},
        {"start 50399 s ago", ago(50399), "3600", ago(100), true},
        {"start 50400 s ago", ago(50400), "3600", ago(100), false},
        {"start one second ago", ago(1), "3600", ago(1), true},
        {"start this second", ago(0), "3600", ago(100), false},
        {"start in the future", ago(-10), "3600", ago(100), false},
        {"fetched within this whole second", ago(100), "3600", "1449000000.000000", false},
        {"fetched 3599 s ago", ago(5000), "3600", ago(3599), true},
        {"fetched as long ago as it is valid", ago(5000), "3600", ago(3600), false},
        {"fetched in the future", ago(100), "3600", ago(-5), false},
        {"validity 0", ago(100), "0", ago(100), false},
        {"validity not a number", ago(100), "soon", ago(100), false},
        {"validity missing", ago(100), std::nullopt, ago(100), false},
        {"start missing", std::nullopt, "3600", ago(100), false},
        {"made missing", ago(100), "3600", std::nullopt, false},
        {"numbers with text after them", ago(100) + "abc", "3600 s", ago(100) + ".9", true},
        {"far outside the range", "-9223372036854775808", "9223372036854775807",
         "-9223372036854775808", false},
    };
    for (const Case& c : cases) {
        platform::Dictionary record;
        if (c.start) record.insert(kBingStartTimeKey, *c.start);
        if (c.validity) record.insert(kBingTimeoutKey, *c.validity);
        if (c.made) record.insert(kBingPrevTimeKey, *c.made);
        // Every case has a valid web URL, so only the three time fields decide.
        record.insert(kBingUrlKey, "http://h/t");
        EXPECT_EQ(isBingRecordUsable(record, now), c.usable) << c.label;
    }
}

TEST(BingRecordValidity, FractionOfTheFetchTimeIsCutOff)
{
    platform::Dictionary record;
    record.insert(kBingStartTimeKey, "1448999000");
    record.insert(kBingTimeoutKey, "600");
    record.insert(kBingPrevTimeKey, "1449000000.900000");
    record.insert(kBingUrlKey, "http://h/t");
    // The fetch time 1449000000.9 is cut to 1449000000. At 1449000000.95 under a second has
    // passed, so the record is refused; at 1449000001.2 more than one second has passed, so it is
    // accepted. A NaN clock is refused.
    EXPECT_FALSE(isBingRecordUsable(record, 1449000000.95));
    EXPECT_TRUE(isBingRecordUsable(record, 1449000001.2));
    EXPECT_FALSE(isBingRecordUsable(record, std::numeric_limits<double>::quiet_NaN()));
}

// Lines are split on '\n' alone. So a trailing line feed yields an empty last element, an empty
// text yields one empty string, and a carriage return stays inside its line as the \r escape.
// Quotes, backslashes and control characters are escaped as JSON requires.
TEST(BingRequest, LinesBecomeAJsonList)
{
    const std::pair<QString, QString> cases[] = {
        {"Hello", R"(["Hello"])"},
        {"Hello\nWorld", R"(["Hello","World"])"},
        {"a\n\nb", R"(["a","","b"])"},
        {"trailing\n", R"(["trailing",""])"},
        {"", R"([""])"},
        {"say \"hi\" \\o/", R"(["say \"hi\" \\o/"])"},
        {"tab\tcr\r\x01 bs\b ff\f", R"(["tab\tcr\r\u0001 bs\b ff\f"])"},
        {"你好, R&D", R"(["你好, R&D"])"},
    };
    for (const auto& [text, list] : cases) {
        const QString joined = joinBingLines(text);
        EXPECT_EQ(joined, list) << text.toStdString();
        // Whatever the text, a JSON parser gets its lines back.
        const QJsonDocument parsed = QJsonDocument::fromJson(joined.toUtf8());
        ASSERT_TRUE(parsed.isArray()) << text.toStdString();
        QStringList lines;
        for (const QJsonValue& line : parsed.array()) lines.append(line.toString());
        // QString::split keeps empty parts, so its count matches the element count of the parsed
        // list.
        EXPECT_EQ(lines, text.split('\n')) << text.toStdString();
    }
}

TEST(BingRequest, AddedValuesAreEncodedAndTheServerUrlIsKept)
{
    // The server URL is given with raw quotes and braces, and the expected base shows them
    // percent-encoded. Each added value is a JSON string encoded in full, so "&", "+", "=", "#"
    // and "%" inside the text stay inside the texts field.
    const QString server =
        "http://api.example.net/V2/Ajax.svc/TranslateArray?appId=\"T1\""
        "&options={}&oncomplete=cb";
    const QByteArray base =
        "http://api.example.net/V2/Ajax.svc/TranslateArray?appId=%22T1%22"
        "&options=%7B%7D&oncomplete=cb";
    struct Case {
        QString text;
        const char* from;
        const char* to;
        QByteArray added;
    };
    const Case cases[] = {
        {"Hello\nWorld", "en", "fr",
         "&texts=%5B%22Hello%22%2C%22World%22%5D&from=%22en%22&to=%22fr%22"},
        {"R&D", "en", "de", "&texts=%5B%22R%26D%22%5D&from=%22en%22&to=%22de%22"},
        {"1+1=2 #x 50%", "en", "tlh",
         "&texts=%5B%221%2B1%3D2%20%23x%2050%25%22%5D&from=%22en%22&to=%22tlh%22"},
        {"你好", "zh-CHS", "en",
         "&texts=%5B%22%E4%BD%A0%E5%A5%BD%22%5D&from=%22zh-CHS%22&to=%22en%22"},
        {"a\"b\\", "en", "fr", "&texts=%5B%22a%5C%22b%5C%5C%22%5D&from=%22en%22&to=%22fr%22"},
    };
    for (const Case& c : cases) {
        const platform::HttpRequest request = buildBingRequest(server, c.text, c.from, c.to);
        EXPECT_EQ(request.url.toEncoded(), base + c.added) << c.text.toStdString();
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.body.isEmpty());

        // Decoding the query back gives a JSON array with one element per line and a target code
        // wrapped in quotes.
        const QUrlQuery query(request.url);
        const auto lines =
            QJsonDocument::fromJson(query.queryItemValue("texts", QUrl::FullyDecoded).toUtf8());
        ASSERT_TRUE(lines.isArray()) << c.text.toStdString();
        EXPECT_EQ(lines.array().size(), c.text.count('\n') + 1);
        EXPECT_EQ(query.queryItemValue("to", QUrl::FullyDecoded), '"' + QString(c.to) + '"');
    }
}

// Valid escapes such as %22 are kept. A '%' not followed by two hex digits becomes %25, so "50%"
// ends up as "50%25". Characters a URL may not hold, '#' among them, are escaped, so no fragment
// is cut off, while the listed sub-delimiters stay literal.
TEST(BingRequest, ServerUrlGetsOnlyWhatAUrlMayNotHoldEscaped)
{
    const std::pair<QString, QByteArray> cases[] = {
        {"http://127.0.0.1:8599/t?appId=%22T%22&x=%7B%7D",
         "http://127.0.0.1:8599/t?appId=%22T%22&x=%7B%7D"},
        {"http://h/t?a=b c|d^e`f", "http://h/t?a=b%20c%7Cd%5Ee%60f"},
        {"http://h/t?a=50%&b=%zz", "http://h/t?a=50%25&b=%25zz"},
        {"http://h/t?a=<\\>#", "http://h/t?a=%3C%5C%3E%23"},
        {"http://h/t?q=é", "http://h/t?q=%C3%A9"},
        {"http://h/t?keep=!*'();:@+$,/?~", "http://h/t?keep=!*'();:@+$,/?~"},
    };
    for (const auto& [server, encoded] : cases) {
        const QUrl url = buildBingRequest(server, "x", "en", "fr").url;
        EXPECT_EQ(url.toEncoded(), encoded + "&texts=%5B%22x%22%5D&from=%22en%22&to=%22fr%22")
            << server.toStdString();
        EXPECT_FALSE(url.hasFragment()) << server.toStdString();
    }
}

// Per these rows, the reply must end exactly with ");", so a trailing line feed already refuses
// it, and a body cut short at or just after the "([{" opening is refused. Text before the callback
// name, such as a comment, is allowed. Items whose TranslatedText is missing or not a string are
// skipped. The rest are joined with " \r\n ", and a leading empty text is dropped. Invalid UTF-8,
// or no usable item, gives no result.
TEST(BingReply, ReadingRule)
{
    struct Case {
        const char* label;
        QByteArray body;
        std::optional<QString> result;
    };
    const Case cases[] = {
        {"one item",
         R"(cb([{"From":"en","TranslatedText":"Bonjour","TranslatedTextSentenceLengths":[7]}]);)",
         "Bonjour"},
        {"two items", R"(cb([{"TranslatedText":"X"},{"TranslatedText":"Y"}]);)", "X \r\n Y"},
        {"empty first text", R"(cb([{"TranslatedText":""},{"TranslatedText":"Y"}]);)", "Y"},
        {"comment before the name", R"(/**/cb([{"TranslatedText":"你好"}]);)", "你好"},
        {"items without a text skipped",
         R"(cb([{"TranslatedText":5},{"From":"en"},{"TranslatedText":"Y"}]);)", "Y"},
        {"no item with a text", R"(cb([{"From":"en"}]);)", std::nullopt},
        {"trailing line feed", "cb([{\"TranslatedText\":\"X\"}]);\n", std::nullopt},
        {"error text", "ArgumentException: Invalid appId", std::nullopt},
        {"empty list", "cb([]);", std::nullopt},
        {"opening at the very end", "cb([{", std::nullopt},
        {"nothing after the opening", "([{x", std::nullopt},
        {"not UTF-8", "cb([{\"TranslatedText\":\"\xff\"}]);", std::nullopt},
        {"empty body", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readBingReply(c.body), c.result) << c.label;
}

}  // namespace
