/*
 * Checks the reply helpers shared by the engines. decodeStrictUtf8 turns bytes into text only when
 * they are all valid UTF-8. joinResultPieces joins results with " \r\n ". isErrorPage tells an
 * error page from a reply by its content type or its first character.
 */
#include <gtest/gtest.h>

#include "rules/reply_text.h"

namespace {

TEST(ReplyText, StrictUtf8)
{
    // An empty body decodes to empty text, not to a failure. An embedded NUL is kept and a leading
    // byte-order mark is dropped. Any malformed sequence, whether alone, at the start or cut off
    // at the end, fails the whole body.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"", QString()},
        {"plain", "plain"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", "你好"},
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"\xef\xbb\xbf"
         "bom",
         "bom"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\x80", std::nullopt},
        {"\xc0\xaf", std::nullopt},
        {"\xed\xa0\x80", std::nullopt},
        {"\xf4\x90\x80\x80", std::nullopt},
        {"ok\xe4\xbd", std::nullopt},
        {"\xe4\xbd"
         "ok",
         std::nullopt},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(decodeStrictUtf8(bytes), text) << bytes.toHex().toStdString();
}

TEST(ReplyText, JoiningPieces)
{
    // Leading empty pieces are dropped, but an empty piece after a kept one still adds a
    // separator: {"X", "", "Y"} gives "X", a separator, an empty piece, a separator, then "Y".
    const std::pair<QStringList, QString> cases[] = {
        {{}, ""},
        {{"X"}, "X"},
        {{"X", "Y"}, "X \r\n Y"},
        {{"", "Y"}, "Y"},
        {{"", "", "Y", "Z"}, "Y \r\n Z"},
        {{"X", "", "Y"}, "X \r\n  \r\n Y"},
        {{"X", ""}, "X \r\n "},
    };
    for (const auto& [pieces, joined] : cases)
        EXPECT_EQ(joinResultPieces(pieces), joined) << pieces.join('|').toStdString();
}

TEST(ReplyText, ErrorPages)
{
    struct Case {
        const char* label;
        QByteArray contentType;
        QByteArray body;
        bool page;
    };
    // An html type marks a page whatever the body, in any case and with parameters. Otherwise only
    // a '<' as the first character after white space or a byte-order mark does. The type must be
    // html itself; a type that merely mentions the word does not count.
    const Case cases[] = {
        {"html type", "text/html", R"({"trans_result":[{"dst":"x"}]})", true},
        {"html type with charset, upper case", "Text/HTML; charset=UTF-8", "\"bonjour\"", true},
        {"json type, json body", "application/json", R"({"a":1})", false},
        {"no type, markup after white space", "", " \r\n\t<html><body>503</body></html>", true},
        {"no type, markup after a byte-order mark", "", "\xef\xbb\xbf<error/>", true},
        {"plain type, markup body", "text/plain", "<p>quota</p>", true},
        {"markup later in the body", "text/plain", "callback([{\"a\":\"<b>\"}]);", false},
        {"a type that only mentions html", "application/xhtml+xml-ish", "ok", false},
        {"empty", "", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isErrorPage(c.contentType, c.body), c.page) << c.label;
}

}  // namespace
