#pragma once

#include <QMap>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>  // the platform's views hold their overlays in QPointer<QWidget>

#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/mail_composer.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view_controller.h"

namespace platform {
class Configuration;
class Defaults;
class UrlOpener;
}  // namespace platform

// The settings screen: a plain table of two sections. "App Setting" cycles the background of the
// main screen (its row shows a colour swatch) and chooses the photo countdown (5, 10 or 20
// seconds; its row shows the value); "Other" writes a mail to a friend or to the support address
// and opens the store's rating page.
//
// It writes "Background" (saved at once) and "kOCRDelayTime" (saved when the defaults store next
// saves) straight into the defaults store; it never touches the rated flag. A new screen is made
// for every visit.
class SettingViewController final : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::ActionSheetDelegate,
                                    public platform::MailComposeViewControllerDelegate {
    Q_OBJECT
public:
    // `defaults`, `opener` (store links and mail) and `configuration` must outlive the screen.
    SettingViewController(platform::Defaults& defaults, platform::UrlOpener& opener,
                          const platform::Configuration& configuration, QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    QString titleForHeaderInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 platform::IndexPath indexPath) override;

    // "Background" 0 -> 1 -> 2 -> 3 -> 0; a value above 3 starts again at 0, a negative one goes
    // up by one.
    void setBackgroundColor();
    void showOCRTimeSheet();
    void clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex) override;
    // The mail composer, to the support address when `withRecipient`; the "Fail" alert where no
    // mail program is set up.
    void sendEmail(bool withRecipient);
    void didFinishWithResult(platform::MailComposeViewController* controller,
                             platform::MailComposeResult result, const QString& error) override;
    // Opens the store's page of the app; the rated flag stays as it is.
    void rateApp();
    // Neither is bound to a control. A pushed screen has nothing to dismiss: the back button
    // leaves it.
    void gotoMainVC() {}
    void moreappButtonTapped() {}

    // The screen's parts, for automation and tests.
    platform::TableView* tableView() const { return mTableView; }
    QRectF mainVCRect() const { return mMainVCRect; }
    QStringList keys() const { return mKeys; }
    platform::ImageView* backgroundView() const { return mBackgroundView; }
    platform::Label* ocrTimeLabel() const { return mOCRTimeLabel; }
    platform::ActionSheet* ocrTimeSheet() const { return mOCRTimeSheet; }
    platform::MailComposeViewController* mailComposer() const { return mMailComposer; }

private:
    void setTableFrame(const QRectF& frame);

    platform::Defaults& mDefaults;
    platform::UrlOpener& mOpener;
    const platform::Configuration& mConfiguration;

    platform::TableView* mTableView = nullptr;
    QRectF mMainVCRect;
    QPointer<platform::Label> mOCRTimeLabel;        // the countdown row's value, the newest
    QPointer<platform::ActionSheet> mOCRTimeSheet;  // the countdown sheet last shown
    QStringList mKeys;                              // section titles
    QMap<int, QStringList> mDictionary;             // section -> row titles
    QPointer<platform::ImageView> mBackgroundView;  // the background row's swatch, the newest
    QPointer<platform::TableViewCell> mBackgroundCell;  // the background row, named with its colour
    QPointer<platform::TableViewCell> mOcrCell;     // the countdown row, named with its value
    QPointer<platform::MailComposeViewController> mMailComposer;
};
