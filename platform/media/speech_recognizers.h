#pragma once

#include <memory>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "platform/core/weak_delegate.h"
#include "platform/media/speech_synthesizer.h"

class QWidget;

namespace platform {

class AudioCapture;
class ListeningPanel;
class Transcription;

// Error codes the recognisers report.
namespace recognition_error {
constexpr int kNoRecogniser = 10101;  // no transcription endpoint is configured
constexpr int kNoInput = 10102;       // no microphone and no recording to use in its place
constexpr int kNothingHeard = 10103;  // the capture ended without a sample
constexpr int kFailed = 10104;        // the recogniser failed or its reply was unusable
constexpr int kCancelled = 10105;
}  // namespace recognition_error

// What the speech service's dialog recogniser tells its delegate, on the main thread.
class RecognizerDialogDelegate {
public:
    virtual ~RecognizerDialogDelegate() = default;
    // The first element of `results` is a dictionary whose keys are the recognised text.
    virtual void onResults(const QList<QVariantMap>& results, bool isLast) = 0;
    virtual void onError(const SpeechError& error) = 0;
};

// The speech service's dialog recogniser: listens in its own dialog (a level meter and "Done"),
// writes what it hears to "record.pcm" in the app's Documents folder while it listens, and sends
// the recording to the configured transcription endpoint. Its settings are string values under
// string keys and stay between dictations; "language" ("zh_cn", "en_us") and "accent" choose the
// language asked of the recogniser.
class RecognizerDialog final : public QObject {
    Q_OBJECT
public:
    // Centred at `centre` in `host`'s coordinates.
    RecognizerDialog(const QPointF& centre, QWidget* host, QObject* parent = nullptr);
    ~RecognizerDialog() override;

    RecognizerDialogDelegate* delegate() const { return mDelegate.get(); }
    void setDelegate(RecognizerDialogDelegate* delegate) { mDelegate.set(delegate); }
    bool setParameter(const QString& value, const QString& key);
    QString parameter(const QString& key) const { return mParameters.value(key); }
    QPointF centre() const { return mCentre; }
    // The deadline of each recognition request; 0 (the default) is the configured request
    // time-out.
    void setRecognitionTimeoutMs(int ms) { mRecognitionTimeoutMs = ms; }
    int recognitionTimeoutMs() const { return mRecognitionTimeoutMs; }

    // Opens the dialog and starts listening; false when it is already listening.
    bool start();
    // Stops listening and recognises what was heard (the dialog's "Done").
    void stopListening();
    // Abandons the dictation, listening or recognising (the dialog's "Cancel" while it
    // recognises): the request ends, the recording file is removed, no result follows; an error
    // with kCancelled does.
    void cancel();
    bool isListening() const;
    ListeningPanel* panel() const;

    // The language sent to the transcription endpoint for these settings ("zh", "en", ...).
    static QString transcriptionLanguage(const QString& language, const QString& accent);
    // Where the dialog writes its recording.
    static QString recordingPath();

private:
    class Session;
    void report(const QString& text);
    void fail(int code, const QString& message);

    QPointF mCentre;
    QPointer<QWidget> mHost;
    WeakDelegate<RecognizerDialogDelegate> mDelegate;
    QHash<QString, QString> mParameters;
    int mRecognitionTimeoutMs = 0;
    std::unique_ptr<Session> mSession;
};

// One result of the second recogniser.
struct RecognitionResult {
    QString recognitionText;
};

class SpeechRecognizer;

class SpeechRecognizerDelegate {
public:
    virtual ~SpeechRecognizerDelegate() = default;
    virtual void didFinishRecognition(SpeechRecognizer* recognizer,
                                      const RecognitionResult& result) = 0;
    virtual void didFailRecognition(SpeechRecognizer* recognizer, const SpeechError& error) = 0;
};

// The second speech-recognition client: listens with its own recording popup for at most the
// time-out given (or until "Done"), then sends the recording to the configured transcription
// endpoint in the language of its locale.
class SpeechRecognizer final : public QObject {
    Q_OBJECT
public:
    explicit SpeechRecognizer(QWidget* host = nullptr, QObject* parent = nullptr);
    ~SpeechRecognizer() override;

    void setFreeFormType(int type) { mFreeFormType = type; }
    int freeFormType() const { return mFreeFormType; }
    SpeechRecognizerDelegate* delegate() const { return mDelegate.get(); }
    void setDelegate(SpeechRecognizerDelegate* delegate) { mDelegate.set(delegate); }
    void setLocale(const QString& locale) { mLocale = locale; }
    QString locale() const { return mLocale; }
    // The deadline of each recognition request; 0 (the default) is the configured request
    // time-out.
    void setRecognitionTimeoutMs(int ms) { mRecognitionTimeoutMs = ms; }
    int recognitionTimeoutMs() const { return mRecognitionTimeoutMs; }

    // Starts listening. False, with `error` set and the reason shown in the popup, when it
    // cannot (already listening, no recogniser set up, nothing to listen with); later failures
    // go to the delegate.
    bool listenAndRecognizeWithTimeout(double seconds, QString* error);
    void stopListening();
    void cancel();
    bool isListening() const;
    double lastTimeout() const { return mLastTimeout; }
    ListeningPanel* panel() const;

private:
    class Session;

    QPointer<QWidget> mHost;
    WeakDelegate<SpeechRecognizerDelegate> mDelegate;
    int mFreeFormType = 0;
    QString mLocale;
    double mLastTimeout = 0;
    int mRecognitionTimeoutMs = 0;
    std::unique_ptr<Session> mSession;
};

}  // namespace platform
