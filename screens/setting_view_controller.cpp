/*
 * Runs a settings screen as a table of two sections: app settings (background index and OCR
 * countdown seconds, both kept in the defaults store) and other rows that open mail or a store
 * page. viewDidLoad fills the section titles and per-section row titles that the data-source
 * methods read, so it must run before the table asks for rows. cellForRowAtIndexPath keeps the
 * swatch, the countdown label and their cells, so that selection can update them and their spoken
 * names in place without reloading. The countdown row opens an action sheet whose chosen button is
 * saved in clickedButtonAtIndex.
 */
#include "setting_view_controller.h"

#include <optional>

#include "contact/app_mail.h"
#include "contact/store_links.h"
#include "platform/core/configuration.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/network/url_opener.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "store/settings_keys.h"

using platform::IndexPath;
using platform::localized;
namespace view = platform::view;

namespace {

// The height of the main screen's bottom bar, which the table leaves free until it is shown.
constexpr qreal kBottomBarHeight = 49;

// The countdown sheet's buttons, by index.
constexpr qint64 kCountdownSeconds[] = {5, 10, 20};

// These numbers follow the order of mKeys and of the row lists built in viewDidLoad; reordering
// either means changing these.
enum Section { AppSettingSection = 0, OtherSection = 1 };
enum AppSettingRow { BackgroundRow = 0, CountdownRow = 1 };
enum OtherRow { TellFriendRow = 0, ContactUsRow = 1, RateMeRow = 2 };

QSizeF screenSize()
{
    return platform::DeviceProfile::current().bounds;
}

// The screen's own area: the screen below the navigation bar, which every pushed screen shows.
QSizeF areaUnderTheBar()
{
    // Only the height shrinks, by the navigation bar's height; the width stays the screen's.
    return screenSize() - QSizeF(0, platform::NavigationController::kBarHeight);
}

// The swatch colour of a BackgroundIndex: the platform's named green, gray, magenta and brown.
std::optional<QColor> swatchColor(qint64 background)
{
    // Indices outside 0..3 give no colour: cells fall back to clear, and cycling leaves the swatch
    // as it was.
    switch (background) {
    case 0:
        return QColor::fromRgbF(0.0, 1.0, 0.0);
    case 1:
        return platform::color::gray();
    case 2:
        return platform::color::magenta();
    case 3:
        return platform::color::brown();
    default:
        return std::nullopt;
    }
}

// What a screen reader says for the swatch of a BackgroundIndex.
QString swatchName(qint64 background)
{
    static const char* const names[] = {"Green", "Gray", "Magenta", "Brown"};
    // The range check keeps the array index in bounds and names an uncoloured swatch "None".
    if (background < 0 || background > 3) return localized(QStringLiteral("None"));
    return localized(QLatin1String(names[background]));
}

}  // namespace

SettingViewController::SettingViewController(platform::Defaults& defaults,
                                             platform::UrlOpener& opener,
                                             const platform::Configuration& configuration,
                                             QObject* parent)
    : platform::ViewController(parent),
      mDefaults(defaults),
      mOpener(opener),
      mConfiguration(configuration)
{
}

void SettingViewController::viewDidLoad()
{
    setTitle(localized(QStringLiteral("Setting")));
    mTableView = new platform::TableView(platform::TableViewStyle::Plain, view());
    mTableView->setAccessibleName(title());
    mTableView->setDataSource(this);
    mTableView->setDelegate(this);
    const QSizeF size = areaUnderTheBar();
    // At load the table stops kBottomBarHeight short, e.g. an area 524 high gives a table 475
    // high.
    setTableFrame(QRectF(0, 0, size.width(), size.height() - kBottomBarHeight));

    mKeys = {localized(QStringLiteral("App Setting")), localized(QStringLiteral("Other"))};
    const QList<QStringList> rows = {
        {QStringLiteral("Current Background:"), QStringLiteral("OCR CountDown(Second):")},
        {QStringLiteral("Tell Friend"), QStringLiteral("Contact US"), QStringLiteral("Rate Me")},
    };
    // Cleared first so the map holds only the sections of mKeys if the view loads again.
    mDictionary.clear();
    for (int section = 0; section < mKeys.size(); ++section) {
        QStringList titles;
        for (const QString& key : rows.at(section)) titles.append(localized(key));
        mDictionary.insert(section, titles);
    }
    // Reloaded only after both mKeys and mDictionary are filled, since every data-source method
    // reads them.
    mTableView->reloadData();
}

