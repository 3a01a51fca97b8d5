/*
 * Builds the signed Baidu translation request and reads its reply. buildBaiduRequest signs appId,
 * text, salt and secret key with md5. It percent-encodes each query value through
 * URLEncodeStringFromString and sets the query on the URL that serviceUrl makes from the host.
 * readBaiduReply gathers the "dst" strings of "trans_result" and joins them with joinResultPieces.
 * URLDecodedString reverses the encoding: hexDigit reads each escape digit, and decodeStrictUtf8
 * refuses bytes that are not valid UTF-8.
 */
#include "baidu_client.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include "rules/language_tables.h"
#include "rules/reply_text.h"
#include "rules/service_url.h"

namespace {

// Gives 0-15 for a hexadecimal digit of either case and -1 for anything else, which the caller
// treats as a broken escape.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

QString URLEncodeStringFromString(const QString& text)
{
    // QUrl's unreserved set is exactly the ASCII letters, digits and - . _ ~.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

std::optional<QString> URLDecodedString(const QString& text)
{
    // Decoding the whole text as bytes is the same as decoding each run of escapes: bytes that
    // were not escaped are whole UTF-8 characters and can neither finish nor start a sequence
    // that the escapes left open.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text.at(i) != u'%') {
            qsizetype end = text.indexOf(u'%', i);
            if (end < 0) end = text.size();
            bytes += QStringView(text).mid(i, end - i).toUtf8();
            i = end;
            continue;
        }
        // A "%" needs two more characters after it. In "ab%4" the "%" sits at index 2 and 2 + 2 >=
        // 4, so the text is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text.at(i + 1).unicode());
        const int low = hexDigit(text.at(i + 2).unicode());
        if (high < 0 || low < 0) return std::nullopt;
        // Two digits make one byte, so "%C3%A9" adds two separate bytes, and the strict decode at
        // the end reads them together.
        bytes += char(high * 16 + low);
        i += 3;
    }
    return decodeStrictUtf8(bytes);
}

QString md5(const QString& text)
{
    // Only the part before the first NUL is hashed; with no NUL the index is -1 and the whole text
    // is hashed.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QByteArray bytes = (nul < 0 ? QStringView(text) : QStringView(text).left(nul)).toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

platform::HttpRequest buildBaiduRequest(const QString& host, const QString& appId,
                                        const QString& secretKey, const QString& text,
                                        const QString& from, const QString& to, qint64 salt)
{
    const QString saltText = QString::number(salt);
    // The upper-case digest is lowered again, so the signature goes out as 32 lower-case hex
    // digits. The salt enters it as the same decimal text the query carries.
    const QString sign = md5(appId + text + saltText + secretKey).toLower();
    const QString query = QStringLiteral("q=") + URLEncodeStringFromString(text) +
                          QStringLiteral("&from=") +
                          URLEncodeStringFromString(baiduWireCode(from)) + QStringLiteral("&to=") +
                          URLEncodeStringFromString(baiduWireCode(to)) + QStringLiteral("&appid=") +
                          URLEncodeStringFromString(appId) + QStringLiteral("&salt=") + saltText +
                          QStringLiteral("&sign=") + sign;

    platform::HttpRequest request;
    request.url = serviceUrl(host, QStringLiteral("/api/trans/vip/translate"));
    // When serviceUrl cannot make a valid URL from the host, the request keeps that invalid URL
    // and gets no query.
    if (request.url.isValid()) request.url.setQuery(query, QUrl::StrictMode);
    return request;
}

std::optional<QString> readBaiduReply(const QByteArray& body)
{
    if (body.isEmpty()) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue list = document.object().value(QLatin1String("trans_result"));
    if (!list.isArray() || list.toArray().isEmpty()) return std::nullopt;

    QStringList pieces;
    for (const QJsonValue& item : list.toArray()) {
        const QJsonValue dst = item.toObject().value(QLatin1String("dst"));
        if (dst.isString()) pieces.append(dst.toString());
    }
    if (pieces.isEmpty()) return std::nullopt;
    return joinResultPieces(pieces);
}
