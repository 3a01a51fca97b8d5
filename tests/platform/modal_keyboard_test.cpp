// Every modal holds the keyboard while it is up: it takes the focus and gives it back, Tab and
// Shift+Tab cycle inside it, Escape cancels, Enter presses the default, and no key reaches the
// screen behind it. Each kind is driven here with key events, as a keyboard user drives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/listening_panel.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/modal/social_composer.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "support/recording_url_opener.h"
#include "support/shown_window_test.h"
#include "support/wait.h"

using platform::ActionSheet;
using platform::AlertView;
using platform::Button;

namespace {

class Taps final : public QObject,
                   public platform::AlertViewDelegate,
                   public platform::ActionSheetDelegate {
public:
    void clickedButtonAtIndex(AlertView* /*alert*/, int index) override { taps << index; }
    void clickedButtonAtIndex(ActionSheet* /*sheet*/, int index) override { taps << index; }
    QList<int> taps;
};

// A screen behind the modals: a button with the focus (the mark button) and a text view, both
// counting what reaches them.
class ModalKeyboardTest : public testsupport::ShownWindowTest {
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        behindButton = new Button(&window);
        behindButton->setText(QStringLiteral("Mark"));
        platform::view::setFrame(behindButton, QRectF(10, 10, 80, 40));
        QObject::connect(behindButton, &QAbstractButton::clicked, [this] { ++behindClicks; });
        behindText = new platform::TextView(&window);
        platform::view::setFrame(behindText, QRectF(10, 60, 200, 80));
        behindButton->show();
        behindText->show();
        behindButton->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), behindButton);
    }

    // A key as the keyboard sends it: to the widget with the focus (the window when none has).
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : QApplication::activeWindow(), Qt::Key(key), modifiers);
    }

    void expectNothingBehindHeard() const
    {
        EXPECT_EQ(behindClicks, 0);
        EXPECT_TRUE(behindText->toPlainText().isEmpty());
    }

    static QWidget* focus() { return QApplication::focusWidget(); }

    Button* behindButton = nullptr;
    platform::TextView* behindText = nullptr;
    int behindClicks = 0;
    Taps taps;
};

TEST_F(ModalKeyboardTest, AlertTakesTheFocusCyclesAndGivesItBack)
{
    QPointer<AlertView> alert =
        new AlertView("Rate", "Would you rate the app?", &taps, "Cancel", {"Rate", "Later"});
    alert->show();
    // The focus starts on the default button: the cancel button.
    EXPECT_EQ(focus(), alert->buttonAtIndex(0));
    EXPECT_TRUE(alert->buttonAtIndex(0)->hasFocus());

    // Stacked order: the other buttons, then the cancel button; Tab goes round and stays inside.
    const QList<QWidget*> forward = {alert->buttonAtIndex(1), alert->buttonAtIndex(2),
                                     alert->buttonAtIndex(0), alert->buttonAtIndex(1)};
    for (QWidget* next : forward) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focus(), next);
    }
    press(Qt::Key_Backtab);
    EXPECT_EQ(focus(), alert->buttonAtIndex(0));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), alert->buttonAtIndex(2));

    // Letters and arrows reach nothing behind either: arrows move among the alert's buttons.
    for (int key : {Qt::Key_A, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left}) {
        press(key);
        EXPECT_TRUE(alert->overlay()->isAncestorOf(focus()));
    }
    expectNothingBehindHeard();
    EXPECT_TRUE(taps.taps.isEmpty());
    alert->buttonAtIndex(2)->setFocus(Qt::TabFocusReason);

    // Space presses the focused button; the focus goes back to the mark button.
    press(Qt::Key_Space);
    EXPECT_EQ(taps.taps, QList<int>{2});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(focus(), behindButton);
    expectNothingBehindHeard();
}

