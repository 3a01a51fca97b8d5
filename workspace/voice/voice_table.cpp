/*
 * Maps a stored source code to a recogniser and its settings, turns a dialog result into text, and
 * builds the play button's speech request. The three functions share no state. voiceRouteFor scans
 * a fixed table in order and returns the first row whose code matches exactly.
 */
#include "voice_table.h"

#include <QUrl>

#include "rules/service_url.h"

VoiceRoute voiceRouteFor(const QString& sourceCode)
{
    struct Row {
        const char* code;
        VoiceRecognizer recognizer;
        const char* language;
        const char* accent;
        const char* locale;
    };
    // Dialog rows fill only language and accent, and Second rows fill only locale. "zh-CHS" and
    // "yue" share the language zh_cn and differ only by accent. If a code appeared twice, only its
    // first row would ever be used.
    static const Row rows[] = {
        {"zh-CHS", VoiceRecognizer::Dialog, "zh_cn", "mandarin", ""},
        {"en", VoiceRecognizer::Dialog, "en_us", "", ""},
        {"yue", VoiceRecognizer::Dialog, "zh_cn", "cantonese", ""},
        {"fr", VoiceRecognizer::Second, "", "", "fr-FR"},
        {"de", VoiceRecognizer::Second, "", "", "de-DE"},
        {"ko", VoiceRecognizer::Second, "", "", "ko-KR"},
        {"ja", VoiceRecognizer::Second, "", "", "ja-JP"},
        {"ru", VoiceRecognizer::Second, "", "", "ru-RU"},
        {"es", VoiceRecognizer::Second, "", "", "es-ES"},
        {"pt", VoiceRecognizer::Second, "", "", "pt-PT"},
        {"it", VoiceRecognizer::Second, "", "", "it-IT"},
        {"zh-CHT", VoiceRecognizer::Second, "", "", "zh-TW"},
        {"da", VoiceRecognizer::Second, "", "", "da-DK"},
        {"nl", VoiceRecognizer::Second, "", "", "nl-NL"},
        {"sv", VoiceRecognizer::Second, "", "", "sv-SE"},
    };
    for (const Row& row : rows) {
        // The comparison is exact and case-sensitive, so "EN" finds no row and gets None.
        if (sourceCode != QLatin1String(row.code)) continue;
        return VoiceRoute{row.recognizer, QLatin1String(row.language), QLatin1String(row.accent),
                          QLatin1String(row.locale)};
    }
    // A default VoiceRoute has recogniser None and empty strings, so doFromSound does nothing with
    // it.
    return {};
}

QString joinResultKeys(const QList<QVariantMap>& results)
{
    if (results.isEmpty()) return {};
    QString text;
    // QVariantMap keys come out in ascending order, and values are ignored, so {"b":1,"a":2} gives
    // "ab". Maps after the first are never read.
    for (const QString& key : results.first().keys()) text += key;
    return text;
}

platform::HttpRequest buildSpeakRequest(const QString& authority, const QString& token,
                                        const QString& language, const QString& text)
{
    platform::HttpRequest request;
    QUrl url = serviceUrl(authority, QStringLiteral("/v2/http.svc/speak"));
    // The request goes back with its URL left unset, and the caller treats that as "speak
    // locally".
    if (!url.isValid()) return request;
    // An empty token skips the credential check, since there is nothing to protect.
    if (!token.isEmpty() && !platform::mayCarryCredential(url)) return request;
    const auto pair = [](const char* key, const QString& value) {
        // "*" stays as it is: it ends the service token and is allowed in a query.
        return QByteArray(key) + '=' + QUrl::toPercentEncoding(value, "*");
    };
    // The key order is fixed. Each value is percent-encoded on its own, so a text of "a b" is sent
    // as "text=a%20b" and a "&" inside the text cannot split the query.
    const QByteArray query = pair("appId", token) + '&' + pair("language", language) + '&' +
                             pair("format", QStringLiteral("audio/mp3")) + '&' +
                             pair("options", QStringLiteral("MinSize|male")) + '&' +
                             pair("text", text);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    request.url = url;
    return request;
}
