/*
 * Turns the own server's "Content" answer into a Bing URL and a record to cache, decides whether a
 * cached record still serves, builds the translation request and reads the JSONP reply.
 * readOwnServerAnswer splits the header at "+=+". Three or more fields become a record through
 * makeBingRecord; fewer are taken whole as the URL. Either way, only a URL that passes isWebUrl is
 * kept. buildBingRequest escapes the server's URL with escapeDisallowed and appends the
 * JSON-encoded lines and codes. readBingReply cuts the JSON list out of the callback and joins its
 * TranslatedText pieces.
 */
#include "bing_client.h"

#include <cmath>
#include <string_view>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include "platform/core/values.h"
#include "rules/reply_text.h"

namespace {

const QString kFieldSeparator = QStringLiteral("+=+");
constexpr char kHex[] = "0123456789ABCDEF";

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters RFC 2396 allows in a URI besides letters and digits; "%" only when it starts
// an escape.
bool allowedInUrl(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-_.!~*'();/?:@&=+$,").find(c) != std::string_view::npos;
}

QByteArray escapeDisallowed(const QString& url)
{
    const QByteArray bytes = url.toUtf8();
    QByteArray escaped;
    escaped.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A "%" is kept only when two hex digits follow it within the bytes. "%2F" stays as it is,
        // while "%zz" or a trailing "%4" turns its "%" into "%25".
        const bool startsEscape = c == '%' && i + 2 < bytes.size() && isHexDigit(bytes.at(i + 1)) &&
                                  isHexDigit(bytes.at(i + 2));
        if (allowedInUrl(c) || startsEscape) {
            escaped += c;
        } else {
            // Every other byte, each byte of a multi-byte UTF-8 character included, becomes %XX in
            // upper-case hex; a space (0x20) gives %20.
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

// A list of texts in JSON, compact: ["a","b"].
QByteArray jsonList(const QStringList& texts)
{
    return QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact);
}

// One text as a JSON string literal, quotes included.
QString jsonString(const QString& text)
{
    const QByteArray list = jsonList({text});
    // Dropping the first and last byte of the one-item list ["x"] leaves the quoted JSON string
    // "x", with its escapes kept.
    return QString::fromUtf8(list.mid(1, list.size() - 2));
}

QString textOf(const platform::Dictionary& record, const QString& key)
{
    return record.value(key).value_or(QString());
}

}  // namespace

QString fixUpBingUrl(QString url)
{
    // Run in this order, the three steps chain. "appId=%22k%22&options=%7B%7D&q" becomes
    // appId="k%22&options=%7B%7D&q, then appId="k"&options=%7B%7D&q. The third step still matches
    // after the quote, giving appId="k"&options={}&q.
    url.replace(QLatin1String("appId=%22"), QLatin1String("appId=\""));
    url.replace(QLatin1String("%22&options"), QLatin1String("\"&options"));
    url.replace(QLatin1String("&options=%7B%7D&"), QLatin1String("&options={}&"));
    return url;
}

QStringList splitContentFields(const QString& content)
{
    return content.split(kFieldSeparator, Qt::KeepEmptyParts);
}

platform::Dictionary makeBingRecord(const QStringList& fields, double now)
{
    platform::Dictionary record;
    record.insert(kBingStartTimeKey, fields.value(0));
    record.insert(kBingTimeoutKey, fields.value(1));
    record.insert(kBingUrlKey, fixUpBingUrl(fields.value(2)));
    // The made time is stored with six decimals, but isBingRecordUsable reads back only its
    // integer value.
    record.insert(kBingPrevTimeKey, platform::formatFixed6(now));
    return record;
}

bool isBingRecordUsable(const platform::Dictionary& record, double now)
{
    if (!isWebUrl(textOf(record, kBingUrlKey))) return false;
    // Compared as doubles: stored numbers may be anywhere in the 64-bit range, and a difference
    // of two of them need not fit it. A NaN `now` fails every comparison.
    const double start = double(platform::integerValue(textOf(record, kBingStartTimeKey)));
    const double validity = double(platform::integerValue(textOf(record, kBingTimeoutKey)));
    const double made = double(platform::integerValue(textOf(record, kBingPrevTimeKey)));
    // Example: with start 1000, validity 600, made 1200 and now 1500.7, age is 500 and held is
    // 300, so the record serves. At now 1200.5, held is 0, so a record made less than a second ago
    // is refused.
    const double age = std::trunc(now - start);
    const double held = std::trunc(now - made);
    return held < validity && age >= 1 && age <= double(kBingMaximumAge) && held >= 1;
}

bool isWebUrl(const QString& url)
{
    const qsizetype mark = url.indexOf(QLatin1String("://"));
    // Without "://" the mark is -1, and qMax makes the scheme cut empty. A mark of 0, as in
    // "://x", fails the mark > 0 test.
    const QString scheme = url.left(qMax<qsizetype>(mark, 0)).toLower();
    return mark > 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

OwnServerAnswer readOwnServerAnswer(const QString& content, double now)
{
    const QStringList fields = splitContentFields(content);
    if (fields.size() < 3) {
        if (!isWebUrl(content)) return {};
        return {content, std::nullopt};
    }
    platform::Dictionary record = makeBingRecord(fields, now);
    if (!isWebUrl(textOf(record, kBingUrlKey))) return {};
    return {textOf(record, kBingUrlKey), std::move(record)};
}

QString joinBingLines(const QString& text)
{
    // Empty lines take part too: every line is one element.
    return QString::fromUtf8(jsonList(text.split(u'\n')));
}

platform::HttpRequest buildBingRequest(const QString& url, const QString& text, const QString& from,
                                       const QString& to)
{
    const QByteArray encoded = escapeDisallowed(url) +
                               "&texts=" + QUrl::toPercentEncoding(joinBingLines(text)) +
                               "&from=" + QUrl::toPercentEncoding(jsonString(from)) +
                               "&to=" + QUrl::toPercentEncoding(jsonString(to));
    platform::HttpRequest request;
    // The assembled bytes are parsed strictly; bytes the parser rejects leave the request with an
    // invalid URL.
    request.url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return request;
}

std::optional<QString> readBingReply(const QByteArray& body)
{
    if (body.isEmpty()) return std::nullopt;
    const std::optional<QString> text = decodeStrictUtf8(body);
    if (!text) return std::nullopt;
    const qsizetype start = text->indexOf(QLatin1String("([{"));
    if (start < 0) return std::nullopt;
    // From the "[" up to two characters before the end: the list of "name([...]);".
    const QString cut = text->mid(start + 1, text->size() - start - 3);

    QJsonParseError error;
    // Anything after the closing ");" stays in the cut; a trailing line feed, for example, leaves
    // ")" after the list, and the parse then fails.
    const QJsonDocument document = QJsonDocument::fromJson(cut.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().isEmpty())
        return std::nullopt;

    QStringList pieces;
    for (const QJsonValue& item : document.array()) {
        const QJsonValue translated = item.toObject().value(QLatin1String("TranslatedText"));
        if (translated.isString()) pieces.append(translated.toString());
    }
    if (pieces.isEmpty()) return std::nullopt;
    return joinResultPieces(pieces);
}
