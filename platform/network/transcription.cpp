/*
 * Prepares recorded speech for a remote recogniser and runs the request. PCM audio can be checked
 * against dictation limits, turned into 16 kHz mono and wrapped as a WAV file; readWav parses a
 * WAV file back into PcmAudio. The endpoint comes from the platform configuration, and the request
 * is a multipart form POST. A Transcription builds its request once in the constructor and sends
 * it on start() through UrlConnection, with itself receiving the callbacks. It collects the status
 * and body, then emits recognized with the text or failed with a message; cancel, also run by the
 * destructor, stops a connection in flight.
 */
#include "platform/network/transcription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtEndian>

#include "platform/core/configuration.h"
#include "platform/core/console.h"

namespace platform {

namespace {

// Writes the lowest byte first whatever the host's byte order, as the WAV header needs; putLe16
// does the same with two bytes.
void putLe32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putLe16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// A fixed prefix plus 16 random hex digits, 28 bytes in all, so the boundary is unlikely to occur
// inside the audio bytes.
QByteArray randomBoundary()
{
    QByteArray boundary = "----parlance";
    for (int i = 0; i < 16; ++i)
        boundary += "0123456789abcdef"[QRandomGenerator::global()->bounded(16)];
    return boundary;
}

}  // namespace

// Writes the 44-byte header of 16-bit PCM, then the samples as they are. For one second of 16 kHz
// mono (32000 bytes), the RIFF size is 32036, the byte rate 32000 and the block size 2.
QByteArray wavFile(const PcmAudio& audio)
{
    QByteArray out;
    const quint32 dataSize = quint32(audio.samples.size());
    out += "RIFF";
    putLe32(out, 36 + dataSize);
    out += "WAVEfmt ";
    putLe32(out, 16);
    putLe16(out, 1);  // PCM
    putLe16(out, quint16(audio.channels));
    putLe32(out, quint32(audio.sampleRate));
    putLe32(out, quint32(audio.sampleRate * audio.channels * 2));
    putLe16(out, quint16(audio.channels * 2));
    putLe16(out, 16);
    out += "data";
    putLe32(out, dataSize);
    out += audio.samples;
    return out;
}

// Walks the chunks after the 12-byte RIFF header and stops at the first data chunk that follows a
// format chunk. `error` may be null, and `audio` is written only on success.
bool readWav(const QByteArray& file, PcmAudio* audio, QString* error)
{
    const auto fail = [error](const char* why) {
        if (error) *error = QString::fromLatin1(why);
        return false;
    };
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return fail("not a WAV file");
    qsizetype pos = 12;
    bool haveFormat = false;
    PcmAudio result;
    while (pos + 8 <= file.size()) {
        const QByteArray id = file.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + pos + 4);
        const qsizetype body = pos + 8;
        // Writers that stream leave the size unknown (0 or all ones) on the last chunk.
        const qsizetype available = file.size() - body;
        // The size is clipped to the bytes present: a size of 0xFFFFFFFF with 1000 bytes left
        // reads as 1000.
        const qsizetype length = qMin<qint64>(qint64(size), available);
        if (id == "fmt ") {
            if (length < 16) return fail("WAV format chunk too short");
            const char* f = file.constData() + body;
            // Format tag 1 (plain PCM) and 0xFFFE (extensible) are accepted; bits per sample sit
            // at offset 14.
            if (qFromLittleEndian<quint16>(f) != 1 && qFromLittleEndian<quint16>(f) != 0xFFFE)
                return fail("WAV file is not PCM");
            result.channels = qFromLittleEndian<quint16>(f + 2);
            result.sampleRate = int(qFromLittleEndian<quint32>(f + 4));
            if (qFromLittleEndian<quint16>(f + 14) != 16) return fail("WAV file is not 16-bit");
            if (result.channels < 1 || result.sampleRate < 1) return fail("WAV format is invalid");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return fail("WAV data before its format");
            const qsizetype frameBytes = 2 * result.channels;
            // Drops a trailing partial frame: for stereo, frames are 4 bytes, so 1001 bytes keep
            // 1000.
            result.samples = file.mid(body, length - length % frameBytes);
            *audio = result;
            return true;
        }
        // Chunks are padded to an even length, so a 7-byte chunk puts the next one at body + 8.
        pos = body + length + (length & 1);
    }
    return fail("WAV file has no audio");
}

