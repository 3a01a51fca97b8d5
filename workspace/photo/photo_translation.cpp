/*
 * Drives photo mode on the main thread. `photoTranslate` checks the rating flag, opens a fresh
 * camera with an overlay that darkens all but the capture window, hands the keyboard to a modal,
 * warms a PhotoRecognizer on the pool and starts a one-second countdown. When the count runs out a
 * picture is asked for under a deadline; its strip is turned black-and-white, read on the pool,
 * and the result is queued back to the main thread in `finishRecognition`. Text fills a reusable
 * result panel over the camera, from which Translate and Cancel go on; no text, a timeout or
 * Cancel start the countdown again. A nonzero `mCaptureDeadline` is the one marker that a picture
 * is awaited.
 */
#include "photo_translation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThreadPool>

#include "photo_recognizer.h"
#include "photo_strip.h"
#include "platform/core/bundle.h"
#include "platform/core/configuration.h"
#include "platform/core/console.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"
#include "workspace/language_setting_view.h"

using platform::localized;
namespace view = platform::view;

namespace {

// Background of the Translate and Cancel buttons on the result panel.
const QColor kPanelButtonGreen(0, 255, 0);
// Period of one countdown step; each step takes one second off `mOCRSeconds`.
constexpr int kTickMs = 1000;
constexpr qreal kTimeFontSize = 25;
// Indexed by engine mode: the action sheet lists them in this order, so a sheet index is also the
// mode passed to PhotoRecognizer.
const char* const kModeNames[] = {"Fast", "Normal", "Accurate"};

// Every layout fraction in this file is taken of these bounds, read afresh at each call.
QSizeF screenSize()
{
    return platform::DeviceProfile::current().bounds;
}

// The alpha is set only when it is below 1, so opaque views keep the default.
QWidget* plainView(QWidget* parent, const QRectF& frame, const QColor& color, qreal alpha = 1)
{
    auto* v = new QWidget(parent);
    v->setAttribute(Qt::WA_StyledBackground);
    view::setBackgroundColor(v, color);
    if (alpha < 1) view::setAlpha(v, alpha);
    view::setFrame(v, frame);
    return v;
}

platform::Label* makeLabel(QWidget* parent, const QRectF& frame, const QString& text,
                           const QColor& color)
{
    auto* label = new platform::Label(text, parent);
    label->setAlignment(Qt::AlignCenter);
    view::setBackgroundColor(label, platform::color::clear());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    view::setFrame(label, frame);
    return label;
}

// The title doubles as the accessible name, so a screen reader says what the button shows.
platform::Button* makeTitledButton(QWidget* parent, const QRectF& frame, const QString& title,
                                   const QColor& titleColor)
{
    auto* button = new platform::Button(parent);
    button->setText(title);
    button->setAccessibleName(title);
    button->setTitleColor(titleColor);
    view::setFrame(button, frame);
    return button;
}

}  // namespace

// The capture deadline reuses the configured request timeout. The capture window is a quarter in
// from the left, 45% down, half the width wide and a tenth of the width tall: on a 400 x 800
// screen it is (100, 360, 200, 40). The overlay masks in `customImagePickerView` are laid out on
// the same fractions.
PhotoTranslation::PhotoTranslation(const AppServices& services, QThreadPool* queue, QWidget* screen,
                                   QObject* parent)
    : QObject(parent),
      mStore(*services.store),
      mScheduler(*services.scheduler),
      mCaptureTimeoutMs(services.configuration->value(platform::config::RequestTimeoutMs)),
      mQueue(queue),
      mScreen(screen)
{
    const QSizeF s = screenSize();
    mImageRect = QRectF(0.25 * s.width(), 0.45 * s.height(), 0.5 * s.width(), 0.1 * s.width());
}

// Cancels the pending tick and capture deadline this object scheduled before it goes.
PhotoTranslation::~PhotoTranslation()
{
    stopCountdown();
    mScheduler.cancel(mCaptureDeadline);
    // The panel outlives every camera; while it hangs on none it is this object's own.
    if (mOCRView && !mOCRView->parentWidget()) delete mOCRView.data();
}

