#include <gtest/gtest.h>

#include "rules/reply_text.h"

namespace {

TEST(ReplyText, StrictUtf8)
{
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"", QString()},
        {"plain", "plain"},
        {"\xe4\xbd\xa0\xe5\xa5\xbd", "你好"},
        {QByteArray("a\0b", 3), QString::fromUtf16(u"a\0b", 3)},
        {"\xef\xbb\xbf" "bom", "bom"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"\x80", std::nullopt},
        {"\xc0\xaf", std::nullopt},
        {"\xed\xa0\x80", std::nullopt},
        {"\xf4\x90\x80\x80", std::nullopt},
        {"ok\xe4\xbd", std::nullopt},
        {"\xe4\xbd" "ok", std::nullopt},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(decodeStrictUtf8(bytes), text) << bytes.toHex().toStdString();
}

TEST(ReplyText, JoiningPieces)
{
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

}  // namespace
