// The language picker on every device the app runs as, in each of its string tables: the panel
// spans the screen and every language name in both wheels is shown whole.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/picker_view.h"
#include "platform/widgets/view.h"
#include "store/common_action_class.h"
#include "support/manual_scheduler.h"
#include "support/temporary_home.h"
#include "workspace/language_setting_view.h"

namespace view = platform::view;

namespace {

class LanguagePickerDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPreviousDevice = platform::DeviceProfile::current();
        defaults = std::make_unique<platform::Defaults>(home.file(QStringLiteral("d.sqlite")));
        store = std::make_unique<CommonActionClass>(
            *defaults, home.file(QStringLiteral("Documents")), QString());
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
                QStringLiteral("Select Language"), nullptr, *store));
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

}  // namespace