// Unlike readWav, `error` must not be null. Sample rate, channel count and duration are checked in
// that order, and the first failure is reported.
bool isDictationAudio(const PcmAudio& audio, QString* error)
{
    if (audio.sampleRate < kMinDictationRate || audio.sampleRate > kMaxDictationRate) {
        *error = QStringLiteral("its sample rate of %1 Hz is outside %2 to %3 Hz")
                     .arg(audio.sampleRate)
                     .arg(kMinDictationRate)
                     .arg(kMaxDictationRate);
        return false;
    }
    if (audio.channels < 1 || audio.channels > kMaxDictationChannels) {
        *error = QStringLiteral("it has %1 channels; at most %2 are taken")
                     .arg(audio.channels)
                     .arg(kMaxDictationChannels);
        return false;
    }
    if (audio.frameCount() > qint64(audio.sampleRate) * kMaxDictationSeconds) {
        *error = QStringLiteral("it is longer than %1 seconds").arg(kMaxDictationSeconds);
        return false;
    }
    return true;
}

// Averages the channels into one and resamples by linear interpolation between neighbouring input
// frames. At 44100 Hz, one second gives 16000 output frames with a step of 2.75625, so output 1
// lies three quarters of the way from input frame 2 to frame 3.
PcmAudio toSpeechFormat(const PcmAudio& audio)
{
    constexpr int kRate = 16000;
    if (audio.channels == 1 && audio.sampleRate == kRate) return audio;
    PcmAudio out{{}, kRate, 1};
    const qint64 frames = audio.frameCount();
    // Empty or malformed input gives empty 16 kHz mono audio.
    if (frames == 0 || audio.channels < 1 || audio.sampleRate < 1) return out;
    const auto* in = reinterpret_cast<const qint16*>(audio.samples.constData());
    const auto mono = [&](qint64 frame) {
        int sum = 0;
        for (int c = 0; c < audio.channels; ++c)
            sum += qFromLittleEndian(in[frame * audio.channels + c]);
        return double(sum) / audio.channels;
    };
    // Integer division rounds down, so a fraction of an output frame is dropped.
    const qint64 outFrames = frames * kRate / audio.sampleRate;
    out.samples.resize(outFrames * 2);
    auto* o = reinterpret_cast<qint16*>(out.samples.data());
    const double step = double(audio.sampleRate) / kRate;
    for (qint64 i = 0; i < outFrames; ++i) {
        const double at = i * step;
        const qint64 a = qMin<qint64>(qint64(at), frames - 1);
        // At the last input frame both neighbours are that frame, so the end repeats it rather
        // than reading past the buffer.
        const qint64 b = qMin<qint64>(a + 1, frames - 1);
        const double v = mono(a) + (mono(b) - mono(a)) * (at - double(a));
        o[i] = qToLittleEndian(qint16(qBound(-32768.0, v, 32767.0)));
    }
    return out;
}

TranscriptionEndpoint TranscriptionEndpoint::configured()
{
    const Configuration& config = Configuration::forPlatform();
    TranscriptionEndpoint endpoint;
    endpoint.apiKey = config.value(config::TranscriptionApiKey);
    endpoint.model = config.value(config::TranscriptionModel);
    const QString host = config.value(config::TranscriptionHost).trimmed();
    if (host.isEmpty()) return endpoint;
    QUrl url;
    QString authority = host;
    url.setScheme(QStringLiteral("http"));
    for (const char* scheme : {"http", "https"}) {
        const QString prefix = QLatin1String(scheme) + QStringLiteral("://");
        if (host.startsWith(prefix, Qt::CaseInsensitive)) {
            url.setScheme(QLatin1String(scheme));
            authority = host.mid(prefix.size());
            if (authority.endsWith(u'/')) authority.chop(1);
        }
    }
    // The configured host names a server, never a path or query of its own.
    url.setAuthority(authority, QUrl::StrictMode);
    // A host such as "speech.local/v1" keeps the '/' in its authority and is refused, leaving the
    // URL empty.
    if (!url.isValid() || url.host().isEmpty() || authority.contains(u'/') ||
        authority.contains(u'?') || authority.contains(u'#'))
        return endpoint;
    QString path = config.value(config::TranscriptionPath);
    // An empty configured path becomes "/".
    if (!path.startsWith(u'/')) path.prepend(u'/');
    url.setPath(path, QUrl::StrictMode);
    if (url.isValid()) endpoint.url = url;
    return endpoint;
}

