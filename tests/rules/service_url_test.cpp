/*
 * Checks serviceUrl, which joins a user-given server address with a fixed path. http is assumed
 * when no scheme is given, only http and https are taken, and the scheme's case is normalised. An
 * address with its own path, query or fragment, or with a non-numeric port, is refused.
 */
#include "rules/service_url.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceUrl, AddressesWithAndWithoutTheirScheme)
{
    struct Case {
        QString address;
        QString expected;  // empty: invalid
    };
    const Case cases[] = {
        {"translate.google.com", "http://translate.google.com/translate_a/t"},
        {"https://translate.google.com", "https://translate.google.com/translate_a/t"},
        {"HTTPS://fanyi-api.baidu.com", "https://fanyi-api.baidu.com/translate_a/t"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/translate_a/t"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/translate_a/t"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443/translate_a/t"},
        {"", ""},
        {"https://", ""},
        {"ftp://example.org", ""},
        {"file:///etc/passwd", ""},
        {"https://example.org/other/path", ""},
        {"example.org?q=1", ""},
        {"https://example.org#x", ""},
        {"host:notaport", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        const QUrl url = serviceUrl(c.address, QStringLiteral("/translate_a/t"));
        // Refused means an invalid URL or one with no host, so either outcome passes.
        if (c.expected.isEmpty())
            EXPECT_FALSE(url.isValid() && !url.host().isEmpty()) << url.toString().toStdString();
        else
            EXPECT_EQ(url.toString(), c.expected);
    }
}

}  // namespace
