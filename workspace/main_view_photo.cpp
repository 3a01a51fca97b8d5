// Photo translation on the main screen: the screen's operations forward to its PhotoTranslation,
// and the screen answers that object's requests with its alerts and its translation road.
#include "main_view_controller.h"

#include "photo_translation.h"
#include "platform/core/localization.h"
#include "store/common_action_class.h"

using platform::localized;

void MainViewController::createOCRView()
{
    if (mPhoto) return;
    mPhoto = new PhotoTranslation(store(), operationQueue, view(), this);
    mPhoto->createOCRView();
    connect(mPhoto, &PhotoTranslation::ratingPromptRequested, this, [this] {
        mRateAlertView = new platform::AlertView(
            QString(), localized(QStringLiteral("Please rate us and thank you very much!")), this,
            localized(QStringLiteral("Cancel")), {localized(QStringLiteral("OK"))}, this);
        mRateAlertView->show();
    });
    // The recognition alert has no button; the completion closes it as the progress alert.
    connect(mPhoto, &PhotoTranslation::recognitionAlertRequested, this, [this] {
        mAlertView = new platform::AlertView(localized(QStringLiteral("OCR Recognizing Now ...")),
                                             QString(), this, QString(), {}, this);
        mAlertView->show();
    });
    connect(mPhoto, &PhotoTranslation::recognitionEnded, this,
            &MainViewController::removeProgressView);
    connect(mPhoto, &PhotoTranslation::textRecognized, this,
            [this](const QString& text) { mInputView->setText(text); });
    // The panel's text goes without the length limit and the rating gate of typed text; the
    // road reads it from the panel (sourceText) while photo mode is on.
    connect(mPhoto, &PhotoTranslation::translateRequested, this, [this] {
        ++mCurrIndex;
        store().setTotalCount(mCurrIndex);
        mPhoto->resignKeyboard();
        resignKeyboard();
        mOutputView->setText(QString());
        transWithEngine();
    });
    connect(mPhoto, &PhotoTranslation::closed, this, [this] {
        viewWillAppear(true);
        viewDidAppear(true);
    });
}

void MainViewController::photoTranslate()
{
    mPhoto->photoTranslate();
}

void MainViewController::translateWithOCRResult()
{
    mPhoto->translateWithOCRResult();
}

void MainViewController::cancelTranslateOCRResult()
{
    mPhoto->cancelTranslateOCRResult();
}

void MainViewController::backPhotoLib()
{
    mPhoto->backPhotoLib();
}

void MainViewController::minusOCRSeconds()
{
    mPhoto->minusOCRSeconds();
}

void MainViewController::addOCRProgressView()
{
    mPhoto->addOCRProgressView();
}

void MainViewController::changeOCRModel()
{
    mPhoto->changeOCRModel();
}

void MainViewController::takePhotoOrVideo()
{
    mPhoto->takePhotoOrVideo();
}