// Escape presses the cancel button where there is one; Enter presses the focused button, else
// the default one; an alert without a cancel button stays on Escape.
TEST_F(ModalKeyboardTest, EscapeCancelsAndEnterPressesTheDefault)
{
    struct Case {
        const char* name;
        QString cancel;
        QStringList others;
        int tabs;  // Tab presses before the key
        int key;
        QList<int> tapped;
        bool stays;
    };
    const Case cases[] = {
        {"escape", "Cancel", {"Open Message App"}, 0, Qt::Key_Escape, {0}, false},
        {"escape on another button", "Cancel", {"Open"}, 1, Qt::Key_Escape, {0}, false},
        {"enter on the default", "Cancel", {"Open"}, 0, Qt::Key_Return, {0}, false},
        {"keypad enter on the other", "Cancel", {"Open"}, 1, Qt::Key_Enter, {1}, false},
        {"escape without cancel", QString(), {"OK"}, 0, Qt::Key_Escape, {}, true},
        {"enter without cancel", QString(), {"OK"}, 0, Qt::Key_Return, {0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        taps.taps.clear();
        QPointer<AlertView> alert = new AlertView("Title", "Message", &taps, c.cancel, c.others);
        alert->show();
        for (int i = 0; i < c.tabs; ++i) press(Qt::Key_Tab);
        press(c.key);
        EXPECT_EQ(taps.taps, c.tapped);
        EXPECT_EQ(alert && alert->isVisible(), c.stays);
        if (alert && alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(focus(), behindButton);
        testsupport::deliverPosted();
    }
    expectNothingBehindHeard();
}

// Space on the focused mark button used to stack a second alert: with the alert up, the mark
// button hears nothing, even when something behind the alert had kept the focus.
TEST_F(ModalKeyboardTest, KeysMeantForTheScreenBehindAreDropped)
{
    QPointer<AlertView> alert = new AlertView("Mark Successfully", QString(), &taps, "OK", {});
    alert->show();
    // Code behind the alert moving the focus does not take the keyboard out of it.
    behindText->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(focus(), alert->buttonAtIndex(0));
    // A key sent straight to a widget behind is dropped and the focus comes back to the alert.
    QTest::keyClick(behindButton, Qt::Key_Space);
    QTest::keyClick(behindText, Qt::Key_X);
    expectNothingBehindHeard();
    EXPECT_EQ(focus(), alert->buttonAtIndex(0));
    EXPECT_TRUE(alert->isVisible());
}

// A control behind with a shortcut letter ("&Mark": Alt+M) is not pressed while an alert is up;
// a pressed button goes down at once, before its click.
TEST_F(ModalKeyboardTest, AShortcutLetterBehindTheModalPressesNothing)
{
    behindButton->setText(QStringLiteral("&Mark"));
    QPointer<AlertView> alert = new AlertView("Mark Successfully", QString(), &taps, "OK", {});
    alert->show();
    press(Qt::Key_M, Qt::AltModifier);
    EXPECT_FALSE(behindButton->isDown());
    EXPECT_TRUE(alert->isVisible());
    alert->dismissWithClickedButtonIndex(0, false);
    testsupport::deliverPosted();

    press(Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return behindClicks == 1; }))
        << "with the alert gone the shortcut presses the button";
}

// With a message long enough to scroll, Tab goes down the card as it is drawn: the message, the
// other buttons, the cancel button at the foot, and round to the message again.
TEST_F(ModalKeyboardTest, TabFollowsAScrollingAlertFromTheTopDown)
{
    QPointer<AlertView> alert = new AlertView(
        "News", QStringLiteral("Parlance keeps every translation you make. ").repeated(120), &taps,
        "Cancel", {"Rate", "Later"});
    alert->show();
    auto* texts = alert->overlay()->findChild<QWidget*>(QStringLiteral("alertTexts"));
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->focusPolicy(), Qt::StrongFocus) << "the message scrolls";
    ASSERT_EQ(focus(), alert->buttonAtIndex(0));
    const QList<QWidget*> down = {texts, alert->buttonAtIndex(1), alert->buttonAtIndex(2),
                                  alert->buttonAtIndex(0)};
    for (QWidget* next : down) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focus(), next);
    }
    expectNothingBehindHeard();
}

// A panel that is not over the whole window (the language picker) leaves the mouse alone: a
// click outside may take the focus, but the next key is dropped and the focus comes back.
TEST_F(ModalKeyboardTest, APanelLeavesTheMouseAloneButKeepsTheKeys)
{
    auto* panel = new QWidget(&window);
    platform::view::setFrame(panel, QRectF(0, 200, 200, 100));
    auto* inPanel = new Button(panel);
    inPanel->setText(QStringLiteral("Done"));
    platform::view::setFrame(inPanel, QRectF(10, 10, 80, 40));
    panel->show();
    platform::ModalKeyboard keyboard(panel, {}, {});
    keyboard.take();
    ASSERT_EQ(focus(), inPanel);

    QTest::mouseClick(behindText->viewport(), Qt::LeftButton);
    EXPECT_EQ(focus(), behindText) << "the click outside took the focus";
    press(Qt::Key_X);
    EXPECT_EQ(focus(), inPanel);
    expectNothingBehindHeard();
}

TEST_F(ModalKeyboardTest, AStackedAlertGivesTheFocusBackToTheOneBelow)
{
    QPointer<AlertView> below = new AlertView("Below", "m", &taps, "Cancel", {"Go"});
    below->show();
    press(Qt::Key_Tab);
    ASSERT_EQ(focus(), below->buttonAtIndex(1));
    QPointer<AlertView> above = new AlertView("Above", "m", nullptr, "OK", {});
    above->show();
    EXPECT_EQ(focus(), above->buttonAtIndex(0));
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), above->buttonAtIndex(0)) << "Tab stays in the newest modal";
    press(Qt::Key_Escape);
    EXPECT_FALSE(above->isVisible());
    EXPECT_TRUE(below->isVisible());
    EXPECT_EQ(focus(), below->buttonAtIndex(1));
    press(Qt::Key_Escape);
    EXPECT_EQ(taps.taps, QList<int>{0});
    EXPECT_EQ(focus(), behindButton);
}

