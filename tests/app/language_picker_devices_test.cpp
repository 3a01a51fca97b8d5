// The texts the app draws, on every device the app runs as, in each of its string tables: the
// language picker's names, the window's title, the navigation bar of every pushed screen and the
// export help are each shown whole.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

#include "app/app_screen_factory.h"
#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "screens/export_to_computer_view_controller.h"
#include "store/common_action_class.h"
#include "support/manual_scheduler.h"
#include "support/recording_url_opener.h"
#include "support/shared_platform_services.h"
#include "support/temporary_home.h"
#include "support/test_configuration.h"
#include "workspace/language_setting_view.h"
#include "workspace/main_view_controller.h"

namespace view = platform::view;

namespace {

class LanguagePickerDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousDevice = platform::DeviceProfile::current();
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
        // The app's own folder in a long home folder: the export help names it.
        store = std::make_unique<CommonActionClass>(
            *defaults,
            home.file(QStringLiteral("home/maria.fernanda.rodrigues-oliveira/workspace/"
                                     "translations/.local/share/parlance/Documents")),
            QString());
        // Simplified Chinese as the source: both wheels hold all 41 codes.
        store->setFromLanguage(QStringLiteral("zh-CHS"));
        store->setToLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        platform::DeviceProfile::setCurrent(mPreviousDevice);
        platform::localization::load(QLocale(QLocale::English));
    }

    testsupport::ManualScheduler scheduler;
    testsupport::TemporaryHome home;
    std::unique_ptr<platform::Defaults> defaults;
    std::unique_ptr<CommonActionClass> store;

private:
    platform::DeviceProfile mPreviousDevice;
};

TEST_F(LanguagePickerDevicesTest, EveryNameIsShownWholeOnEveryDevice)
{
    const QLocale locales[] = {QLocale(QLocale::English), QLocale(QLocale::Chinese)};
    ASSERT_EQ(platform::DeviceProfile::known().size(), 5);
    for (const QLocale& locale : locales) {
        platform::localization::load(locale);
        for (const platform::DeviceProfile& profile : platform::DeviceProfile::known()) {
            SCOPED_TRACE(testing::Message()
                         << profile.name.toStdString() << ", " << locale.name().toStdString());
            platform::DeviceProfile::setCurrent(profile);
            QWidget screen;
            view::setFrame(&screen, QRectF(QPointF(0, 0), profile.bounds));
            screen.show();
            std::unique_ptr<LanguageSettingView> panel(LanguageSettingView::initWithTitle(
                QStringLiteral("Select Language"), nullptr, *store, profile));
            ASSERT_NE(panel, nullptr);
            const qreal height = view::frame(panel.get()).height();
            panel->showInView(&screen);
            scheduler.advance(1000);

            // Nothing of the screen shows beside the panel.
            const QSizeF bounds = profile.bounds;
            EXPECT_EQ(view::frame(panel.get()),
                      QRectF(0, bounds.height() - height, bounds.width(), height));
            platform::PickerView* picker = panel->locatePicker();
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(view::frame(picker).width(), bounds.width());

            for (int component = 0; component < 2; ++component) {
                const int count = picker->numberOfRowsInComponent(component);
                EXPECT_EQ(count, 41);
                QWidget* wheel = picker->componentView(component);
                for (int row = 0; row < count; ++row) {
                    picker->selectRow(row, component, false);
                    QWidget* shown = picker->viewForRow(row, component);
                    ASSERT_NE(shown, nullptr);
                    auto* name = shown->findChild<platform::Label*>();
                    ASSERT_NE(name, nullptr);
                    ASSERT_FALSE(name->text().isEmpty());
                    SCOPED_TRACE(name->text().toStdString());
                    EXPECT_EQ(name->shownText(), name->text()) << "cut with an ellipsis";
                    // Nor is it cut by the edge of its wheel.
                    const QRect inWheel(name->mapTo(wheel, QPoint(0, 0)), name->size());
                    EXPECT_GE(inWheel.left(), 0);
                    EXPECT_LE(inWheel.left() + inWheel.width(), wheel->width() + 1);
                    // Shrunk no further than a third of the label's own font.
                    EXPECT_GE(QFontInfo(name->fittedFont()).pixelSize(),
                              QFontInfo(name->font()).pixelSize() / 3);
                }
            }
        }
    }
}

// Where `widget` is drawn in `window`'s coordinates.
QRect frameIn(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// A one-line text drawn whole by `widget` (within a small margin at each side).
::testing::AssertionResult oneLineShownWhole(const QWidget* widget, const QString& text)
{
    const int needed = widget->fontMetrics().horizontalAdvance(text) + 4;
    if (needed <= widget->width()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text.toStdString() << "\" needs " << needed << " of " << widget->width();
}

// A word-wrapped text laid out at the label's width in its font: every line within the width,
// all lines within the height.
::testing::AssertionResult wrappedShownWhole(const QLabel* label)
{
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->width());
        if (line.naturalTextWidth() > label->width())
            return ::testing::AssertionFailure()
                   << "a line " << line.naturalTextWidth() << " wide in " << label->width();
        height += line.height();
    }
    layout.endLayout();
    if (height > label->height())
        return ::testing::AssertionFailure()
               << "the text is " << height << " high in " << label->height();
    return ::testing::AssertionSuccess();
}

