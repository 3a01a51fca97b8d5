// The road from a tap on translate (or on the photo panel's "Translate") to the session that runs
// it: the text checks, the translation counter, the rating gate, and the request value built from
// the text and the stored pair and selection.
#include "main_view_controller.h"

#include "platform/core/localization.h"
#include "store/common_action_class.h"
#include "workspace/photo/photo_translation.h"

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
    startTranslation(text, RatingGate::Applies);
}

void MainViewController::startTranslation(const QString& text, RatingGate gate)
{
    ++mCurrIndex;
    store().setTotalCount(mCurrIndex);
    if (gate == RatingGate::Applies && mRating->isRatingDue(store().getTotalCount())) {
        // The translation waits for the next tap.
        mRating->showRatingPrompt();
        return;
    }
    if (mPhoto) mPhoto->resignKeyboard();
    resignKeyboard();
    mOutputView->setText(QString());
    transWithEngine(text);
}

void MainViewController::transWithEngine(const QString& text)
{
    // The session shows the progress alert first, then picks the engine.
    mSession->translate(requestFor(text));
}

TranslationRequest MainViewController::requestFor(const QString& text) const
{
    CommonActionClass& shared = *mServices.store;
    return {text, shared.getFromLanguage(), shared.getToLanguage(), shared.mEngineList(),
            mCurrIndex};
}

void MainViewController::askEngine(Engine engine)
{
    mSession->ask(engine, requestFor(sourceText()));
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
