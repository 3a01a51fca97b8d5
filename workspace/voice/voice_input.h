#pragma once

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
// synthesiser, reports what is recognised by `textRecognized`, removes the dialog recogniser's
// recording file, and speaks the result text for the play button. It is the delegate of the
// speech clients itself (the synthesiser reports to one delegate at a time: the screen that
// loaded last).
class VoiceInput final : public QObject,
                         public platform::RecognizerDialogDelegate,
                         public platform::SpeechRecognizerDelegate,
                         public platform::SpeechSynthesizerDelegate,
                         private platform::UrlConnectionDelegate {
    Q_OBJECT
public:
    // `synthesizer` is the process's shared one and outlives this object; `documentsDirectory`
    // holds the dialog recogniser's recording file.
    VoiceInput(CommonActionClass& store, const platform::Configuration& config,
               platform::SpeechSynthesizer& synthesizer, QString documentsDirectory,
               QObject* parent = nullptr);
    ~VoiceInput() override;

    // Load steps: the synthesiser reporting here, with its voice; then the two recognisers, the
    // dialog centred on `host`'s centre.
    void initSpeechLib();
    void makeRecognizers(QWidget* host);

    // Starts a dictation for the stored source code (the screen has closed its keyboard).
    void doFromSound();
    // Speaks `resultText` in `targetCode`: through the configured speech service's clip, else
    // (and when that fails) with the synthesiser on the machine. Nothing for an empty text.
    void doPlayTextSound(const QString& resultText, const QString& targetCode);
    // Cancels the speech request in flight, if any; no fallback speech follows.
    void cancelSpeechRequest();

    // The clients' callbacks.
    void onResults(const QList<QVariantMap>& results, bool isLast) override;
    void onError(const platform::SpeechError& error) override;
    void didFinishRecognition(platform::SpeechRecognizer* recognizer,
                              const platform::RecognitionResult& result) override;
    void didFailRecognition(platform::SpeechRecognizer* recognizer,
                            const platform::SpeechError& error) override;
    void onCompleted(const platform::SpeechError& error) override;

    // Removes the dialog recogniser's recording file when there is one.
    void clearSpeechFiles();
    QString recordingFilePath() const;

    platform::RecognizerDialog* dialogRecognizer() const { return mDialog.get(); }
    platform::SpeechRecognizer* secondRecognizer() const { return mSecond.get(); }
    platform::SpeechSynthesizer* synthesizer() const { return &mSynthesizer; }
    platform::UrlConnection* speechConnection() const { return mSpeakConn; }

Q_SIGNALS:
    // Text a recogniser heard, never empty: the screen adds it to the end of the source text.
    void textRecognized(const QString& text);

private:
    void report(const QString& text);
    void speakLocally();
    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

    CommonActionClass& mStore;
    const platform::Configuration& mConfig;
    platform::SpeechSynthesizer& mSynthesizer;
    QString mDocuments;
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
