/*
 * Tests the free functions that build and read Baidu translation requests. Text is
 * percent-encoded, and decoding rejects any escape that is malformed or does not form valid UTF-8.
 * md5 gives upper-case hex, and the request's sign is its lower-cased form over appid, text, salt
 * and key. Language codes are respelled, and replies are read from the trans_result list of a JSON
 * object. Encoding is fed back into decoding to check the two agree.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "rules/baidu_client.h"

namespace {

TEST(BaiduText, EncodeEscapesAllButUnreserved)
{
    // Only letters, digits and "-_.~" pass through. A space becomes %20, not "+", each UTF-8 byte
    // is escaped on its own, and hex digits are upper case.
    const std::pair<QString, QString> cases[] = {
        {"a b+c", "a%20b%2Bc"},
        {"你好", "%E4%BD%A0%E5%A5%BD"},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"!@#$%&*()+'\";:=,/?[] ",
         "%21%40%23%24%25%26%2A%28%29%2B%27%22%3B%3A%3D%2C%2F%3F%5B%5D%20"},
        {"<>{}|\\^`\n", "%3C%3E%7B%7D%7C%5C%5E%60%0A"},
        {"\xf0\x9f\x98\x80", "%F0%9F%98%80"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(URLEncodeStringFromString(text), encoded) << text.toStdString();
}

TEST(BaiduText, DecodeGivesNothingOnBadEscapes)
{
    // Lower-case hex is accepted. The result is empty when a '%' is not followed by two hex
    // digits, or when the decoded bytes are not valid UTF-8 as a whole.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"%41", "A"},
        {"a%20b%2Bc", "a b+c"},
        {"%E4%BD%A0%E5%A5%BD", "你好"},
        {"%e4%bd%a0", "你"},
        {"%25", "%"},
        {"no escapes, 你好", "no escapes, 你好"},
        {"", ""},
        {"50% off", std::nullopt},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"a%4", std::nullopt},
        {"%zz", std::nullopt},
        {"%4g", std::nullopt},
        {"%E4%BD", std::nullopt},
        {"%E4%BD你", std::nullopt},
        {"你%A0", std::nullopt},
        {"%FF", std::nullopt},
        {"%C0%AF", std::nullopt},
        {"%ED%A0%80", std::nullopt},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(URLDecodedString(text), decoded) << text.toStdString();

    // Encoding and then decoding gives back the original text, including a literal '%', control
    // characters and non-ASCII text.
    for (const QString& text : {QString("50% off & more"), QString("你好 \r\n\xf0\x9f\x98\x80")})
        EXPECT_EQ(URLDecodedString(URLEncodeStringFromString(text)), text) << text.toStdString();
}

TEST(BaiduText, Md5IsUpperCaseHexUpToNul)
{
    const std::pair<QString, const char*> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"你好", "7ECA689F0D3389D9DEA66AE112E5CFD7"},
        {QString::fromUtf16(u"ab\0cd", 5), "187EF4436122D1CC2F40DC2B92F0EBA0"},
    };
    for (const auto& [text, digest] : cases) EXPECT_EQ(md5(text), digest) << text.toStdString();
}

TEST(BaiduRequest, SignedGetWithTheTextAsTyped)
{
    struct Case {
        QString text;
        const char* from;
        const char* to;
        QByteArray query;
    };
    // Signatures computed independently: md5(appid + text + salt + key) in Python's hashlib.
    const Case cases[] = {
        {"你好", "zh-CHS", "en",
         "q=%E4%BD%A0%E5%A5%BD&from=zh&to=en&appid=12345678901234567&salt=1435660288"
         "&sign=cd4420887c035a19930d51a79a9fd75a"},
        {"%41", "en", "de",
         "q=%2541&from=en&to=de&appid=12345678901234567&salt=1435660288"
         "&sign=0b8d56fdfde1050820482b558bfffcfe"},
        {"50% off", "ja", "ko",
         "q=50%25%20off&from=jp&to=kor&appid=12345678901234567&salt=1435660288"
         "&sign=da87acc26cfe2774dfadbca5d4ca1c5d"},
    };
    for (const Case& c : cases) {
        // The arguments are host, appid, key, text, from, to and salt.
        const platform::HttpRequest request =
            buildBaiduRequest("api.fanyi.baidu.com", "12345678901234567", "abcdefghij0123456789",
                              c.text, c.from, c.to, 1435660288);
        EXPECT_EQ(request.url.toEncoded(),
                  "http://api.fanyi.baidu.com/api/trans/vip/translate?" + c.query)
            << c.text.toStdString();
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.headers.isEmpty());
        EXPECT_TRUE(request.body.isEmpty());
    }

    // The example of the service's own documentation.
    EXPECT_EQ(buildBaiduRequest("127.0.0.1:8765", "2015063000000001", "12345678", "apple", "en",
                                "zh-CHS", 1435660288)
                  .url.toEncoded(),
              "http://127.0.0.1:8765/api/trans/vip/translate?q=apple&from=en&to=zh"
              "&appid=2015063000000001&salt=1435660288&sign=f89f9594663708c1605f3d736d01d2d4");
}

TEST(BaiduRequest, CodesGoOutAsBaiduSpellsThem)
{
    // Each row gives from, to and the spellings sent on the wire. fr becomes fra and es becomes
    // spa, while th, zh-CHT and an unknown code such as tlh pass through unchanged.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"zh-CHS", "en", "zh", "en"}, {"ja", "ko", "jp", "kor"}, {"yue", "zh-CHS", "yue", "zh"},
        {"fr", "es", "fra", "spa"},   {"ar", "th", "ara", "th"}, {"zh-CHT", "tlh", "zh-CHT", "tlh"},
    };
    for (const auto& [from, to, wireFrom, wireTo] : cases) {
        const QUrlQuery query(buildBaiduRequest("h", "1", "k", "x", from, to, 1).url);
        EXPECT_EQ(query.queryItemValue("from"), wireFrom) << from;
        EXPECT_EQ(query.queryItemValue("to"), wireTo) << to;
    }
}

// A configured id or a code with query syntax in it stays one value.
TEST(BaiduRequest, NoValueCanChangeTheQuery)
{
    // Every '&', '=', '?' and '#' inside a value is escaped, so the query keeps exactly six items
    // and the URL has no fragment. A negative salt goes out as "-5".
    const platform::HttpRequest request =
        buildBaiduRequest("h", "1&to=xx", "key&sign=0", "a&salt=0#frag", "en&salt=1", "fr?x=1", -5);
    const QUrlQuery query(request.url);
    QStringList names;
    for (const auto& [name, value] : query.queryItems()) names.append(name);
    EXPECT_EQ(names, (QStringList{"q", "from", "to", "appid", "salt", "sign"}));
    EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), "a&salt=0#frag");
    EXPECT_EQ(query.queryItemValue("from", QUrl::FullyDecoded), "en&salt=1");
    EXPECT_EQ(query.queryItemValue("to", QUrl::FullyDecoded), "fr?x=1");
    EXPECT_EQ(query.queryItemValue("appid", QUrl::FullyDecoded), "1&to=xx");
    EXPECT_EQ(query.queryItemValue("salt"), "-5");
    EXPECT_FALSE(request.url.hasFragment());
    // The sign is taken over the raw values: "1&to=xx" + "a&salt=0#frag" + "-5" + "key&sign=0".
    EXPECT_EQ(query.queryItemValue("sign"), md5("1&to=xxa&salt=0#frag-5key&sign=0").toLower());
    // A host containing '/' and '?' yields an invalid URL rather than a different path.
    EXPECT_FALSE(buildBaiduRequest("h/evil?", "1", "k", "x", "en", "fr", 1).url.isValid());
}

TEST(BaiduReply, ReadingRule)
{
    struct Case {
        const char* label;
        QByteArray body;
        std::optional<QString> result;
    };
    // dst strings are joined with " \r\n ". An empty dst before any text is dropped, but a later
    // empty one leaves an empty piece between separators. Items that are not objects or lack a
    // string dst are skipped. The result is empty when no string dst is found, or when the body is
    // not a JSON object holding a trans_result array.
    const Case cases[] = {
        {"one item", R"({"from":"en","to":"zh","trans_result":[{"src":"apple","dst":"苹果"}]})",
         "苹果"},
        {"two items", R"({"trans_result":[{"dst":"X"},{"dst":"Y"}]})", "X \r\n Y"},
        {"empty first dst", R"({"trans_result":[{"dst":""},{"dst":"Y"}]})", "Y"},
        {"empty middle dst", R"({"trans_result":[{"dst":"X"},{"dst":""},{"dst":"Y"}]})",
         "X \r\n  \r\n Y"},
        {"escapes decoded", R"({"trans_result":[{"dst":"a\"b\u4f60\n"}]})", "a\"b你\n"},
        {"items without a dst text skipped",
         R"({"trans_result":[1,"s",null,{"dst":5},{"src":"a"},{"dst":"Y"},[{"dst":"Z"}]]})", "Y"},
        {"no item with a dst text", R"({"trans_result":[{"src":"a"},{"dst":null}]})", std::nullopt},
        {"error object", R"({"error_code":"54001","error_msg":"Invalid Sign"})", std::nullopt},
        {"empty list", R"({"trans_result":[]})", std::nullopt},
        {"not a list", R"({"trans_result":{"dst":"X"}})", std::nullopt},
        {"list at top level", R"([{"dst":"X"}])", std::nullopt},
        {"string at top level", R"("X")", std::nullopt},
        {"not JSON", "<html>502 Bad Gateway</html>", std::nullopt},
        {"cut off", R"({"trans_result":[{"dst":"X"})", std::nullopt},
        {"empty body", "", std::nullopt},
        {"white space", " \n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readBaiduReply(c.body), c.result) << c.label;
}

}  // namespace
