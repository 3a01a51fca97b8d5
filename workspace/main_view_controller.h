#pragma once

#include <array>

#include <QPointer>
#include <QString>

#include "engine_choice.h"
#include "language_setting_view.h"
#include "main_screen_layout.h"
#include "platform/action_sheet.h"
#include "platform/alert_view.h"
#include "platform/controls.h"
#include "platform/text_view.h"
#include "platform/url_connection.h"
#include "platform/view_controller.h"
#include "translation_record.h"

class CommonActionClass;
class PhotoTranslation;
class QThreadPool;

namespace platform {
struct Notification;
}  // namespace platform

// The app's root screen: the engine switch, the source text with its voice, photo and translate
// buttons, the language bar, the read-only result text with its copy, mark and play buttons, and
// the bottom bar (settings, font size, marks, history, share). Its whole view is built when it
// loads, from fractions of the main screen's size (main_screen_layout.h).
//
// The screen's operations live in one file per concern: building (main_view_controller.cpp),
// showing and hiding, keyboard, engine, fonts and navigation (main_view_lifecycle.cpp), the
// language bar (language_bar.cpp), and the translation road and the result's actions.
class MainViewController final : public platform::ViewController,
                                 public platform::TextViewDelegate,
                                 public platform::AlertViewDelegate,
                                 public platform::ActionSheetDelegate,
                                 public platform::UrlConnectionDelegate {
    Q_OBJECT
public:
    // Without a store, the shared store is looked up while the view loads: the main screen is
    // its first caller.
    explicit MainViewController(CommonActionClass* store = nullptr, QObject* parent = nullptr);
    ~MainViewController() override;

    CommonActionClass& store();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // Keyboard.
    platform::Toolbar* createToolbar();
    // Empties the source text; the result text stays.
    void clearBtnTapped();
    // Takes the keyboard away from whichever view of the screen has it.
    void cancelBtnTapped();
    void keyboardWillShow(const platform::Notification& notification);
    // Closes every keyboard of the screen and hides the language picker.
    void resignKeyboard();

    // Engine, fonts and navigation.
    void changeTranslatorEngine(QObject* sender);
    void showSizeActionSheet();
    void gotoSettingVC();
    void gotoMarkVC();
    void gotoHistoryVC();
    void openDialyView();

    // The language bar.
    void doChangeType();
    // The picker's report of a confirmed pair: refreshes the bar and the voice and photo
    // buttons; stores nothing.
    void setFromLang(const QString& from, const QString& to);
    void doRevertType();
    void addOrRemoveSoundBtn();

    // The translation road (main_view_dispatch.cpp, main_view_replies.cpp and one file per
    // engine) and the result's actions (main_view_record.cpp).
    void doTranslatorWithAll();
    void transWithEngine();
    // Whether today's Baidu requests have reached the daily limit.
    bool checkIfExceedTodayNumber();
    void addProgressView();
    void removeProgressView();
    // Shows a result; one that arrives while the result view holds text is added to it.
    void updateResult(const QString& text);
    // Files a result under the current counter in the history or the marks.
    void saveTranslatorResult(ResultKind kind, const QString& result, RecordListType into);
    void doTranslatorWithGoogle();
    void doTranslatorWithBaidu();
    void doTranslatorWithBing();
    void getBingURL();
    void getBingURLFromOwnServer();
    void translatorWithBing(const QString& url);
    void doCopyToClipboard();
    void doAddMark();
    void doPlayTextSound();
    void doFromSound();
    void photoTranslate();
    // Photo translation (main_view_photo.cpp); the mode itself is a PhotoTranslation.
    void createOCRView();
    void translateWithOCRResult();
    void cancelTranslateOCRResult();
    void backPhotoLib();
    void minusOCRSeconds();
    void addOCRProgressView();
    void changeOCRModel();
    void takePhotoOrVideo();
    PhotoTranslation* photoTranslation() const { return mPhoto; }
    void showShareActionSheet();

    // The result text refuses every change.
    bool shouldChangeTextInRange(platform::TextView* textView, platform::TextRange range,
                                 const QString& replacement) override;
    using platform::AlertViewDelegate::clickedButtonAtIndex;
    void didDismissWithButtonIndex(platform::AlertView* alertView, int buttonIndex) override;
    void clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex) override;
    void didReceiveResponse(platform::UrlConnection* connection,
                            const platform::UrlResponse& response) override;
    void didReceiveData(platform::UrlConnection* connection, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::UrlConnection* connection) override;
    void didFailWithError(platform::UrlConnection* connection, const QString& error) override;

    // The screen's parts, for automation and tests.
    qint64 currIndex() const { return mCurrIndex; }
    const MainScreenLayout& layout() const { return m_layout; }
    platform::SegmentedControl* segmentedControl() const { return mSegmentedControl; }
    platform::ImageView* inputArea() const { return mInputBG; }
    platform::TextView* inputView() const { return mInputView; }
    platform::Toolbar* toolBar() const { return mToolBar; }
    platform::Button* soundButton() const { return mSoundBtn; }
    platform::Button* photoButton() const { return mTransBtn; }
    platform::Button* translateButton() const { return mTranslateBtn; }
    platform::Button* fromButton() const { return mFromBtn; }
    platform::Button* toButton() const { return mToBtn; }
    platform::Label* fromLabel() const { return mFromLabel; }
    platform::Label* toLabel() const { return mToLabel; }
    platform::ImageView* fromFlag() const { return mFromView; }
    platform::ImageView* toFlag() const { return mToView; }
    platform::Button* swapButton() const { return mSwapBtn; }
    platform::ImageView* outputArea() const { return mOutputBG; }
    platform::TextView* outputView() const { return mOutputView; }
    platform::Button* copyButton() const { return mCopyBtn; }
    platform::Button* markButton() const { return mMarkBtn; }
    platform::Button* playButton() const { return mPlayBtn; }
    platform::Label* bottomBar() const { return mBottomBar; }
    // From the left: settings, font size, marks, history, share.
    platform::Button* bottomButton(int index) const;
    platform::ActionSheet* sizeSheet() const { return mSizeSheet; }
    platform::ImageView* backgroundView() const { return mBackgroundView; }
    LanguageSettingView* langView() const { return mLangView; }
    QThreadPool* queue() const { return operationQueue; }
    platform::AlertView* progressAlert() const { return mAlertView; }
    platform::AlertView* rateAlert() const { return mRateAlertView; }

