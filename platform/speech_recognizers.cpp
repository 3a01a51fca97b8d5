/*
 * Two front ends, a dialog that reports to a delegate and a recogniser with a timeout, both drive
 * a ListeningSession that owns a panel, an audio capture and a transcription request. A session
 * goes from Listening (capture running, optional timer) to Recognising (transcription in flight)
 * to Ended. It then calls its Done callback with the text, or with a code and a message. Each
 * front end holds one session, and starting again hands the old one to deleteLater, since its own
 * callback may be what starts the new one. stopListening cuts capture short, and cancel abandons
 * both capture and transcription.
 */
#include "speech_recognizers.h"

#include <functional>

#include <QDir>
#include <QTimer>
#include <QWidget>

#include "audio_capture.h"
#include "configuration.h"
#include "listening_panel.h"
#include "paths.h"
#include "transcription.h"

namespace platform {

namespace {

// The user is told which setting to fill in; the value itself is never shown.
QString noRecogniserMessage()
{
    // The message names where to set the host: the standard configuration's file path and the
    // environment variable name for TranscriptionHost.
    return QStringLiteral(
               "No speech recogniser is set up. Set TranscriptionHost to a transcription "
               "server in %1, or the environment variable %2.")
        .arg(Configuration::standard().filePath(),
             Configuration::environmentName(QStringLiteral("TranscriptionHost")));
}

// One dictation: the panel, the capture and the transcription of what was captured. `done`
// is called exactly once, unless the session is destroyed first.
class ListeningSession : public QObject {
public:
    using Done = std::function<void(bool ok, const QString& textOrMessage, int code)>;

    // The panel appears at once; resetting m_panel is how the session hides it.
    ListeningSession(QWidget* host, const QPointF& centre, const QString& title, QString language,
                     QString recordingPath, Done done)
        : m_panel(std::make_unique<ListeningPanel>(host, centre, title)),
          m_language(std::move(language)),
          m_recordingPath(std::move(recordingPath)),
          m_done(std::move(done))
    {
        m_panel->setMessage(QStringLiteral("Speak now"));
        // The panel's one button stops listening or, once the session has ended, closes the panel;
        // while recognising it is disabled.
        connect(m_panel.get(), &ListeningPanel::buttonTapped, this, [this] {
            if (m_state == State::Listening)
                finishListening();
            else if (m_state == State::Ended)
                m_panel.reset();
        });
        connect(&m_capture, &AudioCapture::levelChanged, this, [this](qreal level) {
            if (m_panel) m_panel->setLevel(level);
        });
        // Capture ending by itself, the timer and stopListening all reach finishListening, which
        // acts only in Listening, so whichever comes first wins.
        connect(&m_capture, &AudioCapture::ended, this, &ListeningSession::finishListening);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ListeningSession::finishListening);
    }

    // Starts listening, for at most `timeoutMs` when that is above 0. On failure the panel shows
    // why and stays until closed.
    bool begin(int timeoutMs, QString* message, int* code)
    {
        m_endpoint = TranscriptionEndpoint::configured();
        if (!m_endpoint.isSet()) {
            *message = noRecogniserMessage();
            *code = recognition_error::kNoRecogniser;
        } else {
            if (!m_recordingPath.isEmpty())
                QDir().mkpath(QFileInfo(m_recordingPath).absolutePath());
            // On failure, capture.start leaves its reason in *message, which is reported with
            // kNoInput.
            if (m_capture.start(m_recordingPath, message)) {
                m_state = State::Listening;
                // A timeout of 0 or less sets no timer: listening lasts until the button is
                // tapped, capture ends or stopListening is called.
                if (timeoutMs > 0) m_timer.start(timeoutMs);
                return true;
            }
            *code = recognition_error::kNoInput;
        }
        // Both failure paths arrive here with *message set, and the panel shows it with a Close
        // button.
        showEnded(*message);
        return false;
    }

