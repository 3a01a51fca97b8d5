// The language bar of the main screen: opening the picker, taking over its pair, the swap, and
// the voice and photo buttons that follow the source language.
#include "main_view_controller.h"

#include "language_setting_view.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"
#include "rules/language_tables.h"
#include "store/common_action_class.h"

namespace view = platform::view;

void MainViewController::doChangeType()
{
    resignKeyboard();
    if (mLangView) mLangView->release();
    mLangView =
        LanguageSettingView::initWithTitle(platform::localized(QStringLiteral("Select Language")),
                                           this, store(), platform::DeviceProfile::current());
    if (!mLangView) return;
    connect(mLangView, &LanguageSettingView::pairChosen, this, &MainViewController::setFromLang);
    mLangView->showInView(view());
}

void MainViewController::showLanguagePair(const QString& from, const QString& to)
{
    mFromLabel->setText(languageDisplayName(from));
    mFromView->setImage(flagImage(from));
    mToLabel->setText(languageDisplayName(to));
    mToView->setImage(flagImage(to));
    // A screen reader says which language each button holds (the change is announced).
    mFromBtn->setAccessibleName(platform::localized(QStringLiteral("Source language")) +
                                QStringLiteral(": ") + languageDisplayName(from));
    mToBtn->setAccessibleName(platform::localized(QStringLiteral("Target language")) +
                              QStringLiteral(": ") + languageDisplayName(to));
}

void MainViewController::setFromLang(const QString& from, const QString& to)
{
    showLanguagePair(from, to);
    addOrRemoveSoundBtn();
}

void MainViewController::doRevertType()
{
    if (mLangView) mLangView->hideLangView();
    CommonActionClass& shared = store();
    const QString target = shared.getToLanguage();
    const QString source = shared.getFromLanguage();
    shared.setFromLanguage(target);
    shared.setToLanguage(source);
    showLanguagePair(target, source);
    // The texts follow the languages only when there is a result to put in front.
    const QString result = mOutputView->text();
    if (!result.isEmpty()) {
        mOutputView->setText(mInputView->text());
        mInputView->setText(result);
    }
    addOrRemoveSoundBtn();
}

void MainViewController::addOrRemoveSoundBtn()
{
    const InputButtons wanted = inputButtonsFor(store().getFromLanguage());
    const auto place = [this](platform::Button* button, bool shown, const QRectF& frame) {
        if (!button) return;
        if (shown) {
            if (button->parentWidget() != mInputBG) button->setParent(mInputBG);
            view::setFrame(button, frame);
            button->show();
        } else if (button->parentWidget()) {
            button->hide();
            button->setParent(nullptr);
        }
    };
    place(mSoundBtn, wanted.voice, mLayout.voiceButton);
    place(mTransBtn, wanted.photo, mLayout.photoButton);
}