class ScreenTextsDevicesTest : public LanguagePickerDevicesTest {
protected:
    void TearDown() override
    {
        window.reset();
        screens.reset();
        LanguagePickerDevicesTest::TearDown();
    }

    // Every shown one-line label and button under `root` draws its text whole.
    void expectControlsShownWhole(QWidget* root, const QString& screenName)
    {
        SCOPED_TRACE(screenName.toStdString());
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            if (text.isEmpty() || text.contains(u'\n')) continue;
            if (auto* label = qobject_cast<platform::Label*>(widget)) {
                // Drawn in the font fitted to its width, cut with an ellipsis if even that fails.
                EXPECT_EQ(label->shownText(), text);
                EXPECT_LE(QFontMetrics(label->fittedFont()).horizontalAdvance(text), label->width())
                    << text.toStdString();
                continue;
            }
            EXPECT_TRUE(oneLineShownWhole(widget, text)) << widget->metaObject()->className();
        }
    }

    // The bar's title, back button and right button, each drawn whole inside the window.
    void expectBarShownWhole(const QString& screenName)
    {
        SCOPED_TRACE(screenName.toStdString());
        const QRect whole(QPoint(0, 0), window->size());
        auto* title = navigation->navigationBar()->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(oneLineShownWhole(title, title->text()));
        QPushButton* back = navigation->backButton();
        ASSERT_TRUE(back->isVisible());
        EXPECT_TRUE(back->text().startsWith(QStringLiteral("\u2039 "))) << "the back arrow";
        EXPECT_TRUE(oneLineShownWhole(back, back->text()));
        EXPECT_TRUE(whole.contains(frameIn(window.get(), back)));
        QPushButton* right = navigation->rightButton();
        if (right->isVisible()) {
            EXPECT_TRUE(oneLineShownWhole(right, right->text()));
            EXPECT_TRUE(whole.contains(frameIn(window.get(), right)));
        }
    }

    testsupport::TestConfiguration config;
    NetworkConnectionFactory connections;
    testsupport::RecordingUrlOpener opener;
    AppServices services;
    std::unique_ptr<AppScreenFactory> screens;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController* navigation = nullptr;
};

TEST_F(ScreenTextsDevicesTest, TitlesBarsAndTheExportHelpAreShownWholeOnEveryDevice)
{
    const QLocale locales[] = {QLocale(QLocale::English), QLocale(QLocale::Chinese)};
    for (const QLocale& locale : locales) {
        platform::localization::load(locale);
        for (const platform::DeviceProfile& profile : platform::DeviceProfile::known()) {
            SCOPED_TRACE(testing::Message()
                         << profile.name.toStdString() << ", " << locale.name().toStdString());
            platform::DeviceProfile::setCurrent(profile);
            window.reset();
            services = testsupport::withSharedPlatformServices(
                {store.get(), &config.configuration(), &platform::Clock::current(), &connections,
                 &platform::Scheduler::current(), &opener});
            screens = std::make_unique<AppScreenFactory>(services);
            window = std::make_unique<platform::Window>(QRectF(QPointF(0, 0), profile.bounds));
            auto* main = new MainViewController(services, screens.get());
            navigation = new platform::NavigationController(main);
            window->setRootViewController(navigation);
            window->makeKeyAndVisible();

            // The desktop adds the application's display name to a title that differs from it.
            const QString app = platform::localized(QStringLiteral("APP"));
            EXPECT_EQ(window->windowTitle(), app);
            EXPECT_EQ(QGuiApplication::applicationDisplayName(), app)
                << "the title would read \"" << app.toStdString() << " \u2014 "
                << QGuiApplication::applicationDisplayName().toStdString() << "\"";

            expectControlsShownWhole(main->view(), QStringLiteral("main"));
            navigation->pushViewController(screens->makeSettings(), false);
            expectBarShownWhole(QStringLiteral("settings"));
            expectControlsShownWhole(navigation->topViewController()->view(),
                                     QStringLiteral("settings"));
            navigation->popViewControllerAnimated(false);

            navigation->pushViewController(screens->makeDailySentences(), false);
            expectBarShownWhole(QStringLiteral("daily sentences"));
            expectControlsShownWhole(navigation->topViewController()->view(),
                                     QStringLiteral("daily sentences"));
            navigation->popViewControllerAnimated(false);

            navigation->pushViewController(screens->makeHistoryList(0), false);
            expectBarShownWhole(QStringLiteral("history list"));
            EXPECT_TRUE(navigation->rightButton()->isVisible());
            navigation->rightButton()->click();  // the action panel
            expectControlsShownWhole(navigation->view(), QStringLiteral("history list"));
            navigation->rightButton()->click();

            auto* help = new ExportToComputerViewController(*store);
            navigation->pushViewController(help, false);
            expectBarShownWhole(QStringLiteral("export help"));
            const QRect card = frameIn(window.get(), help->pictureView());
            EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(card));
            EXPECT_TRUE(card.contains(frameIn(window.get(), help->helpLabel())))
                << "the help is drawn inside its card";
            EXPECT_TRUE(wrappedShownWhole(help->helpLabel()));
            EXPECT_GE(QFontInfo(help->helpLabel()->font()).pixelSize(), 7);
        }
    }
}

}  // namespace