// The body holds the fields model (sent even when empty), language (only when given) and
// response_format, then the WAV as a file part, then the closing delimiter. The boundary comes in
// as an argument, so the same inputs always build the same request. The key is added as a bearer
// token only when it is non-empty and keyMayGo() allows it.
HttpRequest buildTranscriptionRequest(const TranscriptionEndpoint& endpoint,
                                      const QString& language, const QByteArray& wav,
                                      const QByteArray& boundary)
{
    HttpRequest request;
    request.method = "POST";
    request.url = endpoint.url;
    using Header = QPair<QByteArray, QByteArray>;
    request.headers.append(Header("Content-Type", "multipart/form-data; boundary=" + boundary));
    request.headers.append(Header("Accept", "application/json"));
    if (!endpoint.apiKey.isEmpty() && endpoint.keyMayGo())
        request.headers.append(Header("Authorization", "Bearer " + endpoint.apiKey.toUtf8()));
    const QByteArray dash = "--" + boundary + "\r\n";
    const auto field = [&](const char* name, const QString& value) {
        request.body += dash;
        request.body += QByteArray("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n";
        request.body += value.toUtf8() + "\r\n";
    };
    field("model", endpoint.model);
    if (!language.isEmpty()) field("language", language);
    field("response_format", QStringLiteral("json"));
    request.body += dash;
    request.body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n";
    request.body += "Content-Type: audio/wav\r\n\r\n";
    request.body += wav;
    request.body += "\r\n--" + boundary + "--\r\n";
    return request;
}

// `text` and `error` must not be null. A string "text" wins, even an empty one. Otherwise "error"
// is read as an object's "message" or as a plain string, and a generic message is used when
// neither gives text.
bool readTranscriptionReply(const QByteArray& body, QString* text, QString* error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("The speech recogniser's reply could not be read.");
        return false;
    }
    const QJsonObject object = doc.object();
    const QJsonValue value = object.value(QStringLiteral("text"));
    if (value.isString()) {
        *text = value.toString();
        return true;
    }
    const QJsonValue problem = object.value(QStringLiteral("error"));
    const QString message = problem.isObject()
                                ? problem.toObject().value(QStringLiteral("message")).toString()
                                : problem.toString();
    *error = message.isEmpty()
                 ? QStringLiteral("The speech recogniser's reply holds no text.")
                 : QStringLiteral("The speech recogniser refused the recording: %1").arg(message);
    return false;
}

// The audio is wrapped in its own format, not converted; a timeout of zero or less means the
// configured request timeout, read in start().
Transcription::Transcription(const TranscriptionEndpoint& endpoint, const QString& language,
                             const PcmAudio& audio, int timeoutMs, QObject* parent)
    : QObject(parent),
      mRequest(buildTranscriptionRequest(endpoint, language, wavFile(audio), randomBoundary())),
      mTimeoutMs(timeoutMs)
{
}

Transcription::~Transcription()
{
    // Stops any connection still running before this object goes away.
    cancel();
}

void Transcription::start()
{
    const int timeout =
        mTimeoutMs > 0 ? mTimeoutMs : Configuration::forPlatform().value(config::RequestTimeoutMs);
    mConnection = UrlConnection::start(mRequest, this, timeout);
}

void Transcription::cancel()
{
    if (mConnection) mConnection->cancel();
    // Cleared, so a second cancel or the destructor does nothing.
    mConnection = nullptr;
}

void Transcription::didReceiveResponse(UrlConnection*, const UrlResponse& response)
{
    mStatus = response.statusCode;
    // Each response resets the body, so only the last response's body is parsed.
    mBody.clear();
}

void Transcription::didReceiveData(UrlConnection*, const QByteArray& data)
{
    mBody += data;
}

void Transcription::connectionDidFinishLoading(UrlConnection*)
{
    // The connection is over, so a later cancel must not touch it.
    mConnection = nullptr;
    QString text;
    QString error;
    // A status outside 200 to 299 fails without reading the body: a 401 reports "status 401".
    if (mStatus < 200 || mStatus > 299)
        error = QStringLiteral("The speech recogniser answered with status %1.").arg(mStatus);
    else if (readTranscriptionReply(mBody, &text, &error)) {
        emit recognized(text);
        return;
    }
    CONSOLE << "transcription failed:" << error;
    emit failed(error);
}

void Transcription::didFailWithError(UrlConnection*, const QString& error)
{
    mConnection = nullptr;
    CONSOLE << "transcription failed:" << error;
    // The connection's reason is logged as it is and wrapped for the user.
    emit failed(QStringLiteral("The speech recogniser could not be reached (%1).").arg(error));
}

}  // namespace platform
