/*
 * Runs the main screen's dictation and read-aloud. For dictation, doFromSound picks a recogniser
 * through voiceRouteFor, and recognised text comes back through the callbacks the screen forwards,
 * then passes through append to the AppendText callback. For read-aloud, doPlayTextSound remembers
 * the text and language and starts one request, whose connection is held in m_speakConn; events
 * from any other connection are dropped. The clip is gathered in m_clip and decoded, and the
 * decoded samples are played on the synthesiser. Every failure path falls back to speakLocally
 * with the remembered text. Dictation does nothing until makeRecognizers has run.
 */
#include "voice_input.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "platform/configuration.h"
#include "platform/console.h"
#include "store/common_action_class.h"
#include "voice_table.h"

namespace {
// The free-form type the second recogniser is given: dictation.
constexpr int kFreeFormDictation = 3;
}  // namespace

VoiceInput::VoiceInput(AppendText appendText, CommonActionClass& store,
                       const platform::Configuration& config, QString documentsDirectory,
                       QObject* parent)
    : QObject(parent),
      m_appendText(std::move(appendText)),
      m_store(store),
      m_config(config),
      m_documents(std::move(documentsDirectory))
{
    // Only connectionDidFinishLoading calls decode, and it sets m_synthesizer first, so the
    // pointer is set when decoded samples arrive.
    connect(&m_decoder, &platform::AudioClipDecoder::decoded, this,
            [this](const platform::PcmAudio& audio) {
                m_synthesizer->playSamples(audio.samples, audio.sampleRate, audio.channels);
            });
    // A clip that cannot be decoded still gets spoken, using the remembered text and language.
    connect(&m_decoder, &platform::AudioClipDecoder::failed, this, [this](const QString& why) {
        CONSOLE << "speech clip not playable:" << why;
        speakLocally();
    });
}

VoiceInput::~VoiceInput()
{
    // Stops the request in flight and any pending decode before the members are destroyed.
    cancelSpeechRequest();
}

void VoiceInput::initSpeechLib(platform::SpeechSynthesizerDelegate* delegate)
{
    m_synthesizer = &platform::SpeechSynthesizer::sharedInstance();
    m_synthesizer->setDelegate(delegate);
    m_synthesizer->setParameter(QStringLiteral("xiaoyan"), QStringLiteral("voice_name"));
}

void VoiceInput::makeRecognizers(QWidget* host, platform::RecognizerDialogDelegate* dialogDelegate,
                                 platform::SpeechRecognizerDelegate* secondDelegate)
{
    // Without a host, the dialog is centred at (0,0).
    const QPointF centre = host ? QPointF(host->width() / 2.0, host->height() / 2.0) : QPointF();
    // A second call replaces, and so destroys, the recognisers made earlier.
    m_dialog = std::make_unique<platform::RecognizerDialog>(centre, host);
    m_dialog->setDelegate(dialogDelegate);
    m_dialog->setParameter(QStringLiteral("iat"), QStringLiteral("domain"));
    m_dialog->setParameter(QStringLiteral("plain"), QStringLiteral("result_type"));
    m_dialog->setParameter(QStringLiteral("0"), QStringLiteral("asr_ptt"));

    m_second = std::make_unique<platform::SpeechRecognizer>();
    m_second->setFreeFormType(kFreeFormDictation);
    m_second->setDelegate(secondDelegate);
}

void VoiceInput::doFromSound()
{
    const VoiceRoute route = voiceRouteFor(m_store.getFromLanguage());
    switch (route.recognizer) {
    case VoiceRecognizer::Dialog:
        // Before makeRecognizers has run, dictation silently does nothing.
        if (!m_dialog) return;
        m_dialog->setParameter(route.language, QStringLiteral("language"));
        // An empty accent leaves the previous one in place. For example, after "yue" sets
        // cantonese, a later "en" dictation still carries the cantonese accent.
        if (!route.accent.isEmpty()) m_dialog->setParameter(route.accent, QStringLiteral("accent"));
        m_dialog->start();
        break;
    case VoiceRecognizer::Second: {
        if (!m_second) return;
        m_second->setLocale(route.locale);
        // The error text is discarded, and no result or failure follows from here.
        QString error;  // the popup shows it; the screen shows nothing
        m_second->listenAndRecognizeWithTimeout(kSecondRecognizerTimeoutSeconds, &error);
        break;
    }
    case VoiceRecognizer::None:
        break;
    }
}

void VoiceInput::append(const QString& text)
{
    // Empty text never reaches the callback, so an empty result list appends nothing.
    if (m_appendText && !text.isEmpty()) m_appendText(text);
}