// A stored value below 1 falls back to the default, so the countdown starts at one second or more
// whenever that default does.
qint64 PhotoTranslation::delaySeconds() const
{
    const qint64 stored = mStore.defaults().integerForKey(keys::OCRDelayTime);
    return stored < 1 ? keys::defaults::OCRDelayTime : stored;
}

// Entry to photo mode. Without the rated flag only the rating prompt is asked for. Each entry
// resets the engine mode to 0 and replaces the camera controller, so nothing from a previous
// camera's overlay carries over except the result panel.
void PhotoTranslation::photoTranslate()
{
    if (!mStore.defaults().boolForKey(keys::RatedCurrentVersion)) {
        emit ratingPromptRequested();
        return;
    }
    // The mode chosen in the previous session does not survive: every entry starts in mode 0, the
    // first of `kModeNames`.
    mOCRModelType = 0;
    // The previous camera goes; the panel it may still hold is kept for the next one.
    if (mOCRView && mOCRView->parentWidget()) {
        mOCRView->hide();
        mOCRView->setParent(nullptr);
    }
    stopCountdown();
    mKeyboard.reset();
    // The old controller is deleted before the new one is made. The availability test below runs
    // after that, so an unavailable camera still leaves a new, unpresented controller in
    // `mImagePicker`.
    delete mImagePicker.data();
    mImagePicker = new platform::CameraController(this, this);
    if (!platform::CameraController::isCameraAvailable()) {
        // Photo mode is not entered; the user is told why, as the listening card tells of a
        // missing recogniser, and the console says it too.
        CONSOLE << "photo translation: no camera is available (no camera device and no images"
                << "in the CameraStandInFolder setting's folder)";
        auto* notice = new platform::AlertView(platform::CameraController::unavailableTitle(),
                                               platform::CameraController::unavailableMessage(),
                                               nullptr, localized(QStringLiteral("OK")), {}, this);
        notice->show();
        return;
    }

    mIsOCR = true;
    platform::CameraController* picker = mImagePicker;
    picker->setShowsCameraControls(false);
    picker->setFlashOn(false);
    picker->setAllowsEditing(true);
    // `customImagePickerView` also creates `mBackBtn` and `mTimeLabel`, which the keyboard setup
    // and countdown below rely on, so it must run first.
    picker->setCameraOverlayView(customImagePickerView(picker));

    // A 4:3 preview as wide as the screen, moved to the middle and scaled to the screen height.
    const QSizeF s = screenSize();
    // The vertical offset is (H − 4/3·W)/2 and the factor H/(4/3·W): on a 320 x 568 screen c is
    // about 426.7, the offset about 70.7 and the factor about 1.33.
    const qreal c = 4.0 / 3.0 * s.width();
    QTransform fit = QTransform::fromTranslate(0, (s.height() - c) / 2);
    fit.scale(s.height() / c, s.height() / c);
    picker->setCameraViewTransform(fit);
    picker->present(mScreen, true);
    // The camera is over the whole window: it holds the keyboard as a modal does.
    mKeyboard = std::make_unique<platform::ModalKeyboard>(
        picker->view(), [this] { backPhotoLib(); },
        [this] {
            if (mOCRView && mOCRView->isVisible()) translateWithOCRResult();
        });
    mKeyboard->setCoversWindow(true);
    mKeyboard->take(mBackBtn);

    // The engine starts while the user aims, so that the first picture does not wait for it.
    if (!mRecognizer || mRecognizerMode != mOCRModelType) {
        mRecognizer = std::make_shared<PhotoRecognizer>(QStringLiteral("eng"), mOCRModelType);
        mRecognizerMode = mOCRModelType;
    }
    QThreadPool* pool = mQueue ? mQueue : QThreadPool::globalInstance();
    // `start` takes the recognizer's mutex, so a recognition queued while it runs waits for it
    // instead of starting a second engine.
    pool->start([recognizer = mRecognizer] { recognizer->start(); });

    startCountdown();
}

void PhotoTranslation::startCountdown()
{
    // The count is set before the old tick is cancelled and a new one scheduled. The label is not
    // touched here; `restartCountdown` and each tick show the number.
    mOCRSeconds = delaySeconds();
    stopCountdown();
    scheduleTick();
}

