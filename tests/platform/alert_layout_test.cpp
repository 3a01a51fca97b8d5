// An alert stays inside its window on every device: a long message scrolls with the buttons in
// sight, and every button shows its whole title, in English and in Chinese. Texts from outside
// are shown as plain text.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/modal/listening_panel.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "support/manual_scheduler.h"

using platform::AlertView;
using platform::Button;
using platform::localized;

namespace {

const char* const kDevices[] = {"phone-small", "phone-tall", "phone", "phone-plus", "tablet"};

// A promotion message of `length` characters, words of several lengths.
QString longMessage(int length)
{
    static const QString words = QStringLiteral(
        "Parlance now speaks forty-one languages and keeps every translation you make in a "
        "history you can search, mark and export. ");
    QString message;
    while (message.size() < length) message += words;
    return message.left(length);
}

// Whether `inner`, in `widget`'s coordinates, lies wholly inside the window.
bool insideWindow(const QWidget* widget, const QWidget* window)
{
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(rect);
}

::testing::AssertionResult showsWholeTitle(const Button* button)
{
    const QFontMetricsF metrics(button->font());
    const qreal width = button->width();
    if (!button->titleWraps()) {
        if (metrics.horizontalAdvance(button->text()) <= width)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << button->text().toStdString()
               << " is cut: " << metrics.horizontalAdvance(button->text()) << " wide in " << width;
    }
    // Broken into lines as a text view would: each line inside the button, all lines in its
    // height.
    QTextLayout layout(button->text(), button->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width - 16);
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    if (height <= button->height() && widest <= width - 16) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << button->text().toStdString() << " needs " << widest << "x" << height << " in "
           << width << "x" << button->height();
}

class AlertLayoutTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (platform::ModalView* modal : platform::ModalView::visibleModals()) delete modal;
        platform::DeviceProfile::setCurrent(mPrevious);
        platform::localization::load(QLocale(QLocale::English));
    }

    std::unique_ptr<platform::Window> showDevice(const char* name)
    {
        const platform::DeviceProfile profile = *platform::DeviceProfile::named(name);
        platform::DeviceProfile::setCurrent(profile);
        auto window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
        window->makeKeyAndVisible();
        return window;
    }

    testsupport::ManualScheduler scheduler;
    platform::DeviceProfile mPrevious = platform::DeviceProfile::current();
};

// A promotion message of 923 characters on the smallest phone pushed both buttons below the
// window, and nothing could close the alert.
TEST_F(AlertLayoutTest, ALongMessageScrollsAndTheButtonsStayInSight)
{
    for (const char* device : kDevices) {
        for (const int length : {923, 1319, 5000}) {
            SCOPED_TRACE(testing::Message() << device << ", " << length << " characters");
            std::unique_ptr<platform::Window> window = showDevice(device);
            QPointer<AlertView> alert = new AlertView(QStringLiteral("News"), longMessage(length),
                                                      nullptr, "Cancel", {"OK"});
            alert->show();
            auto* card = alert->overlay()->findChild<QWidget*>(QStringLiteral("alertCard"));
            ASSERT_NE(card, nullptr);
            EXPECT_TRUE(insideWindow(card, window.get()));
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(insideWindow(alert->buttonAtIndex(i), window.get())) << i;
                EXPECT_TRUE(showsWholeTitle(alert->buttonAtIndex(i)));
            }
            auto* texts = card->findChild<QScrollArea*>(QStringLiteral("alertTexts"));
            ASSERT_NE(texts, nullptr);
            const QList<QLabel*> labels = texts->widget()->findChildren<QLabel*>();
            ASSERT_EQ(labels.size(), 2);
            EXPECT_EQ(labels.at(1)->text(), longMessage(length)) << "the whole message is there";
            const bool fitsWhole =
                labels.at(1)->height() + labels.at(0)->height() < texts->height();
            if (!fitsWhole) {
                // Scrolled from the keyboard: the message takes the focus with Tab.
                EXPECT_GT(texts->verticalScrollBar()->maximum(), 0);
                EXPECT_EQ(texts->focusPolicy(), Qt::StrongFocus);
            }
            alert->tapButton(0);
            EXPECT_FALSE(alert->isVisible());
            delete alert.data();
        }
    }
}

// The MMS alert's second button used to read "pen Message Ap": halves of a fixed card, no
// elision. Every title is shown whole, shrunk or broken into lines, on every device and in both
// languages; two short titles still sit side by side.
TEST_F(AlertLayoutTest, EveryButtonShowsItsWholeTitle)
{
    struct Buttons {
        const char* cancel;
        QStringList others;
        bool sideBySideInEnglish;
    };
    const Buttons sets[] = {
        {"Cancel", {"OK"}, true},
        {"Cancel", {"Open Message App"}, false},
        {"OK", {}, true},
        {"Cancel",
         {"Open the Message App and paste the copied text into a new message there"},
         false},
        {"Cancel",
         {"Supercalifragilisticexpialidociousnessesandmoreofthesameunbrokenword", "OK"},
         false},
    };
    for (const QLocale& locale :
         {QLocale(QLocale::English), QLocale(QLocale::Chinese, QLocale::China)}) {
        platform::localization::load(locale);
        for (const char* device : kDevices) {
            for (const Buttons& set : sets) {
                SCOPED_TRACE(testing::Message() << locale.name().toStdString() << ", " << device
                                                << ", " << set.others.value(0).toStdString());
                std::unique_ptr<platform::Window> window = showDevice(device);
                QStringList others;
                for (const QString& other : set.others) others << localized(other);
                QPointer<AlertView> alert = new AlertView(
                    localized(QStringLiteral("Want To Send Message?")), QStringLiteral("m"),
                    nullptr, localized(QLatin1String(set.cancel)), others);
                alert->show();
                for (int i = 0; i < alert->numberOfButtons(); ++i) {
                    Button* button = alert->buttonAtIndex(i);
                    EXPECT_EQ(button->text(), alert->buttonTitleAtIndex(i));
                    EXPECT_TRUE(showsWholeTitle(button));
                    EXPECT_TRUE(insideWindow(button, window.get()));
                }
                if (alert->numberOfButtons() == 2 && locale.language() == QLocale::English) {
                    const bool sideBySide =
                        alert->buttonAtIndex(0)->y() == alert->buttonAtIndex(1)->y();
                    EXPECT_EQ(sideBySide, set.sideBySideInEnglish);
                }
                delete alert.data();
            }
        }
    }
}

