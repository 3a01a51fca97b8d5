#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/network/http_request.h"

// The signed Baidu translation request, its text helpers and the rule that reads its reply.

// Every character but the ASCII letters, digits and - _ . ~ as the %XX escapes (upper-case hex)
// of its UTF-8 bytes.
QString URLEncodeStringFromString(const QString& text);

// The text with every %XX escape replaced, the escaped bytes read as UTF-8; nothing when a "%"
// is not followed by two hexadecimal digits or the bytes are not valid UTF-8.
std::optional<QString> URLDecodedString(const QString& text);

// The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits. A text holding
// a NUL character is digested only up to it.
QString md5(const QString& text);

// GET http://<host>/api/trans/vip/translate?q=&from=&to=&appid=&salt=&sign= in this order. The
// text goes out as typed (a "%" in it is just a percent sign); sign is the lower-case md5 of
// appId + text + salt + secretKey. Every value is percent-encoded, so no configured value can
// add to or change the query; codes are spelled as Baidu spells them. `host` is an authority as
// serviceUrl takes it.
platform::HttpRequest buildBaiduRequest(const QString& host, const QString& appId,
                                        const QString& secretKey, const QString& text,
                                        const QString& from, const QString& to, qint64 salt);

// The translation in a reply body, or nothing when it is unusable: not a JSON object, or its
// "trans_result" is not a non-empty list. The "dst" texts of the list's items are joined in
// order (see joinResultPieces); items that are not objects or have no "dst" text are skipped,
// and a list in which no item has one is unusable.
std::optional<QString> readBaiduReply(const QByteArray& body);
