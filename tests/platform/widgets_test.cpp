/*
 * Exercises the widget helpers inside one shown and active 320×568 window per test. view::setFrame
 * keeps a fractional frame next to the integer geometry, and the helpers fall back to geometry
 * once something else moves the widget. The tests cover how clicks reach buttons through their
 * children, focus staying put, label fonts shrinking, segmented control change reporting, toolbar
 * layout, alpha visibility and the search for the focused widget. Children are created with the
 * window as parent, so Qt deletes them with it.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/widgets/controls.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "support/wait.h"

namespace view = platform::view;
using platform::Button;
using platform::ImageView;
using platform::Label;

namespace {

// A solid-colour pixmap, so each ImageView has a real image to show.
QPixmap solid(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::red);
    return pixmap;
}

// A shown, active window to click into.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view::setFrame(&window, QRectF(0, 0, 320, 568));
        window.show();
        window.activateWindow();
        // Mouse clicks and focus checks need an active window, so the test stops here if
        // activation never happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
};

TEST_F(WidgetsTest, FramesAreKeptFractional)
{
    QWidget child(&window);
    view::setFrame(&child, QRectF(9.6, 223.04, 124.8, 56.8));
    EXPECT_EQ(view::frame(&child), QRectF(9.6, 223.04, 124.8, 56.8));
    // Each edge is rounded for the geometry: 9.6 gives 10, 223.04 gives 223, a width of 124.8
    // gives 125 and a height of 56.8 gives 57.
    EXPECT_EQ(child.geometry(), QRect(10, 223, 125, 57));
    child.move(0, 0);  // moved behind the helpers' back: the geometry is the truth again
    EXPECT_EQ(view::frame(&child), QRectF(0, 0, 125, 57));
}

// Pictures and labels inside a button take no touches of their own, so a click on them is a
// click of the button; a picture that takes touches lets its own buttons be clicked.
TEST_F(WidgetsTest, ClicksReachTheButtonThroughItsPicturesAndLabels)
{
    auto* button = new Button(&window);
    view::setFrame(button, QRectF(10, 10, 200, 60));
    auto* label = new Label(QStringLiteral("English"), button);
    view::setFrame(label, QRectF(0, 0, 140, 60));
    auto* flag = new ImageView(solid(10, 10), button);
    view::setFrame(flag, QRectF(140, 0, 60, 60));
    button->show();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // Positions are in the label's and the flag's own coordinates. Both clicks count as clicks of
    // the button.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(70, 30));
    QTest::mouseClick(flag, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(clicks.size(), 2);

    auto* area = new ImageView(solid(10, 10), &window);
    area->setUserInteractionEnabled(true);
    view::setFrame(area, QRectF(10, 100, 200, 100));
    auto* inner = new Button(area);
    view::setFrame(inner, QRectF(150, 10, 40, 40));
    area->show();
    QSignalSpy innerClicks(inner, &QAbstractButton::clicked);
    QTest::mouseClick(inner, Qt::LeftButton);
    EXPECT_EQ(innerClicks.size(), 1);
    EXPECT_FALSE(ImageView().isUserInteractionEnabled()) << "pictures take no touches by default";
}

TEST_F(WidgetsTest, ClickingButtonsAndToolbarItemsLeavesTheKeyboardWhereItIs)
{
    auto* text = new platform::TextView(&window);
    view::setFrame(text, QRectF(0, 0, 320, 100));
    auto* button = new Button(&window);
    view::setFrame(button, QRectF(0, 120, 100, 40));
    auto* toolbar = new platform::Toolbar(&window);
    view::setFrame(toolbar, QRectF(0, 200, 320, 50));
    Button* item = toolbar->addItem(QStringLiteral("Cancel"));
    for (QWidget* child : {static_cast<QWidget*>(text), static_cast<QWidget*>(button),
                           static_cast<QWidget*>(toolbar)})
        child->show();
    // The text view keeps focus after the button and the toolbar item are clicked, so neither may
    // take focus on a click.
    text->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(text->hasFocus());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_TRUE(text->hasFocus());
}

TEST_F(WidgetsTest, LabelShrinksItsFontToFitTheWidth)
{
    struct Case {
        const char* text;
        int minSize;  // inclusive bounds of the fitted pixel size
        int maxSize;
    };
    // The floor of 6 is a third of the label's own 18.
    const Case cases[] = {
        {"en", 18, 18},                                             // fits: the label's own font
        {"Chinese (Simplified)", 6, 17},                            // shrinks, but not to the floor
        {"An extremely long language name that cannot fit", 6, 6},  // stops at a third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label label(QString::fromUtf8(c.text), &window);
        label.setFont(view::systemFont(18));
        label.setAdjustsFontSizeToFitWidth(true);
        view::setFrame(&label, QRectF(0, 0, 100, 40));
        const QFont fitted = label.fittedFont();
        EXPECT_GE(fitted.pixelSize(), c.minSize);
        EXPECT_LE(fitted.pixelSize(), c.maxSize);
        // The width check is skipped at the floor, because text clamped at 6 can still be wider
        // than 100.
        if (fitted.pixelSize() > 6) {
            EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(label.text()), 100);
        }
    }
    Label fixed(QStringLiteral("An extremely long language name"), &window);
    fixed.setFont(view::systemFont(18));
    view::setFrame(&fixed, QRectF(0, 0, 100, 40));
    EXPECT_EQ(fixed.fittedFont().pixelSize(), 18) << "without the option the font stays";
}

TEST_F(WidgetsTest, SegmentedControlReportsOnlyTheUsersChanges)
{
    platform::SegmentedControl control({"Google", "Bing", "Baidu"}, &window);
    view::setFrame(&control, QRectF(64, 20, 192, 34));
    control.show();
    QSignalSpy changes(&control, &platform::SegmentedControl::valueChanged);

    // A selection made in code does not emit valueChanged.
    control.setSelectedSegmentIndex(2);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(changes.size(), 0) << "a change in code is not reported";

    QTest::mouseClick(control.segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    EXPECT_EQ(changes.size(), 1);
    // Clicking the selected segment again keeps it checked and emits nothing.
    QTest::mouseClick(control.segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(control.selectedSegmentIndex(), 1) << "tapping the selected segment keeps it";
    EXPECT_TRUE(control.segmentButton(1)->isChecked());
    EXPECT_EQ(changes.size(), 1);

    // An index outside the three segments clears the selection to -1.
    control.setSelectedSegmentIndex(7);
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
    EXPECT_EQ(control.segmentButton(0)->accessibleName(), QStringLiteral("Google"));
    EXPECT_EQ(control.titleForSegmentAtIndex(2), QStringLiteral("Baidu"));
}

TEST_F(WidgetsTest, ToolbarKeepsItsItemsInOrderWithTheirNames)
{
    platform::Toolbar toolbar(&window);
    view::setFrame(&toolbar, QRectF(0, 0, 320, 50));
    toolbar.addItem(QStringLiteral("Clear"));
    toolbar.addItem(QStringLiteral("Cancel"));
    toolbar.addFlexibleSpace();
    toolbar.addItem(QStringLiteral("Translator"));
    toolbar.show();
    // Lets the toolbar lay out its items before their geometries are read.
    QApplication::processEvents();
    QStringList names;
    // items() lists only the buttons: four additions give three names, since the flexible space is
    // not an item.
    for (Button* item : toolbar.items()) names << item->accessibleName();
    EXPECT_EQ(names, (QStringList{"Clear", "Cancel", "Translator"}));
    // The flexible space pushes the last item to the right edge.
    EXPECT_GT(toolbar.items().at(2)->geometry().left(), 200);
    EXPECT_LT(toolbar.items().at(1)->geometry().right(), 150);
}

TEST_F(WidgetsTest, AlphaHidesAndShowsAgain)
{
    QWidget child(&window);
    child.show();
    // Alpha 0 hides the widget and alpha 1 shows it again, but only if alpha hid it in the first
    // place.
    view::setAlpha(&child, 0);
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(view::alpha(&child), 0);
    view::setAlpha(&child, 1);
    EXPECT_TRUE(child.isVisible());

    QWidget hidden(&window);
    hidden.hide();
    view::setAlpha(&hidden, 0);
    view::setAlpha(&hidden, 1);
    EXPECT_FALSE(hidden.isVisible()) << "alpha does not show what was hidden otherwise";

    QWidget loose;  // a window never shown stays off screen
    view::setAlpha(&loose, 0);
    view::setAlpha(&loose, 1);
    EXPECT_FALSE(loose.isVisible());
}

TEST_F(WidgetsTest, FindFirstResponderSearchesTheWholeTree)
{
    auto* outer = new QWidget(&window);
    auto* middle = new QWidget(outer);
    auto* first = new QWidget(middle);
    auto* deep = new platform::TextView(new QWidget(new QWidget(middle)));
    // first can take focus but never gets it, and the search still returns deep. The search
    // follows actual focus, not the ability to take it.
    first->setFocusPolicy(Qt::StrongFocus);
    window.show();
    outer->show();
    QApplication::processEvents();
    window.setFocus();
    // With focus on the window itself, nothing inside outer has focus. A null root also gives
    // null.
    EXPECT_EQ(view::findFirstResponder(outer), nullptr);
    EXPECT_EQ(view::findFirstResponder(nullptr), nullptr);

    deep->setFocus();
    ASSERT_TRUE(deep->hasFocus());
    // deep sits three levels below middle, so the search has to descend the whole tree, not just
    // direct children.
    EXPECT_EQ(view::findFirstResponder(&window), deep);
    EXPECT_EQ(view::findFirstResponder(middle), deep);
    // Resigning clears the focus, so a second search from the window finds nothing.
    view::resignFirstResponder(view::findFirstResponder(&window));
    EXPECT_EQ(view::findFirstResponder(&window), nullptr);
}

}  // namespace
