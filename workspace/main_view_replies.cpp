// What the translation session reports, turned into views and alerts: the progress alert, the
// result, the failure alerts; and the cancel-all when an alert of the screen goes away.
#include "main_view_controller.h"

#include <QApplication>

#include "platform/core/localization.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/text_view.h"
#include "workspace/photo/photo_translation.h"
#include "workspace/voice/voice_input.h"

using platform::localized;

void MainViewController::connectSession()
{
    connect(mSession, &TranslationSession::progressShown, this,
            &MainViewController::addProgressView);
    connect(mSession, &TranslationSession::progressEnded, this,
            &MainViewController::removeProgressView);
    connect(mSession, &TranslationSession::resultReady, this, &MainViewController::updateResult);
    connect(mSession, &TranslationSession::failed, this, &MainViewController::showFailure);
    connect(mSession, &TranslationSession::baiduLimitWarning, this,
            &MainViewController::showBaiduWarning);
}

void MainViewController::addProgressView()
{
    mAlertView = new platform::AlertView(localized(QStringLiteral("Translator Now ...")), QString(),
                                         this, localized(QStringLiteral("Cancel")), {}, this);
    mAlertView->show();
}

void MainViewController::removeProgressView()
{
    if (mAlertView) mAlertView->dismissWithClickedButtonIndex(0, true);
}

void MainViewController::updateResult(const QString& text)
{
    mOutputView->setText(combineShownResults(mOutputView->text(), text));
    if (mPhoto && mPhoto->isPhotoMode()) {
        mPhoto->showTranslation(mOutputView->text());
        return;
    }
    if (mPhoto) mPhoto->showTranslation(mOutputView->text());
    // The result takes the focus, so that a screen reader reads it as it arrives; not while a
    // modal holds the keyboard, nor away from the source text while the user is typing there.
    QWidget* focus = QApplication::focusWidget();
    if (!platform::ModalKeyboard::current() && mOutputView->isVisible() &&
        mOutputView->isActiveWindow() && focus != mInputView)
        mOutputView->setFocus(Qt::OtherFocusReason);
}

void MainViewController::showFailure(const QString& message)
{
    showNotice(localized(QStringLiteral("Fail")), message);
}

void MainViewController::showBaiduWarning()
{
    // The button's text is fixed; the request goes elsewhere without waiting for it.
    auto* warning = new platform::AlertView(
        QString(),
        localized(QStringLiteral("Please DO NOT use baidu to translate too many words everyday")),
        nullptr, QStringLiteral("OK"), {}, this);
    warning->show();
}

void MainViewController::cancelAllRequests()
{
    mSession->cancel();
    mRating->cancelRequests();
    mVoice->cancelSpeechRequest();
}

void MainViewController::didDismissWithButtonIndex(platform::AlertView* /*alertView*/,
                                                   int /*buttonIndex*/)
{
    // Whichever alert of this screen went away, no request of it goes on.
    cancelAllRequests();
}
