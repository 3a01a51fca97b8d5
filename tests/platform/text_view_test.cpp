/*
 * Drives a TextView in a shown, active window to check its keyboard and accessory handling, its
 * delegate's veto over edits, and how it picks a wrap mode. The keyboard tests focus the text
 * view, then watch two things. One is the accessory widget, which moves between the text view and
 * the window. The other is the will-show notifications that the fixture collects in shows. The
 * delegate tests install a RecordingDelegate, edit through keys, slots, input-method and drop
 * events, then compare the text with the questions the delegate recorded. The wrapping test needs
 * no window and feeds one view texts of different shapes.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "platform/core/notification_center.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "support/wait.h"

using platform::TextRange;
using platform::TextView;

namespace {

// Answers every question with `allow` and remembers what it was asked.
class RecordingDelegate final : public QObject, public platform::TextViewDelegate {
public:
    // mAllow fixes the answer for the delegate's whole life, so a test builds either one that
    // allows everything or one that refuses everything.
    explicit RecordingDelegate(bool allow) : mAllow(allow) {}
    bool shouldChangeTextInRange(TextView*, TextRange range, const QString& replacement) override
    {
        // Each question is recorded before the answer, so a refused edit still leaves proof that
        // the view asked.
        asked.append({range, replacement});
        return mAllow;
    }
    // Range and replacement pairs in call order; the tests clear it between cases.
    QList<std::pair<TextRange, QString>> asked;

private:
    bool mAllow;
};

// A shown, active window of the device's size holding one text view and a second focusable
// widget, with a keyboard toolbar as the text view's accessory.
class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is 320 by 568. The accessory's expected foot position, y 518, is 568 minus
        // the accessory's height of 50.
        platform::view::setFrame(&window, QRectF(0, 0, 320, 568));
        // First in the focus chain, so that the window's first focus does not go to the text view.
        other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        platform::view::setFrame(other, QRectF(10, 200, 100, 30));
        textView = new TextView(&window);
        platform::view::setFrame(textView, QRectF(10, 10, 300, 120));
        // The accessory is made without a parent and handed to the text view. It is expected to be
        // the text view's child again once the keyboard hides, and to be deleted with the text
        // view.
        accessory = new QWidget;
        platform::view::setFrame(accessory, QRectF(0, 0, 320, 50));
        textView->setInputAccessoryView(accessory);
        window.show();
        window.activateWindow();
        // Focus only lands in an active window, so every later setFocus depends on this wait
        // succeeding.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Each keyboard-will-show notification appends its object. The tests compare that object
        // with the text view and count the appends to catch double posts.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, platform::kKeyboardWillShowNotification, nullptr,
            [this](const platform::Notification& n) { shows.append(n.object); });
    }

    void focusTextView()
    {
        // Focus is given with a mouse reason, as a tap would give it.
        textView->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(textView->hasFocus());
    }

    QWidget window;
    TextView* textView = nullptr;
    QWidget* other = nullptr;
    // Guarded pointer, so a test can see the accessory deleted along with the text view.
    QPointer<QWidget> accessory;
    QObject observer;
    QList<QObject*> shows;
};

TEST_F(TextViewTest, FocusBringsTheAccessoryToTheWindowFootAndPostsOnce)
{
    focusTextView();
    EXPECT_TRUE(textView->isKeyboardShown());
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows.first(), textView);
    // While the keyboard shows, the accessory belongs to the window and sits at its foot: x 0, y
    // 568 - 50 = 518, full width 320.
    EXPECT_EQ(accessory->parentWidget(), &window);
    EXPECT_TRUE(accessory->isVisible());
    EXPECT_EQ(platform::view::frame(accessory), QRectF(0, 518, 320, 50));
    // Being the last child puts the accessory above its siblings, the text view and other
    // included.
    EXPECT_EQ(window.children().last(), accessory) << "the accessory lies above everything";

    // The window losing activation does not close the keyboard or post again.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(textView, &away);
    EXPECT_TRUE(accessory->isVisible());

    // Real focus moving to another widget does hide the keyboard. The accessory goes back under
    // the text view, and no second notification is posted.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(textView->isKeyboardShown());
    EXPECT_FALSE(accessory->isVisible());
    EXPECT_EQ(accessory->parentWidget(), textView);
    EXPECT_EQ(shows.size(), 1);
}

TEST_F(TextViewTest, AnEmptyInputViewBringsNoKeyboard)
{
    // An input view with an empty frame means no keyboard and no post, yet the text view still
    // takes focus and is found as the first responder.
    auto* none = new QWidget;
    platform::view::setFrame(none, QRectF());
    textView->setInputView(none);
    focusTextView();
    EXPECT_FALSE(textView->isKeyboardShown());
    EXPECT_FALSE(accessory->isVisible());
    EXPECT_TRUE(shows.isEmpty());
    EXPECT_EQ(platform::view::findFirstResponder(&window), textView);
}

TEST_F(TextViewTest, ResigningClosesTheKeyboardAndFindsNoResponder)
{
    focusTextView();
    textView->resignFirstResponder();
    EXPECT_FALSE(textView->hasFocus());
    EXPECT_FALSE(accessory->isVisible());
    EXPECT_EQ(platform::view::findFirstResponder(&window), nullptr);
    textView->resignFirstResponder();  // not first responder: nothing
}

TEST_F(TextViewTest, AccessoryGoesWithTheTextViewEvenWhileShown)
{
    focusTextView();
    // The text view is deleted while the accessory sits under the window rather than under it; the
    // accessory must still be deleted with it.
    delete textView;
    EXPECT_TRUE(accessory.isNull());
}

// Every kind of edit a user can make, against a delegate that refuses all of them.
TEST_F(TextViewTest, RefusingDelegateKeepsTheTextThroughEveryEdit)
{
    RecordingDelegate refuse(false);
    textView->setDelegate(&refuse);
    focusTextView();

    // Each case names one path into editing, so a failure's trace says which path got past the
    // delegate.
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const QList<Case> cases{
        {"typing", [&] { QTest::keyClicks(textView, "xyz"); }},
        {"backspace", [&] { QTest::keyClick(textView, Qt::Key_Backspace); }},
        {"delete", [&] { QTest::keyClick(textView, Qt::Key_Delete); }},
        {"return", [&] { QTest::keyClick(textView, Qt::Key_Return); }},
        {"paste key",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             QTest::keyClick(textView, Qt::Key_V, Qt::ControlModifier);
         }},
        {"cut key", [&] { QTest::keyClick(textView, Qt::Key_X, Qt::ControlModifier); }},
        {"paste slot",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("pasted"));
             textView->paste();
         }},
        {"input method",
         [&] {
             // A commit string is how an input method inserts composed text, without any key
             // event.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("日本"));
             QApplication::sendEvent(textView, &commit);
         }},
        {"drop",
         [&] {
             QMimeData data;
             data.setText(QStringLiteral("dropped"));
             const QPoint at = textView->viewport()->rect().center();
             // Enter comes before drop, in the order a real drag delivers them to the viewport.
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(textView->viewport(), &enter);
             QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(textView->viewport(), &drop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same text with characters 2 to 6 selected, so typing, cut,
        // delete and paste all have a selection to replace.
        textView->setText(QStringLiteral("result text"));
        QTextCursor cursor = textView->textCursor();
        cursor.setPosition(2);
        cursor.setPosition(6, QTextCursor::KeepAnchor);  // "sult" selected
        textView->setTextCursor(cursor);
        refuse.asked.clear();
        c.edit();
        EXPECT_EQ(textView->text(), QStringLiteral("result text"));
        // An unchanged text alone could mean the edit never reached the view; the recorded
        // question shows that the delegate was the one that refused.
        EXPECT_FALSE(refuse.asked.isEmpty()) << "the delegate was not asked";
    }
}

TEST_F(TextViewTest, RefusingDelegateStillAllowsSelectingAndCopying)
{
    RecordingDelegate refuse(false);
    textView->setDelegate(&refuse);
    textView->setText(QStringLiteral("copy me"));
    focusTextView();
    // The clipboard is cleared so a passing copy check cannot come from an earlier test.
    QApplication::clipboard()->clear();
    // Select-all and copy must keep working even though every change is refused.
    QTest::keyClick(textView, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(textView->textCursor().selectedText(), QStringLiteral("copy me"));
    QTest::keyClick(textView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copy me"));
    EXPECT_TRUE(refuse.asked.isEmpty()) << "selecting and copying change nothing";
}

TEST_F(TextViewTest, ContextMenuOffersNoEditingToARefusingDelegate)
{
    RecordingDelegate refuse(false);
    textView->setDelegate(&refuse);
    textView->setText(QStringLiteral("menu"));
    textView->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // A mouse context-menu event at viewport point 5,5, with the matching global position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            textView->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(textView->viewport(), &event);
    QMenu* menu = nullptr;
    // The menu opens as a popup, so it is polled for as the active popup widget until it appears.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QStringList enabled;
    // Enabled actions are gathered by object name; unnamed ones are skipped.
    for (QAction* action : menu->actions())
        if (action->isEnabled() && !action->objectName().isEmpty()) enabled << action->objectName();
    // The menu is closed before the checks, so a failed expectation does not leave a popup open
    // for later tests.
    menu->close();
    EXPECT_TRUE(enabled.contains(QStringLiteral("edit-copy")));
    // Copy must stay enabled. Cut, paste, delete, undo and redo must all be disabled, paste
    // included, even though the clipboard holds text.
    for (const char* editing : {"edit-cut", "edit-paste", "edit-delete", "edit-undo", "edit-redo"})
        EXPECT_FALSE(enabled.contains(QLatin1String(editing))) << editing;
}

TEST_F(TextViewTest, DelegateIsAskedWithTheRangeAndTheReplacement)
{
    RecordingDelegate allow(true);
    textView->setDelegate(&allow);
    textView->setText(QStringLiteral("abcdef"));
    focusTextView();
    QTextCursor cursor = textView->textCursor();
    // Selecting positions 1 to 3 of abcdef covers bc. Typing X then asks about range {1, 2} with X
    // and gives aXdef.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    textView->setTextCursor(cursor);
    QTest::keyClicks(textView, "X");
    EXPECT_EQ(textView->text(), QStringLiteral("aXdef"));
    // In aXdef, position 5 is after f. Backspace asks about range {4, 1} with an empty replacement
    // and leaves aXde.
    cursor.setPosition(5);
    textView->setTextCursor(cursor);
    QTest::keyClick(textView, Qt::Key_Backspace);
    EXPECT_EQ(textView->text(), QStringLiteral("aXde"));
    ASSERT_EQ(allow.asked.size(), 2);
    EXPECT_EQ(allow.asked[0].first, (TextRange{1, 2}));
    EXPECT_EQ(allow.asked[0].second, QStringLiteral("X"));
    EXPECT_EQ(allow.asked[1].first, (TextRange{4, 1}));
    EXPECT_EQ(allow.asked[1].second, QString());
}

TEST_F(TextViewTest, AGoneDelegateLeavesTheTextEditable)
{
    auto* refuse = new RecordingDelegate(false);
    textView->setDelegate(refuse);
    // Deleting the delegate clears the view's pointer to it, so its refusal no longer applies.
    delete refuse;
    EXPECT_EQ(textView->delegate(), nullptr);
    focusTextView();
    QTest::keyClicks(textView, "ok");
    EXPECT_EQ(textView->text(), QStringLiteral("ok"));
}

}  // namespace

namespace {

// One unbroken word of a reply's length would be laid out by word boundaries in time that grows
// with the square of its length; such a text wraps anywhere, every other one at words.
TEST(TextViewWrapping, AWordLongerThanAnyLineWrapsAnywhereAndOtherTextsAtWords)
{
    struct Case {
        const char* name;
        QString text;
        QTextOption::WrapMode wrap;
    };
    // The trailing space keeps repeated copies as separate words.
    const QString sentence = QStringLiteral("Could you tell me where the station is? ");
    // Long texts made of words, or of characters without spaces, keep word-boundary wrapping. A
    // text holding one long unbroken run switches to wrapping anywhere, whether the run stands
    // alone, ends the text or starts it.
    const QList<Case> cases = {
        {"a sentence", sentence, QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"many sentences", sentence.repeated(2000), QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"Chinese breaks between characters", QStringLiteral("今天天气很好").repeated(2000),
         QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"one long word", QString(300000, u'a'), QTextOption::WrapAnywhere},
        {"a long word after sentences", sentence.repeated(20) + QString(5000, u'x'),
         QTextOption::WrapAnywhere},
        {"a long word at the start", QString(5000, u'x') + sentence, QTextOption::WrapAnywhere},
    };
    // One view is reused across all the cases, so each case also checks that the mode is worked
    // out again from the new text rather than kept from the last one.
    TextView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setText(c.text);
        EXPECT_EQ(view.wordWrapMode(), c.wrap);
        EXPECT_EQ(view.text(), c.text) << "the text itself is kept as it is";
    }
    view.setText(sentence);
    EXPECT_EQ(view.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere)
        << "a text after a long word wraps at words again";
}

}  // namespace
