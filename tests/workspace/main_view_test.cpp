/*
 * Drives the built main screen through its fixture and checks what the user meets. Frames match
 * mainScreenLayout for each device profile and sit in the right parent, and children come in a
 * fixed order. The engine switch reads and writes the stored engine, and the background and
 * counter setting are reapplied on every appearance. Also covered are the font sheet, the keyboard
 * toolbar, the read-only result text, one-time takeover of a history record, accessible names, and
 * factory-made screens pushed by navigation. Cases that need a fresh screen reset the window and
 * call showScreen again, and coverAndReturn triggers the screen's disappear and appear hooks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "main_screen_fixture.h"
#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/core/notification_center.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"
#include "store/settings_keys.h"
#include "support/wait.h"
#include "workspace/screen_factory.h"

namespace view = platform::view;

namespace {

// A null first picture never matches, even against another null one, so a missing image fails the
// comparison. Pixels are compared through QImage.
bool samePicture(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull() && a.toImage() == b.toImage();
}

class MainViewTest : public MainScreenFixture {
protected:
    // Covers the main screen with another screen and comes back: it hears that it disappeared
    // and appeared again.
    void coverAndReturn()
    {
        // Pushing and popping without animation runs the screen's disappear and appear handling,
        // which is where the tests expect settings and records to be picked up again.
        navigation->pushViewController(new platform::ViewController, false);
        navigation->popViewControllerAnimated(false);
    }

    void clickInto(platform::TextView* text)
    {
        // The point (20,20) lies inside the viewport, so the click lands on the text itself. The
        // focus check confirms that it took focus before a test relies on that.
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_TRUE(text->hasFocus());
    }

    // The daily-sentence entry has no field of the screen; it is found by its object name.
    platform::Button* dailyButton() const
    {
        // Only a direct child of the root view counts, which matches the parent expected for it in
        // the frame test.
        return screen->view()->findChild<platform::Button*>(QStringLiteral("dailyButton"),
                                                            Qt::FindDirectChildrenOnly);
    }
};

// Every frame of the built screen is the layout's for that device, in the right parent.
TEST_F(MainViewTest, BuildsEveryFrameOfTheLayoutOnEveryDevice)
{
    struct Case {
        const char* device;
        const char* version;  // nullptr: the profile's own
    };
    // Version overrides on the tall phone and the tablet reach the pre-7 margins, which the
    // profiles' own versions do not.
    const Case cases[] = {{"phone", nullptr},      {"phone-small", nullptr},
                          {"phone-tall", nullptr}, {"phone-tall", "6.1.3"},
                          {"phone-plus", nullptr}, {"tablet", nullptr},
                          {"tablet", "6.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << (c.version ? c.version : ""));
        platform::DeviceProfile profile = device(c.device);
        // The override goes into the profile before the screen is built, so the screen and the
        // expected layout both see the same version.
        if (c.version) profile.systemVersion = QLatin1String(c.version);
        // Dropping the previous window makes each case build a new screen from its own profile.
        window.reset();
        showScreen(profile);
        const MainScreenLayout l =
            mainScreenLayout(profile.bounds, profile.idiom, profile.systemVersion);
        QWidget* root = screen->view();
        // The root view covers the whole device bounds from the origin.
        EXPECT_TRUE(sameFrame(view::frame(root), QRectF(QPointF(0, 0), profile.bounds)));

        // Each part names its expected parent because frames are in parent coordinates: source
        // text is a child of the root, while result text is a child of the result area.
        const struct {
            const char* name;
            QWidget* widget;
            QWidget* parent;
            QRectF frame;
        } parts[] = {
            {"engine switch", screen->segmentedControl(), root, l.engineSwitch},
            {"daily sentence", dailyButton(), root, l.dailyButton},
            {"input area", screen->inputArea(), root, l.inputArea},
            {"source text", screen->inputView(), root, l.inputText},
            {"voice", screen->soundButton(), screen->inputArea(), l.voiceButton},
            {"photo", screen->photoButton(), screen->inputArea(), l.photoButton},
            {"translate", screen->translateButton(), screen->inputArea(), l.translateButton},
            {"source button", screen->fromButton(), root, l.fromButton},
            {"source label", screen->fromLabel(), screen->fromButton(), l.fromLabel},
            {"source flag", screen->fromFlag(), screen->fromButton(), l.fromFlag},
            {"swap", screen->swapButton(), root, l.swapButton},
            {"target button", screen->toButton(), root, l.toButton},
            {"target flag", screen->toFlag(), screen->toButton(), l.toFlag},
            {"target label", screen->toLabel(), screen->toButton(), l.toLabel},
            {"result area", screen->outputArea(), root, l.outputArea},
            {"result text", screen->outputView(), screen->outputArea(), l.outputText},
            {"copy", screen->copyButton(), screen->outputArea(), l.copyButton},
            {"mark", screen->markButton(), screen->outputArea(), l.markButton},
            {"play", screen->playButton(), screen->outputArea(), l.playButton},
            {"bottom bar", screen->bottomBar(), root, l.bottomBar},
            {"settings", screen->bottomButton(0), screen->bottomBar(), l.bottomButtons[0]},
            {"share", screen->bottomButton(4), screen->bottomBar(), l.bottomButtons[4]},
        };
        for (const auto& part : parts) {
            SCOPED_TRACE(part.name);
            // A missing widget ends the whole test here, since ASSERT returns from the test
            // function and not just from this iteration.
            ASSERT_NE(part.widget, nullptr);
            EXPECT_EQ(part.widget->parentWidget(), part.parent);
            EXPECT_TRUE(sameFrame(view::frame(part.widget), part.frame));
        }
        // The keyboard toolbar is full device width and 50 high on every profile.
        EXPECT_TRUE(sameFrame(view::frame(screen->toolBar()), {0, 0, profile.bounds.width(), 50}));
    }
}

// These are the numbers of the 320 by 568, version 7 layout example, so they hold only while the
// phone-tall profile has those bounds and a version of 7 or later.
TEST_F(MainViewTest, WorkedExampleOnTheTallPhone)
{
    showScreen(device("phone-tall"));
    EXPECT_TRUE(sameFrame(view::frame(screen->segmentedControl()), {64, 20, 192, 34}));
    EXPECT_TRUE(sameFrame(view::frame(screen->inputArea()), {9.6, 64, 300.8, 147.68}));
    EXPECT_TRUE(sameFrame(view::frame(screen->fromButton()), {9.6, 223.04, 124.8, 56.8}));
    EXPECT_TRUE(sameFrame(view::frame(screen->swapButton()), {137.6, 226.4, 48, 56.8}));
    EXPECT_TRUE(sameFrame(view::frame(screen->outputArea()), {9.6, 291.2, 300.8, 147.68}));
    EXPECT_TRUE(sameFrame(view::frame(screen->bottomBar()), {0, 467.28, 320, 40}));
    const qreal xs[] = {19.2, 78.4, 137.6, 196.8, 256};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(sameFrame(view::frame(screen->bottomButton(i)), {xs[i], 0, 40, 40})) << i;
}

// The children list follows the root's child order, with any background picture left out because
// it is placed first when shown. The daily-sentence button comes last, after the bottom bar.
TEST_F(MainViewTest, ChildrenComeInTheirOrderBehindAnyBackgroundPicture)
{
    showScreen();
    QList<QWidget*> children;
    for (QObject* child : screen->view()->children())
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget != screen->backgroundView())
            children << widget;
    const QList<QWidget*> expected{
        screen->segmentedControl(), screen->inputArea(),  screen->inputView(),
        screen->fromButton(),       screen->swapButton(), screen->toButton(),
        screen->outputArea(),       screen->bottomBar(),  dailyButton()};
    EXPECT_EQ(children, expected);
    EXPECT_TRUE(screen->inputView()->toPlainText().isEmpty());
    EXPECT_TRUE(screen->outputView()->toPlainText().isEmpty());
    EXPECT_EQ(screen->title(), QStringLiteral("Parlance"));
}

// Stored values 1, 2 and 3 select segments 0, 1 and 2, and every other value, including 0,
// negatives and 99, falls back to segment 0. Showing must leave the stored value as it was in both
// the defaults and the store.
TEST_F(MainViewTest, EngineSwitchShowsTheStoredEngineWithoutChangingIt)
{
    const struct {
        qint64 stored;
        int segment;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}, {6, 0}, {0, 0}, {-1, 0}, {99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store->setEngineOrder(c.stored);
        window.reset();
        showScreen();
        EXPECT_EQ(screen->segmentedControl()->selectedSegmentIndex(), c.segment);
        EXPECT_EQ(defaults->integerForKey(keys::EngineList), c.stored);
        EXPECT_EQ(store->mEngineList(), c.stored);
    }
}

// Segment i stores i+1: a click on segment 2 stores 3 and a click on segment 1 stores 2.
TEST_F(MainViewTest, EngineSwitchStoresTheUsersChoice)
{
    showScreen();
    QTest::mouseClick(screen->segmentedControl()->segmentButton(2), Qt::LeftButton);
    EXPECT_EQ(defaults->integerForKey(keys::EngineList), 3);
    EXPECT_EQ(store->mEngineList(), 3);
    QTest::mouseClick(screen->segmentedControl()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(store->mEngineList(), 2);

    // Any other sender means Google.
    QObject stranger;
    // A sender that is no segment, whether an unrelated object or null, stores 1 even though 3 was
    // stored before.
    for (QObject* sender : {&stranger, static_cast<QObject*>(nullptr)}) {
        store->setEngineOrder(3);
        screen->changeTranslatorEngine(sender);
        EXPECT_EQ(defaults->integerForKey(keys::EngineList), 1);
        EXPECT_EQ(store->mEngineList(), 1);
    }
}

// Per the table, setting 0 brings back the picture and keeps the current colour, and 1, 2 and 3
// set gray, magenta and brown and remove the picture. Other values such as 5 and −1 remove the
// picture and keep the colour, so step 6 stays brown from step 5.
TEST_F(MainViewTest, BackgroundFollowsTheSettingEachTimeTheScreenShows)
{
    const QPixmap picture = platform::Bundle::main().imageNamed(QStringLiteral("mainbg.png"));
    struct Step {
        qint64 setting;
        bool picture;
        QColor color;  // the view's colour afterwards
    };
    const QColor none(Qt::transparent);
    const QList<Step> steps{
        {0, true, none},
        {1, false, platform::color::gray()},
        {0, true, platform::color::gray()},  // the picture comes back over the colour
        {2, false, platform::color::magenta()},
        {3, false, platform::color::brown()},
        {5, false, platform::color::brown()},  // nothing new
        {-1, false, platform::color::brown()},
        {0, true, platform::color::brown()},
    };
    showScreen();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step& step = steps.at(i);
        SCOPED_TRACE(testing::Message() << "step " << i << ": Background " << step.setting);
        defaults->setInteger(keys::Background, step.setting);
        // The setting is read only when the screen appears, so a change takes effect after the
        // screen is covered and shown again.
        coverAndReturn();
        platform::ImageView* background = screen->backgroundView();
        EXPECT_EQ(background != nullptr, step.picture);
        EXPECT_EQ(view::backgroundColor(screen->view()), step.color);
        if (background) {
            EXPECT_EQ(background->parentWidget(), screen->view());
            // Being the first child puts the picture behind every other child.
            EXPECT_EQ(screen->view()->children().first(), background) << "behind every child";
            EXPECT_EQ(view::frame(background),
                      QRectF(QPointF(0, 0), picture.deviceIndependentSize()));
            const auto pictures =
                screen->view()->findChildren<platform::ImageView*>(Qt::FindDirectChildrenOnly);
            // Exactly one matching picture must remain, so showing 0 again replaces the earlier
            // picture instead of stacking another.
            EXPECT_EQ(std::count_if(
                          pictures.begin(), pictures.end(),
                          [&](platform::ImageView* v) { return samePicture(v->image(), picture); }),
                      1)
                << "the earlier picture is gone";
        }
    }
}

TEST_F(MainViewTest, FontSheetSetsArialOnBothTextsUntilTheAppEnds)
{
    struct Case {
        const char* device;
        int button;
        int size;  // 0: unchanged
    };
    // The expected pixel sizes are 10, 17 and 23 on the phone and 20, 28 and 38 on the tablet, and
    // button 3, Cancel, leaves the font alone.
    const Case cases[] = {{"phone", 0, 10},  {"phone", 1, 17},  {"phone", 2, 23},
                          {"phone", 3, 0},   {"tablet", 0, 20}, {"tablet", 1, 28},
                          {"tablet", 2, 38}, {"tablet", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " button " << c.button);
        window.reset();
        showScreen(device(c.device));
        // The font is captured before the sheet opens so that the Cancel case can compare against
        // it.
        const QFont before = screen->inputView()->font();
        QTest::mouseClick(screen->bottomButton(1), Qt::LeftButton);
        ASSERT_EQ(platform::ActionSheet::visibleSheets().size(), 1);
        platform::ActionSheet* sheet = platform::ActionSheet::visibleSheets().first();
        EXPECT_EQ(sheet, screen->sizeSheet());
        EXPECT_EQ(sheet->title(), QStringLiteral("Set Fonts"));
        QStringList titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) titles << sheet->buttonTitleAtIndex(i);
        EXPECT_EQ(titles, (QStringList{"Small", "Middle", "Big", "Cancel"}));
        const QSizeF bounds = platform::DeviceProfile::current().bounds;
        // The sheet is presented from the bottom 49 points of the screen, across its full width.
        EXPECT_EQ(sheet->presentedFromRect(), QRectF(0, bounds.height() - 49, bounds.width(), 49));

        QTest::mouseClick(sheet->buttonAtIndex(c.button), Qt::LeftButton);
        EXPECT_TRUE(platform::ActionSheet::visibleSheets().isEmpty());
        // Both texts must end with the same font, whichever button was pressed.
        for (platform::TextView* text : {screen->inputView(), screen->outputView()}) {
            if (c.size == 0) {
                EXPECT_EQ(text->font(), before);
            } else {
                EXPECT_EQ(text->font().family(), QStringLiteral("Arial"));
                EXPECT_EQ(text->font().pixelSize(), c.size);
            }
        }
    }
}

TEST_F(MainViewTest, SourceTextBringsTheKeyboardToolbar)
{
    showScreen();
    QObject observer;
    int shows = 0;
    // The counter checks that focusing the source text posts exactly one keyboard-will-show
    // notification.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, platform::kKeyboardWillShowNotification, nullptr,
        [&](const platform::Notification&) { ++shows; });
    EXPECT_FALSE(screen->toolBar()->isVisible()) << "no keyboard at launch";

    clickInto(screen->inputView());
    EXPECT_EQ(shows, 1);
    platform::Toolbar* toolbar = screen->toolBar();
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->window(), window.get());
    // The default profile is 375 by 667 here, so the toolbar sits in the window's bottom 50
    // points.
    EXPECT_EQ(toolbar->mapTo(window.get(), QPoint(0, 0)), QPoint(0, 667 - 50));
    EXPECT_EQ(toolbar->size(), QSize(375, 50));
    QStringList names;
    for (platform::Button* item : toolbar->items()) names << item->accessibleName();
    EXPECT_EQ(names, (QStringList{"Clear", "Cancel", "Translator"}));

    // "Clear" empties the source text only, and the keyboard stays.
    screen->inputView()->setText(QStringLiteral("hello"));
    screen->outputView()->setText(QStringLiteral("你好"));
    // Item 0 is Clear. It must leave the result text and the keyboard untouched.
    QTest::mouseClick(toolbar->items().at(0), Qt::LeftButton);
    EXPECT_EQ(screen->inputView()->text(), QString());
    EXPECT_EQ(screen->outputView()->text(), QStringLiteral("你好"));
    EXPECT_TRUE(screen->inputView()->hasFocus());

    // "Cancel" closes the keyboard; with no first responder it does nothing.
    QTest::mouseClick(toolbar->items().at(1), Qt::LeftButton);
    EXPECT_FALSE(screen->inputView()->hasFocus());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(view::findFirstResponder(screen->view()), nullptr);
    // Calling cancel directly with nothing focused must not bring a keyboard back, so the count
    // stays at 1.
    screen->cancelBtnTapped();
    EXPECT_EQ(shows, 1);
}

TEST_F(MainViewTest, ResultTextCanBeCopiedButNeverEdited)
{
    showScreen();
    screen->outputView()->setText(QStringLiteral("translated"));
    clickInto(screen->outputView());
    EXPECT_FALSE(screen->toolBar()->isVisible()) << "touching it brings no keyboard";
    EXPECT_FALSE(screen->outputView()->isKeyboardShown());

    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Typing, pasting, cutting after select-all and backspace all leave the result text unchanged,
    // while Ctrl+C still copies it.
    QTest::keyClicks(screen->outputView(), "typed");
    QTest::keyClick(screen->outputView(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(screen->outputView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen->outputView(), Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(screen->outputView(), Qt::Key_Backspace);
    EXPECT_EQ(screen->outputView()->text(), QStringLiteral("translated"));
    QTest::keyClick(screen->outputView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("translated"));

    // The screen refuses for its result text whatever is asked.
    EXPECT_FALSE(
        screen->shouldChangeTextInRange(screen->outputView(), {0, 0}, QStringLiteral("x")));
}

// The total count is read into currIndex on every appearance, and the keyboard observer is held
// only while the screen is on top.
TEST_F(MainViewTest, ShowingReloadsTheCounterAndWatchesTheKeyboardOnlyWhileShown)
{
    defaults->setInteger(keys::TotalCount, 42);
    showScreen();
    auto& center = platform::NotificationCenter::defaultCenter();
    EXPECT_EQ(screen->currIndex(), 42);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(center.isObserving(screen, platform::kKeyboardWillShowNotification));

    // Covering the screen shows the navigation bar again and drops the keyboard observer. The
    // count changed meanwhile must be picked up on return.
    navigation->pushViewController(new platform::ViewController, false);
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "pushed screens show the bar";
    EXPECT_FALSE(center.isObserving(screen, platform::kKeyboardWillShowNotification));
    defaults->setInteger(keys::TotalCount, 57);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(screen->currIndex(), 57);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(center.isObserving(screen, platform::kKeyboardWillShowNotification));
}

TEST_F(MainViewTest, TakesOverAChosenRecordOnce)
{
    showScreen();
    EXPECT_FALSE(store->mIsBackFromHis()) << "the first appearance takes nothing over";
    EXPECT_TRUE(screen->inputView()->text().isEmpty());
    // The count is changed before the takeover so that the returning screen can be checked to
    // reload it as well.
    defaults->setInteger(keys::TotalCount, 9);

    // The history list chose a record of another pair.
    store->setFromLanguage(QStringLiteral("th"));
    store->setToLanguage(QStringLiteral("de"));
    store->setMInputStr(QStringLiteral("สวัสดี"));
    store->setMOutputStr(QStringLiteral("Hallo"));
    // The flag asks the next appearance to load the stored pair and texts. The screen clears the
    // flag afterwards, so only one appearance takes the record over.
    store->setMIsBackFromHis(true);
    coverAndReturn();
    EXPECT_FALSE(store->mIsBackFromHis());
    EXPECT_EQ(screen->inputView()->text(), QStringLiteral("สวัสดี"));
    EXPECT_EQ(screen->outputView()->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(screen->fromLabel()->text(), platform::localized(QStringLiteral("th")));
    EXPECT_EQ(screen->toLabel()->text(), platform::localized(QStringLiteral("de")));
    EXPECT_TRUE(samePicture(screen->fromFlag()->image(), flagImage(QStringLiteral("th"))));
    EXPECT_TRUE(samePicture(screen->toFlag()->image(), flagImage(QStringLiteral("de"))));
    // With Thai as the source, the voice and photo buttons are detached from the input area.
    EXPECT_EQ(screen->soundButton()->parentWidget(), nullptr) << "no voice input for Thai";
    EXPECT_EQ(screen->photoButton()->parentWidget(), nullptr);
    EXPECT_EQ(screen->currIndex(), 9);

    // The user edits; coming back again keeps the edits.
    screen->inputView()->setText(QStringLiteral("edited"));
    // With the flag already cleared, this appearance keeps the user's edit and the result.
    coverAndReturn();
    EXPECT_EQ(screen->inputView()->text(), QStringLiteral("edited"));
    EXPECT_EQ(screen->outputView()->text(), QStringLiteral("Hallo"));

    // Back to English: both buttons return to the input area.
    store->setFromLanguage(QStringLiteral("en"));
    // The flag is set again so this appearance takes the record over once more, with English as
    // the source.
    store->setMIsBackFromHis(true);
    coverAndReturn();
    EXPECT_EQ(screen->soundButton()->parentWidget(), screen->inputArea());
    EXPECT_EQ(screen->photoButton()->parentWidget(), screen->inputArea());
}

TEST_F(MainViewTest, EveryControlHasItsAccessibleName)
{
    showScreen();
    const struct {
        QWidget* widget;
        const char* name;
    } controls[] = {
        {screen->segmentedControl(), "Engine"},
        {screen->inputView(), "Source text"},
        {screen->outputView(), "Result text"},
        {screen->soundButton(), "Voice input"},
        {screen->photoButton(), "Photo translation"},
        {screen->translateButton(), "Translate"},
        {screen->swapButton(), "Swap languages"},
        {screen->copyButton(), "Copy"},
        {screen->markButton(), "Mark"},
        {screen->playButton(), "Play"},
        {screen->bottomButton(0), "Settings"},
        {screen->bottomButton(1), "Font size"},
        {screen->bottomButton(2), "Marks"},
        {screen->bottomButton(3), "History"},
        {screen->bottomButton(4), "Share"},
        {dailyButton(), "Daily Sentence"},
    };
    // Names go through localization, so the expectation follows the current locale rather than the
    // English keys.
    for (const auto& control : controls)
        EXPECT_EQ(control.widget->accessibleName(),
                  platform::localized(QLatin1String(control.name)))
            << control.name;
}

// An unknown language code shows the code itself as its label and an empty flag, while a known
// code gets its localized name and flag.
TEST_F(MainViewTest, LanguageBarShowsTheStoredPair)
{
    store->setFromLanguage(QStringLiteral("en"));
    store->setToLanguage(QStringLiteral("xx-new"));
    showScreen();
    EXPECT_EQ(screen->fromLabel()->text(), platform::localized(QStringLiteral("en")));
    EXPECT_EQ(screen->toLabel()->text(), QStringLiteral("xx-new")) << "no name: the code itself";
    EXPECT_TRUE(screen->toFlag()->image().isNull()) << "no flag: nothing shown";
    EXPECT_TRUE(samePicture(screen->fromFlag()->image(), flagImage(QStringLiteral("en"))));
}

// A screen that remembers how it was brought in.
class PushedScreen final : public platform::ViewController {
public:
    // It records the animated flag it is shown with. The value stays empty if the screen never
    // appears.
    void viewWillAppear(bool animated) override { shownAnimated = animated; }
    std::optional<bool> shownAnimated;
};

// Makes screens on request, or none while `build` is false, and says what it was asked for.
class RecordingFactory final : public ScreenFactory {
public:
    // The history list type is part of the recorded text: bottom button 2 asks for list 1 and
    // button 3 for list 0.
    platform::ViewController* makeHistoryList(int type) override
    {
        return make(QStringLiteral("list %1").arg(type));
    }
    platform::ViewController* makeSettings() override { return make(QStringLiteral("settings")); }
    platform::ViewController* makeDailySentences() override
    {
        return make(QStringLiteral("daily"));
    }

    bool build = true;
    QStringList asked;

private:
    // Every request is recorded, even when build is false and no screen is returned.
    platform::ViewController* make(const QString& what)
    {
        asked.append(what);
        return build ? new PushedScreen : nullptr;
    }
};

// Each way in is tried twice. First the factory returns null, so the request is recorded but
// nothing is pushed. Then a real screen is pushed, without animation for the bottom buttons and
// with animation for the daily view.
TEST_F(MainViewTest, NavigationPushesWhatTheFactoryMakes)
{
    RecordingFactory factory;
    // The screen asks this factory, which lives for the rest of the test, for the screens it
    // pushes.
    screens = &factory;
    showScreen();
    struct Case {
        const char* asked;
        std::function<void()> open;
        bool animated;
    };
    const Case cases[] = {
        {"settings", [&] { screen->bottomButton(0)->click(); }, false},
        {"list 1", [&] { screen->bottomButton(2)->click(); }, false},
        {"list 0", [&] { screen->bottomButton(3)->click(); }, false},
        {"daily", [&] { screen->openDialyView(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        factory.asked.clear();
        factory.build = false;
        c.open();
        EXPECT_EQ(factory.asked, QStringList{c.asked});
        EXPECT_EQ(navigation->topViewController(), screen);  // nothing made, nothing pushed

        factory.build = true;
        c.open();
        auto* pushed = dynamic_cast<PushedScreen*>(navigation->topViewController());
        ASSERT_NE(pushed, nullptr);
        EXPECT_EQ(pushed->shownAnimated, std::optional(c.animated));
        navigation->popViewControllerAnimated(false);
        // The loop waits until the main screen is on top again, so every case starts from it.
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return navigation->topViewController() == screen; }));
    }
}

}  // namespace