void PhotoTranslation::scheduleTick()
{
    // Each tick is a one-shot that schedules its successor first, so `mTick` always names the
    // pending one and `stopCountdown` inside `minusOCRSeconds` cancels the tick just scheduled.
    mTick = mScheduler.schedule(kTickMs, this, [this] {
        // The next tick first: the one that ends the countdown cancels it.
        scheduleTick();
        minusOCRSeconds();
    });
}

void PhotoTranslation::stopCountdown()
{
    mScheduler.cancel(mTick);
    mTick = 0;
}

// Used after a failed read or a Cancel: the label shows the full count at once instead of waiting
// for the first tick.
void PhotoTranslation::restartCountdown()
{
    startCountdown();
    const QString text = QString::number(mOCRSeconds);
    platform::runloop::postToMainThread(this, [this, text] { updateOCRSecondStr(text); });
}

// With a delay of 3 the ticks show 2, then 1, then reach 0 and capture without showing 0. A count
// that goes below zero shows its value and captures too.
void PhotoTranslation::minusOCRSeconds()
{
    --mOCRSeconds;
    if (mOCRSeconds != 0) {
        const QString text = QString::number(mOCRSeconds);
        platform::runloop::postToMainThread(this, [this, text] { updateOCRSecondStr(text); });
        if (mOCRSeconds > 0) return;
    }
    stopCountdown();
    capture();
    addOCRProgressView();
}

// The deadline is set before the picture is asked for, so a picture delivered during `takePicture`
// already finds `mCaptureDeadline` set and is accepted.
void PhotoTranslation::capture()
{
    mScheduler.cancel(mCaptureDeadline);
    mCaptureDeadline = mScheduler.schedule(mCaptureTimeoutMs, this, [this] { captureTimedOut(); });
    if (mImagePicker) mImagePicker->takePicture();
}

// Clearing the deadline first makes a picture that arrives later be dropped. The empty result then
// restarts the countdown through `finishRecognition`.
void PhotoTranslation::captureTimedOut()
{
    mCaptureDeadline = 0;
    CONSOLE << QStringLiteral("camera: no picture within %1 ms").arg(mCaptureTimeoutMs);
    finishRecognition(std::nullopt);
}

// Does nothing until the overlay has built the label.
void PhotoTranslation::updateOCRSecondStr(const QString& text)
{
    if (!mTimeLabel) return;
    mTimeLabel->setText(text);
    // A screen reader reads what the label shows: the caption and the seconds left.
    const QString caption = localized(QStringLiteral("CountDown(Seconds)"));
    mTimeLabel->setAccessibleName(text.isEmpty() ? caption : caption + u' ' + text);
}

void PhotoTranslation::addOCRProgressView()
{
    emit recognitionAlertRequested();
}