void SettingViewController::viewDidAppear(bool /*animated*/)
{
    // Once shown, the table takes the whole area down to the window's foot, at every showing.
    const QSizeF size = areaUnderTheBar();
    setTableFrame(QRectF(0, 0, size.width(), size.height()));
}

void SettingViewController::setTableFrame(const QRectF& frame)
{
    mMainVCRect = frame;
    view::setFrame(mTableView, frame);
}

int SettingViewController::numberOfSectionsInTableView(platform::TableView* /*tableView*/)
{
    // Two after viewDidLoad; zero before it, so an early table shows nothing.
    return int(mDictionary.size());
}

int SettingViewController::numberOfRowsInSection(platform::TableView* /*tableView*/, int section)
{
    // An unknown section gives an empty list, so zero rows.
    return int(mDictionary.value(section).size());
}

QString SettingViewController::titleForHeaderInSection(platform::TableView* /*tableView*/,
                                                       int section)
{
    // An out-of-range section gives an empty title.
    return mKeys.value(section);
}

platform::TableViewCell* SettingViewController::cellForRowAtIndexPath(
    platform::TableView* tableView, IndexPath indexPath)
{
    const QString identifier = QStringLiteral("Cell");
    // One identifier serves every row, so a cell may come back still carrying another row's
    // accessory view and spoken name; each is reset below.
    platform::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, identifier);
    const QString rowTitle = mDictionary.value(indexPath.section).value(indexPath.row);
    // Cleared so a reused settings cell does not keep its value's reading in the other section.
    cell->setAccessibleName(QString());

    if (indexPath.section == AppSettingSection) {
        const qreal w = view::frame(cell).width();
        // The accessory sits relative to the cell's width: a 320-wide cell gives x 192, width 96,
        // height 40 at y 2.
        const QRectF frame(0.6 * w, 2, 0.3 * w, 40);
        if (indexPath.row == BackgroundRow) {
            // A new swatch each time the row is configured; mBackgroundView always points to the
            // latest one.
            auto* swatch = new platform::ImageView;
            view::setCornerRadius(swatch, 10);
            const std::optional<QColor> color =
                swatchColor(mDefaults.integerForKey(keys::Background));
            view::setBackgroundColor(swatch, color.value_or(platform::color::clear()));
            view::setFrame(swatch, frame);
            mBackgroundView = swatch;
            cell->setAccessoryView(swatch);
            // The swatch is read out by the colour it shows, as part of the row.
            cell->setAccessibleName(rowTitle + u' ' +
                                    swatchName(mDefaults.integerForKey(keys::Background)));
            // Kept so cycling the background can update the row's spoken name.
            mBackgroundCell = cell;
        } else {
            auto* label =
                new platform::Label(QString::number(mDefaults.integerForKey(keys::OCRDelayTime)));
            label->setAlignment(Qt::AlignCenter);
            view::setFrame(label, frame);
            mOCRTimeLabel = label;
            cell->setAccessoryView(label);
            // The value is part of what the row reads as.
            cell->setAccessibleName(rowTitle + u' ' + label->text());
            mOcrCell = cell;
        }
        cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
    } else {
        // A reused cell gives up the view it showed for a setting.
        cell->setAccessoryView(nullptr);
        cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    }
    cell->textLabel()->setText(rowTitle);
    return cell;
}