void VoiceInput::onResults(const QList<QVariantMap>& results, bool /*isLast*/)
{
    // isLast is ignored, so every batch is appended as it arrives, and the recording file is
    // removed after each one.
    append(joinResultKeys(results));
    clearSpeechFiles();
}

void VoiceInput::onError(const platform::SpeechError& /*error*/)
{
    clearSpeechFiles();
}

void VoiceInput::onRecognitionResult(const platform::RecognitionResult& result)
{
    append(result.recognitionText);
}

// Failures of the second recogniser are dropped without a message.
void VoiceInput::onRecognitionFailure(const platform::SpeechError& /*error*/) {}

void VoiceInput::onCompleted(const platform::SpeechError& error)
{
    CONSOLE << QStringLiteral("onCompleted error=%1").arg(error.errorCode);
}

QString VoiceInput::recordingFilePath() const
{
    return QDir(m_documents).filePath(QStringLiteral("record.pcm"));
}

void VoiceInput::clearSpeechFiles()
{
    const QString path = recordingFilePath();
    // The file is removed only if it exists.
    if (QFile::exists(path)) QFile::remove(path);  // a failed removal is ignored
}

void VoiceInput::doPlayTextSound(const QString& resultText, const QString& targetCode)
{
    if (resultText.isEmpty()) return;
    // These are kept for speakLocally, which may run later from a failure callback.
    m_speakText = resultText;
    m_speakLanguage = targetCode;
    // Cancelling the decoder stops an older clip still being decoded from being played over the
    // new request.
    m_decoder.cancel();
    const QString host = m_config.value(platform::config::TextToSpeechHost).trimmed();
    const platform::HttpRequest request =
        host.isEmpty()
            ? platform::HttpRequest{}
            : buildSpeakRequest(host, m_config.value(platform::config::TextToSpeechToken),
                                targetCode, resultText);
    // An empty host or a rejected URL means local speech at once. Clearing m_speakConn makes any
    // older request's late events be ignored.
    if (!request.url.isValid()) {
        m_speakConn = nullptr;
        speakLocally();
        return;
    }
    // The clip and status are reset so nothing from a previous request leaks into this one.
    m_clip.clear();
    m_clipStatus = 0;
    // A spoken clip is far longer than any translation's text, so it gets a bound of its own.
    constexpr qint64 kMaxClipBytes = 8 * 1024 * 1024;
    const int timeout = m_config.value(platform::config::RequestTimeoutMs);
    // Starting the new connection replaces the old one in m_speakConn without cancelling it, so
    // its events are then ignored.
    m_speakConn = platform::UrlConnection::start(request, this, timeout, kMaxClipBytes);
}

void VoiceInput::cancelSpeechRequest()
{
    if (m_speakConn) m_speakConn->cancel();
    // Unlike the failure paths, cancelling does not fall back to local speech.
    m_speakConn = nullptr;
    m_decoder.cancel();
}

void VoiceInput::speakLocally()
{
    if (!m_synthesizer) m_synthesizer = &platform::SpeechSynthesizer::sharedInstance();
    m_synthesizer->startSpeaking(m_speakText, m_speakLanguage);
}

void VoiceInput::didReceiveResponse(platform::UrlConnection* connection,
                                    const platform::UrlResponse& response)
{
    if (connection != m_speakConn) return;
    m_clipStatus = response.statusCode;
    // The clip keeps only the body that follows the latest response.
    m_clip.clear();
}

void VoiceInput::didReceiveData(platform::UrlConnection* connection, const QByteArray& data)
{
    if (connection == m_speakConn) m_clip += data;
}

void VoiceInput::connectionDidFinishLoading(platform::UrlConnection* connection)
{
    if (connection != m_speakConn) return;
    m_speakConn = nullptr;
    // Any status outside 200–299, or a body with no bytes (for example a 204), falls back to local
    // speech.
    if (m_clipStatus < 200 || m_clipStatus > 299 || m_clip.isEmpty()) {
        CONSOLE << "speech request answered with status" << m_clipStatus;
        speakLocally();
        return;
    }
    if (!m_synthesizer) m_synthesizer = &platform::SpeechSynthesizer::sharedInstance();
    m_decoder.decode(m_clip);
}

void VoiceInput::didFailWithError(platform::UrlConnection* connection, const QString& error)
{
    if (connection != m_speakConn) return;
    // The connection is cleared first so that nothing more from it is accepted before the fallback
    // runs.
    m_speakConn = nullptr;
    CONSOLE << "speech request failed:" << error;
    speakLocally();
}
