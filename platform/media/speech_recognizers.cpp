#include "platform/media/speech_recognizers.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QWidget>

#include "platform/core/configuration.h"
#include "platform/core/localization.h"
#include "platform/core/paths.h"
#include "platform/core/run_loop.h"
#include "platform/media/audio_capture.h"
#include "platform/network/transcription.h"
#include "platform/widgets/modal/listening_panel.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

// The user is told which setting to fill in; the value itself is never shown.
QString noRecogniserMessage()
{
    return localized(QStringLiteral(
                         "No speech recogniser is set up. Set TranscriptionHost to a transcription "
                         "server in %1, or the environment variable %2."))
        .arg(Configuration::forPlatform().filePath(),
             Configuration::environmentName(QStringLiteral("TranscriptionHost")));
}

// The key is never sent in the clear: the user is told which settings to change.
QString keyInTheClearMessage()
{
    return localized(
               QStringLiteral("TranscriptionApiKey is sent only over https or to this machine. Set "
                              "TranscriptionHost to an https:// address in %1, or the environment "
                              "variable %2."))
        .arg(Configuration::forPlatform().filePath(),
             Configuration::environmentName(QStringLiteral("TranscriptionHost")));
}

// One dictation: the panel, the capture and the transcription of what was captured. `done`
// is called exactly once, unless the session is destroyed first.
//
// The panel's title says where the dictation is: listening (its button "Done" ends it), then
// recognising (its button "Cancel" abandons the request and the recording), then, on a failure,
// why (its button "Close"). Its meter shows the input's level while listening and rests at zero
// otherwise.
class ListeningSession : public QObject {
public:
    using Done = std::function<void(bool ok, const QString& textOrMessage, int code)>;

    // `recognitionTimeoutMs` bounds the recognition request (0: the configured request
    // time-out).
    ListeningSession(QWidget* host, const QPointF& centre, const QString& title, QString language,
                     QString recordingPath, int recognitionTimeoutMs, Done done)
        : mPanel(std::make_unique<ListeningPanel>(host, centre, title)),
          mLanguage(std::move(language)),
          mRecordingPath(std::move(recordingPath)),
          mRecognitionTimeoutMs(recognitionTimeoutMs),
          mDone(std::move(done))
    {
        mPanel->setMessage(QStringLiteral("Speak now"));
        connect(mPanel.get(), &ListeningPanel::buttonTapped, this, [this] {
            if (mState == State::Listening)
                finishListening();
            else if (mState == State::Recognising)
                cancel();
            else if (mState == State::Ended)
                mPanel.reset();
        });
        // Escape cancels a dictation under way and closes a card that has ended.
        connect(mPanel.get(), &ListeningPanel::cancelRequested, this, [this] {
            if (isActive())
                cancel();
            else if (mState == State::Ended)
                mPanel.reset();
        });
        connect(&mCapture, &AudioCapture::levelChanged, this, [this](qreal level) {
            if (mPanel && mState == State::Listening) mPanel->setLevel(level);
        });
        connect(&mCapture, &AudioCapture::ended, this, &ListeningSession::finishListening);
    }

    ~ListeningSession() override { Scheduler::current().cancel(mListenDeadline); }

    // Starts listening, for at most `timeoutMs` when that is above 0. On failure the panel shows
    // why and stays until closed.
    bool begin(int timeoutMs, QString* message, int* code)
    {
        mEndpoint = TranscriptionEndpoint::configured();
        if (!mEndpoint.isSet()) {
            *message = noRecogniserMessage();
            *code = recognition_error::kNoRecogniser;
        } else if (!mEndpoint.keyMayGo()) {
            *message = keyInTheClearMessage();
            *code = recognition_error::kNoRecogniser;
        } else {
            if (!mRecordingPath.isEmpty())
                paths::makeOwnerOnlyPath(QFileInfo(mRecordingPath).absolutePath());
            if (mCapture.start(mRecordingPath, message)) {
                mState = State::Listening;
                if (timeoutMs > 0)
                    mListenDeadline = Scheduler::current().schedule(timeoutMs, this, [this] {
                        mListenDeadline = 0;
                        finishListening();
                    });
                return true;
            }
            *code = recognition_error::kNoInput;
        }
        showEnded(*message);
        return false;
    }

    void finishListening()
    {
        if (mState != State::Listening) return;
        stopListenDeadline();
        const PcmAudio audio = mCapture.stop();
        if (audio.isEmpty()) {
            end(false, QStringLiteral("Nothing was heard."), recognition_error::kNothingHeard);
            return;
        }
        mState = State::Recognising;
        if (mPanel) {
            // Nothing is recorded any more; the request can be abandoned at any moment.
            mPanel->setTitle(QStringLiteral("Recognising"));
            mPanel->setLevel(0);
            mPanel->setMessage(QStringLiteral("Recognising…"));
            mPanel->setButtonTitle(QStringLiteral("Cancel"));
            mPanel->setButtonEnabled(true);
        }
        mTranscription =
            std::make_unique<Transcription>(mEndpoint, mLanguage, audio, mRecognitionTimeoutMs);
        connect(mTranscription.get(), &Transcription::recognized, this,
                [this](const QString& text) { end(true, text, 0); });
        connect(mTranscription.get(), &Transcription::failed, this,
                [this](const QString& why) { end(false, why, recognition_error::kFailed); });
        mTranscription->start();
    }

