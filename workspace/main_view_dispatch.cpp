// The road from a tap on translate to the one request an engine client sends: the text checks,
// the translation counter, the rating gate, the progress alert and the engine choice.
#include "main_view_controller.h"

#include "engine_choice.h"
#include "photo_translation.h"
#include "platform/clock.h"
#include "platform/localization.h"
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
    addProgressView();
    mOutputView->setText(QString());
    m_askedEngines.clear();
    transWithEngine();
}

void MainViewController::transWithEngine()
{
    const EngineDecision decision =
        chooseEngine(store().mEngineList(), store().getFromLanguage(), store().getToLanguage(),
                     checkIfExceedTodayNumber());
    if (decision.unsupported) {
        removeProgressView();
        showNotice(localized(QStringLiteral("Fail")),
                   localized(QStringLiteral(
                       "Current Tanslator Engine DO NOT support selected languages")));
        return;
    }
    if (decision.baiduWarning) {
        // The button's text is fixed; the request goes elsewhere without waiting for it.
        auto* warning = new platform::AlertView(
            QString(),
            localized(QStringLiteral("Please DO NOT use baidu to translate too many words everyday")),
            nullptr, QStringLiteral("OK"), {}, this);
        warning->show();
    }
    if (decision.engine) startEngine(*decision.engine);
}

void MainViewController::startEngine(Engine engine)
{
    switch (engine) {
    case Engine::Google: doTranslatorWithGoogle(); break;
    case Engine::Bing: doTranslatorWithBing(); break;
    case Engine::Baidu: doTranslatorWithBaidu(); break;
    }
}

bool MainViewController::checkIfExceedTodayNumber()
{
    const QString key = todayNumberKey(platform::Clock::current().now().date());
    return isBaiduLimitReached(store().defaults().stringForKey(key));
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

void MainViewController::showNotice(const QString& title, const QString& message)
{
    auto* notice = new platform::AlertView(title, message, nullptr,
                                           localized(QStringLiteral("OK")), {}, this);
    notice->show();
}

QString MainViewController::sourceText() const
{
    return mPhoto && mPhoto->isPhotoMode() ? mPhoto->panelText() : mInputView->text();
}
