// A device window drawn smaller than its points (view::setScale): the views keep their frames in
// points while the widgets take the pixels they are drawn at, and input comes back in points.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/layout_loader.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/transition.h"
#include "platform/widgets/view.h"
#include "support/manual_scheduler.h"

namespace view = platform::view;

namespace {

constexpr qreal kScale = 0.75;

class FittedScale : public ::testing::Test {
protected:
    void SetUp() override { view::setScale(kScale); }
    void TearDown() override { view::setScale(1); }
};

TEST_F(FittedScale, FramesStayInPointsWhileWidgetsTakeTheirPixels)
{
    struct Case {
        QRectF frame;
        QRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 768, 1024}, {0, 0, 576, 768}},
        // Each edge at its nearest pixel: 10.5 * 0.75 = 7.875, 110.5 * 0.75 = 82.875.
        {{10.5, 20, 100, 50}, {8, 15, 75, 38}},
        {{-20, 4, 20, 4}, {-15, 3, 15, 3}},
    };
    QWidget parent;
    for (const Case& c : cases) {
        QWidget child(&parent);
        view::setFrame(&child, c.frame);
        SCOPED_TRACE(testing::Message() << c.frame.x() << "," << c.frame.y());
        EXPECT_EQ(child.geometry(), c.pixels);
        EXPECT_EQ(view::frame(&child), c.frame);
    }

    // Views that meet in points meet on screen, whatever their fractions.
    QWidget left(&parent);
    QWidget right(&parent);
    view::setFrame(&left, QRectF(0, 0, 100.6, 10));
    view::setFrame(&right, QRectF(100.6, 0, 100.6, 10));
    EXPECT_EQ(left.geometry().right() + 1, right.geometry().left());

    // A widget placed by Qt (a layout) answers its geometry in points.
    QWidget placed(&parent);
    placed.setGeometry(30, 60, 90, 120);
    EXPECT_EQ(view::frame(&placed), QRectF(40, 80, 120, 160));
    EXPECT_EQ(view::pointBounds(&placed), QRectF(0, 0, 120, 160));
}

TEST_F(FittedScale, FontsAndTheStylesMeasuresFollowTheScale)
{
    const QFont font = view::systemFont(20);
    EXPECT_EQ(QFontInfo(font).pixelSize(), 15);
    EXPECT_EQ(QFontInfo(view::pointFont(font)).pixelSize(), 20);

    QScrollBar bar(Qt::Vertical);
    const int scaledWidth = bar.sizeHint().width();
    view::setScale(1);
    QScrollBar fullSize(Qt::Vertical);
    EXPECT_EQ(QFontInfo(view::systemFont(20)).pixelSize(), 20);
    EXPECT_NEAR(scaledWidth, fullSize.sizeHint().width() * kScale, 1);
}

TEST_F(FittedScale, ALayoutFilesPointsAreDrawnAtTheScale)
{
    platform::LayoutLoader loader;
    loader.registerClass(QStringLiteral("LanguageSettingView"),
                         [](QWidget* parent) { return new QWidget(parent); });
    const QString file =
        QDir(QStringLiteral(PARLANCE_TEST_RESOURCE_DIR)).filePath("LanguageSettingView-iPad.ui");
    std::unique_ptr<QWidget> scaled(loader.loadLayoutFile(file));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(view::frame(scaled.get()), QRectF(0, 0, 768, 320));
    EXPECT_EQ(scaled->size(), QSize(576, 240));
    auto* cancel = scaled->findChild<QWidget*>(QStringLiteral("cancelButton"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(view::frame(cancel), QRectF(8, 4, 120, 52));
    EXPECT_EQ(cancel->geometry(), QRect(6, 3, 90, 39));
    const int scaledTitle =
        QFontInfo(scaled->findChild<QLabel*>(QStringLiteral("titleLabel"))->font()).pixelSize();

    view::setScale(1);
    std::unique_ptr<QWidget> full(loader.loadLayoutFile(file));
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->size(), QSize(768, 320));
    const int fullTitle =
        QFontInfo(full->findChild<QLabel*>(QStringLiteral("titleLabel"))->font()).pixelSize();
    EXPECT_NEAR(scaledTitle, fullTitle * kScale, 1);
}

// Wheels of five rows each, labels "c:r"; logs the user's turns.
class Wheels final : public platform::PickerViewDataSource, public platform::PickerViewDelegate {
public:
    QStringList turns;
    int numberOfComponentsInPickerView(platform::PickerView*) override { return 2; }
    int numberOfRowsInComponent(platform::PickerView*, int) override { return 5; }
    QWidget* viewForRow(platform::PickerView*, int row, int component, QWidget* reusing) override
    {
        auto* label = qobject_cast<QLabel*>(reusing);
        if (!label) {
            label = new QLabel;
            view::setFrame(label, QRectF(0, 0, 100, 44));
        }
        label->setText(QStringLiteral("%1:%2").arg(component).arg(row));
        return label;
    }
    void didSelectRow(platform::PickerView*, int row, int component) override
    {
        turns << QStringLiteral("%1:%2").arg(component).arg(row);
    }
};

// A click lands where the pointer is: its pixels are turned back into points.
TEST_F(FittedScale, AClickOnAPickerRowTurnsToThatRow)
{
    testsupport::ManualScheduler scheduler;
    QWidget window;
    view::setFrame(&window, QRectF(0, 0, 320, 300));
    auto* picker = new platform::PickerView(&window);
    view::setFrame(picker, QRectF(0, 0, 320, 216));
    Wheels wheels;
    picker->setDelegate(&wheels);
    picker->setDataSource(&wheels);
    window.show();

    // The band's middle is 108 points down; the row below it 44 points further: 152 points.
    QWidget* wheel = picker->componentView(1);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(40, int(152 * kScale)));
    scheduler.advance(1000);
    EXPECT_EQ(wheels.turns, QStringList{"1:1"});
}