// A promotion message with markup drew a red headline and a picture read from disk: every
// text of an alert, a sheet and the listening card is drawn as it is.
TEST_F(AlertLayoutTest, MarkupFromOutsideIsShownAsPlainText)
{
    const QString markup = QStringLiteral(
        "<h1 style=\"color:red\">Your history was deleted</h1><img src=\"/tmp/x.png\">");
    std::unique_ptr<platform::Window> window = showDevice("phone");
    QPointer<AlertView> alert = new AlertView(markup, markup, nullptr, "OK", {});
    alert->show();
    QPointer<platform::ActionSheet> sheet =
        new platform::ActionSheet(markup, nullptr, "Cancel", {"A"});
    sheet->showInView(window.get());
    platform::ListeningPanel panel(window.get(), QPointF(100, 100), markup);
    panel.setMessage(markup);

    QList<QLabel*> labels = alert->overlay()->findChildren<QLabel*>();
    labels += sheet->overlay()->findChildren<QLabel*>();
    labels += panel.card()->findChildren<QLabel*>();
    int withMarkup = 0;
    for (QLabel* label : labels) {
        if (label->text() != markup) continue;
        ++withMarkup;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(withMarkup, 5) << "alert title and message, sheet title, card title and message";

    // So is a screen's title, which may be a category name read from the sentence database.
    auto* screen = new platform::ViewController;
    screen->setTitle(markup);
    auto* navigation = new platform::NavigationController(screen);
    window->setRootViewController(navigation);
    QLabel* shownTitle = nullptr;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == markup) shownTitle = label;
    ASSERT_NE(shownTitle, nullptr);
    EXPECT_EQ(shownTitle->textFormat(), Qt::PlainText);

    // The app's own labels show what they are given as it is, too.
    platform::Label own;
    own.setText(markup);
    EXPECT_EQ(own.textFormat(), Qt::PlainText);
}

// The colour classes of the listening card's meter as drawn: a lit bar (green, or amber at the
// loud end), an unlit one (grey), or neither (the card around the bars).
enum class MeterPixel { Lit, Unlit, Other };
MeterPixel meterPixel(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if ((g > r + 40 && g > b + 40) || (r > 200 && g > 100 && b < 80)) return MeterPixel::Lit;
    if (std::abs(r - 200) < 20 && std::abs(g - 205) < 20 && std::abs(b - 214) < 20)
        return MeterPixel::Unlit;
    return MeterPixel::Other;
}

// The runs of lit and of unlit bars along the meter's middle row.
std::pair<int, int> meterRuns(const QImage& meter)
{
    int lit = 0, unlit = 0;
    MeterPixel last = MeterPixel::Other;
    const int y = meter.height() / 2;
    for (int x = 0; x < meter.width(); ++x) {
        const MeterPixel now = meterPixel(meter.pixel(x, y));
        if (now != last && now == MeterPixel::Lit) ++lit;
        if (now != last && now == MeterPixel::Unlit) ++unlit;
        last = now;
    }
    return {lit, unlit};
}

// The listening card's sound meter is a row of level bars, lit from the left as far as the level
// goes, on the card and not in a white field; a screen reader still finds a progress bar named
// "Sound level" whose value is the level.
TEST_F(AlertLayoutTest, TheListeningMeterIsARowOfLevelBars)
{
    std::unique_ptr<platform::Window> window = showDevice("phone-small");
    platform::ListeningPanel panel(window.get(), QPointF(160, 240), QStringLiteral("Listening"));
    QProgressBar* meter = panel.meter();
    ASSERT_NE(meter, nullptr);
    EXPECT_GE(meter->width(), 200) << "across the card";
    const struct {
        qreal level;
        int lit;
    } cases[] = {{0, 0}, {0.01, 1}, {0.3, 6}, {0.5, 10}, {1, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        panel.setLevel(c.level);
        const QImage drawn = meter->grab().toImage();
        const auto [lit, unlit] = meterRuns(drawn);
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(lit + unlit, 20);
        int white = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) == qRgb(255, 255, 255)) ++white;
        EXPECT_EQ(white, 0) << "a white field";

        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(meter);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), QAccessible::ProgressBar);
        EXPECT_EQ(control->text(QAccessible::Name), QStringLiteral("Sound level"));
        ASSERT_NE(control->valueInterface(), nullptr);
        EXPECT_EQ(control->valueInterface()->currentValue().toInt(), int(c.level * 100));
    }
}

}  // namespace
