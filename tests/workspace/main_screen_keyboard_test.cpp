// The main screen from the keyboard: the language picker holds the keyboard while it is up, the
// alerts over the screen keep keys from it, the text views let Tab move the focus on, and the
// focused control shows its ring.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "main_screen_fixture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/text_view.h"
#include "rules/language_tables.h"
#include "support/manual_scheduler.h"
#include "support/wait.h"
#include "workspace/language_setting_view.h"

namespace {

class MainScreenKeyboardTest : public MainScreenFixture {
protected:
    static QWidget* focus() { return QApplication::focusWidget(); }

    // A key as the keyboard sends it: to the widget with the focus (the window when none has).
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = focus();
        QTest::keyClick(target ? target : window.get(), Qt::Key(key), modifiers);
    }

    // Tabs from where the focus is until `target` has it; false after a whole round without.
    bool tabTo(QWidget* target)
    {
        for (int i = 0; i < 60 && focus() != target; ++i) press(Qt::Key_Tab);
        return focus() == target;
    }

    static constexpr int kRestMs = 1000;
    testsupport::ManualScheduler scheduler;
};

// With the rating prompt up, Tab then Space opened the language picker over it; Space on the
// focused mark button stacked a second "Mark Successfully" alert.
TEST_F(MainScreenKeyboardTest, AnAlertOverTheScreenKeepsEveryKeyFromIt)
{
    showScreen();
    screen->outputView()->setText(QStringLiteral("Bonjour"));
    ASSERT_TRUE(tabTo(screen->markButton()));
    press(Qt::Key_Space);
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1);
    platform::AlertView* notice = platform::AlertView::visibleAlerts().first();
    EXPECT_EQ(focus(), notice->buttonAtIndex(0));
    for (int key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab, Qt::Key_A}) {
        press(key);
        EXPECT_EQ(focus(), notice->buttonAtIndex(0));
    }
    EXPECT_EQ(screen->langView(), nullptr) << "no picker opened behind the alert";
    EXPECT_TRUE(screen->inputView()->text().isEmpty());
    press(Qt::Key_Space);
    EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 0) << "Space closed the one alert";
    EXPECT_EQ(focus(), screen->markButton()) << "the focus is back where it was";
    testsupport::deliverPosted();
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    ASSERT_TRUE(store->getMarkDictionary().has_value());
    EXPECT_EQ(store->getMarkDictionary()->size(), 1) << "one mark, one alert";
}

TEST_F(MainScreenKeyboardTest, LanguagePickerHoldsTheKeyboardUntilDoneOrCancelled)
{
    showScreen();
    ASSERT_TRUE(tabTo(screen->fromButton()));
    press(Qt::Key_Space);
    LanguageSettingView* panel = screen->langView();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isShown());
    QWidget* sourceWheel = panel->locatePicker()->componentView(0);
    EXPECT_EQ(focus(), sourceWheel);

    // Tab goes round the panel's own controls only.
    QList<QWidget*> seen;
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Tab);
        ASSERT_TRUE(panel->isAncestorOf(focus())) << i;
        if (!seen.contains(focus())) seen << focus();
    }
    EXPECT_EQ(seen.size(), 4) << "two wheels, Cancel and Done";
    press(Qt::Key_Q);
    EXPECT_TRUE(screen->inputView()->text().isEmpty());

    // Escape is "Cancel": nothing stored, the focus back on the source button.
    while (focus() != sourceWheel) press(Qt::Key_Tab);
    press(Qt::Key_Down);
    scheduler.advance(kRestMs);
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(store->getFromLanguage(), QStringLiteral("en"));
    EXPECT_EQ(focus(), screen->fromButton());
    scheduler.advance(kRestMs);

    // Enter is "Done": the wheels' pair is stored.
    press(Qt::Key_Space);
    panel = screen->langView();
    ASSERT_TRUE(panel && panel->isShown());
    EXPECT_EQ(focus(), panel->locatePicker()->componentView(0));
    const int from = int(LanguageCodeList().indexOf(QStringLiteral("en")));
    press(Qt::Key_Down);
    scheduler.advance(kRestMs);
    press(Qt::Key_Return);
    EXPECT_FALSE(panel->isShown());
    EXPECT_EQ(store->getFromLanguage(), LanguageCodeList().at(from + 1));
    EXPECT_EQ(focus(), screen->fromButton());
    scheduler.advance(kRestMs);
}

// Tab in the source text used to insert a tab character, and the result text swallowed it.
TEST_F(MainScreenKeyboardTest, TabLeavesBothTextViewsAndTypesNothing)
{
    showScreen();
    for (platform::TextView* text : {screen->inputView(), screen->outputView()}) {
        SCOPED_TRACE(text == screen->inputView() ? "source" : "result");
        text->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(focus(), text);
        press(Qt::Key_Tab);
        EXPECT_NE(focus(), text);
        EXPECT_FALSE(text->text().contains(u'\t'));
        text->setFocus(Qt::MouseFocusReason);
        press(Qt::Key_Backtab);
        EXPECT_NE(focus(), text);
        EXPECT_FALSE(text->text().contains(u'\t'));
    }
    // Twenty-one presses from the source text type nothing into it.
    screen->inputView()->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 21; ++i) press(Qt::Key_Tab);
    EXPECT_TRUE(screen->inputView()->text().isEmpty());
}

// At start the focus sits on the engine switch: the focused control draws its ring there, however
// it got the focus.
TEST_F(MainScreenKeyboardTest, TheFocusedControlShowsItsRing)
{
    showScreen();
    QWidget* focused = focus();
    ASSERT_NE(focused, nullptr);
    std::vector<QWidget*> controls{focused, screen->markButton(), screen->inputView()};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(control->hasFocus());
        const QRect area(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        const QImage withFocus = window->grab(area).toImage();
        window->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(control->hasFocus());
        const QImage without = window->grab(area).toImage();
        EXPECT_NE(withFocus, without) << "a ring is drawn while focused";
    }
}

}  // namespace
