/*
 * Exercises the modal alert and action sheet in a 320 by 568 shown window, with a logging delegate
 * that records each callback as text and samples the alert's state at that moment. A tap or click
 * reports the choice at once. The fixture's scheduler is then stepped with advance(0) to run the
 * deferred dismissal, and a QPointer shows whether the alert deleted itself. Alerts number the
 * cancel button first; sheets number it after the other buttons.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"
#include "support/shown_window_test.h"

using platform::ActionSheet;
using platform::AlertView;

namespace {

// Logs every call as "<event>:<index>" and checks the alert is in the state the call promises.
class LoggingDelegate final : public QObject,
                              public platform::AlertViewDelegate,
                              public platform::ActionSheetDelegate {
public:
    void clickedButtonAtIndex(AlertView* alert, int index) override
    {
        log << QStringLiteral("clicked:%1").arg(index);
        // The tap test expects true here, so the click is reported before the alert hides.
        stillVisibleWhenClicked = alert->isVisible();
    }
    void didDismissWithButtonIndex(AlertView* alert, int index) override
    {
        log << QStringLiteral("dismissed:%1").arg(index);
        // True only if the alert is both hidden and already out of the visible list when the
        // dismissal is reported.
        goneWhenDismissed = !alert->isVisible() && !AlertView::visibleAlerts().contains(alert);
    }
    // A separate prefix keeps sheet taps apart from alert clicks in the one shared log.
    void clickedButtonAtIndex(ActionSheet*, int index) override
    {
        log << QStringLiteral("sheet:%1").arg(index);
    }
    QStringList log;
    bool stillVisibleWhenClicked = false;
    bool goneWhenDismissed = false;
};

class AlertTest : public testsupport::ShownWindowTest {
protected:
    AlertTest() : ShownWindowTest(QRectF(0, 0, 320, 568)) {}

    LoggingDelegate delegate;
};

TEST_F(AlertTest, ButtonsAreIndexedCancelFirst)
{
    struct Case {
        QString cancel;
        QStringList others;
        QStringList byIndex;
        int cancelIndex;
        int firstOther;
    };
    // An empty QString as the cancel title means no cancel button, not a blank one. With no titles
    // at all there are zero buttons, and both indexes are -1.
    const Case cases[] = {
        {"Cancel", {"OK"}, {"Cancel", "OK"}, 0, 1},
        {"Cancel", {}, {"Cancel"}, 0, -1},
        {QString(), {"OK"}, {"OK"}, -1, 0},
        {"No", {"A", "B", "C"}, {"No", "A", "B", "C"}, 0, 1},
        {QString(), {}, {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byIndex.join(',').toStdString());
        AlertView alert("title", "message", nullptr, c.cancel, c.others);
        QStringList titles;
        for (int i = 0; i < alert.numberOfButtons(); ++i) titles << alert.buttonTitleAtIndex(i);
        EXPECT_EQ(titles, c.byIndex);
        EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert.firstOtherButtonIndex(), c.firstOther);
        alert.show();
        for (int i = 0; i < alert.numberOfButtons(); ++i)
            EXPECT_EQ(alert.buttonAtIndex(i)->accessibleName(), c.byIndex.at(i));
    }
}

TEST_F(AlertTest, TappingTellsTheClickAtOnceAndTheDismissalOnALaterPass)
{
    QPointer<AlertView> alert = new AlertView("Rate", QString(), &delegate, "Cancel", {"OK"});
    alert->show();
    ASSERT_EQ(AlertView::visibleAlerts(), QList<AlertView*>{alert.data()});
    ASSERT_NE(alert->overlay(), nullptr);
    EXPECT_EQ(alert->overlay()->parentWidget(), &window);
    EXPECT_EQ(window.children().last(), alert->overlay()) << "drawn over everything";

    QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);  // the "OK" on screen
    EXPECT_EQ(delegate.log, QStringList{"clicked:1"});
    EXPECT_TRUE(delegate.stillVisibleWhenClicked);
    // The alert has left the visible list, though the callback above still saw it visible. The two
    // disagree until the scheduler runs.
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    // advance(0) runs the work queued for now without moving time on. The dismissal callback and
    // the self-deletion both happen in this step.
    scheduler.advance(0);
    EXPECT_EQ(delegate.log, (QStringList{"clicked:1", "dismissed:1"}));
    EXPECT_TRUE(delegate.goneWhenDismissed);
    EXPECT_TRUE(alert.isNull()) << "deletes itself";
}

TEST_F(AlertTest, DismissingInCodeTellsOnlyTheDismissal)
{
    QPointer<AlertView> alert =
        new AlertView("Translator Now ...", QString(), &delegate, "Cancel", {});
    alert->show();
    // Dismissing from code sends no click callback. Its dismissal is deferred like a tap's.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_TRUE(delegate.log.isEmpty()) << "never inside the call that dismissed it";
    // A repeat before the scheduler runs queues nothing: the log below holds a single entry.
    alert->dismissWithClickedButtonIndex(0, true);  // already gone: nothing more
    scheduler.advance(0);
    ASSERT_TRUE(alert.isNull());
    EXPECT_EQ(delegate.log, QStringList{"dismissed:0"});
}

TEST_F(AlertTest, NothingBreaksWhenTheDelegateOrTheAlertIsGone)
{
    auto* gone = new LoggingDelegate;
    QPointer<AlertView> alert = new AlertView(QString(), "text too long", gone, "OK", {});
    alert->show();
    alert->tapButton(0);
    // The delegate dies between the tap and the deferred dismissal. The queued work must not reach
    // it, yet the alert still deletes itself.
    delete gone;
    scheduler.advance(0);
    EXPECT_TRUE(alert.isNull());

    auto* owned = new AlertView("t", "m", &delegate, "Cancel", {});
    owned->show();
    // Deleting a shown alert takes it out of the visible list at once, and its queued dismissal
    // never reaches the delegate.
    delete owned;  // its owner let it go while shown
    EXPECT_TRUE(AlertView::visibleAlerts().isEmpty());
    scheduler.advance(0);
    EXPECT_TRUE(delegate.log.isEmpty());
}

TEST_F(AlertTest, AnAlertWithoutButtonsStaysUntilDismissed)
{
    QPointer<AlertView> alert =
        new AlertView("OCR Recognizing Now ...", QString(), &delegate, QString(), {});
    alert->show();
    // With neither a cancel nor another title there is no button 0, so the tap changes nothing.
    alert->tapButton(0);
    EXPECT_TRUE(alert->isVisible());
    alert->setMessage(QStringLiteral("changed"));
    EXPECT_EQ(alert->message(), QStringLiteral("changed"));
    alert->dismissWithClickedButtonIndex(0, false);
    scheduler.advance(0);
    EXPECT_TRUE(alert.isNull());
    EXPECT_EQ(delegate.log, QStringList{"dismissed:0"});
}

TEST_F(AlertTest, ActionSheetIndexesOtherButtonsFirstAndCancelLast)
{
    QPointer<ActionSheet> sheet =
        new ActionSheet("Set Fonts", &delegate, "Cancel", {"Small", "Middle", "Big"});
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), QStringLiteral("Small"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), QStringLiteral("Cancel"));
    sheet->showFromRect(QRectF(0, 519, 320, 49), &window, true);
    ASSERT_EQ(ActionSheet::visibleSheets(), QList<ActionSheet*>{sheet.data()});
    EXPECT_EQ(sheet->presentedFromRect(), QRectF(0, 519, 320, 49));
    EXPECT_EQ(sheet->buttonAtIndex(3)->accessibleName(), QStringLiteral("Cancel"));
    // The sheet rises from the foot of the window, the cancel button lowest.
    const QRect cancel = sheet->buttonAtIndex(3)->geometry().translated(
        sheet->buttonAtIndex(3)->parentWidget()->pos());
    // Geometry is in the parent's coordinates, shifted here by the parent's position. A top below
    // 450 in the 568-high window keeps cancel at the foot.
    EXPECT_GT(cancel.top(), 450);

    QTest::mouseClick(sheet->buttonAtIndex(2), Qt::LeftButton);
    EXPECT_EQ(delegate.log, QStringList{"sheet:2"});
    EXPECT_TRUE(ActionSheet::visibleSheets().isEmpty());
    // Once out of the visible list, taps are ignored, although the object lives until the
    // scheduler runs.
    sheet->tapButton(1);  // gone: nothing
    EXPECT_EQ(delegate.log, QStringList{"sheet:2"});
    scheduler.advance(0);
    EXPECT_TRUE(sheet.isNull());

    QPointer<ActionSheet> noCancel = new ActionSheet("t", &delegate, QString(), {"A"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    delete noCancel.data();
}

}  // namespace
