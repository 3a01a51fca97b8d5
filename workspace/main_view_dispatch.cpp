// The road from a tap on translate to the session that runs it: the text checks, the translation
// counter, the rating gate, and the request value built from the screen's text and the stored
// pair and selection.
#include "main_view_controller.h"

#include "photo_translation.h"
#include "platform/core/localization.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"

using platform::localized;

namespace {
// Texts of this many UTF-16 code units or more are refused.
constexpr qsizetype kMaximumTextLength = 300;
}  // namespace

void MainViewController::doTranslatorWithAll()
{
    const QString text = mInputView->text();
    if (text.isEmpty()) return;
    if (text.size() >= kMaximumTextLength) {
        showNotice(QString(), localized(QStringLiteral("text too long")));
        return;
    }
    ++mCurrIndex;
    store().setTotalCount(mCurrIndex);

    const qint64 counter = store().getTotalCount();
    const bool rated = store().defaults().boolForKey(keys::RatedCurrentVersion);
    if (counter % 10 == 0 && !rated) {
        mRateAlertView = new platform::AlertView(
            QString(), localized(QStringLiteral("Rate us and thank you very much!")), this,
            localized(QStringLiteral("Cancel")), {localized(QStringLiteral("OK"))}, this);
        mRateAlertView->show();
        return;
    }
    resignKeyboard();
    mOutputView->setText(QString());
    transWithEngine();
}

void MainViewController::transWithEngine()
{
    // The session shows the progress alert first, then picks the engine.
    mSession->translate(currentRequest());
}

TranslationRequest MainViewController::currentRequest() const
{
    CommonActionClass& shared = *mServices.store;
    return {sourceText(), shared.getFromLanguage(), shared.getToLanguage(), shared.mEngineList(),
            mCurrIndex};
}

void MainViewController::askEngine(Engine engine)
{
    mSession->ask(engine, currentRequest());
}

void MainViewController::doTranslatorWithGoogle()
{
    askEngine(Engine::Google);
}

void MainViewController::doTranslatorWithBaidu()
{
    askEngine(Engine::Baidu);
}

void MainViewController::doTranslatorWithBing()
{
    askEngine(Engine::Bing);
}

bool MainViewController::checkIfExceedTodayNumber()
{
    return mSession->checkIfExceedTodayNumber();
}

void MainViewController::showNotice(const QString& title, const QString& message)
{
    auto* notice =
        new platform::AlertView(title, message, nullptr, localized(QStringLiteral("OK")), {}, this);
    notice->show();
}

QString MainViewController::sourceText() const
{
    return mPhoto && mPhoto->isPhotoMode() ? mPhoto->panelText() : mInputView->text();
}