void SettingViewController::didSelectRowAtIndexPath(platform::TableView* /*tableView*/,
                                                    IndexPath indexPath)
{
    if (indexPath.section == AppSettingSection) {
        // Each position calls at most one action; positions not listed do nothing.
        if (indexPath.row == BackgroundRow) setBackgroundColor();
        if (indexPath.row == CountdownRow) showOCRTimeSheet();
    } else if (indexPath.section == OtherSection) {
        if (indexPath.row == TellFriendRow) sendEmail(false);
        if (indexPath.row == ContactUsRow) sendEmail(true);
        if (indexPath.row == RateMeRow) rateApp();
    }
}

void SettingViewController::setBackgroundColor()
{
    const qint64 old = mDefaults.integerForKey(keys::Background);
    // Cycles 0→1→2→3→0; any stored value above 2, such as 7, goes to 0.
    const qint64 next = old > 2 ? 0 : old + 1;
    mDefaults.setInteger(keys::Background, next);
    // Saved at once, unlike the countdown.
    mDefaults.synchronize();
    const std::optional<QColor> color = swatchColor(next);
    // Before the row has been built there is no swatch to update.
    if (color && mBackgroundView) {
        view::setBackgroundColor(mBackgroundView, *color);
        mBackgroundView->update();
    }
    if (mBackgroundCell)
        mBackgroundCell->setAccessibleName(
            mDictionary.value(AppSettingSection).value(BackgroundRow) + u' ' + swatchName(next));
}

void SettingViewController::showOCRTimeSheet()
{
    QStringList titles;
    // Titles are the seconds as text, "5", "10" and "20"; a button's index picks back the same
    // entry of kCountdownSeconds.
    for (const qint64 seconds : kCountdownSeconds)
        titles.append(localized(QString::number(seconds)));
    // Kept so that clickedButtonAtIndex answers only this sheet, the latest one shown.
    mOCRTimeSheet =
        new platform::ActionSheet(localized(QStringLiteral("Select OCR CountDown Seconds")), this,
                                  localized(QStringLiteral("Cancel")), titles, this);
    const QSizeF size = screenSize();
    // Shown from the strip of the bottom bar: on a screen 568 high it starts at y 519 and is 49
    // high.
    mOCRTimeSheet->showFromRect(
        QRectF(0, size.height() - kBottomBarHeight, size.width(), kBottomBarHeight), view(), true);
}

void SettingViewController::clickedButtonAtIndex(platform::ActionSheet* actionSheet,
                                                 int buttonIndex)
{
    if (!actionSheet || actionSheet != mOCRTimeSheet) return;
    // Any index outside 0..2 changes nothing.
    if (buttonIndex < 0 || buttonIndex >= int(std::size(kCountdownSeconds))) return;
    // E.g. button 1 gives 10 seconds.
    const qint64 seconds = kCountdownSeconds[buttonIndex];
    // Not saved explicitly: the next countdown reads it from the store all the same.
    mDefaults.setInteger(keys::OCRDelayTime, seconds);
    // Label and spoken name change in place; the table is not reloaded.
    if (mOCRTimeLabel) mOCRTimeLabel->setText(QString::number(seconds));
    if (mOcrCell)
        mOcrCell->setAccessibleName(mDictionary.value(AppSettingSection).value(CountdownRow) +
                                    u' ' + QString::number(seconds));
}

void SettingViewController::sendEmail(bool withRecipient)
{
    // The composer is remembered only when one was presented; otherwise the earlier pointer stays.
    if (auto* composer =
            contact::presentAppMail(mOpener, mConfiguration, withRecipient, this, this))
        mMailComposer = composer;
}

void SettingViewController::didFinishWithResult(platform::MailComposeViewController* controller,
                                                platform::MailComposeResult /*result*/,
                                                const QString& /*error*/)
{
    // Dismissed whatever the result; a null controller does nothing.
    if (controller) controller->dismiss(true);
}

void SettingViewController::rateApp()
{
    // A store page that no program opens is not reported.
    mOpener.openURL(contact::reviewPageLinkForThisApp(mConfiguration));
}