// The four masks are half-transparent black bands around exactly `mImageRect`: above 0.45·H, left
// and right bands 0.25·W wide and 0.1·W tall, and everything below 0.45·H + 0.1·W. The panel's
// labels are placed in fractions of the panel height `p`. The overlay is made without a parent and
// returned to the camera.
QWidget* PhotoTranslation::customImagePickerView(platform::CameraController* /*camera*/)
{
    const QSizeF s = screenSize();
    const qreal W = s.width();
    const qreal H = s.height();
    auto* overlay = new QWidget;
    view::setBackgroundColor(overlay, platform::color::clear());
    view::setFrame(overlay, QRectF(0, 0, W, H));

    const QColor mask(0, 0, 0);
    plainView(overlay, QRectF(0, 0, W, 0.45 * H), mask, 0.5);
    plainView(overlay, QRectF(0, 0.45 * H, 0.25 * W, 0.1 * W), mask, 0.5);
    plainView(overlay, QRectF(0.75 * W, 0.45 * H, 0.25 * W, 0.1 * W), mask, 0.5);
    plainView(overlay, QRectF(0, 0.45 * H + 0.1 * W, W, 0.55 * H - 0.1 * W), mask, 0.5);

    QWidget* panel = plainView(overlay, QRectF(0.15 * W, 0.1 * H, 0.7 * W, 0.3 * H),
                               platform::color::gray(), 0.8);
    view::setCornerRadius(panel, 5);
    const qreal p = 0.3 * H;
    makeLabel(panel, QRectF(0.1 * W, 0.1 * p, 0.3 * W, 0.3 * p),
              localized(QStringLiteral("OCR Mode: ")), Qt::white);
    mModelBtn = makeTitledButton(panel, QRectF(0.4 * W, 0.15 * p, 0.3 * W, 0.2 * p),
                                 localized(QStringLiteral("Fast")), Qt::white);
    view::setCornerRadius(mModelBtn, 10);
    makeLabel(panel, QRectF(0, 0.5 * p, 0.7 * W, 0.2 * p),
              localized(QStringLiteral("CountDown(Seconds)")), Qt::white);
    mTimeLabel = makeLabel(panel, QRectF(0, 0.7 * p, 0.7 * W, 0.3 * p), QString(), Qt::red);
    mTimeLabel->setFont(view::systemFont(kTimeFontSize));
    mTimeLabel->setAccessibleName(localized(QStringLiteral("CountDown(Seconds)")));

    // The capture window: clear, with white lines along its inner edges.
    QWidget* window = plainView(overlay, mImageRect, platform::color::clear());
    const qreal ww = mImageRect.width();
    const qreal wh = mImageRect.height();
    for (const QRectF& line : {QRectF(0, 0, ww, 1), QRectF(0, wh - 1, ww, 1), QRectF(0, 0, 1, wh),
                               QRectF(ww - 1, 0, 1, wh)})
        plainView(window, line, Qt::white);

    auto* bar = new platform::ImageView(
        platform::Bundle::main().imageNamed(QStringLiteral("takepicturebg.png")), overlay);
    // Interaction is enabled on the image view so the back and caption buttons inside it receive
    // clicks.
    bar->setUserInteractionEnabled(true);
    view::setFrame(bar, QRectF(0, 0.9 * H, W, 0.1 * H));

    // This is the button `photoTranslate` gives to the modal keyboard, and where focus returns
    // when Cancel closes the panel.
    mBackBtn = new platform::Button(bar);
    mBackBtn->setImage(platform::Bundle::main().imageNamed(QStringLiteral("imagepickerback.png")));
    mBackBtn->setAccessibleName(localized(QStringLiteral("Back")));
    mBackBtn->setToolTip(mBackBtn->accessibleName());
    view::setCornerRadius(mBackBtn, 10);
    view::setFrame(mBackBtn, QRectF(10, 3, 60, 44));
    connect(mBackBtn, &QAbstractButton::clicked, this, &PhotoTranslation::backPhotoLib);

    const QString caption = QStringLiteral("%1 => %2")
                                .arg(languageDisplayName(mStore.getFromLanguage()),
                                     languageDisplayName(mStore.getToLanguage()));
    mLanguageCaption = makeTitledButton(bar, QRectF(70, 3, W - 100, 44), caption, Qt::red);
    return overlay;
}

// A zero deadline means the picture was not awaited: it was never asked for, or the timeout
// already reported failure. Otherwise the deadline is cancelled and cleared so a second delivery
// is dropped too.
void PhotoTranslation::didFinishPickingPhoto(platform::CameraController* /*camera*/,
                                             const platform::Photo& photo)
{
    if (!mCaptureDeadline) {
        CONSOLE << "camera: a picture came after its deadline or unasked; dropped";
        return;
    }
    mScheduler.cancel(mCaptureDeadline);
    mCaptureDeadline = 0;
    recognizeImageWithTesseract(getSubImage(mImageRect, photo));
}

// The rectangle argument is not used: `cutStrip` derives the strip from the device class and the
// photo's own size.
QImage PhotoTranslation::getSubImage(const QRectF& /*rect*/, const platform::Photo& photo) const
{
    return photostrip::cutStrip(photo,
                                photostrip::deviceClassOf(platform::DeviceProfile::current()));
}

void PhotoTranslation::progressImageRecognitionForTesseract(int percent)
{
    CONSOLE << QStringLiteral("progress: %1").arg(percent);
}

// Always false, so a recognition runs to its end once started.
bool PhotoTranslation::shouldCancelImageRecognitionForTesseract()
{
    return false;
}

