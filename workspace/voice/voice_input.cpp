/*
 * Handles the main screen's dictation and spoken playback. doFromSound picks one of two
 * recognisers from the stored source language. Their callbacks pass non-empty text on through
 * report, and the dialog's results and errors remove its recording file. doPlayTextSound asks the
 * configured speech host for an audio clip, gathers the body in mClip and hands it to the decoder,
 * whose samples the synthesiser plays; a failure at any of these steps speaks the same text with
 * the local synthesiser instead. makeRecognizers must run before doFromSound, or dictation does
 * nothing.
 */
#include "voice_input.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/widgets/view.h"
#include "rules/app_config.h"
#include "rules/service_url.h"
#include "store/common_action_class.h"
#include "voice_table.h"

namespace {
// The free-form type the second recogniser is given: dictation.
constexpr int kFreeFormDictation = 3;
}  // namespace

VoiceInput::VoiceInput(CommonActionClass& store, const platform::Configuration& config,
                       platform::SpeechSynthesizer& synthesizer, QString documentsDirectory,
                       QObject* parent)
    : QObject(parent),
      mStore(store),
      mConfig(config),
      mSynthesizer(synthesizer),
      mDocuments(std::move(documentsDirectory))
{
    // Decoded samples go straight to the synthesiser with their own rate and channel count; a clip
    // the decoder rejects falls back to local speech, using the text and language kept by
    // doPlayTextSound.
    connect(&mDecoder, &platform::AudioClipDecoder::decoded, this,
            [this](const platform::PcmAudio& audio) {
                mSynthesizer.playSamples(audio.samples, audio.sampleRate, audio.channels);
            });
    connect(&mDecoder, &platform::AudioClipDecoder::failed, this, [this](const QString& why) {
        CONSOLE << "speech clip not playable:" << why;
        speakLocally();
    });
}

VoiceInput::~VoiceInput()
{
    cancelSpeechRequest();
}

void VoiceInput::initSpeechLib()
{
    mSynthesizer.setDelegate(this);
    mSynthesizer.setParameter(QStringLiteral("xiaoyan"), QStringLiteral("voice_name"));
}

void VoiceInput::makeRecognizers(QWidget* host)
{
    // Without a host, the dialog is centred on a default-constructed point.
    const QPointF centre = host ? platform::view::pointBounds(host).center() : QPointF();
    mDialog = std::make_unique<platform::RecognizerDialog>(centre, host);
    mDialog->setDelegate(this);
    mDialog->setParameter(QStringLiteral("iat"), QStringLiteral("domain"));
    mDialog->setParameter(QStringLiteral("plain"), QStringLiteral("result_type"));
    mDialog->setParameter(QStringLiteral("0"), QStringLiteral("asr_ptt"));
    mDialog->setRecognitionTimeoutMs(kSpeechClientTimeoutMs);

    mSecond = std::make_unique<platform::SpeechRecognizer>();
    mSecond->setFreeFormType(kFreeFormDictation);
    mSecond->setDelegate(this);
    mSecond->setRecognitionTimeoutMs(kSpeechClientTimeoutMs);
}

void VoiceInput::doFromSound()
{
    // voiceRouteFor maps the stored source code to a recogniser and its language; a None route, or
    // a recogniser that has not been made, leaves the call doing nothing.
    const VoiceRoute route = voiceRouteFor(mStore.getFromLanguage());
    switch (route.recognizer) {
    case VoiceRecognizer::Dialog:
        if (!mDialog) return;
        mDialog->setParameter(route.language, QStringLiteral("language"));
        // The accent is passed only when the route names one.
        if (!route.accent.isEmpty()) mDialog->setParameter(route.accent, QStringLiteral("accent"));
        mDialog->start();
        break;
    case VoiceRecognizer::Second: {
        if (!mSecond) return;
        mSecond->setLocale(route.locale);
        QString error;  // the popup shows it; the screen shows nothing
        mSecond->listenAndRecognizeWithTimeout(kSecondRecognizerTimeoutSeconds, &error);
        break;
    }
    case VoiceRecognizer::None:
        break;
    }
}

void VoiceInput::report(const QString& text)
{
    // Empty text is dropped, so textRecognized never carries an empty string.
    if (!text.isEmpty()) emit textRecognized(text);
}

void VoiceInput::onResults(const QList<QVariantMap>& results, bool /*isLast*/)
{
    // isLast is ignored: each batch is joined and reported as it comes, and the recording file is
    // removed after each one.
    report(joinResultKeys(results));
    clearSpeechFiles();
}

