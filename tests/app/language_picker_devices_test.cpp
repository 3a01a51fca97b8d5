// The texts the app draws, on every device the app runs as, in each of its string tables: the
// language picker's names, the window's title, the navigation bar of every pushed screen, the
// export help and the rows of the daily sentences, the history and the marks are each shown
// whole: every line of a wrapped text inside its view, in the faces the lines are drawn in.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractButton>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "app/app_screen_factory.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"
#include "rules/app_services.h"
#include "screens/daily_sentence_view_controller.h"
#include "screens/daily_type_view_controller.h"
#include "screens/export_to_computer_view_controller.h"
#include "screens/history_table_view_controller.h"
#include "screens/sentence_table_view_cell.h"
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

// The fixture gives each test a temporary home, a defaults file and a store. The store's source
// language is zh-CHS and its target is en. TearDown puts back the device profile and the English
// strings that the tests change.
class LanguagePickerDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousDevice = platform::DeviceProfile::current();
        // The store takes *defaults. Because store is declared after defaults, it is destroyed
        // first, so the defaults it refers to outlive it.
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
        // Both the profile and the locale are restored here, even if a test ends early on a failed
        // ASSERT. The next test then starts on the previous device with English strings.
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
    // The number of known profiles is fixed at five, so adding a profile makes this test fail
    // until the new count is written in.
    ASSERT_EQ(platform::DeviceProfile::known().size(), 5);
    for (const QLocale& locale : locales) {
        platform::localization::load(locale);
        for (const platform::DeviceProfile& profile : platform::DeviceProfile::known()) {
            SCOPED_TRACE(testing::Message()
                         << profile.name.toStdString() << ", " << locale.name().toStdString());
            platform::DeviceProfile::setCurrent(profile);
            // A bare widget with the device's bounds is the view that the panel is shown in. The
            // panel's frame is then compared against those bounds.
            QWidget screen;
            view::setFrame(&screen, QRectF(QPointF(0, 0), profile.bounds));
            screen.show();
            std::unique_ptr<LanguageSettingView> panel(LanguageSettingView::initWithTitle(
                QStringLiteral("Select Language"), nullptr, *store, profile));
            ASSERT_NE(panel, nullptr);
            const qreal height = view::frame(panel.get()).height();
            panel->showInView(&screen);
            // The manual scheduler is advanced so that work the panel queued on it runs before its
            // frame is read.
            scheduler.advance(1000);

            // Nothing of the screen shows beside the panel.
            const QSizeF bounds = profile.bounds;
            // The panel must be pinned to the bottom at full width. For example, with bounds of
            // 320 by 568 and a height of 216, the expected frame is (0, 352, 320, 216).
            EXPECT_EQ(view::frame(panel.get()),
                      QRectF(0, bounds.height() - height, bounds.width(), height));
            platform::PickerView* picker = panel->locatePicker();
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(view::frame(picker).width(), bounds.width());

            for (int component = 0; component < 2; ++component) {
                const int count = picker->numberOfRowsInComponent(component);
                // Both wheels must hold 41 rows, which the fixture's zh-CHS source language
                // provides.
                EXPECT_EQ(count, 41);
                QWidget* wheel = picker->componentView(component);
                for (int row = 0; row < count; ++row) {
                    // The row is selected without animation before its view is fetched and
                    // measured.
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
    // The widget's origin is mapped and its size is kept. Because mapTo needs the window to be an
    // ancestor of the widget, it must be one.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// A one-line text drawn whole by `widget` (within a small margin at each side).
::testing::AssertionResult oneLineShownWhole(const QWidget* widget, const QString& text)
{
    // The 4 extra pixels leave a margin of 2 on each side. For example, text 96 pixels wide needs
    // 100, so it fails in a widget 99 pixels wide.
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
    // WordWrap never breaks inside a word, so a line can come out wider than the label only when
    // one word is wider than the label.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->width());
        if (line.naturalTextWidth() > label->width())
            return ::testing::AssertionFailure()
                   << "a line " << line.naturalTextWidth() << " wide in " << label->width();
        // Line heights are summed as the lines are laid out, and only the total is compared with
        // the label's height.
        height += line.height();
    }
    layout.endLayout();
    if (height > label->height())
        return ::testing::AssertionFailure()
               << "the text is " << height << " high in " << label->height();
    return ::testing::AssertionSuccess();
}

// A sentence label as it draws: its text in the font fitted to its bounds, wrapped at its width
// (anywhere where a word is too long, as Chinese needs), in at most two lines that lie within its
// height as the faces drawn in them make the lines high.
::testing::AssertionResult sentenceShownWhole(const platform::Label* label)
{
    const QRectF bounds = label->contentsRect();
    // The text is measured in the font that fittedTwoLineFont picks for these bounds, not in the
    // label's own font.
    const QFont font = fittedTwoLineFont(label->text(), label->font(), bounds.size());
    QTextLayout layout(label->text(), font);
    QTextOption option;
    // This mode breaks inside a word when the word does not fit. Chinese text without spaces still
    // wraps this way instead of overrunning the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(bounds.width());
        if (line.naturalTextWidth() > bounds.width())
            return ::testing::AssertionFailure()
                   << "a line " << line.naturalTextWidth() << " wide in " << bounds.width();
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    // A third line fails before the height is checked, even if three short lines would fit in that
    // height.
    if (lines > 2) return ::testing::AssertionFailure() << lines << " lines";
    if (height > bounds.height())
        return ::testing::AssertionFailure()
               << "two lines " << height << " high in " << bounds.height() << " at "
               << QFontInfo(font).pixelSize() << " px";
    return ::testing::AssertionSuccess();
}

// A text view of a row: no scroll bar, at least its first line in sight, and every line it draws
// drawn whole (a line is drawn where its rectangle meets the viewport).
::testing::AssertionResult rowTextShownWhole(const platform::TextView* text)
{
    // A visible scroll bar means the text is taller than the view, so it fails here.
    if (text->verticalScrollBar()->isVisible())
        return ::testing::AssertionFailure()
               << "a scroll bar beside \"" << text->text().toStdString() << "\"";
    const QWidget* viewport = text->viewport();
    // Line rectangles are measured in the viewport, so the viewport itself must lie inside the
    // view.
    if (!QRect(QPoint(0, 0), text->size()).contains(viewport->geometry()))
        return ::testing::AssertionFailure() << "the viewport reaches out of the view";
    int shown = 0;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            QTextCursor at(block);
            at.setPosition(block.position() + layout->lineAt(i).textStart());
            // cursorRect at the line's first character gives that line's top and bottom in
            // viewport coordinates.
            const QRect line = text->cursorRect(at);
            // A line entirely above or below the viewport is skipped, while a line cut by an edge
            // fails. For example, with a viewport 40 high, a line from 41 to 56 is skipped and a
            // line from 32 to 47 fails.
            if (line.bottom() < 0 || line.top() >= viewport->height()) continue;
            if (line.top() < 0 || line.bottom() >= viewport->height())
                return ::testing::AssertionFailure()
                       << "line " << i << " of \"" << text->text().toStdString() << "\" drawn from "
                       << line.top() << " to " << line.bottom() << " in " << viewport->height();
            ++shown;
        }
    }
    // Empty text passes even though no line is in sight.
    if (shown == 0 && !text->text().isEmpty())
        return ::testing::AssertionFailure()
               << "no line of \"" << text->text().toStdString() << "\" in sight";
    return ::testing::AssertionSuccess();
}

// A record as the main screen files it.
QString record(int key, const QString& from, const QString& to, const QString& input,
               const QString& output)
{
    // The hour is key % 24, so each key gets its own time of day. Keys 1 to 6 become hours 1 to 6.
    const double time =
        double(QDateTime(QDate(2026, 5, 3), QTime(key % 24, 41, 12)).toSecsSinceEpoch());
    // The seven fields are joined with "+=+": "1", the seconds printed by %f, the source code, the
    // target code, the input, a bracketed engine tag and the output.
    return QStringList{"1", QString::asprintf("%f", time), from, to, input, "[Google]", output}
        .join("+=+");
}

// This fixture builds the app's real window and navigation stack, once for each device, using a
// screen factory. Pushed screens are then checked for text that is drawn whole.
class ScreenTextsDevicesTest : public LanguagePickerDevicesTest {
protected:
    void TearDown() override
    {
        // The window goes first, then the factory that the pushed screens came from, and only then
        // does the base class restore the profile and the strings.
        window.reset();
        screens.reset();
        LanguagePickerDevicesTest::TearDown();
    }

    // Every shown one-line label and button under `root` draws its text whole.
    void expectControlsShownWhole(QWidget* root, const QString& screenName)
    {
        SCOPED_TRACE(screenName.toStdString());
        // findChildren searches the whole tree, so labels and buttons nested at any depth are
        // checked.
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            if (text.isEmpty() || text.contains(u'\n')) continue;
            // A platform::Label may shrink its font to fit. It is measured in that fitted font and
            // must not be cut with an ellipsis.
            if (auto* label = qobject_cast<platform::Label*>(widget)) {
                // Drawn in the font fitted to its width, cut with an ellipsis if even that fails.
                EXPECT_EQ(label->shownText(), text);
                EXPECT_LE(QFontMetrics(label->fittedFont()).horizontalAdvance(text), label->width())
                    << text.toStdString();
                continue;
            }
            // Any other label or button must fit its text in its own font.
            EXPECT_TRUE(oneLineShownWhole(widget, text)) << widget->metaObject()->className();
        }
    }

    // The bar's title, back button and right button, each drawn whole inside the window.
    void expectBarShownWhole(const QString& screenName)
    {
        SCOPED_TRACE(screenName.toStdString());
        const QRect whole(QPoint(0, 0), window->size());
        // The first QLabel found under the navigation bar is taken to be the title.
        auto* title = navigation->navigationBar()->findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(oneLineShownWhole(title, title->text()));
        QPushButton* back = navigation->backButton();
        // Every screen checked here is pushed on top of the main screen, so a back button must be
        // showing.
        ASSERT_TRUE(back->isVisible());
        EXPECT_TRUE(back->text().startsWith(QStringLiteral("\u2039 "))) << "the back arrow";
        EXPECT_TRUE(oneLineShownWhole(back, back->text()));
        EXPECT_TRUE(whole.contains(frameIn(window.get(), back)));
        QPushButton* right = navigation->rightButton();
        // The right button is checked only when the pushed screen shows one.
        if (right->isVisible()) {
            EXPECT_TRUE(oneLineShownWhole(right, right->text()));
            EXPECT_TRUE(whole.contains(frameIn(window.get(), right)));
        }
    }

    testsupport::TestConfiguration config;
    NetworkConnectionFactory connections;
    testsupport::RecordingUrlOpener opener;
    AppServices services;
    // The window is declared after screens, so by default it would be destroyed first. TearDown
    // and the tests also reset the two in that order.
    std::unique_ptr<AppScreenFactory> screens;
    std::unique_ptr<platform::Window> window;
    // This pointer does not own the controller. It is given to the window as its root at each
    // build, and is only read through afterwards.
    platform::NavigationController* navigation = nullptr;
};

