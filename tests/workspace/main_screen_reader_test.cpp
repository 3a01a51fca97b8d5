// The main screen as a screen reader meets it: the language buttons say the chosen languages and
// the picker says the pair its wheels show, and a translation is read as it arrives.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "main_screen_fixture.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/text_view.h"
#include "rules/engine_choice.h"
#include "store/settings_keys.h"
#include "support/accessibility_events.h"
#include "support/fake_http_server.h"
#include "support/manual_scheduler.h"
#include "support/wait.h"
#include "workspace/language_setting_view.h"

using testsupport::CannedReply;

namespace {

class MainScreenReaderTest : public MainScreenFixture {
protected:
    static QWidget* focus() { return QApplication::focusWidget(); }
    void press(int key) { QTest::keyClick(focus() ? focus() : window.get(), Qt::Key(key)); }
    static QString name(QWidget* widget)
    {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    }

    // The screen's time, current while the test runs.
    testsupport::ManualScheduler time;
};

// The buttons were read as "Source language" and "Target language", the languages never spoken.
TEST_F(MainScreenReaderTest, LanguageButtonsSayTheChosenLanguagesAsTheyChange)
{
    store->setFromLanguage(QStringLiteral("en"));
    store->setToLanguage(QStringLiteral("fr"));
    showScreen();
    const QString source = platform::localized(QStringLiteral("Source language"));
    const QString target = platform::localized(QStringLiteral("Target language"));
    EXPECT_EQ(name(screen->fromButton()), source + ": English");
    EXPECT_EQ(name(screen->toButton()), target + ": French");

    testsupport::AccessibilityEventLog log;
    screen->swapButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(name(screen->fromButton()), source + ": French");
    EXPECT_EQ(name(screen->toButton()), target + ": English");
    EXPECT_TRUE(log.about(QAccessible::NameChanged).contains(screen->fromButton()));
    EXPECT_TRUE(log.about(QAccessible::NameChanged).contains(screen->toButton()));

    // The picker says the pair its wheels show, and the button the language chosen there.
    screen->fromButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    LanguageSettingView* panel = screen->langView();
    ASSERT_TRUE(panel && panel->isShown());
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(panel);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Description), QStringLiteral("French \u2192 English"));
    QWidget* sourceWheel = panel->locatePicker()->componentView(0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sourceWheel)->text(QAccessible::Description),
              QStringLiteral("French"));
    ASSERT_EQ(focus(), sourceWheel);
    press(Qt::Key_Down);
    time.advance(1000);
    const QString picked = panel->accessibleDescription().section(QStringLiteral(" \u2192 "), 0, 0);
    EXPECT_NE(picked, QStringLiteral("French")) << "the description follows the wheel";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sourceWheel)->text(QAccessible::Description),
              picked);
    press(Qt::Key_Return);
    time.advance(1000);
    EXPECT_EQ(name(screen->fromButton()), source + ": " + picked);
}

// Nothing was said when a translation ended: the user had to Tab to the result.
TEST_F(MainScreenReaderTest, TheResultTakesTheFocusWhenItArrives)
{
    testsupport::FakeHttpServer google;
    config.set("GoogleHost", google.hostAndPort());
    google.setDefaultReply(CannedReply::ok(QByteArrayLiteral("\"bonjour\"")));
    defaults->setBool(keys::RatedCurrentVersion, true);
    store->setEngineOrder(EngineGoogle);
    store->setFromLanguage(QStringLiteral("en"));
    store->setToLanguage(QStringLiteral("fr"));
    showScreen();

    testsupport::AccessibilityEventLog log;
    screen->inputView()->setText(QStringLiteral("hello"));
    screen->translateButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        time.advance(0);  // the result is shown on a later pass than its record's save
        return !screen->outputView()->text().isEmpty();
    }));
    EXPECT_TRUE(screen->outputView()->text().startsWith(QStringLiteral("bonjour")));
    EXPECT_EQ(focus(), screen->outputView());
    ASSERT_FALSE(log.about(QAccessible::Focus).isEmpty());
    EXPECT_EQ(log.about(QAccessible::Focus).last(), screen->outputView());
}

}  // namespace
