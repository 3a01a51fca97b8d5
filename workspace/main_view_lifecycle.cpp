// Showing and hiding the main screen, the keyboard, the engine switch, the font-size sheet and
// the navigation actions.
#include "main_view_controller.h"

#include "language_setting_view.h"
#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/notification_center.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "screen_factory.h"
#include "store/common_action_class.h"
#include "store/settings_keys.h"

using platform::localized;
namespace view = platform::view;

namespace {

// Font sizes of the font-size sheet's buttons, by button index: phone, tablet.
struct FontChoice {
    qreal phone;
    qreal pad;
};
constexpr FontChoice kFontChoices[] = {{10, 20}, {17, 28}, {23, 38}};

}  // namespace

// Hides the navigation bar without animation, reloads the counter and registers for the keyboard
// notice; viewDidDisappear removes that observer and shows the bar again, so each appearance adds
// the observer anew.
void MainViewController::viewDidAppear(bool /*animated*/)
{
    if (platform::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);

    // The counter continues from the stored total, so a total of 41 makes the next translation
    // number 42.
    mCurrIndex = store().getTotalCount();

    mServices.notifications->addObserver(
        this, platform::kKeyboardWillShowNotification, nullptr,
        [this](const platform::Notification& notification) { keyboardWillShow(notification); });

    // A record chosen in the history or mark list comes back here once.
    CommonActionClass& shared = store();
    // The flag is cleared before the texts are copied, so a later appearance without a new choice
    // leaves the screen's texts as they are.
    if (shared.mIsBackFromHis()) {
        shared.setMIsBackFromHis(false);
        mInputView->setText(shared.mInputStr());
        mOutputView->setText(shared.mOutputStr());
        showLanguagePair(shared.getFromLanguage(), shared.getToLanguage());
        // Runs after the pair is shown, so the restored source language decides whether the voice
        // and photo buttons stay.
        addOrRemoveSoundBtn();
    }

    applyBackground();
}

void MainViewController::viewDidDisappear(bool /*animated*/)
{
    mServices.notifications->removeObserver(this);
    if (platform::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

void MainViewController::applyBackground()
{
    // The settings screen may have changed it while this screen was covered.
    const qint64 index = store().defaults().integerForKey(keys::Background);
    // Deleting through the guarded pointer does nothing when no picture exists, and it keeps an
    // old picture from covering a colour chosen since.
    delete mBackgroundView.data();
    QWidget* root = view();
    switch (index) {
        case 0: {
            const QPixmap picture =
                platform::Bundle::main().imageNamed(QStringLiteral("mainbg.png"));
            mBackgroundView = new platform::ImageView(picture, root);
            // The picture is placed at the origin at its own size and lowered beneath every other
            // child of the root view.
            view::setFrame(mBackgroundView, QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
            mBackgroundView->lower();
            mBackgroundView->show();
            break;
        }
        case 1:
            view::setBackgroundColor(root, platform::color::gray());
            break;
        case 2:
            view::setBackgroundColor(root, platform::color::magenta());
            break;
        case 3:
            view::setBackgroundColor(root, platform::color::brown());
            break;
        // Any other stored value leaves the root view's background as it was.
        default:
            break;
    }
}

void MainViewController::keyboardWillShow(const platform::Notification& /*notification*/)
{
    if (mLangView) mLangView->hideLangView();
}

void MainViewController::resignKeyboard()
{
    if (mInputView) mInputView->resignFirstResponder();
    if (mOutputView) mOutputView->resignFirstResponder();
    if (mLangView) mLangView->hideLangView();
}

void MainViewController::changeTranslatorEngine(QObject* sender)
{
    // Segments are counted from 0 and engine orders from 1: segment 2 stores 3. A sender other
    // than the switch stores 1.
    qint64 selection = 1;
    if (sender && sender == mSegmentedControl)
        selection = mSegmentedControl->selectedSegmentIndex() + 1;
    store().setEngineOrder(selection);
}

void MainViewController::showSizeActionSheet()
{
    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    mSizeSheet = new platform::ActionSheet(
        localized(QStringLiteral("Set Fonts")), this, localized(QStringLiteral("Cancel")),
        {localized(QStringLiteral("Small")), localized(QStringLiteral("Middle")),
         localized(QStringLiteral("Big"))},
        this);
    // The sheet rises from a 49-point strip along the screen's bottom edge; on a 320 by 480 screen
    // that strip is (0, 431, 320, 49).
    mSizeSheet->showFromRect(QRectF(0, bounds.height() - 49, bounds.width(), 49), view(), true);
}

void MainViewController::clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex)
{
    // Only the sheet last made here changes fonts; any other sheet's taps are ignored.
    if (actionSheet && actionSheet == mSizeSheet) {
        // Button indexes outside 0 to 2 change nothing.
        if (buttonIndex < 0 || buttonIndex >= int(std::size(kFontChoices))) return;
        const FontChoice& choice = kFontChoices[buttonIndex];
        // Both texts get the same Arial size: index 1 gives 28 on a tablet and 17 on a phone.
        const qreal size = platform::DeviceProfile::current().isPad() ? choice.pad : choice.phone;
        const QFont arial = view::font(QStringLiteral("Arial"), size);
        mInputView->setFont(arial);
        mOutputView->setFont(arial);
    }
}

// Each opens a new screen from the factory; nothing while that screen is not built.
void MainViewController::gotoSettingVC()
{
    if (mScreens) pushScreen(mScreens->makeSettings(), false);
}

void MainViewController::gotoMarkVC()
{
    if (mScreens) pushScreen(mScreens->makeHistoryList(MarkList), false);
}

void MainViewController::gotoHistoryVC()
{
    if (mScreens) pushScreen(mScreens->makeHistoryList(HistoryList), false);
}

void MainViewController::openDialyView()
{
    if (mScreens) pushScreen(mScreens->makeDailySentences(), true);
}

void MainViewController::pushScreen(platform::ViewController* screen, bool animated)
{
    // A screen the factory did not make is skipped; one that no navigation can take is deleted
    // here.
    if (!screen) return;
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        delete screen;
        return;
    }
    navigation->pushViewController(screen, animated);
}