// The black-and-white copy is made on the main thread and captured by value. A null strip gives a
// null copy, the recognizer returns nothing, and the countdown restarts. The engine is rebuilt
// here when the action sheet changed the mode since it was made. The pool task holds only a
// QPointer to this object, and the completion is queued to the application object and checks it,
// so a screen destroyed meanwhile gets no call.
void PhotoTranslation::recognizeImageWithTesseract(const QImage& strip)
{
    const QImage copy = photostrip::blackAndWhite(strip);
    if (!mRecognizer || mRecognizerMode != mOCRModelType) {
        mRecognizer = std::make_shared<PhotoRecognizer>(QStringLiteral("eng"), mOCRModelType);
        mRecognizerMode = mOCRModelType;
    }
    QPointer<PhotoTranslation> self = this;
    QThreadPool* pool = mQueue ? mQueue : QThreadPool::globalInstance();
    pool->start([recognizer = mRecognizer, copy, self] {
        const PhotoRecognizer::Monitor monitor{&progressImageRecognitionForTesseract,
                                               &shouldCancelImageRecognitionForTesseract};
        const std::optional<QString> text = recognizer->recognize(copy, monitor);
        // The application object lives on the main thread for the whole run; the screen may
        // be gone by the time the completion runs there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, text] {
                if (self) self->finishRecognition(text);
            },
            Qt::QueuedConnection);
    });
}

// Logs only the character count. Nothing or empty text restarts the countdown. Otherwise the panel
// is detached while its texts are reset, the old translation is cleared, and it is parented to the
// camera view only if a camera is still there; without one it stays hidden and parentless.
void PhotoTranslation::finishRecognition(const std::optional<QString>& text)
{
    // The recognised text is the user's: the console hears only how it went.
    CONSOLE << (text ? QStringLiteral("recognition: %1 characters read").arg(text->size())
                     : QStringLiteral("recognition: nothing read"));
    emit recognitionEnded();
    if (!text || text->isEmpty()) {
        restartCountdown();
        return;
    }
    // Builds the panel on the first successful read only; later reads reuse it.
    createOCRView();
    mOCRView->hide();
    mOCRView->setParent(nullptr);
    mOCRResultView->setText(*text);
    emit textRecognized(*text);
    mOCRTranView->setText(QString());
    if (mImagePicker) {
        mOCRView->setParent(mImagePicker->view());
        view::setFrame(mOCRView, view::frame(mOCRView));
        mOCRView->show();
        mOCRView->raise();
        // The text to check comes first; Tab goes on to Translate and Cancel.
        if (mKeyboard && platform::ModalKeyboard::current() == mKeyboard.get())
            mOCRResultView->setFocus(Qt::OtherFocusReason);
    }
}

// The panel is parentless, 5% and 10% in from the screen's top-left, 90% wide and 70% tall. Inside
// it the result view, the two buttons at 45% and the translation view from 60% are laid out in
// fractions of its width P and height Q.
void PhotoTranslation::createOCRView()
{
    if (mOCRView) return;
    const QSizeF s = screenSize();
    const qreal P = 0.9 * s.width();
    const qreal Q = 0.7 * s.height();
    QWidget* panel = plainView(nullptr, QRectF(0.05 * s.width(), 0.1 * s.height(), P, Q),
                               platform::color::gray());
    panel->hide();
    mOCRView = panel;

    mOCRResultView = new platform::TextView(panel);
    view::setBackgroundColor(mOCRResultView, platform::color::white());
    mOCRResultView->setAccessibleName(localized(QStringLiteral("Recognized text")));
    view::setFrame(mOCRResultView, QRectF(0.05 * P, 0.05 * P, 0.9 * P, 0.35 * Q));

    mTranslateBtn = makeTitledButton(panel, QRectF(0.05 * P, 0.45 * Q, 0.4 * P, 0.1 * Q),
                                     localized(QStringLiteral("Translate")), Qt::white);
    mCancelBtn = makeTitledButton(panel, QRectF(0.55 * P, 0.45 * Q, 0.4 * P, 0.1 * Q),
                                  localized(QStringLiteral("Cancel")), Qt::white);
    for (platform::Button* button : {mTranslateBtn.data(), mCancelBtn.data()}) {
        view::setBackgroundColor(button, kPanelButtonGreen);
        view::setCornerRadius(button, 10);
    }
    connect(mTranslateBtn, &QAbstractButton::clicked, this,
            &PhotoTranslation::translateWithOCRResult);
    connect(mCancelBtn, &QAbstractButton::clicked, this,
            &PhotoTranslation::cancelTranslateOCRResult);

    mOCRTranView = new platform::TextView(panel);
    view::setBackgroundColor(mOCRTranView, platform::color::white());
    // The translation view gets an empty, zero-size widget as its input view.
    auto* noKeyboard = new QWidget;
    view::setFrame(noKeyboard, QRectF());
    mOCRTranView->setInputView(noKeyboard);
    mOCRTranView->setAccessibleName(localized(QStringLiteral("Translation")));
    view::setFrame(mOCRTranView, QRectF(0.05 * P, 0.6 * Q, 0.9 * P, 0.35 * Q));
}

