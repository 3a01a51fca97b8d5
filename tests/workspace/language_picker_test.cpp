/*
 * Tests the language picker panel that the main screen opens from its language buttons: the tables
 * of sources and allowed targets, the layout and frame for each device, the slide transitions, the
 * accessible names, how the target wheel follows the source wheel, and what Cancel, Done, swap and
 * the keyboard do to the stored pair and the screen's bar. Each test sets the stored pair, shows
 * the screen through MainScreenFixture, opens the panel with a click on the source button and
 * drives its wheels. It then advances `scheduler` so that slides and wheel turns can finish before
 * checking the panel, the store and the screen.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "main_screen_fixture.h"
#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/transition.h"
#include "platform/widgets/view.h"
#include "rules/language_tables.h"
#include "support/manual_scheduler.h"
#include "support/wait.h"
#include "workspace/language_setting_view.h"

namespace view = platform::view;

namespace {

// Compares pixel content through QImage. A null first pixmap never matches, so a flag that is
// missing fails the check even when the expected image is also null.
bool samePicture(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

class LanguagePickerTest : public MainScreenFixture {
protected:
    // The panel reads the pair from the store when it opens, so call this before openPicker.
    void usePair(const QString& from, const QString& to)
    {
        store->setFromLanguage(from);
        store->setToLanguage(to);
    }

    // A click on the source button makes the screen build and show a panel. The result is the
    // screen's current panel, and it is null when no layout could be loaded, so callers assert it.
    LanguageSettingView* openPicker()
    {
        QTest::mouseClick(screen->fromButton(), Qt::LeftButton);
        return screen->langView();
    }

    // Turns a wheel as the user does and lets it come to rest.
    void turn(LanguageSettingView* panel, int component, int row)
    {
        // The arguments are the row first and then the component. An ASSERT that fails inside this
        // void helper ends only the helper, and the calling test goes on.
        panel->locatePicker()->turnToRow(row, component);
        scheduler.advance(kRestMs);
        ASSERT_FALSE(panel->locatePicker()->isTurning(component));
        // leftSelected and rightSelected hold the rows the user chose, which can differ from where
        // the wheel rests after the panel turns it itself.
        ASSERT_EQ(component == 0 ? panel->leftSelected() : panel->rightSelected(), row);
    }

    QString targetShown(LanguageSettingView* panel) const
    {
        // QStringList::value gives an empty string for a row outside rightArray, so a wheel
        // resting past the list shows as "".
        const int row = panel->locatePicker()->selectedRowInComponent(1);
        return panel->rightArray().value(row);
    }

    QAbstractButton* panelButton(LanguageSettingView* panel, const char* name) const
    {
        // Looks the button up by object name and gives null when the layout has no such name.
        return panel->findChild<QAbstractButton*>(QLatin1String(name));
    }

    // Longer than any slide of the panel or turn of a wheel.
    static constexpr int kRestMs = 1000;
    testsupport::ManualScheduler scheduler;
};

TEST_F(LanguagePickerTest, TablesOfSourcesAndTheirTargets)
{
    showScreen();
    // The panel is built directly with a null delegate and owned here, not by the screen.
    std::unique_ptr<LanguageSettingView> panel(LanguageSettingView::initWithTitle(
        QStringLiteral("t"), nullptr, *store, platform::DeviceProfile::current()));
    ASSERT_NE(panel, nullptr);
    const auto& table = panel->typeDict();
    EXPECT_EQ(table.size(), 41);
    EXPECT_EQ(panel->leftArray().size(), 41);
    EXPECT_EQ(panel->leftArray().mid(0, 4), (QStringList{"zh-CHS", "zh-CHT", "yue", "en"}));
    // "en" has 40 targets, every source but "yue", and it lists itself at row 2. The list of
    // "zh-CHS" has all 41 because "yue" sits at its row 2.
    EXPECT_EQ(table.value("en").size(), 40);
    EXPECT_EQ(table.value("en").mid(0, 3), (QStringList{"zh-CHS", "zh-CHT", "en"}));
    EXPECT_EQ(table.value("zh-CHS").size(), 41);
    EXPECT_EQ(table.value("zh-CHS").at(2), QStringLiteral("yue"));
    EXPECT_EQ(table.value("yue"), QStringList{"zh-CHS"});
    // Every allowed pair read backwards is allowed, and only Simplified Chinese leads to "yue".
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // Every source can be translated into Simplified Chinese.
        EXPECT_TRUE(it.value().contains("zh-CHS")) << it.key().toStdString();
        EXPECT_EQ(it.value().contains("yue"), it.key() == "zh-CHS") << it.key().toStdString();
        for (const QString& target : it.value())
            EXPECT_TRUE(table.value(target).contains(it.key()))
                << it.key().toStdString() << " -> " << target.toStdString();
    }
    // The target wheel starts with the targets of the stored source ("en").
    EXPECT_EQ(panel->rightArray(), table.value("en"));
}

TEST_F(LanguagePickerTest, EachDeviceLoadsItsOwnLayout)
{
    struct Case {
        const char* device;
        platform::Idiom idiom;
        const char* layout;
        QSizeF size;
    };
    // The Unspecified idiom falls back to the phone layout, and only Pad gets the "-iPad" layout.
    const Case cases[] = {
        {"phone", platform::Idiom::Phone, "LanguageSettingView", {320, 260}},
        {"phone-small", platform::Idiom::Unspecified, "LanguageSettingView", {320, 260}},
        {"tablet", platform::Idiom::Pad, "LanguageSettingView-iPad", {768, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(LanguageSettingView::layoutNameFor(c.idiom), QLatin1String(c.layout));
        platform::DeviceProfile profile = device(c.device);
        profile.idiom = c.idiom;
        // Drops the previous case's window so that each device is shown in a fresh window of its
        // own size.
        window.reset();
        showScreen(profile);
        LanguageSettingView* panel = openPicker();
        ASSERT_NE(panel, nullptr);
        const qreal H = profile.bounds.height();
        EXPECT_EQ(panel->parentWidget(), screen->view());
        // A layout narrower than the screen spans it.
        const qreal W = std::max(c.size.width(), profile.bounds.width());
        // The panel sits on the bottom edge. For example, a layout 768 wide and 320 high on a
        // screen 1024 wide gives the frame (0, H - 320, 1024, 320).
        EXPECT_EQ(view::frame(panel), QRectF(0, H - c.size.height(), W, c.size.height()));
        EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("Select Language"));
        EXPECT_EQ(panel->delegate(), screen);
        // Opening slides in under the key "LangSettingView" from the top. Cancel uses a different
        // key and the opposite side.
        EXPECT_EQ(platform::transition::runningKey(panel), QStringLiteral("LangSettingView"));
        EXPECT_EQ(platform::transition::runningSubtype(panel),
                  platform::transition::Subtype::FromTop);
        // Screen readers find the panel and each of its controls by name: the panel is a dialog
        // named by its title, which says the pair the wheels show.
        EXPECT_EQ(panel->accessibleName(), QStringLiteral("Select Language"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(panel)->role(), QAccessible::Dialog);
        // The description comes from the first-run pair of the store, which is "en" to "zh-CHS".
        EXPECT_EQ(panel->accessibleDescription(),
                  QStringLiteral("English \u2192 Chinese (Simplified)"));
        EXPECT_EQ(panel->locatePicker()->componentView(0)->accessibleName(),
                  platform::localized(QStringLiteral("Source language wheel")));
        EXPECT_EQ(panel->locatePicker()->componentView(1)->accessibleName(),
                  platform::localized(QStringLiteral("Target language wheel")));
        EXPECT_EQ(panelButton(panel, "cancelButton")->accessibleName(),
                  platform::localized(QStringLiteral("Cancel")));
        EXPECT_EQ(panelButton(panel, "locateButton")->accessibleName(),
                  platform::localized(QStringLiteral("Done")));
    }
}

TEST_F(LanguagePickerTest, OpeningClosesTheKeyboardAndShowsTheStoredPair)
{
    showScreen();
    // Gives the source text the focus first, so the test can show that opening the panel takes it
    // away.
    QTest::mouseClick(screen->inputView()->viewport(), Qt::LeftButton);
    ASSERT_TRUE(screen->inputView()->hasFocus());
    LanguageSettingView* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(screen->inputView()->hasFocus());
    EXPECT_FALSE(screen->toolBar()->isVisible());
    // Row 3 of leftArray is "en", and row 0 of the target list of "en" is "zh-CHS".
    EXPECT_EQ(panel->leftSelected(), 3);   // "en"
    EXPECT_EQ(panel->rightSelected(), 0);  // "zh-CHS"
    EXPECT_EQ(panel->locatePicker()->selectedRowInComponent(0), 3);
    EXPECT_EQ(panel->locatePicker()->selectedRowInComponent(1), 0);
    EXPECT_FALSE(panel->locatePicker()->isTurning(0)) << "turned there without animation";

    // Each row shows the language's name and then its flag.
    QWidget* row = panel->locatePicker()->viewForRow(3, 0);
    // The row is half the screen wide and 44 high. On a 320-wide screen the row is 160×44, the
    // label is (64, 3, 96, 40) and the flag is (16, 3, 40, 40).
    ASSERT_NE(row, nullptr);
    const qreal W = platform::DeviceProfile::current().bounds.width();
    EXPECT_EQ(view::frame(row).size(), QSizeF(0.5 * W, 44));
    const auto parts = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(qobject_cast<QLabel*>(parts[0])->text(), platform::localized(QStringLiteral("en")));
    EXPECT_EQ(view::frame(parts[0]), QRectF(0.2 * W, 3, 0.3 * W, 40));
    auto* flag = qobject_cast<platform::ImageView*>(parts[1]);
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(samePicture(flag->image(), flagImage(QStringLiteral("en"))));
    EXPECT_EQ(view::frame(flag), QRectF(0.05 * W, 3, 40, 40));
    // A reused row is filled anew.
    EXPECT_EQ(panel->viewForRow(panel->locatePicker(), 4, 0, row), row);
    // The same widget has been filled with row 4, "fr".
    EXPECT_EQ(qobject_cast<QLabel*>(parts[0])->text(), platform::localized(QStringLiteral("fr")));
    // The picker has only components 0 and 1, so component 2 reports no rows.
    EXPECT_EQ(panel->numberOfRowsInComponent(panel->locatePicker(), 2), 0);
}

// How the target wheel follows turns of the source wheel.
TEST_F(LanguagePickerTest, TargetWheelFollowsTheSourceWheel)
{
    struct Case {
        const char* from;
        const char* to;
        QStringList turns;  // the sources the user turns to, in order
        int targetRows;
        const char* target;
        bool targetTurns;  // the last turn makes the panel turn the target wheel, animated
    };
    // Traces: "yue" allows only "zh-CHS", so the target list shrinks to one row. For
    // "zh-CHS"/"yue", row 2 is kept, and in the list of "en" that row is "en". Turning from "yue"
    // back to "zh-CHS" restores the user's row 3, with an animated turn.
    const Case cases[] = {
        {"en", "zh-CHS", {"yue"}, 1, "zh-CHS", false},
        {"en", "fr", {"zh-CHT"}, 40, "zh-CHS", true},
        {"en", "fr", {"zh-CHS"}, 41, "en", false},  // row 3 kept, now of the longer list
        // Back from "yue" the target wheel returns to the user's row 3, of the longer list.
        {"en", "fr", {"yue", "zh-CHS"}, 41, "en", true},
        {"en", "de", {"th"}, 40, "de", false},
        {"zh-CHS", "yue", {"en"}, 40, "en", false},  // row 2 kept: now "en"
        {"yue", "zh-CHS", {"fr"}, 40, "zh-CHS", false},
    };
    showScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << "/" << c.to << " turned to " << c.turns.join(", ").toStdString());
        usePair(c.from, c.to);
        LanguageSettingView* panel = openPicker();
        ASSERT_NE(panel, nullptr);
        platform::PickerView* picker = panel->locatePicker();
        // This is recorded before any turn, so the test can show that turns made by the panel
        // never change the user's target row.
        const qint64 rightBefore = panel->rightSelected();
        bool sawTurning = false;
        for (const QString& source : c.turns) {
            const int row = int(LanguageCodeList().indexOf(source));
            // This is reset for each source, so only the last turn decides targetTurns.
            sawTurning = false;
            picker->turnToRow(row, 0);
            // Frame by frame until both wheels rest.
            for (int ms = 0; ms < kRestMs && (picker->isTurning(0) || picker->isTurning(1));
                 ms += platform::Animation::kFrameMs) {
                // The loop stops once both wheels rest, or after kRestMs at most. A turn of the
                // target wheel that starts and ends between two frames would not be seen.
                scheduler.advance(platform::Animation::kFrameMs);
                sawTurning = sawTurning || picker->isTurning(1);
            }
            ASSERT_EQ(panel->leftSelected(), row);
            ASSERT_FALSE(picker->isTurning(0));
            ASSERT_FALSE(picker->isTurning(1));
        }
        EXPECT_EQ(sawTurning, c.targetTurns);
        EXPECT_EQ(picker->numberOfRowsInComponent(1), c.targetRows);
        EXPECT_EQ(targetShown(panel), QLatin1String(c.target));
        EXPECT_EQ(panel->rightSelected(), rightBefore)
            << "the panel's own turns are not the user's";
        EXPECT_EQ(store->getFromLanguage(), QLatin1String(c.from)) << "turning stores nothing";
        EXPECT_EQ(store->getToLanguage(), QLatin1String(c.to));
        // Closes this panel so that the next case's openPicker builds a new one from the new
        // stored pair.
        panel->cancel();
    }
}

TEST_F(LanguagePickerTest, CancelLeavesEverythingAsItWas)
{
    showScreen();
    LanguageSettingView* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    turn(panel, 0, 4);  // "fr"
    turn(panel, 1, 5);
    QTest::mouseClick(panelButton(panel, "cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(panel->isShown());
    // Closing slides out under the key "LanguageSettingView" from the bottom, which differs from
    // the key used when opening.
    EXPECT_EQ(platform::transition::runningKey(panel), QStringLiteral("LanguageSettingView"));
    EXPECT_EQ(platform::transition::runningSubtype(panel),
              platform::transition::Subtype::FromBottom);
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("en"));
    EXPECT_EQ(store->getToLanguage(), QStringLiteral("zh-CHS"));
    EXPECT_EQ(screen->fromLabel()->text(), platform::localized(QStringLiteral("en")));
    // The photo button stays in the input area because the source is still "en".
    EXPECT_EQ(screen->photoButton()->parentWidget(), screen->inputArea());
    // Taken off the screen a moment later, still the screen's last panel.
    scheduler.advance(299);
    // The panel is taken off the screen exactly 300 ms after Cancel: still there at 299 ms and
    // gone at 300 ms.
    EXPECT_NE(panel->parentWidget(), nullptr) << "not before the slide is over";
    scheduler.advance(1);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    // The screen keeps pointing at the hidden panel until another one replaces it.
    EXPECT_EQ(screen->langView(), panel);
    panel->hideLangView();  // already hidden: nothing
    EXPECT_EQ(panel->parentWidget(), nullptr);
}

TEST_F(LanguagePickerTest, DoneStoresThePairAndRefreshesTheBar)
{
    showScreen();
    LanguageSettingView* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    // leftArray and LanguageCodeList have the same order, so an index from the code list is a row
    // of the source wheel.
    turn(panel, 0, int(LanguageCodeList().indexOf("fr")));
    // The target row is looked up in rightArray after the source turn, because that turn replaced
    // the target list.
    turn(panel, 1, int(panel->rightArray().indexOf("de")));
    QTest::mouseClick(panelButton(panel, "locateButton"), Qt::LeftButton);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("fr"));
    EXPECT_EQ(store->getToLanguage(), QStringLiteral("de"));
    EXPECT_EQ(screen->fromLabel()->text(), platform::localized(QStringLiteral("fr")));
    EXPECT_EQ(screen->toLabel()->text(), platform::localized(QStringLiteral("de")));
    EXPECT_TRUE(samePicture(screen->fromFlag()->image(), flagImage(QStringLiteral("fr"))));
    EXPECT_TRUE(samePicture(screen->toFlag()->image(), flagImage(QStringLiteral("de"))));
    EXPECT_EQ(screen->soundButton()->parentWidget(), screen->inputArea());
    // The photo button is removed because only "en" as a source has it.
    EXPECT_EQ(screen->photoButton()->parentWidget(), nullptr);

    // Only the screen that opened the panel hears the pair; another panel tells it nothing.
    QObject other;
    // This panel's delegate is a plain QObject rather than the screen, so only the pairChosen
    // signal reports the pair it chooses.
    std::unique_ptr<LanguageSettingView> loose(LanguageSettingView::initWithTitle(
        QStringLiteral("t"), &other, *store, platform::DeviceProfile::current()));
    loose->showInView(screen->view());
    QSignalSpy chosen(loose.get(), &LanguageSettingView::pairChosen);
    loose->locate();
    ASSERT_EQ(chosen.count(), 1);
    // The first argument of the signal is the source code.
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("fr"));
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("fr"));
    // The screen's bar still shows "de", so the screen heard nothing from the loose panel.
    EXPECT_EQ(screen->toLabel()->text(), platform::localized(QStringLiteral("de")));
}

TEST_F(LanguagePickerTest, SwapExchangesThePairAndTextsOnlyWithAResult)
{
    struct Case {
        const char* from;
        const char* to;
        const char* result;
        const char* inputAfter;
        const char* resultAfter;
        bool voice;
        bool photo;
    };
    // The texts are exchanged only when the result is not empty: the input takes the result, and
    // the result takes the old input "hello". The buttons follow the new source, so "th"/"en"
    // becomes source "en" with voice and photo.
    const Case cases[] = {
        {"en", "zh-CHS", "", "hello", "", true, false},
        {"en", "zh-CHS", "你好", "你好", "hello", true, false},
        {"zh-CHS", "yue", "", "hello", "", true, false},
        {"th", "en", "", "hello", "", true, true},
        {"de", "th", "Hallo", "Hallo", "hello", false, false},
    };
    showScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from << "/" << c.to << " result \"" << c.result << "\"");
        usePair(c.from, c.to);
        // Puts the screen's bar in line with the store before the swap.
        screen->setFromLang(c.from, c.to);
        screen->inputView()->setText(QStringLiteral("hello"));
        screen->outputView()->setText(QString::fromUtf8(c.result));
        QTest::mouseClick(screen->swapButton(), Qt::LeftButton);
        EXPECT_EQ(store->getFromLanguage(), QLatin1String(c.to));
        EXPECT_EQ(store->getToLanguage(), QLatin1String(c.from));
        EXPECT_EQ(screen->fromLabel()->text(), platform::localized(QLatin1String(c.to)));
        EXPECT_EQ(screen->toLabel()->text(), platform::localized(QLatin1String(c.from)));
        EXPECT_TRUE(samePicture(screen->fromFlag()->image(), flagImage(QLatin1String(c.to))));
        EXPECT_EQ(screen->inputView()->text(), QString::fromUtf8(c.inputAfter));
        EXPECT_EQ(screen->outputView()->text(), QString::fromUtf8(c.resultAfter));
        EXPECT_EQ(screen->soundButton()->parentWidget() == screen->inputArea(), c.voice);
        EXPECT_EQ(screen->photoButton()->parentWidget() == screen->inputArea(), c.photo);
    }
}

TEST_F(LanguagePickerTest, SwapClosesAnOpenPickerWithoutStoringIt)
{
    showScreen();
    LanguageSettingView* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    turn(panel, 0, int(LanguageCodeList().indexOf("ja")));
    QTest::mouseClick(screen->swapButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isShown());
    // Swap works from the stored pair "en"/"zh-CHS", so the panel's turn to "ja" is dropped.
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("zh-CHS"));
    EXPECT_EQ(store->getToLanguage(), QStringLiteral("en"));
}

// The voice and photo buttons for every source code.
TEST_F(LanguagePickerTest, VoiceAndPhotoButtonsFollowTheSource)
{
    // Sources with a voice button. Only "en" also gets the photo button.
    const QStringList voice{"zh-CHS", "en", "yue", "fr",     "de", "ko", "ja", "ru",
                            "es",     "pt", "it",  "zh-CHT", "da", "nl", "sv"};
    showScreen();
    QStringList codes = LanguageCodeList();
    // Adds an unknown code and an empty code, which get neither button.
    codes << "xx" << QString();
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        store->setFromLanguage(code);
        screen->addOrRemoveSoundBtn();
        screen->addOrRemoveSoundBtn();  // a second call changes nothing
        EXPECT_EQ(screen->soundButton()->parentWidget() == screen->inputArea(),
                  voice.contains(code));
        EXPECT_EQ(screen->photoButton()->parentWidget() == screen->inputArea(), code == "en");
        for (platform::Button* button : {screen->soundButton(), screen->photoButton()}) {
            if (button->parentWidget()) {
                EXPECT_TRUE(button->isVisible());
                // Calling it twice leaves each button in the input area once, never added twice.
                EXPECT_EQ(screen->inputArea()->children().count(button), 1);
            }
        }
    }
    EXPECT_EQ(voice.size(), 15);
}

TEST_F(LanguagePickerTest, TheKeyboardAppearingHidesThePicker)
{
    showScreen();
    LanguageSettingView* panel = openPicker();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isShown());
    QTest::mouseClick(screen->inputView()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(panel->isShown());
    // Hiding the panel because of the keyboard stores nothing.
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("en"));

    // A new opening, from the target button this time, replaces the panel; the old one goes once
    // it is off the screen.
    QPointer<LanguageSettingView> old = panel;
    // Opening from the target button replaces the screen's panel while the old one is still
    // sliding out.
    QTest::mouseClick(screen->toButton(), Qt::LeftButton);
    LanguageSettingView* fresh = screen->langView();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.data());
    EXPECT_TRUE(fresh->isShown());
    scheduler.advance(kRestMs);
    // QPointer turns null once the old panel has been deleted after its slide.
    EXPECT_TRUE(old.isNull());
}

TEST_F(LanguagePickerTest, ALayoutThatYieldsNoPanelOpensNothing)
{
    showScreen();
    const QString resources = platform::Bundle::main().directory();
    QTemporaryDir empty;
    // Each case points the bundle at a temporary directory whose layout file is missing, cut
    // short, or whose root widget is a plain QWidget. Each of these gives no panel.
    const struct {
        const char* name;
        QByteArray content;  // empty: no file at all
    } cases[] = {
        {"missing", {}},
        {"broken", "<ui version=\"4.0\"><widget"},
        {"not a panel",
         "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"LanguageSettingView\"/></ui>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is removed on every round so that no case sees the file of the case before it.
        QFile::remove(empty.filePath("LanguageSettingView.ui"));
        if (!c.content.isEmpty()) {
            QFile file(empty.filePath("LanguageSettingView.ui"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        platform::Bundle::setMainDirectory(empty.path());
        EXPECT_EQ(LanguageSettingView::initWithTitle(QStringLiteral("t"), screen, *store,
                                                     platform::DeviceProfile::current()),
                  nullptr);
        // With no panel, changing and reverting the type and resigning the keyboard must leave the
        // screen without a panel.
        screen->doChangeType();
        EXPECT_EQ(screen->langView(), nullptr);
        screen->doRevertType();  // with no panel
        screen->resignKeyboard();
        // Restores the real resources before the next case and before the fixture tears down.
        platform::Bundle::setMainDirectory(resources);
    }
}

}  // namespace