// For English, Chinese and every known device, the main screen, settings, daily sentences, history
// list and export help all draw their titles, bar buttons and labels whole.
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
            // Screens are pushed and popped without animation, so their geometry is final when it
            // is read.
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

            // The history list is not popped before this, so the export help is pushed on top of
            // it.
            auto* help = new ExportToComputerViewController(*store);
            navigation->pushViewController(help, false);
            expectBarShownWhole(QStringLiteral("export help"));
            const QRect card = frameIn(window.get(), help->pictureView());
            EXPECT_TRUE(QRect(QPoint(0, 0), window->size()).contains(card));
            EXPECT_TRUE(card.contains(frameIn(window.get(), help->helpLabel())))
                << "the help is drawn inside its card";
            EXPECT_TRUE(wrappedShownWhole(help->helpLabel()));
            // Besides fitting inside its card, the help text must not shrink below 7 pixels.
            EXPECT_GE(QFontInfo(help->helpLabel()->font()).pixelSize(), 7);
        }
    }
}

// A device window drawn smaller than its points keeps the export help whole: the help is measured
// in the pixels it is drawn at, not in points taken for pixels.
TEST_F(ScreenTextsDevicesTest, TheExportHelpIsShownWholeInAWindowDrawnSmaller)
{
    // The 0.75 scale lasts only for this scope. The destructor sets it back to 1, even if an
    // ASSERT ends the test early.
    struct Scaled {
        Scaled() { platform::view::setScale(0.75); }
        ~Scaled() { platform::view::setScale(1); }
    } scaled;
    platform::localization::load(QLocale(QLocale::Chinese));
    for (const platform::DeviceProfile& profile : platform::DeviceProfile::known())
        if (profile.name == QStringLiteral("phone-small"))
            platform::DeviceProfile::setCurrent(profile);
    // This assertion confirms that a profile named "phone-small" was found and set by the loop
    // above.
    ASSERT_EQ(platform::DeviceProfile::current().name, QStringLiteral("phone-small"));
    // A folder name long enough that the help must be drawn smaller to fit.
    store = std::make_unique<CommonActionClass>(
        *defaults,
        home.file(QStringLiteral("home/maria.fernanda.rodrigues-oliveira/workspace/"
                                 "translations/shared-with-the-research-group/2026-autumn/"
                                 "field-interviews/.local/share/parlance/Documents")),
        QString());
    // The services are rebuilt because they hold a pointer to the store, which was just replaced.
    services = testsupport::withSharedPlatformServices({store.get(), &config.configuration(),
                                                        &platform::Clock::current(), &connections,
                                                        &platform::Scheduler::current(), &opener});
    screens = std::make_unique<AppScreenFactory>(services);
    window = std::make_unique<platform::Window>(
        QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
    navigation =
        new platform::NavigationController(new MainViewController(services, screens.get()));
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();

    auto* help = new ExportToComputerViewController(*store);
    navigation->pushViewController(help, false);
    EXPECT_TRUE(frameIn(window.get(), help->pictureView())
                    .contains(frameIn(window.get(), help->helpLabel())));
    EXPECT_TRUE(wrappedShownWhole(help->helpLabel()));
    // The window and the factory are destroyed here, in the same order as TearDown, while the 0.75
    // scale is still in effect.
    window.reset();
    screens.reset();
}

// The rows of the daily sentences, the history and the marks, and the export help: every line
// drawn whole inside its view.
TEST_F(ScreenTextsDevicesTest, RowsAndWrappedTextsAreShownWholeOnEveryDevice)
{
    // The bundled sentences.
    store = std::make_unique<CommonActionClass>(
        *defaults, home.file(QStringLiteral("Documents")),
        platform::Bundle::main().pathForResource(QStringLiteral("dialysentence"),
                                                 QStringLiteral("db")));
    platform::Dictionary records;
    // Each pair is filed twice, once in each direction, so both the history and the marks have six
    // rows with keys 1 to 6.
    const QString sentences[][2] = {
        {QStringLiteral("We meet at eight tomorrow morning in the big room on the third floor, "
                        "so please be on time."),
         QStringLiteral("我们明天早上八点在三楼的大会议室开会，请大家准时参加。")},
        {QStringLiteral("Where is the nearest subway station?"),
         QStringLiteral("最近的地铁站在哪里？")},
        {QStringLiteral("Could you speak more slowly, please? I am still learning."),
         QStringLiteral("您能说慢一点吗？我还在学习中文。")},
    };
    int key = 0;
    for (const auto& pair : sentences) {
        ++key;
        // Odd keys go from English to zh-CHS and even keys from zh-CHS to English, so every row
        // shows one line in each script.
        records.insert(QString::number(key), record(key, "en", "zh-CHS", pair[0], pair[1]));
        ++key;
        records.insert(QString::number(key), record(key, "zh-CHS", "en", pair[1], pair[0]));
    }
    store->setHistoryDictionary(records);
    store->setMarkDictionary(records);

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
            navigation =
                new platform::NavigationController(new MainViewController(services, screens.get()));
            window->setRootViewController(navigation);
            window->makeKeyAndVisible();

            // Every sentence of every category, expanded.
            navigation->pushViewController(screens->makeDailySentences(), false);
            auto* types = qobject_cast<DailyTypeViewController*>(navigation->topViewController());
            ASSERT_NE(types, nullptr);
            const int categories = types->tableView()->numberOfRowsInSection(0);
            ASSERT_GT(categories, 0);
            int checked = 0;
            for (int category = 0; category < categories; ++category) {
                ASSERT_TRUE(types->tableView()->chooseRow({0, category}));
                auto* daily =
                    qobject_cast<DailySentenceViewController*>(navigation->topViewController());
                ASSERT_NE(daily, nullptr);
                platform::TableView* table = daily->tableView();
                // The first section's header button expands the sentences. The test waits until
                // isShow reports that they are shown.
                if (table->numberOfSections() > 0) {
                    QWidget* header = table->headerViewForSection(0);
                    ASSERT_NE(header, nullptr);
                    QTest::mouseClick(header->findChild<QAbstractButton*>(), Qt::LeftButton);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return daily->isShow(); }));
                }
                for (int section = 0; section < table->numberOfSections(); ++section) {
                    for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                        const platform::IndexPath path{section, row};
                        // Each row is scrolled to the top before cellForRowAtIndexPath is asked
                        // for the row's cell.
                        table->scrollToRowAtIndexPath(path, platform::TableViewScrollPosition::Top,
                                                      false);
                        auto* cell = qobject_cast<SentenceTableViewCell*>(
                            table->cellForRowAtIndexPath(path));
                        ASSERT_NE(cell, nullptr);
                        for (int tag : {SentenceTableViewCell::kSrcLabelTag,
                                        SentenceTableViewCell::kDestLabelTag}) {
                            const platform::Label* label = cell->viewWithTag(tag);
                            ASSERT_NE(label, nullptr);
                            EXPECT_TRUE(sentenceShownWhole(label)) << label->text().toStdString();
                            ++checked;
                        }
                    }
                }
                // The sentence screen is popped so that the next category is chosen from the
                // category list again.
                navigation->popViewControllerAnimated(false);
            }
            // With two labels per row, more than 100 checks means more than 50 bundled rows were
            // checked.
            EXPECT_GT(checked, 100) << "the bundled sentences";
            // This pops the category list, which leaves the main screen on top for the history and
            // the marks.
            navigation->popViewControllerAnimated(false);

            // The history and the marks: both language lines of every row in sight.
            for (qint64 type : {qint64(0), qint64(1)}) {
                SCOPED_TRACE(type == 0 ? "history" : "marks");
                navigation->pushViewController(screens->makeHistoryList(type), false);
                auto* list =
                    qobject_cast<HistoryTableViewController*>(navigation->topViewController());
                ASSERT_NE(list, nullptr);
                // The text views lay their texts out, and set their scroll ranges, on a later pass.
                QCoreApplication::processEvents();
                const QList<platform::TableViewCell*> cells = list->tableView()->visibleCells();
                // At least two rows must be visible, out of the six filed above.
                ASSERT_GE(cells.size(), 2);
                for (platform::TableViewCell* cell : cells) {
                    const QList<platform::TextView*> lines =
                        cell->findChildren<platform::TextView*>();
                    // Each row must hold exactly two text views, one for each language line.
                    ASSERT_EQ(lines.size(), 2);
                    for (platform::TextView* line : lines) EXPECT_TRUE(rowTextShownWhole(line));
                }
                navigation->popViewControllerAnimated(false);
            }

            // The export help: on the card's blank part below the illustration, inside its
            // border, every item starting at the margin, all of it in sight.
            auto* help = new ExportToComputerViewController(*store);
            navigation->pushViewController(help, false);
            const QRect card = frameIn(window.get(), help->pictureView());
            const QRect text = frameIn(window.get(), help->helpLabel());
            // The illustration takes the top 17 % of the picture; the border is 3 % of its
            // width thick at the corners.
            EXPECT_GE(text.top(), card.top() + 0.17 * card.height()) << "over the illustration";
            EXPECT_LE(text.bottom(), card.bottom() - 6) << "on the border";
            EXPECT_GE(text.left(), card.left() + 6);
            EXPECT_LE(text.right(), card.right() - 6);
            EXPECT_TRUE(wrappedShownWhole(help->helpLabel()));
            // Each line of the help must start with a non-space character. An empty line, such as
            // one from a doubled line break, fails too.
            for (const QString& line : help->helpLabel()->text().split(u'\n'))
                EXPECT_FALSE(line.isEmpty() || line.front().isSpace())
                    << "\"" << line.toStdString() << "\" does not start at the margin";
            // The help is popped, which returns to the main screen before the next device is
            // built.
            navigation->popViewControllerAnimated(false);
        }
    }
}

}  // namespace
