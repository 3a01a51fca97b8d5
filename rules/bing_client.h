#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/network/http_request.h"
#include "platform/storage/dictionary.h"

// The Bing road: the request URL handed out by the app's own server (its "Content" header and
// the cached BingRecord), the translation request built on that URL, and the reading of the
// service's JSONP reply.

// The keys of the BingRecord dictionary.
inline const QString kBingStartTimeKey = QStringLiteral("BingStartTime");
inline const QString kBingTimeoutKey = QStringLiteral("BingTimeout");
inline const QString kBingUrlKey = QStringLiteral("BingURL");
inline const QString kBingPrevTimeKey = QStringLiteral("kBingPrevTime");

// The longest a cached URL serves after the server's start time, in whole seconds.
constexpr qint64 kBingMaximumAge = 50399;

// The server's URL with "appId=%22", then "%22&options", then "&options=%7B%7D&" replaced
// (every occurrence, in that order) by appId=", "&options and &options={}&.
QString fixUpBingUrl(QString url);

// The fields of the server's "Content" header, split at every "+=+"; empty fields are kept, so
// there is always at least one.
QStringList splitContentFields(const QString& content);

// The BingRecord made from a server answer of three or more fields at local time `now` (seconds
// since 1970): start time and validity as given, the URL fixed up, and `now` with six decimals
// and a point whatever the locale. Missing fields count as empty texts.
platform::Dictionary makeBingRecord(const QStringList& fields, double now);

// Whether the cached record may serve a translation at `now`: with start, validity and made read
// as integer values of their texts (0 when missing or not a number), age = now - start and
// held = now - made cut toward zero to whole seconds, it serves when held < validity,
// 1 <= age <= kBingMaximumAge and held >= 1, and only while its URL is an http or https URL.
bool isBingRecordUsable(const platform::Dictionary& record, double now);

// What the answer of the app's own server means for one Bing translation.
struct OwnServerAnswer {
    // The URL the translation request is built on.
    QString url;
    // The record to cache in place of the old one; nothing when the answer has fewer than three
    // fields (the whole header is then taken as the URL and the cache is left as it is).
    std::optional<platform::Dictionary> record;
};
// An answer whose URL is not an http or https URL gives an empty URL and no record: a URL from
// the server never reads a local file.
OwnServerAnswer readOwnServerAnswer(const QString& content, double now);
// Whether `url` starts with "http://" or "https://" (in any case).
bool isWebUrl(const QString& url);

// The texts value of the translation request before it is percent-encoded: a JSON list with
// one JSON string per line of the text (split at line feeds; empty lines take part), e.g.
// ["Hello","World"].
QString joinBingLines(const QString& text);

// GET <url>&texts=<lines>&from="<from>"&to="<to>". The server's URL is used as the fix-ups left
// it, only the characters that may not stand in a URL escaped (a valid %XX escape in it stays as
// it is, a "%" that starts none becomes %25). The three added values, quotes and brackets
// included, are percent-encoded as UTF-8 down to the unreserved characters, so nothing in the
// text can end its value. Codes go out as the app spells them.
platform::HttpRequest buildBingRequest(const QString& url, const QString& text, const QString& from,
                                       const QString& to);

// The translation in a JSONP reply body, or nothing when it is unusable: empty, not UTF-8, no
// "([{" in it, or the cut from its "[" up to two characters before the end is not a non-empty
// JSON list. The "TranslatedText" texts of the items are joined in order (see
// joinResultPieces); items that are not objects or have no such text are skipped, and a list in
// which no item has one is unusable.
std::optional<QString> readBingReply(const QByteArray& body);
