#include "google_client.h"

#include <QUrl>

#include "rules/language_tables.h"
#include "rules/reply_text.h"
#include "rules/service_url.h"

namespace {

QByteArray formValue(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

}  // namespace

platform::HttpRequest buildGoogleRequest(const QString& host, const QString& text,
                                         const QString& from, const QString& to)
{
    const QByteArray source = formValue(googleWireCode(from));
    const QByteArray target = formValue(googleWireCode(to));

    platform::HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl(host, QStringLiteral("/translate_a/t"));
    request.headers = {
        {"User-Agent", "Mozilla/5.0"},
        {"Accept-Language",
         "zh-Hans, en, zh-Hant, ja, ko, fr, de, nl, it, es, pt, pt-PT, da, fi, nb, sv, ru, pl, tr, "
         "uk, ar, hr, cs, el, he, ro, sk, th, id, ms, en-GB, ca, hu, vi, es-MX, en-AU, en-us"},
        {"Connect-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
        {"Connection", "keep-alive"},
        // The header above is what the service has always been sent; this one is what HTTP
        // servers read the form's type from.
        {"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
    };
    request.body =
        "client=p&hl=" + source + "&text=" + formValue(text) + "&sl=" + source + "&tl=" + target;
    return request;
}

std::optional<QString> readGoogleReply(const QByteArray& body)
{
    if (body.size() < 6 || isErrorPage({}, body)) return std::nullopt;
    const std::optional<QString> text = decodeStrictUtf8(body);
    if (!text || text->size() < 3) return std::nullopt;
    if (text->at(0) != u'"') return text;

    qsizetype length = text->size() - 2;
    // Cutting off the last character must not leave half of a surrogate pair behind.
    if (text->at(text->size() - 1).isLowSurrogate() && text->at(text->size() - 2).isHighSurrogate())
        --length;
    // Only a byte-order mark in front of a quote and one such pair gets here; it says nothing.
    if (length <= 0) return std::nullopt;
    return text->mid(1, length);
}