TEST_F(ModalKeyboardTest, ActionSheetCyclesItsButtonsAndEscapeIsItsCancelButton)
{
    QPointer<ActionSheet> sheet =
        new ActionSheet("Share With", &taps, "Cancel", {"Facebook", "MMS", "Twitter"});
    sheet->showInView(&window);
    EXPECT_EQ(focus(), sheet->buttonAtIndex(3)) << "the focus starts on the cancel button";
    for (int expected : {0, 1, 2, 3, 0}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focus(), sheet->buttonAtIndex(expected));
    }
    press(Qt::Key_Backtab);
    EXPECT_EQ(focus(), sheet->buttonAtIndex(3));
    press(Qt::Key_Backtab);
    press(Qt::Key_Return);
    EXPECT_EQ(taps.taps, QList<int>{2});
    EXPECT_EQ(focus(), behindButton);

    taps.taps.clear();
    sheet = new ActionSheet("Share With", &taps, "Cancel", {"Facebook"});
    sheet->showInView(&window);
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    EXPECT_EQ(taps.taps, QList<int>{1});
    EXPECT_EQ(focus(), behindButton);
    expectNothingBehindHeard();
}

TEST_F(ModalKeyboardTest, ListeningCardEnterTapsItsButtonAndEscapeAsksToCancel)
{
    auto panel = std::make_unique<platform::ListeningPanel>(&window, QPointF(160, 280),
                                                            QStringLiteral("Listening"));
    QSignalSpy tapped(panel.get(), &platform::ListeningPanel::buttonTapped);
    QSignalSpy cancelled(panel.get(), &platform::ListeningPanel::cancelRequested);
    EXPECT_EQ(focus(), panel->button());
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focus(), panel->button()) << "its one control keeps the focus";
    press(Qt::Key_Return);
    EXPECT_EQ(tapped.count(), 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(tapped.count(), 1);
    // A disabled button (while recognising) is not pressed by Enter; Escape still asks.
    panel->setButtonEnabled(false);
    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_EQ(tapped.count(), 1);
    EXPECT_EQ(cancelled.count(), 2);
    press(Qt::Key_Space);
    expectNothingBehindHeard();
    panel.reset();
    EXPECT_EQ(focus(), behindButton);
}

class ComposerKeyboardTest : public ModalKeyboardTest {
protected:
    QPointer<platform::SocialComposeViewController> presentComposer()
    {
        QPointer<platform::SocialComposeViewController> composer =
            platform::SocialComposeViewController::composeViewControllerForServiceType(
                platform::SocialService::Twitter,
                [](const QString& text) {
                    QUrl page(QStringLiteral("https://share.example/intent/tweet"));
                    page.setQuery(QStringLiteral("text=") + text);
                    return page;
                },
                opener);
        composer->setInitialText(QStringLiteral("Hello"));
        composer->present(&window, true);
        return composer;
    }

    testsupport::RecordingUrlOpener opener;
};

// From the Twitter composer Shift+Tab used to reach the history button behind it.
TEST_F(ComposerKeyboardTest, ComposerKeepsTabInsideAndPostsWithCtrlEnter)
{
    QPointer<platform::SocialComposeViewController> composer = presentComposer();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(focus(), composer->textView());
    QList<QWidget*> seen;
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Backtab);
        seen << focus();
        ASSERT_TRUE(composer->overlay()->isAncestorOf(focus()));
    }
    EXPECT_TRUE(seen.contains(composer->postButton()));
    EXPECT_TRUE(seen.contains(composer->cancelButton()));
    EXPECT_EQ(seen.at(2), composer->textView()) << "three controls, round and round";

    // In the text Enter breaks the line and Tab moves on; Ctrl+Enter posts.
    composer->textView()->setFocus();
    composer->textView()->moveCursor(QTextCursor::End);
    press(Qt::Key_Return);
    press(Qt::Key_W);
    EXPECT_EQ(composer->text(), QStringLiteral("Hello\nw"));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_FALSE(composer->isPresented());
    EXPECT_EQ(focus(), behindButton);
    expectNothingBehindHeard();
}

TEST_F(ComposerKeyboardTest, EscapeCancelsTheComposer)
{
    QPointer<platform::SocialComposeViewController> composer = presentComposer();
    press(Qt::Key_Escape);
    EXPECT_TRUE(composer.isNull() || !composer->isPresented());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(focus(), behindButton);
}

// "Post" with no program for web links: the composer stays with its text and an alert says
// why; the alert holds the keyboard over the composer and gives it back to the composer.
TEST_F(ComposerKeyboardTest, PostWithoutABrowserSaysSoAndKeepsTheComposer)
{
    opener.accepts = false;
    QPointer<platform::SocialComposeViewController> composer = presentComposer();
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1);
    AlertView* alert = AlertView::visibleAlerts().first();
    EXPECT_EQ(alert->title(), QStringLiteral("Fail"));
    EXPECT_TRUE(alert->message().contains(QStringLiteral("web links")));
    EXPECT_EQ(focus(), alert->buttonAtIndex(0));
    press(Qt::Key_Escape);
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    ASSERT_FALSE(composer.isNull());
    EXPECT_TRUE(composer->isPresented());
    EXPECT_EQ(composer->text(), QStringLiteral("Hello"));
    EXPECT_EQ(focus(), composer->textView());
}

}  // namespace
