#pragma once

#include <QList>

#include "platform/widgets/table_view.h"
#include "platform/widgets/view_controller.h"
#include "store/common_action_class.h"

class SentenceSpeaker;

// The daily-sentence browser's first screen: the categories of the sentence database, each with
// its description below its name. Choosing one pushes the category's sentence screen. It only
// reads.
class DailyTypeViewController final : public platform::ViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
    Q_OBJECT
public:
    // `speaker` is the process-wide synthesiser, handed on to the sentence screens; both it and
    // the store outlive the screen.
    DailyTypeViewController(CommonActionClass& store, SentenceSpeaker& speaker,
                            QObject* parent = nullptr);

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView* tableView,
                                 platform::IndexPath indexPath) override;

    const QList<TitleInfo>& datas() const { return mDatas; }
    platform::TableView* tableView() const { return mTableView; }

private:
    CommonActionClass& mStore;
    SentenceSpeaker& mSpeaker;
    QList<TitleInfo> mDatas;
    platform::TableView* mTableView = nullptr;  // owned by the view
};