    void finishListening()
    {
        if (m_state != State::Listening) return;
        m_timer.stop();
        const PcmAudio audio = m_capture.stop();
        // Empty audio ends here with kNothingHeard, and no transcription is started.
        if (audio.isEmpty()) {
            end(false, QStringLiteral("Nothing was heard."), recognition_error::kNothingHeard);
            return;
        }
        m_state = State::Recognising;
        if (m_panel) {
            m_panel->setMessage(QStringLiteral("Recognising…"));
            m_panel->setButtonEnabled(false);
        }
        // Owned by the session and connected with it as context, so results stop arriving once the
        // session is gone.
        m_transcription = std::make_unique<Transcription>(m_endpoint, m_language, audio);
        connect(m_transcription.get(), &Transcription::recognized, this,
                [this](const QString& text) { end(true, text, 0); });
        connect(m_transcription.get(), &Transcription::failed, this,
                [this](const QString& why) { end(false, why, recognition_error::kFailed); });
        m_transcription->start();
    }

    void cancel()
    {
        // Nothing happens once the session has ended, so cancel never reaches Done a second time.
        if (m_state != State::Listening && m_state != State::Recognising) return;
        m_timer.stop();
        m_capture.stop();
        if (m_transcription) m_transcription->cancel();
        // Reset before end, so showEnded finds no panel and a cancelled dictation leaves nothing
        // on screen.
        m_panel.reset();
        end(false, QStringLiteral("Cancelled."), recognition_error::kCancelled);
    }

    bool isActive() const { return m_state == State::Listening || m_state == State::Recognising; }
    ListeningPanel* panel() const { return m_panel.get(); }

private:
    enum class State { Idle, Listening, Recognising, Ended };

    void showEnded(const QString& message)
    {
        m_state = State::Ended;
        if (!m_panel) return;
        m_panel->setLevel(0);
        m_panel->setMessage(message);
        m_panel->setButtonTitle(QStringLiteral("Close"));
        m_panel->setButtonEnabled(true);
    }

    // Success hides the panel at once; a failure leaves it up with the message until Close is
    // tapped.
    void end(bool ok, const QString& textOrMessage, int code)
    {
        if (ok) {
            m_state = State::Ended;
            m_panel.reset();
        } else {
            showEnded(textOrMessage);
        }
        // Last: the callback may start the next dictation, which replaces this session later.
        m_done(ok, textOrMessage, code);
    }

    std::unique_ptr<ListeningPanel> m_panel;
    AudioCapture m_capture;
    QTimer m_timer;
    std::unique_ptr<Transcription> m_transcription;
    TranscriptionEndpoint m_endpoint;
    QString m_language;
    QString m_recordingPath;
    Done m_done;
    State m_state = State::Idle;
};

SpeechError speechError(int code, const QString& message)
{
    SpeechError error;
    error.errorCode = code;
    error.errorDescription = message;
    return error;
}

}  // namespace

class RecognizerDialog::Session final : public ListeningSession {
public:
    using ListeningSession::ListeningSession;
};

class SpeechRecognizer::Session final : public ListeningSession {
public:
    using ListeningSession::ListeningSession;
};

RecognizerDialog::RecognizerDialog(const QPointF& centre, QWidget* host, QObject* parent)
    : QObject(parent), m_centre(centre), m_host(host)
{
}

RecognizerDialog::~RecognizerDialog() = default;

bool RecognizerDialog::setParameter(const QString& value, const QString& key)
{
    if (key.isEmpty()) return false;
    m_parameters.insert(key, value);
    return true;
}

QString RecognizerDialog::recordingPath()
{
    // Every dialog dictation records to the same file in the documents directory.
    return QDir(paths::documentsDirectory()).filePath(QStringLiteral("record.pcm"));
}

QString RecognizerDialog::transcriptionLanguage(const QString& language, const QString& accent)
{
    // Cantonese goes as Chinese: hosted recognisers know only two-letter codes, and Chinese
    // models write Cantonese speech in Chinese characters.
    Q_UNUSED(accent);
    // Takes the part before the first underscore, lowercased: 'zh_HK' gives 'zh', 'EN' gives 'en',
    // and an empty language gives ''.
    const QString code = language.section(u'_', 0, 0).toLower();
    return code;
}

