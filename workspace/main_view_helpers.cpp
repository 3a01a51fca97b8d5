// The main screen's helpers: made, wired to the screen's views and to each other, and the
// buttons that start their work. Each helper reports by its signals; nothing is forwarded here.
#include "main_view_controller.h"

#include "platform/core/localization.h"
#include "platform/core/paths.h"
#include "store/common_action_class.h"
#include "workspace/photo/photo_translation.h"
#include "workspace/voice/voice_input.h"

using platform::localized;

void MainViewController::makeHelpers()
{
    mVoice = new VoiceInput(*mServices.store, *mServices.configuration, *mServices.synthesizer,
                            platform::paths::documentsDirectory(), this);
    mRating = new RatingAndPromotion(mServices, this);
    mSharing = new ShareChannels(*this, *mServices.urlOpener, *mServices.configuration,
                                 *mServices.pasteboard, this);
    connectSession();
    connectVoice();
    // Whichever alert of the screen goes away, no request of it goes on.
    connect(mRating, &RatingAndPromotion::alertDismissed, this,
            &MainViewController::cancelAllRequests);
    connect(mSharing, &ShareChannels::alertDismissed, this, &MainViewController::cancelAllRequests);
}

void MainViewController::connectVoice()
{
    connect(mVoice, &VoiceInput::textRecognized, this, [this](const QString& text) {
        if (mInputView) mInputView->setText(mInputView->text() + text);
    });
}

void MainViewController::buildPhotoMode()
{
    if (mPhoto) return;
    mPhoto = new PhotoTranslation(mServices, operationQueue, view(), this);
    mPhoto->createOCRView();
    connectPhoto();
}

void MainViewController::connectPhoto()
{
    connect(mTransBtn, &QAbstractButton::clicked, mPhoto, &PhotoTranslation::photoTranslate);
    connect(mPhoto, &PhotoTranslation::ratingPromptRequested, mRating,
            &RatingAndPromotion::showPhotoRatingPrompt);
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
    // The panel's text goes without the length limit and the rating gate of typed text.
    connect(mPhoto, &PhotoTranslation::translateRequested, this,
            [this](const QString& text) { startTranslation(text, RatingGate::Skipped); });
    connect(mPhoto, &PhotoTranslation::closed, this, [this] {
        viewWillAppear(true);
        viewDidAppear(true);
    });
}

void MainViewController::doFromSound()
{
    resignKeyboard();
    mVoice->doFromSound();
}

void MainViewController::doPlayTextSound()
{
    resignKeyboard();
    mVoice->doPlayTextSound(mOutputView ? mOutputView->text() : QString(), store().getToLanguage());
}