// The panel's text as the user may have edited it; empty before the panel exists.
QString PhotoTranslation::panelText() const
{
    return mOCRResultView ? mOCRResultView->text() : QString();
}

void PhotoTranslation::resignKeyboard()
{
    for (platform::TextView* textView : {mOCRResultView.data(), mOCRTranView.data()})
        if (textView) textView->resignFirstResponder();
}

// Ignored before the panel exists.
void PhotoTranslation::showTranslation(const QString& text)
{
    if (!mOCRTranView) return;
    mOCRTranView->setText(text);
    // Read as it arrives: the translation takes the focus while the panel holds the keyboard.
    if (mKeyboard && platform::ModalKeyboard::current() == mKeyboard.get() &&
        mOCRTranView->isVisible())
        mOCRTranView->setFocus(Qt::OtherFocusReason);
}

// Translates the panel's current text, so the user's corrections are sent; an empty panel sends
// nothing.
void PhotoTranslation::translateWithOCRResult()
{
    const QString text = panelText();
    if (text.isEmpty()) return;
    emit translateRequested(text);
}

// The panel is hidden and detached so it can be reused by the next read. When focus was inside it,
// it moves to the back button so it is not left on a hidden widget. The countdown then starts
// again with its full count shown.
void PhotoTranslation::cancelTranslateOCRResult()
{
    if (mOCRView) {
        const bool focusInPanel = mOCRView->isAncestorOf(QApplication::focusWidget());
        mOCRView->hide();
        mOCRView->setParent(nullptr);
        if (focusInPanel && mBackBtn && mKeyboard) mBackBtn->setFocus(Qt::OtherFocusReason);
    }
    restartCountdown();
}

// Dropping the modal keyboard before dismissing the camera lets focus return to the main screen.
void PhotoTranslation::backPhotoLib()
{
    stopCountdown();
    mIsOCR = false;
    // The focus goes back to where it was on the main screen.
    mKeyboard.reset();
    if (mImagePicker) mImagePicker->dismiss(true);
    emit closed();
}

// A new sheet is built on each call. It is shown from a 49-point strip along the bottom of the
// camera view, or of the screen when no camera exists.
void PhotoTranslation::changeOCRModel()
{
    QStringList modes;
    for (const char* name : kModeNames) modes << localized(QLatin1String(name));
    mModelSheet = new platform::ActionSheet(localized(QStringLiteral("Select OCR Mode")), this,
                                            localized(QStringLiteral("Cancel")), modes, this);
    const QSizeF s = screenSize();
    QWidget* over = mImagePicker ? mImagePicker->view() : mScreen.data();
    mModelSheet->showFromRect(QRectF(0, s.height() - 49, s.width(), 49), over, true);
}

// Only the current sheet's choices 0 to 2 change the mode; any other index, including Cancel's, is
// ignored. Choosing Accurate (2) makes the next picture rebuild the engine in mode 2 in
// `recognizeImageWithTesseract`.
void PhotoTranslation::clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex)
{
    if (actionSheet != mModelSheet || buttonIndex < 0 || buttonIndex > 2) return;
    mOCRModelType = buttonIndex;
    if (mModelBtn) mModelBtn->setText(localized(QLatin1String(kModeNames[buttonIndex])));
}

// Captures at once under the same deadline as a countdown capture. The countdown is not stopped
// here.
void PhotoTranslation::takePhotoOrVideo()
{
    if (mImagePicker) capture();
}
