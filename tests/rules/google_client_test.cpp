/*
 * Checks buildGoogleRequest and readGoogleReply. The request is a form POST to a fixed path on the
 * given host, with fixed headers in a fixed order and a five-field body whose language codes are
 * mapped to the engine's wire codes. The reply is accepted only as decoded text that is not a
 * page. QUrlQuery stands in for the server's form parser to show that the text stays in one field.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "rules/google_client.h"

namespace {

TEST(GoogleRequest, IsAPostOfTheFormWithTheHeadersInOrder)
{
    const platform::HttpRequest request =
        buildGoogleRequest("translate.google.com", "hello", "en", "fr");
    EXPECT_EQ(request.method, "POST");
    // The scheme is http and the path is fixed, whatever the text.
    EXPECT_EQ(request.url.toEncoded(), "http://translate.google.com/translate_a/t");
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"User-Agent", "Mozilla/5.0"},
        {"Accept-Language",
         "zh-Hans, en, zh-Hant, ja, ko, fr, de, nl, it, es, pt, pt-PT, da, fi, nb, sv, ru, pl, tr, "
         "uk, ar, hr, cs, el, he, ro, sk, th, id, ms, en-GB, ca, hu, vi, es-MX, en-AU, en-us"},
        {"Connect-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
        {"Connection", "keep-alive"},
        {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
    };
    // The headers are compared as a list, so their order and each exact spelling matter.
    EXPECT_EQ(request.headers, headers);
    EXPECT_EQ(request.body, "client=p&hl=en&text=hello&sl=en&tl=fr");
}

TEST(GoogleRequest, BodyEncodesEveryValueAndMapsCodes)
{
    struct Case {
        QString text;
        const char* from;
        const char* to;
        QByteArray body;
    };
    // hl and sl both carry the mapped source code, as "zh-CHS" becoming "zh-CN" shows, and tl
    // carries the mapped target, as "he" becoming "iw" shows. Every value is percent-encoded, a
    // code included, so "en&tl=xx" cannot add a field.
    const Case cases[] = {
        {"你好", "zh-CHS", "he", "client=p&hl=zh-CN&text=%E4%BD%A0%E5%A5%BD&sl=zh-CN&tl=iw"},
        {"hello", "zh-CHT", "en", "client=p&hl=zh-TW&text=hello&sl=zh-TW&tl=en"},
        {"a&b=c", "en", "de", "client=p&hl=en&text=a%26b%3Dc&sl=en&tl=de"},
        {"1+1 is 50%\n", "en", "fr", "client=p&hl=en&text=1%2B1%20is%2050%25%0A&sl=en&tl=fr"},
        {"", "en", "tlh", "client=p&hl=en&text=&sl=en&tl=tlh"},
        {"x", "en&tl=xx", "fr", "client=p&hl=en%26tl%3Dxx&text=x&sl=en%26tl%3Dxx&tl=fr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildGoogleRequest("h", c.text, c.from, c.to).body, c.body)
            << c.text.toStdString();
}

// What a form parser on the server sees: exactly the five fields, the text whole.
TEST(GoogleRequest, TextStaysOneFieldForTheServer)
{
    for (const QString& text :
         {QString("a&b=c"), QString("R&D + 100% ?#"), QString("你好\r\nworld")}) {
        // After encoding the body holds only ASCII, so reading it as Latin-1 loses nothing.
        const QUrlQuery form(QString::fromLatin1(buildGoogleRequest("h", text, "en", "fr").body));
        EXPECT_EQ(form.queryItems().size(), 5) << text.toStdString();
        EXPECT_EQ(form.queryItemValue("text", QUrl::FullyDecoded), text);
        EXPECT_EQ(form.queryItemValue("tl"), "fr");
    }
}

TEST(GoogleRequest, HostIsOnlyAnAuthority)
{
    // An address that would add a path or query, an empty host and a host with a space all give an
    // invalid URL.
    EXPECT_EQ(buildGoogleRequest("127.0.0.1:8080", "x", "en", "fr").url.toEncoded(),
              "http://127.0.0.1:8080/translate_a/t");
    for (const char* host : {"evil.example/x?y=", "", "a b"})
        EXPECT_FALSE(buildGoogleRequest(host, "x", "en", "fr").url.isValid()) << host;
}

TEST(GoogleReply, AcceptanceRule)
{
    struct Case {
        const char* label;
        QByteArray body;
        std::optional<QString> result;
    };
    // Per these rows, the body must be valid UTF-8 of at least six bytes, and a six-byte body of
    // only two characters is still refused. A quoted body loses its first and last character, the
    // last even when it is not a quote, and that cut removes a whole surrogate pair. Escapes are
    // not undone. A body whose first non-space character after a byte-order mark is '<' is a page
    // and is refused, but markup inside quotes or later in the text is kept.
    const Case cases[] = {
        {"quoted", "\"Bonjour\"", "Bonjour"},
        {"plain text taken whole", "Bonjour", "Bonjour"},
        {"exactly six bytes", "\"abcd\"", "abcd"},
        {"five bytes", "\"abc\"", std::nullopt},
        {"empty", "", std::nullopt},
        {"two characters in six bytes", "你好", std::nullopt},
        {"three characters", "你好!", "你好!"},
        {"no closing quote: last character cut anyway", "\"abcde", "abcd"},
        {"escapes stay as they came", "\"a\\nb\\\"c\"", "a\\nb\\\"c"},
        {"not UTF-8",
         "\xff\xfe"
         "abcdef",
         std::nullopt},
        {"sequence cut off at the end", "abcdef\xe4\xbd", std::nullopt},
        {"overlong form", "abcdef\xc0\xaf", std::nullopt},
        {"encoded surrogate", "abcdef\xed\xa0\x80", std::nullopt},
        {"HTML document", "<!DOCTYPE html><html><body>Error 403</body></html>", std::nullopt},
        {"HTML after white space", " \r\n\t<HTML><head></head></HTML>", std::nullopt},
        {"HTML lower case doctype", "<!doctype HTML>\n<title>x</title>", std::nullopt},
        {"any markup in front is a page", "<b>gras</b>", std::nullopt},
        {"markup after a byte-order mark", "\xef\xbb\xbf <?xml version=\"1.0\"?><e/>",
         std::nullopt},
        {"quoted markup is a translation", "\"<b>gras</b>\"", "<b>gras</b>"},
        {"page mentioned later", "see <html> here", "see <html> here"},
        {"cut keeps surrogate pairs whole", "\"x\xf0\x9f\x98\x80", "x"},
        {"pair inside the quotes", "\"\xf0\x9f\x98\x80\"", "\xf0\x9f\x98\x80"},
        {"nothing left after the cut", "\xef\xbb\xbf\"\xf0\x9f\x98\x80", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readGoogleReply(c.body), c.result) << c.label;
}

}  // namespace
