#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/media/audio_clip.h"
#include "platform/media/speech_recognizers.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/url_connection.h"

class CommonActionClass;
class QWidget;

namespace platform {
class Configuration;
}  // namespace platform

// The main screen's dictation and speech: it owns the two recognisers, holds the shared
// synthesiser, appends what is recognised to the source text, removes the dialog recogniser's
// recording file, and speaks the result text for the play button. The screen stays the
// delegate of the speech clients (the synthesiser reports to one screen at a time) and forwards
// their callbacks here.
class VoiceInput final : public QObject, private platform::UrlConnectionDelegate {
    Q_OBJECT
public:
    // Adds recognised text to the end of the source text.
    using AppendText = std::function<void(const QString&)>;

    // `documentsDirectory` holds the dialog recogniser's recording file.
    VoiceInput(AppendText appendText, CommonActionClass& store,
               const platform::Configuration& config, QString documentsDirectory,
               QObject* parent = nullptr);
    ~VoiceInput() override;

    // Load steps: the shared synthesiser with `delegate` and its voice; then the two
    // recognisers, the dialog centred on `host`'s centre.
    void initSpeechLib(platform::SpeechSynthesizerDelegate* delegate);
    void makeRecognizers(QWidget* host, platform::RecognizerDialogDelegate* dialogDelegate,
                         platform::SpeechRecognizerDelegate* secondDelegate);

    // Starts a dictation for the stored source code (the screen has closed its keyboard).
    void doFromSound();
    // Speaks `resultText` in `targetCode`: through the configured speech service's clip, else
    // (and when that fails) with the synthesiser on the machine. Nothing for an empty text.
    void doPlayTextSound(const QString& resultText, const QString& targetCode);
    // Cancels the speech request in flight, if any; no fallback speech follows.
    void cancelSpeechRequest();

    // The clients' callbacks, forwarded by the screen.
    void onResults(const QList<QVariantMap>& results, bool isLast);
    void onError(const platform::SpeechError& error);
    void onRecognitionResult(const platform::RecognitionResult& result);
    void onRecognitionFailure(const platform::SpeechError& error);
    void onCompleted(const platform::SpeechError& error);

    // Removes the dialog recogniser's recording file when there is one.
    void clearSpeechFiles();
    QString recordingFilePath() const;

    platform::RecognizerDialog* dialogRecognizer() const { return mDialog.get(); }
    platform::SpeechRecognizer* secondRecognizer() const { return mSecond.get(); }
    platform::SpeechSynthesizer* synthesizer() const { return mSynthesizer; }
    platform::UrlConnection* speechConnection() const { return mSpeakConn; }

private:
    void append(const QString& text);
    void speakLocally();
    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

    AppendText mAppendText;
    CommonActionClass& mStore;
    const platform::Configuration& mConfig;
    QString mDocuments;
    platform::SpeechSynthesizer* mSynthesizer = nullptr;
    std::unique_ptr<platform::RecognizerDialog> mDialog;
    std::unique_ptr<platform::SpeechRecognizer> mSecond;

    // The play button's request, in a field of its own: a newer one replaces it, and events of a
    // replaced one are ignored.
    QPointer<platform::UrlConnection> mSpeakConn;
    QByteArray mClip;
    int mClipStatus = 0;
    QString mSpeakText;
    QString mSpeakLanguage;
    platform::AudioClipDecoder mDecoder;
};
