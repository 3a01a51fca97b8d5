#pragma once

#include <atomic>
#include <memory>

#include <QPointer>
#include <QStringList>

#include "platform/storage/dictionary.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/table_view.h"
#include "platform/widgets/view_controller.h"
#include "record_rules.h"

class CommonActionClass;

namespace platform {
class Button;
class ImageView;
}

// The history list (type 0) or the mark list (type 1): newest record first, with the action
// panel ("Clear", "Edit", "Export"), deletion of single rows, and the hand-over of a chosen
// record to the main screen through the store. Made anew for every visit.
class HistoryTableViewController final : public platform::ViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate,
                                         public platform::AlertViewDelegate {
    Q_OBJECT
public:
    HistoryTableViewController(CommonActionClass& store, qint64 type, QObject* parent = nullptr);
    ~HistoryTableViewController() override;

    qint64 mType() const { return m_type; }
    // Chooses the list; only before the view loads.
    void setMType(qint64 type) { m_type = type; }

    // The screen's working copy and its keys in display order (largest key first). The list
    // itself reads its keys a window at a time; `mHistoryKeys` reads them all.
    const platform::Dictionary& mHistoryDic() const { return m_historyDic; }
    QStringList mHistoryKeys() const { return m_historyDic.keysByIntegerDescending(); }
    platform::TableView* tableView() const { return mTableView; }
    // The action panel; shown over the list while `isEditViewShown`.
    QWidget* mEditView() const { return m_editView; }
    bool isEditViewShown() const { return mIsShowEditView; }
    platform::Button* clearButton() const { return mClearButton; }
    platform::Button* editButton() const { return mEditButton; }
    platform::Button* exportButton() const { return mExportButton; }
    // The clear confirmation while it is up.
    platform::AlertView* clearAlert() const { return mClearAlert; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Actions.
    void gotoMainVC();
    void showEditView();
    void clearAllRecords();
    void editRecords();
    // Starts writing the list's export file on a worker thread; the busy pointer shows until it
    // is done. False when an export of this screen is already running.
    bool exportRecordsToTxtFile();
    // The panel's "Export": writes the file, then pushes the help screen (with the reason, and
    // a "Fail" alert, when the file could not be written).
    void exportRecords();
    bool isExporting() const { return mExportCancelled != nullptr; }

    // Alert, table data source and delegate.
    void clickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 platform::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView* tableView,
                               platform::IndexPath indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCellEditingStyle style,
                            platform::IndexPath indexPath) override;

protected:
    QWidget* loadView() override;

private:
    void hideEditView();
    void exportFinished(const std::optional<records::ExportFailure>& failure);
    void endExport();
    void writeBack();
    // The key shown in `row`, from a window of keys read around it; a null text past the end.
    QString keyAt(int row) const;
    QString recordAt(int row) const;
    // The list as the store now holds it; nothing when the store cannot read it.
    std::optional<platform::Dictionary> storedList() const;
    // Takes the list as the store now holds it: a dictionary read from the store gives its keys
    // a window at a time from the file.
    void reloadFromStore();

    CommonActionClass& mStore;
    bool mIsShowEditView = false;
    qint64 m_type = records::HistoryList;
    platform::Dictionary m_historyDic;
    // The window of keys read last: the keys of rows `mKeysFrom` on.
    mutable QStringList mKeyWindow;
    mutable qsizetype mKeysFrom = 0;
    platform::TableView* mTableView = nullptr;
    QPointer<QWidget> m_editView;  // lives with this screen, drawn in the navigation view
    QPointer<platform::ImageView> mPanelPicture;  // in the panel; its picture made on first show
    platform::Button* mClearButton = nullptr;
    platform::Button* mEditButton = nullptr;
    platform::Button* mExportButton = nullptr;
    QPointer<platform::AlertView> mClearAlert;
    // Set while an export runs; setting what it points to stops it.
    std::shared_ptr<std::atomic_bool> mExportCancelled;
};