private:
    // One engine's request in flight: its connection, its reply body since the last response
    // head, and that head's status.
    struct Reply {
        explicit Reply(Engine e) : engine(e) {}
        Engine engine;
        QPointer<platform::UrlConnection> conn;
        QByteArray resp;
        int status = 0;
    };
    Reply* replyOf(platform::UrlConnection* connection);
    // Starts a request of this screen, with the configured transfer time-out.
    platform::UrlConnection* startRequest(const platform::HttpRequest& request);
    void startEngine(Engine engine);
    void takeResult(Engine engine, const QString& result);
    void fallOverFrom(Engine failed);
    void readBingUrlAnswer(const QString& content);
    void cancelAllRequests();
    // An alert with one "OK" button and no delegate.
    void showNotice(const QString& title, const QString& message);
    // The text being translated.
    QString sourceText() const;

    void applyBackground();
    void showLanguagePair(const QString& from, const QString& to);
    platform::Button* makeImageButton(QWidget* parent, const QString& image,
                                      const QString& accessibleKey, const QRectF& frame,
                                      qreal radius);

    CommonActionClass* m_store = nullptr;
    MainScreenLayout m_layout;

    qint64 mCurrIndex = 0;
    platform::SegmentedControl* mSegmentedControl = nullptr;
    platform::ImageView* mInputBG = nullptr;
    platform::TextView* mInputView = nullptr;
    platform::Toolbar* mToolBar = nullptr;  // owned by mInputView
    // Taken out of the input area for sources without voice or photo input; owned here then.
    QPointer<platform::Button> mSoundBtn;
    QPointer<platform::Button> mTransBtn;
    platform::Button* mTranslateBtn = nullptr;
    platform::Button* mFromBtn = nullptr;
    platform::Button* mToBtn = nullptr;
    platform::Label* mFromLabel = nullptr;
    platform::Label* mToLabel = nullptr;
    platform::ImageView* mFromView = nullptr;
    platform::ImageView* mToView = nullptr;
    platform::Button* mSwapBtn = nullptr;
    platform::ImageView* mOutputBG = nullptr;
    platform::TextView* mOutputView = nullptr;
    platform::Button* mCopyBtn = nullptr;
    platform::Button* mMarkBtn = nullptr;
    platform::Button* mPlayBtn = nullptr;
    platform::Label* mBottomBar = nullptr;
    std::array<platform::Button*, 5> mBottomButtons{};
    QPointer<platform::ActionSheet> mSizeSheet;
    QPointer<platform::ImageView> mBackgroundView;
    QPointer<LanguageSettingView> mLangView;
    QThreadPool* operationQueue = nullptr;
    PhotoTranslation* mPhoto = nullptr;

    // The translation road.
    QPointer<platform::AlertView> mAlertView;      // the progress alert last shown
    QPointer<platform::AlertView> mRateAlertView;  // the rating prompt last shown
    QPointer<platform::UrlConnection> mOtherConn;  // the promotion request
    QPointer<platform::UrlConnection> mBingConn1;  // the request for the Bing request URL
    Reply mBaidu{Engine::Baidu};
    Reply mBing{Engine::Bing};
    Reply mGoogle{Engine::Google};
    // The engines asked for the translation in progress; the fall-over asks none twice.
    QList<Engine> m_askedEngines;
};
