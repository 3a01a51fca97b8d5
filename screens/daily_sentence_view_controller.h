#pragma once

#include <QList>
#include <QStringList>

#include "platform/widgets/table_view.h"
#include "platform/widgets/view_controller.h"
#include "sentence_speaker.h"
#include "store/common_action_class.h"

// The sentence pairs of one category: its groups as 40-point headers, in database order, and,
// once expanded, every pair of every group in 90-point rows. One flag expands or collapses every
// group at once, whichever header is tapped. The screen only reads.
class DailySentenceViewController final : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate,
                                          public SentenceSpeakerDelegate {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 90;
    static constexpr qreal kHeaderHeight = 40;

    // Both the store and the process-wide synthesiser outlive the screen. The category is given
    // with `setMTypeDic` before the screen is shown.
    DailySentenceViewController(CommonActionClass& store, SentenceSpeaker& speaker,
                                QObject* parent = nullptr);

    TitleInfo mTypeDic() const { return m_typeDic; }
    void setMTypeDic(const TitleInfo& type) { m_typeDic = type; }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // Takes the shared synthesiser as the main screen does, with this screen as its delegate.
    void initSpeechLib();
    // Flips the one expand flag for every group; after an expansion the tapped group comes to
    // the top.
    void expandedButtonClicked(QObject* sender);
    // Speaks the sentence that the play-button code of `sender` names (nothing when it names
    // none).
    void buttonTapped(QObject* sender);
    // Speaks `text` trimmed of spaces and tabs; a null text speaks nothing.
    void playStringSound(const QString& text, int code = 0);

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::IndexPath indexPath) override;
    QString titleForHeaderInSection(platform::TableView* tableView, int section) override;
    qreal heightForRowAtIndexPath(platform::TableView* tableView,
                                  platform::IndexPath indexPath) override;
    QWidget* viewForHeaderInSection(platform::TableView* tableView, int section) override;
    qreal heightForHeaderInSection(platform::TableView* tableView, int section) override;

    // Only the completion is heard: it goes to the diagnostic console.
    void onCompleted(int error) override;

    const QList<SubTitleGroup>& datas() const { return mDatas; }
    const QStringList& typeArray() const { return mTypeArray; }
    bool isShow() const { return mIsShow; }
    platform::TableView* tableView() const { return mTableView; }
    SentenceSpeaker* synthesizer() const { return mSynthesizer; }

private:
    CommonActionClass& mStore;
    SentenceSpeaker& mSpeaker;
    TitleInfo m_typeDic;
    QList<SubTitleGroup> mDatas;
    QStringList mTypeArray;
    bool mIsShow = false;
    platform::TableView* mTableView = nullptr;  // owned by the view
    SentenceSpeaker* mSynthesizer = nullptr;    // set by initSpeechLib
};
