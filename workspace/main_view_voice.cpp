// The main screen's dictation and speech: thin forwards to its VoiceInput.
#include "main_view_controller.h"
#include "platform/core/configuration.h"
#include "platform/core/paths.h"
#include "store/common_action_class.h"
#include "voice_input.h"

// Every forward below goes through here, so whichever of them runs first builds the VoiceInput.
VoiceInput* MainViewController::voiceInput()
{
    if (!mVoice) {
        mVoice = new VoiceInput(
            [this](const QString& text) {
                // Dictated text is appended to what the source field already holds; nothing
                // happens once the field is gone.
                if (mInputView) mInputView->setText(mInputView->text() + text);
            },
            store(), *mServices.configuration, platform::paths::documentsDirectory(),
            this);
    }
    return mVoice;
}

void MainViewController::initSpeechLib()
{
    voiceInput()->initSpeechLib(this);
}

void MainViewController::makeVoiceRecognizers()
{
    // The recognizers attach to this screen's view, and this controller is passed twice as the
    // receiver of their callbacks.
    voiceInput()->makeRecognizers(view(), this, this);
}

void MainViewController::doFromSound()
{
    // The keyboard goes away before dictation starts, as it also does before playback.
    resignKeyboard();
    voiceInput()->doFromSound();
}

void MainViewController::doPlayTextSound()
{
    resignKeyboard();
    // Plays the result shown, or an empty text when there is no output view, in the store's target
    // language.
    voiceInput()->doPlayTextSound(mOutputView ? mOutputView->text() : QString(),
                                  store().getToLanguage());
}

void MainViewController::clearSpeechFiles()
{
    voiceInput()->clearSpeechFiles();
}

// These speech callbacks only hand their arguments on to VoiceInput, and the recognizer arguments
// are dropped.
void MainViewController::onResults(const QList<QVariantMap>& results, bool isLast)
{
    voiceInput()->onResults(results, isLast);
}

void MainViewController::onError(const platform::SpeechError& error)
{
    voiceInput()->onError(error);
}

void MainViewController::didFinishRecognition(platform::SpeechRecognizer* /*recognizer*/,
                                              const platform::RecognitionResult& result)
{
    voiceInput()->onRecognitionResult(result);
}

void MainViewController::didFailRecognition(platform::SpeechRecognizer* /*recognizer*/,
                                            const platform::SpeechError& error)
{
    voiceInput()->onRecognitionFailure(error);
}

void MainViewController::onCompleted(const platform::SpeechError& error)
{
    voiceInput()->onCompleted(error);
}
