#pragma once

#include <array>

#include <QPointer>
#include <QString>

#include "language_setting_view.h"
#include "main_screen_layout.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/modal/action_sheet.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view_controller.h"
#include "rules/app_services.h"
#include "rules/engine_choice.h"
#include "rules/translation_record.h"
#include "translation_session.h"
#include "workspace/outreach/rating_and_promotion.h"
#include "workspace/outreach/share_channels.h"

class CommonActionClass;
class PhotoTranslation;
class QThreadPool;
class ScreenFactory;
class VoiceInput;

namespace platform {
struct Notification;
}  // namespace platform

// The app's root screen: the engine switch, the source text with its voice, photo and translate
// buttons, the language bar, the read-only result text with its copy, mark and play buttons, and
// the bottom bar (settings, font size, marks, history, share). Its whole view is built when it
// loads, from fractions of the main screen's size (main_screen_layout.h).
//
// The screen builds its views and wires its helpers; each helper owns its work and reports by
// signals carrying their values: the translation session (the road of one translation), voice
// input (dictation and speech), photo translation (camera, countdown, recognition), rating and
// promotion, and sharing. The screen's operations live in one file per concern: building
// (main_view_controller.cpp), the helpers' wiring and the buttons that start their work
// (main_view_helpers.cpp), showing and hiding, keyboard, engine, fonts and navigation
// (main_view_lifecycle.cpp), the language bar (language_bar.cpp), the translation road
// (main_view_dispatch.cpp), what the session reports (main_view_replies.cpp) and the result's
// actions (main_view_record.cpp).
class MainViewController final : public platform::ViewController,
                                 public platform::TextViewDelegate,
                                 public platform::AlertViewDelegate,
                                 public platform::ActionSheetDelegate {
    Q_OBJECT
public:
    // `services` outlive the screen; `screens` (not owned, may be null) makes the screens the
    // bottom bar opens.
    explicit MainViewController(const AppServices& services, ScreenFactory* screens = nullptr,
                                QObject* parent = nullptr);
    ~MainViewController() override;
    MainViewController(const MainViewController&) = delete;
    MainViewController& operator=(const MainViewController&) = delete;

    CommonActionClass& store();
    // Starts decoding the screen's pictures on worker threads; harmless when done already.
    static void preloadImages();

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
    // These four push what the screen factory makes (only the daily sentences animated), and
    // do nothing when it makes nothing.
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

    // The translation road: the request value built and handed to the session
    // (main_view_dispatch.cpp), what the session reports shown (main_view_replies.cpp), and the
    // result's actions (main_view_record.cpp).
    // The translate button: the typed text's checks, then the translation road with its rating
    // gate.
    void doTranslatorWithAll();
    // Hands `text` with the stored pair and selection to the session as a new translation,
    // under the current counter.
    void transWithEngine(const QString& text);
    // Whether today's Baidu requests have reached the daily limit.
    bool checkIfExceedTodayNumber();
    void addProgressView();
    void removeProgressView();
    // Shows a result; one that arrives while the result view holds text is added to it.
    void updateResult(const QString& text);
    // Files a result under the current counter in the history or the marks.
    void saveTranslatorResult(ResultKind kind, const QString& result, RecordListType into);
    // Each asks its engine for the current text within the translation in progress.
    void doTranslatorWithGoogle();
    void doTranslatorWithBaidu();
    void doTranslatorWithBing();
    void doCopyToClipboard();
    void doAddMark();
    // The voice button: the keyboard goes, then dictation in the stored source language.
    void doFromSound();
    // The play button: the keyboard goes, then the result is spoken in the target language.
    void doPlayTextSound();

    // The result text refuses every change.
    bool shouldChangeTextInRange(platform::TextView* textView, platform::TextRange range,
                                 const QString& replacement) override;
    // Any alert of the screen or of its helpers going away cancels every open request of it.
    void didDismissWithButtonIndex(platform::AlertView* alertView, int buttonIndex) override;
    // The font-size sheet. A tap on an alert of the screen itself does nothing beyond the alert's
    // going away (above): the alerts' own default stays in force.
    void clickedButtonAtIndex(platform::ActionSheet* actionSheet, int buttonIndex) override;
    using platform::AlertViewDelegate::clickedButtonAtIndex;

    // The screen's parts, for automation and tests.
    qint64 currIndex() const { return mCurrIndex; }
    const MainScreenLayout& layout() const { return mLayout; }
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
    platform::AlertView* rateAlert() const { return mRating->ratingPrompt(); }
    TranslationSession* session() const { return mSession; }
    VoiceInput* voiceInput() const { return mVoice; }
    PhotoTranslation* photoTranslation() const { return mPhoto; }
    RatingAndPromotion& rating() const { return *mRating; }
    ShareChannels& sharing() const { return *mSharing; }

private:
    // Whether a translation's counter goes through the rating prompt first (typed text) or not
    // (the photo panel's text).
    enum class RatingGate { Applies, Skipped };

    // The one road into a new translation: the counter counted and stored, the rating prompt
    // when the gate applies and it is due, else every keyboard away, the result emptied and
    // `text` handed to the session.
    void startTranslation(const QString& text, RatingGate gate);
    // The request for `text`, the stored pair and selection, under the current counter.
    TranslationRequest requestFor(const QString& text) const;
    // The text on the screen: the photo panel's while photo mode is on, else the input's.
    QString sourceText() const;
    // Makes the helpers that need no view and wires every helper's reports.
    void makeHelpers();
    void connectSession();
    void connectVoice();
    void connectPhoto();
    void askEngine(Engine engine);
    void showFailure(const QString& message);
    void showBaiduWarning();
    void cancelAllRequests();
    void pushScreen(platform::ViewController* screen, bool animated);
    // An alert with one "OK" button and no delegate.
    void showNotice(const QString& title, const QString& message);

    // The load's build steps, in order.
    void buildEngineSwitch();
    void buildInputArea();
    void buildLanguageBar();
    void buildResultArea();
    void buildBottomBar();
    void buildDailyButton();
    void buildPhotoMode();

    void applyBackground();
    void showLanguagePair(const QString& from, const QString& to);
    platform::Button* makeImageButton(QWidget* parent, const QString& image,
                                      const QString& accessibleKey, const QRectF& frame,
                                      qreal radius);

    AppServices mServices;
    ScreenFactory* mScreens = nullptr;
    MainScreenLayout mLayout;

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
    VoiceInput* mVoice = nullptr;
    PhotoTranslation* mPhoto = nullptr;

    // The helpers: children of the screen; photo translation is made when the view loads.
    QPointer<platform::AlertView> mAlertView;  // the progress alert last shown
    TranslationSession* mSession = nullptr;
    RatingAndPromotion* mRating = nullptr;
    ShareChannels* mSharing = nullptr;
};