    // Abandons the dictation: no request goes on, the recording is removed, nothing is
    // reported but the cancellation.
    void cancel()
    {
        if (mState != State::Listening && mState != State::Recognising) return;
        stopListenDeadline();
        mCapture.stop();
        if (mTranscription) mTranscription->cancel();
        if (!mRecordingPath.isEmpty()) QFile::remove(mRecordingPath);
        mPanel.reset();
        end(false, QStringLiteral("Cancelled."), recognition_error::kCancelled);
    }

    bool isActive() const { return mState == State::Listening || mState == State::Recognising; }
    ListeningPanel* panel() const { return mPanel.get(); }

private:
    enum class State { Idle, Listening, Recognising, Ended };

    void stopListenDeadline()
    {
        Scheduler::current().cancel(mListenDeadline);
        mListenDeadline = 0;
    }

    void showEnded(const QString& message)
    {
        mState = State::Ended;
        if (!mPanel) return;
        mPanel->setTitle(QStringLiteral("Not recognised"));
        mPanel->setLevel(0);
        mPanel->setMessage(message);
        mPanel->setButtonTitle(QStringLiteral("Close"));
        mPanel->setButtonEnabled(true);
    }

    void end(bool ok, const QString& textOrMessage, int code)
    {
        if (ok) {
            mState = State::Ended;
            mPanel.reset();
        } else {
            showEnded(textOrMessage);
        }
        // Last: the callback may start the next dictation, which replaces this session later.
        mDone(ok, textOrMessage, code);
    }

    std::unique_ptr<ListeningPanel> mPanel;
    AudioCapture mCapture;
    Scheduler::TaskId mListenDeadline = 0;
    std::unique_ptr<Transcription> mTranscription;
    TranscriptionEndpoint mEndpoint;
    QString mLanguage;
    QString mRecordingPath;
    int mRecognitionTimeoutMs = 0;
    Done mDone;
    State mState = State::Idle;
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
    : QObject(parent), mCentre(centre), mHost(host)
{
}

RecognizerDialog::~RecognizerDialog() = default;

bool RecognizerDialog::setParameter(const QString& value, const QString& key)
{
    if (key.isEmpty()) return false;
    mParameters.insert(key, value);
    return true;
}

QString RecognizerDialog::recordingPath()
{
    return QDir(paths::documentsDirectory()).filePath(QStringLiteral("record.pcm"));
}

QString RecognizerDialog::transcriptionLanguage(const QString& language, const QString& accent)
{
    // Cantonese goes as Chinese: hosted recognisers know only two-letter codes, and Chinese
    // models write Cantonese speech in Chinese characters.
    Q_UNUSED(accent);
    const QString code = language.section(u'_', 0, 0).toLower();
    return code;
}

bool RecognizerDialog::start()
{
    if (isListening()) return false;
    // The earlier dictation's card goes too; later, as this may run inside its last callback.
    if (mSession) mSession.release()->deleteLater();
    mSession =
        std::make_unique<Session>(mHost.data(), mCentre, QStringLiteral("Listening"),
                                  transcriptionLanguage(parameter(QStringLiteral("language")),
                                                        parameter(QStringLiteral("accent"))),
                                  recordingPath(), mRecognitionTimeoutMs,
                                  [this](bool ok, const QString& textOrMessage, int code) {
                                      if (ok)
                                          report(textOrMessage);
                                      else
                                          fail(code, textOrMessage);
                                  });
    QString message;
    int code = 0;
    if (mSession->begin(0, &message, &code)) return true;
    fail(code, message);
    return true;  // the dialog is up and says why; the error has gone to the delegate
}

void RecognizerDialog::stopListening()
{
    if (mSession) mSession->finishListening();
}

void RecognizerDialog::cancel()
{
    if (mSession) mSession->cancel();
}

bool RecognizerDialog::isListening() const
{
    return mSession && mSession->isActive();
}

ListeningPanel* RecognizerDialog::panel() const
{
    return mSession ? mSession->panel() : nullptr;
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

SpeechRecognizer::SpeechRecognizer(QWidget* host, QObject* parent) : QObject(parent), mHost(host) {}

SpeechRecognizer::~SpeechRecognizer() = default;

bool SpeechRecognizer::listenAndRecognizeWithTimeout(double seconds, QString* error)
{
    mLastTimeout = seconds;
    QString ignored;
    QString& why = error ? *error : ignored;
    if (isListening()) {
        why = QStringLiteral("Already listening.");
        return false;
    }
    if (mSession) mSession.release()->deleteLater();
    QWidget* host = mHost.data();
    const QPointF centre = host ? view::pointBounds(host).center() : QPointF();
    mSession = std::make_unique<Session>(
        host, centre, QStringLiteral("Recording"), mLocale.section(u'-', 0, 0).toLower(), QString(),
        mRecognitionTimeoutMs, [this](bool ok, const QString& textOrMessage, int code) {
            auto* d = delegate();
            if (!d) return;
            if (ok)
                d->didFinishRecognition(this, RecognitionResult{textOrMessage});
            else
                d->didFailRecognition(this, speechError(code, textOrMessage));
        });
    int code = 0;
    return mSession->begin(seconds > 0 ? int(seconds * 1000) : 0, &why, &code);
}

void SpeechRecognizer::stopListening()
{
    if (mSession) mSession->finishListening();
}

void SpeechRecognizer::cancel()
{
    if (mSession) mSession->cancel();
}

bool SpeechRecognizer::isListening() const
{
    return mSession && mSession->isActive();
}

ListeningPanel* SpeechRecognizer::panel() const
{
    return mSession ? mSession->panel() : nullptr;
}

}  // namespace platform
