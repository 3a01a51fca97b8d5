#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include "platform/core/run_loop.h"
#include "platform/media/camera.h"
#include "platform/widgets/modal/action_sheet.h"
#include "rules/app_services.h"

class CommonActionClass;
class PhotoRecognizer;
class QThreadPool;

namespace platform {
class Button;
class ModalKeyboard;
class Label;
class TextView;
}  // namespace platform

// The main screen's photo mode: the camera under its overlay, the countdown that takes each
// picture, the recognition of the printed line on the screen's operation queue and the result
// panel over the camera, where the user corrects the text and asks for its translation.
//
// While the camera is up it holds the keyboard as a modal does and covers the screen behind it
// (no click, key or screen reader's action reaches the main screen): the focus starts on Back,
// Tab and Shift+Tab go round the overlay's and the panel's controls, Escape is Back, Enter
// presses the focused button, else "Translate" while the panel shows. The panel takes the focus
// on its recognised text when it comes up, and gives it back to Back when it goes.
//
// The screen keeps the alerts and the translation road: this object asks for them through its
// signals, which carry what they are about, are emitted on the main thread and are connected by
// the screen directly. The countdown's ticks and the capture's deadline are the services'
// scheduler's.
class PhotoTranslation final : public QObject,
                               public platform::CameraControllerDelegate,
                               public platform::ActionSheetDelegate {
    Q_OBJECT
public:
    // `services` outlive this object; `screen` is the main screen's view, which the camera
    // covers; `queue` runs recognitions.
    PhotoTranslation(const AppServices& services, QThreadPool* queue, QWidget* screen,
                     QObject* parent = nullptr);
    ~PhotoTranslation() override;

    // The photo button: the rating prompt while the app is not rated; else the camera in photo
    // mode with its countdown, unless no camera is available (then nothing at all).
    void photoTranslate();
    // A new overlay of the screen's size for `camera`.
    QWidget* customImagePickerView(platform::CameraController* camera);
    // One second of the countdown; its end takes the picture.
    void minusOCRSeconds();
    void updateOCRSecondStr(const QString& text);
    void addOCRProgressView();
    // The camera's picture: its strip goes to recognition. A picture that comes after its
    // deadline, or that nothing asked for, is dropped.
    void didFinishPickingPhoto(platform::CameraController* camera,
                               const platform::Photo& photo) override;
    // Builds the result panel (once).
    void createOCRView();
    // The panel's "Translate": nothing when its text is empty.
    void translateWithOCRResult();
    // The panel's "Cancel": the panel goes and the countdown starts again.
    void cancelTranslateOCRResult();
    // The overlay's back button: photo mode ends and the camera closes.
    void backPhotoLib();
    // The recognition-mode sheet and an immediate picture; nothing in the app invokes them.
    // A picture asked for and not delivered within the request time-out ends as no text.
    void changeOCRModel();
    void takePhotoOrVideo();
    void clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex) override;

    // The strip of `photo` under the capture window; `rect` does not enter the computation.
    QImage getSubImage(const QRectF& rect, const platform::Photo& photo) const;
    // Queues the recognition of `strip` and returns at once; the completion runs on the main
    // thread.
    void recognizeImageWithTesseract(const QImage& strip);
    // Called on the recognition's thread: a console line, and "go on" always.
    static void progressImageRecognitionForTesseract(int percent);
    static bool shouldCancelImageRecognitionForTesseract();

    // Whether photo mode is on.
    bool isPhotoMode() const { return mIsOCR; }
    // The panel's (possibly corrected) recognised text.
    QString panelText() const;
    // Ends editing in the panel's text views.
    void resignKeyboard();
    // Shows a translation result in the panel.
    void showTranslation(const QString& text);

    // Parts, for automation and tests.
    platform::CameraController* camera() const { return mImagePicker; }
    QWidget* resultPanel() const { return mOCRView; }
    platform::TextView* resultView() const { return mOCRResultView; }
    platform::TextView* translationView() const { return mOCRTranView; }
    platform::Button* translateButton() const { return mTranslateBtn; }
    platform::Button* cancelButton() const { return mCancelBtn; }
    platform::Label* timeLabel() const { return mTimeLabel; }
    platform::Button* modelButton() const { return mModelBtn; }
    platform::Button* backButton() const { return mBackBtn; }
    platform::Button* languageCaption() const { return mLanguageCaption; }
    platform::ActionSheet* modelSheet() const { return mModelSheet; }
    bool isCounting() const { return mTick != 0; }
    // Whether a picture has been asked of the camera and has not come yet.
    bool isAwaitingPicture() const { return mCaptureDeadline != 0; }
    int ocrModelType() const { return mOCRModelType; }
    QRectF imageRect() const { return mImageRect; }

Q_SIGNALS:
    // The photo button was tapped before the app was rated.
    void ratingPromptRequested();
    // The picture was taken: the recognition alert goes up.
    void recognitionAlertRequested();
    // Recognition has ended: the recognition alert goes.
    void recognitionEnded();
    // Text was recognised (shown in the panel and given to the main input).
    void textRecognized(const QString& text);
    // The panel's (possibly corrected) text is to be translated by the translation road.
    void translateRequested(const QString& text);
    // The camera has closed and the main screen shows again.
    void closed();

private:
    void startCountdown();
    void restartCountdown();
    void scheduleTick();
    void stopCountdown();
    // Asks the camera for a picture, under the request time-out.
    void capture();
    void captureTimedOut();
    void finishRecognition(const std::optional<QString>& text);
    qint64 delaySeconds() const;

    CommonActionClass& mStore;
    platform::Scheduler& mScheduler;
    const int mCaptureTimeoutMs;
    QThreadPool* mQueue = nullptr;
    QPointer<QWidget> mScreen;
    std::shared_ptr<PhotoRecognizer> mRecognizer;  // kept warm between pictures
    int mRecognizerMode = -1;

    QPointer<platform::CameraController> mImagePicker;
    std::unique_ptr<platform::ModalKeyboard> mKeyboard;  // while the camera is up
    platform::Scheduler::TaskId mTick = 0;               // the countdown's next tick
    platform::Scheduler::TaskId mCaptureDeadline = 0;    // while a picture is awaited
    qint64 mOCRSeconds = 0;
    QPointer<platform::Label> mTimeLabel;
    QPointer<platform::Button> mModelBtn;
    QPointer<platform::ActionSheet> mModelSheet;
    int mOCRModelType = 0;
    QRectF mImageRect;
    bool mIsOCR = false;
    QPointer<QWidget> mOCRView;
    QPointer<platform::TextView> mOCRResultView;
    QPointer<platform::TextView> mOCRTranView;
    QPointer<platform::Button> mTranslateBtn;
    QPointer<platform::Button> mCancelBtn;
    QPointer<platform::Button> mBackBtn;
    QPointer<platform::Button> mLanguageCaption;
};