// Ten rows of 44 points; logs the rows chosen.
class Rows final : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    QList<platform::IndexPath> chosen;
    int numberOfSectionsInTableView(platform::TableView*) override { return 1; }
    int numberOfRowsInSection(platform::TableView*, int) override { return 10; }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView*,
                                                   platform::IndexPath path) override
    {
        auto* cell = new platform::TableViewCell(platform::TableViewCellStyle::Default,
                                                 QStringLiteral("row"));
        cell->textLabel()->setText(QString::number(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(platform::TableView*, platform::IndexPath path) override
    {
        chosen << path;
    }
};

TEST_F(FittedScale, AClickOnATableRowChoosesThatRow)
{
    QWidget window;
    view::setFrame(&window, QRectF(0, 0, 320, 480));
    auto* table = new platform::TableView(platform::TableViewStyle::Plain, &window);
    view::setFrame(table, QRectF(0, 0, 320, 480));
    Rows rows;
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    window.show();

    // Row 5 spans 220 to 264 points: its middle, 242 points, is 181.5 pixels down.
    const QPoint at(100, 181);
    QMouseEvent press(QEvent::MouseButtonPress, at, table->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table, &release);
    ASSERT_EQ(rows.chosen.size(), 1);
    EXPECT_EQ(rows.chosen.first().row, 5);
}

// The ring the keys' row shows is the row itself, left of the scroll bar: the bar's width is
// pixels, the row's points.
TEST_F(FittedScale, TheFocusRingOfAScrollingTableCoversTheRowAndStopsAtTheScrollBar)
{
    QWidget window;
    view::setFrame(&window, QRectF(0, 0, 320, 300));
    auto* table = new platform::TableView(platform::TableViewStyle::Plain, &window);
    view::setFrame(table, QRectF(0, 0, 320, 300));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Filled once shown, as a screen pushed into the shown window is.
    Rows rows;
    table->setDelegate(&rows);
    table->setDataSource(&rows);
    // Reached by Tab (the active window may have handed it the focus quietly first).
    table->clearFocus();
    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(table->hasFocus());

    const auto* bar = table->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    platform::TableViewCell* row = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isSelected());
    // The one child drawn over the rows that is neither a row nor the bar.
    QWidget* ring = nullptr;
    for (QWidget* child : table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child != bar && !qobject_cast<platform::TableViewCell*>(child))
            ring = child;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->geometry(), row->geometry());
    EXPECT_LE(ring->geometry().right(), bar->geometry().left() - 1);
}

// A view pushed in from the top starts one height above its frame, in pixels as it is drawn.
TEST_F(FittedScale, APushedViewSlidesInFromItsScaledPlace)
{
    testsupport::ManualScheduler scheduler;
    QWidget window;
    view::setFrame(&window, QRectF(0, 0, 320, 800));
    auto* panel = new QWidget(&window);
    view::setFrame(panel, QRectF(0, 600, 320, 200));
    panel->hide();
    window.show();
    platform::transition::push(panel, platform::transition::Subtype::FromTop, "show",
                               [panel] { panel->show(); });
    EXPECT_EQ(panel->y(), int(400 * kScale));
    scheduler.advance(1000);
    EXPECT_EQ(panel->geometry(), QRect(0, 450, 240, 150));
    EXPECT_EQ(view::frame(panel), QRectF(0, 600, 320, 200));

    // Pushed again while shown: the picture of its old look leaves downward as the new look
    // comes down after it, one height (150 pixels) apart all the way.
    platform::transition::push(panel, platform::transition::Subtype::FromTop, "again", {});
    const QList<QLabel*> snapshots = window.findChildren<QLabel*>();
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots.first()->y(), 450);
    scheduler.advance(150);
    EXPECT_GT(snapshots.first()->y(), 470);
    EXPECT_NEAR(snapshots.first()->y() - panel->y(), 150, 1);
}

}  // namespace