bool RecognizerDialog::start()
{
    // Refused only while listening or recognising; an ended session is replaced.
    if (isListening()) return false;
    // The earlier dictation's card goes too; later, as this may run inside its last callback.
    if (m_session) m_session.release()->deleteLater();
    m_session = std::make_unique<Session>(
        m_host.data(), m_centre, QStringLiteral("Listening"),
        transcriptionLanguage(parameter(QStringLiteral("language")),
                              parameter(QStringLiteral("accent"))),
        recordingPath(), [this](bool ok, const QString& textOrMessage, int code) {
            if (ok)
                report(textOrMessage);
            else
                fail(code, textOrMessage);
        });
    QString message;
    int code = 0;
    // With a timeout of 0 the dialog listens until stopped. On failure, begin has already put the
    // message on the panel, and fail passes it to the delegate too.
    if (m_session->begin(0, &message, &code)) return true;
    fail(code, message);
    return true;  // the dialog is up and says why; the error has gone to the delegate
}

void RecognizerDialog::stopListening()
{
    if (m_session) m_session->finishListening();
}

void RecognizerDialog::cancel()
{
    if (m_session) m_session->cancel();
}

bool RecognizerDialog::isListening() const
{
    return m_session && m_session->isActive();
}

ListeningPanel* RecognizerDialog::panel() const
{
    return m_session ? m_session->panel() : nullptr;
}

void RecognizerDialog::report(const QString& text)
{
    QList<QVariantMap> results;
    // The recogniser's confidence in the text; the transcription protocol gives none.
    if (!text.isEmpty()) results.append(QVariantMap{{text, 100}});
    if (auto* d = delegate()) d->onResults(results, true);
}

void RecognizerDialog::fail(int code, const QString& message)
{
    if (auto* d = delegate()) d->onError(speechError(code, message));
}

SpeechRecognizer::SpeechRecognizer(QWidget* host, QObject* parent) : QObject(parent), m_host(host)
{
}

SpeechRecognizer::~SpeechRecognizer() = default;

bool SpeechRecognizer::listenAndRecognizeWithTimeout(double seconds, QString* error)
{
    m_lastTimeout = seconds;
    QString ignored;
    // why refers to the caller's string when one is given, and otherwise to a local one.
    QString& why = error ? *error : ignored;
    if (isListening()) {
        why = QStringLiteral("Already listening.");
        return false;
    }
    if (m_session) m_session.release()->deleteLater();
    QWidget* host = m_host.data();
    // The centre is in the host's own coordinates: a host 400 by 300 gives (200, 150), and without
    // a host it is the origin.
    const QPointF centre = host ? QPointF(host->width() / 2.0, host->height() / 2.0) : QPointF();
    // The language is the locale's part before the first dash, lowercased ('en-US' gives 'en');
    // the recording path is empty.
    m_session = std::make_unique<Session>(
        host, centre, QStringLiteral("Recording"), m_locale.section(u'-', 0, 0).toLower(),
        QString(), [this](bool ok, const QString& textOrMessage, int code) {
            // The delegate is looked up when the dictation ends, not when it starts; without one,
            // the result is dropped.
            auto* d = delegate();
            if (!d) return;
            if (ok)
                d->didFinishRecognition(this, RecognitionResult{textOrMessage});
            else
                d->didFailRecognition(this, speechError(code, textOrMessage));
        });
    int code = 0;
    // Seconds become whole milliseconds: 2.5 gives 2500, while 0.0004 gives 0 and so no limit.
    return m_session->begin(seconds > 0 ? int(seconds * 1000) : 0, &why, &code);
}

void SpeechRecognizer::stopListening()
{
    if (m_session) m_session->finishListening();
}

void SpeechRecognizer::cancel()
{
    if (m_session) m_session->cancel();
}

bool SpeechRecognizer::isListening() const
{
    return m_session && m_session->isActive();
}

ListeningPanel* SpeechRecognizer::panel() const
{
    return m_session ? m_session->panel() : nullptr;
}

}  // namespace platform