void VoiceInput::onError(const platform::SpeechError& /*error*/)
{
    clearSpeechFiles();
}

void VoiceInput::didFinishRecognition(platform::SpeechRecognizer* /*recognizer*/,
                                      const platform::RecognitionResult& result)
{
    report(result.recognitionText);
}

// A failure of the second recogniser reports nothing to the screen.
void VoiceInput::didFailRecognition(platform::SpeechRecognizer* /*recognizer*/,
                                    const platform::SpeechError& /*error*/)
{
}

void VoiceInput::onCompleted(const platform::SpeechError& error)
{
    CONSOLE << QStringLiteral("onCompleted error=%1").arg(error.errorCode);
}

QString VoiceInput::recordingFilePath() const
{
    return QDir(mDocuments).filePath(QStringLiteral("record.pcm"));
}

void VoiceInput::clearSpeechFiles()
{
    const QString path = recordingFilePath();
    if (QFile::exists(path)) QFile::remove(path);  // a failed removal is ignored
}

void VoiceInput::doPlayTextSound(const QString& resultText, const QString& targetCode)
{
    // An empty text leaves the stored text, the request in flight and the decoder untouched.
    if (resultText.isEmpty()) return;
    mSpeakText = resultText;
    mSpeakLanguage = targetCode;
    // Any clip still decoding is stopped first, so the new request's sound replaces it.
    mDecoder.cancel();
    const QString host = mConfig.value(app_config::TextToSpeechHost).trimmed();
    const platform::HttpRequest request =
        host.isEmpty() ? platform::HttpRequest{}
                       : buildSpeakRequest(host, mConfig.value(app_config::TextToSpeechToken),
                                           targetCode, resultText);
    // With no host the request is empty and its URL invalid. The console note appears only when
    // the host and token are both set and the host alone makes a valid service URL; in every
    // invalid case the text is spoken locally.
    if (!request.url.isValid()) {
        if (!host.isEmpty() && !mConfig.value(app_config::TextToSpeechToken).isEmpty() &&
            serviceUrl(host, QString()).isValid())
            CONSOLE << "TextToSpeechToken is sent only over https or to this machine; set"
                    << "TextToSpeechHost to an https:// address. The result is spoken here.";
        // Clearing the field makes events of any earlier request ignored from now on.
        mSpeakConn = nullptr;
        speakLocally();
        return;
    }
    // The buffer and status are reset before the new request starts.
    mClip.clear();
    mClipStatus = 0;
    // A spoken clip is far longer than any translation's text, so it gets a bound of its own.
    constexpr qint64 kMaxClipBytes = 8 * 1024 * 1024;
    const int timeout = mConfig.value(platform::config::RequestTimeoutMs);
    mSpeakConn = platform::UrlConnection::start(request, this, timeout, kMaxClipBytes);
}

void VoiceInput::cancelSpeechRequest()
{
    if (mSpeakConn) mSpeakConn->cancel();
    // Cleared after the cancel, so a late event of the cancelled connection fails the match and
    // brings no fallback speech.
    mSpeakConn = nullptr;
    mDecoder.cancel();
}

void VoiceInput::speakLocally()
{
    mSynthesizer.startSpeaking(mSpeakText, mSpeakLanguage);
}

void VoiceInput::didReceiveResponse(platform::UrlConnection* connection,
                                    const platform::UrlResponse& response)
{
    if (connection != mSpeakConn) return;
    mClipStatus = response.statusCode;
    // A new head discards any body gathered before it, so only the last response's bytes are
    // decoded.
    mClip.clear();
}

void VoiceInput::didReceiveData(platform::UrlConnection* connection, const QByteArray& data)
{
    if (connection == mSpeakConn) mClip += data;
}

void VoiceInput::connectionDidFinishLoading(platform::UrlConnection* connection)
{
    if (connection != mSpeakConn) return;
    // Cleared first, so any later event of this connection is ignored.
    mSpeakConn = nullptr;
    // A status outside 200-299 or an empty body is spoken locally; a 404 error page, for example,
    // never reaches the decoder.
    if (mClipStatus < 200 || mClipStatus > 299 || mClip.isEmpty()) {
        CONSOLE << "speech request answered with status" << mClipStatus;
        speakLocally();
        return;
    }
    mDecoder.decode(mClip);
}

void VoiceInput::didFailWithError(platform::UrlConnection* connection, const QString& error)
{
    if (connection != mSpeakConn) return;
    mSpeakConn = nullptr;
    CONSOLE << "speech request failed:" << error;
    speakLocally();
}
