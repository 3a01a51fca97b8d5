#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "platform/network/http_request.h"

// The dictation rules of the main screen, free of widgets: which recogniser serves a source
// code and with which settings, how a dialog result becomes text, and the speech request of the
// play button.

enum class VoiceRecognizer { None, Dialog, Second };

struct VoiceRoute {
    VoiceRecognizer recognizer = VoiceRecognizer::None;
    QString language;  // dialog: the "language" setting
    QString accent;    // dialog: the "accent" setting; empty leaves the accent as it was
    QString locale;    // second recogniser: its locale

    friend bool operator==(const VoiceRoute&, const VoiceRoute&) = default;
};

// The second recogniser listens for at most this long.
constexpr double kSecondRecognizerTimeoutSeconds = 10.0;

// The speech clients' time-out, handed to the speech service at launch ("timeout=" of its init
// text) and to both recognisers for their recognition requests.
constexpr int kSpeechClientTimeoutMs = 20'000;

// The route for a stored source code; codes outside the voice table get None.
VoiceRoute voiceRouteFor(const QString& sourceCode);

// The text of a dialog result: the keys of the first dictionary joined with nothing between
// them, in the order the dictionary yields them; empty for an empty list.
QString joinResultKeys(const QList<QVariantMap>& results);

// The play button's speech request: GET "/v2/http.svc/speak" on `authority` with the query keys
// appId, language, format, options, text in this order. Invalid URL when `authority` is not a
// usable host, or when a token would go over plain http to another machine (see
// platform::mayCarryCredential).
platform::HttpRequest buildSpeakRequest(const QString& authority, const QString& token,
                                        const QString& language, const QString& text);
