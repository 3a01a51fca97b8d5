// The modal base that alerts, action sheets and the sheets to come are built on.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"
#include "support/shown_window_test.h"

using platform::ActionSheet;
using platform::AlertView;
using platform::ModalView;

namespace {

// A new kind of sheet, as a later screen would add one: a row of buttons and a log of what the
// base told it.
class RowSheet final : public ModalView {
public:
    RowSheet(const QStringList& titles, QStringList* log)
        : ModalView(titles, int(titles.size()) - 1, nullptr), mLog(log)
    {
    }
    void show(QWidget* host) { present(host); }

protected:
    void buildContent(platform::detail::ModalOverlay* overlay) override
    {
        for (int i = 0; i < numberOfButtons(); ++i) {
            platform::Button* button = makeButton(overlay, i, platform::view::systemFont(15));
            platform::view::setFrame(button, QRectF(10 + i * 80, 100, 70, 40));
        }
    }
    void clicked(int index) override
    {
        *mLog << QStringLiteral("clicked:%1 visible:%2").arg(index).arg(isVisible());
    }
    void dismissed(int index) override
    {
        *mLog << QStringLiteral("dismissed:%1").arg(index);
        ModalView::dismissed(index);
    }

private:
    QStringList* mLog;
};

class ModalViewTest : public testsupport::ShownWindowTest {};

TEST_F(ModalViewTest, EveryKindIsListedTappedByIndexAndGoesAwayWithItsOverlay)
{
    QStringList log;
    QPointer<RowSheet> row = new RowSheet({"Mail", "Message", "Cancel"}, &log);
    QPointer<AlertView> alert = new AlertView("t", "m", nullptr, "OK", {});
    QPointer<ActionSheet> sheet = new ActionSheet("s", nullptr, "Cancel", {"A"});
    EXPECT_EQ(row->cancelButtonIndex(), 2);
    EXPECT_EQ(row->buttonAtIndex(0), nullptr) << "no buttons until shown";

    row->show(&window);
    alert->show();
    sheet->showInView(&window);
    EXPECT_EQ(ModalView::visibleModals(), (QList<ModalView*>{row, alert, sheet}));
    EXPECT_EQ(AlertView::visibleAlerts(), QList<AlertView*>{alert.data()});
    EXPECT_EQ(ActionSheet::visibleSheets(), QList<ActionSheet*>{sheet.data()});
    EXPECT_EQ(window.children().last(), sheet->overlay()) << "the latest lies on top";

    // Each button carries its title as its accessible name and taps its own index.
    QPointer<QWidget> overlay = row->overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), &window);
    EXPECT_EQ(row->buttonAtIndex(1)->accessibleName(), QStringLiteral("Message"));
    EXPECT_EQ(row->buttonAtIndex(3), nullptr);
    row->tapButton(7);  // no such button: nothing
    EXPECT_TRUE(row->isVisible());
    QTest::mouseClick(row->buttonAtIndex(1), Qt::LeftButton);
    EXPECT_EQ(log, (QStringList{"clicked:1 visible:1", "dismissed:1"}));
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(row->buttonAtIndex(1), nullptr);
    EXPECT_EQ(ModalView::visibleModals(), (QList<ModalView*>{alert, sheet}));
    row->tapButton(0);  // gone: nothing
    row->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(log.size(), 2);
    scheduler.advance(0);
    EXPECT_TRUE(row.isNull()) << "deletes itself";
    EXPECT_TRUE(overlay.isNull()) << "and its overlay";

    // Deleting a shown one takes its overlay along and leaves the list.
    QPointer<QWidget> sheetOverlay = sheet->overlay();
    delete sheet.data();
    EXPECT_TRUE(sheetOverlay.isNull());
    EXPECT_EQ(ModalView::visibleModals(), QList<ModalView*>{alert.data()});

    // Shown twice, it is listed once.
    alert->show();
    EXPECT_EQ(ModalView::visibleModals().size(), 1);
}

}  // namespace
