#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "platform/network/http_request.h"
#include "platform/network/url_connection.h"

namespace platform {

// 16-bit PCM audio: what the recorder captures and what a WAV file holds.
struct PcmAudio {
    QByteArray samples;  // signed 16-bit, little-endian, channels interleaved
    int sampleRate = 0;
    int channels = 0;

    bool isEmpty() const { return samples.isEmpty(); }
    qint64 frameCount() const { return channels > 0 ? samples.size() / (2 * channels) : 0; }
};

// A RIFF/WAVE file of 16-bit PCM around `audio`.
QByteArray wavFile(const PcmAudio& audio);
// Reads a RIFF/WAVE file of 16-bit PCM; false (with `error`) for anything else.
bool readWav(const QByteArray& file, PcmAudio* audio, QString* error);
// What a dictation takes: sample rates from 8 to 192 kHz, at most 8 channels and at most
// kMaxDictationSeconds of sound. A longer dictation stops taking sound at that length.
constexpr int kMinDictationRate = 8000;
constexpr int kMaxDictationRate = 192000;
constexpr int kMaxDictationChannels = 8;
constexpr int kMaxDictationSeconds = 60;
// False, with a message for the user, for audio a dictation does not take.
bool isDictationAudio(const PcmAudio& audio, QString* error);
// The audio as 16 kHz mono: channels averaged, rate converted by linear interpolation.
PcmAudio toSpeechFormat(const PcmAudio& audio);

// Where a transcription goes and how, from the configuration.
struct TranscriptionEndpoint {
    QUrl url;        // invalid when no recogniser is set up
    QString apiKey;  // sent as a bearer token when set; never logged
    QString model;

    bool isSet() const { return url.isValid(); }
    // Whether the key may go to the URL (see mayCarryCredential); true without a key. A request
    // built for an endpoint that fails this carries no key.
    bool keyMayGo() const { return apiKey.isEmpty() || mayCarryCredential(url); }
    // From the configured TranscriptionHost ("host", "host:port", or "http(s)://host[:port]"),
    // TranscriptionPath, TranscriptionApiKey and TranscriptionModel.
    static TranscriptionEndpoint configured();
};

// The widely used transcription protocol: a multipart/form-data POST with the audio file as
// "file" ("audio.wav") and the fields "model" and "language".
HttpRequest buildTranscriptionRequest(const TranscriptionEndpoint& endpoint,
                                      const QString& language, const QByteArray& wav,
                                      const QByteArray& boundary);
// The "text" of a JSON reply. False, with `error`, for a reply that is not a JSON object with a
// string "text" (an "error" object's message is taken over when there is one).
bool readTranscriptionReply(const QByteArray& body, QString* text, QString* error);

// One transcription in flight. Emits exactly one of `recognized` or `failed`, unless cancelled.
// A reply not complete within `timeoutMs` (above 0; else the configured request time-out) fails.
class Transcription final : public QObject, private UrlConnectionDelegate {
    Q_OBJECT
public:
    Transcription(const TranscriptionEndpoint& endpoint, const QString& language,
                  const PcmAudio& audio, int timeoutMs = 0, QObject* parent = nullptr);
    ~Transcription() override;
    void start();
    void cancel();

signals:
    void recognized(const QString& text);
    void failed(const QString& error);

private:
    void didReceiveResponse(UrlConnection*, const UrlResponse& response) override;
    void didReceiveData(UrlConnection*, const QByteArray& data) override;
    void connectionDidFinishLoading(UrlConnection*) override;
    void didFailWithError(UrlConnection*, const QString& error) override;

    HttpRequest mRequest;
    int mTimeoutMs = 0;
    QPointer<UrlConnection> mConnection;
    QByteArray mBody;
    int mStatus = 0;
};

}  // namespace platform
