/*
 * Builds and wires the main screen's controls. viewDidLoad takes the frames once from
 * mainScreenLayout for the current device, then builds the engine switch, input area, language
 * bar, result area, bottom bar and daily button in that order. Each builder places its views by
 * mLayout and connects their clicks to this controller's slots or, for sharing, to mSharing. The
 * result text view has this controller as its delegate, which refuses every edit, and an empty
 * input view in place of a keyboard. The destructor deletes the voice and photo buttons and the
 * language panel only when they sit outside the view tree.
 */
#include "main_view_controller.h"

#include <QThreadPool>

#include "language_setting_view.h"
#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"
#include "store/common_action_class.h"
#include "workspace/voice/voice_input.h"

using platform::localized;
namespace view = platform::view;

namespace {

// Colours and fonts of the screen; the frames are the layout's.
const QColor kLanguageButtonGreen(46, 174, 82);
// On a tablet, text and language labels share Arial at 25. On a phone the text uses the system
// font at 16 and the labels at 17.
constexpr qreal kPadFontSize = 25;
constexpr qreal kPhoneTextSize = 16;
constexpr qreal kPhoneLabelSize = 17;
constexpr qreal kPhoneSegmentSize = 13;
constexpr qreal kPadSegmentSize = 18;

QFont textFont(bool pad)
{
    return pad ? view::font(QStringLiteral("Arial"), kPadFontSize)
               : view::systemFont(kPhoneTextSize);
}

// Both idioms get a demi-bold weight, so the labels stand out on the green buttons.
QFont languageLabelFont(bool pad)
{
    QFont font =
        pad ? view::font(QStringLiteral("Arial"), kPadFontSize) : view::systemFont(kPhoneLabelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

MainViewController::MainViewController(const AppServices& services, ScreenFactory* screens,
                                       QObject* parent)
    : platform::ViewController(parent),
      mServices(services),
      mScreens(screens),
      mSession(new TranslationSession(services, this))
{
    makeHelpers();
}

MainViewController::~MainViewController()
{
    // Views out of the screen's tree are this screen's own; the rest go with the view.
    for (const QPointer<platform::Button>& button : {mSoundBtn, mTransBtn})
        if (button && !button->parentWidget()) delete button.data();
    // A language panel still on screen has a parent and is deleted with the view. Only a
    // parentless panel is this screen's to delete. The QPointer is null if the panel is already
    // gone.
    if (mLangView && !mLangView->parentWidget()) delete mLangView.data();
}

CommonActionClass& MainViewController::store()
{
    // The services must hold a store. There is no null check here.
    return *mServices.store;
}

void MainViewController::preloadImages()
{
    // The builders below ask for all but mainbg.png by name.
    platform::Bundle::main().preloadImages(
        {"srcbg.png", "destbg.png", "mainbg.png", "mic.png", "phototranslate.png", "translate.png",
         "swap.png", "clipboard.png", "markadd.png", "play.png", "setting.png", "fonts.png",
         "mark.png", "history.png", "share.png", "book.png"});
}

platform::Button* MainViewController::bottomButton(int index) const
{
    // Out-of-range indexes give nullptr rather than failing. For example, -1 or an index equal to
    // the button count both return nullptr.
    return index >= 0 && index < int(mBottomButtons.size()) ? mBottomButtons.at(index) : nullptr;
}

platform::Button* MainViewController::makeImageButton(QWidget* parent, const QString& image,
                                                      const QString& accessibleKey,
                                                      const QRectF& frame, qreal radius)
{
    auto* button = new platform::Button(parent);
    button->setImage(platform::Bundle::main().imageNamed(image));
    button->setAccessibleName(localized(accessibleKey));
    button->setToolTip(localized(accessibleKey));
    view::setCornerRadius(button, radius);
    view::setFrame(button, frame);
    return button;
}

void MainViewController::viewDidLoad()
{
    const platform::DeviceProfile& device = platform::DeviceProfile::current();
    // Frames are worked out once here; nothing in this file recomputes them later.
    mLayout = mainScreenLayout(device.bounds, device.idiom, device.systemVersion);
    // Decoded on worker threads while the controls are made (and, at launch, the store opens).
    preloadImages();
    operationQueue = new QThreadPool(this);
    setTitle(localized(QStringLiteral("APP")));
    mVoice->initSpeechLib();

    buildEngineSwitch();
    buildInputArea();
    buildLanguageBar();
    buildResultArea();
    buildBottomBar();
    mVoice->makeRecognizers(view());
    buildDailyButton();

    // The text areas' pictures are the largest to decode; they are taken last, so that their
    // decoding overlaps with building everything above.
    mInputBG->setImage(platform::Bundle::main().imageNamed(QStringLiteral("srcbg.png")));
    mOutputBG->setImage(platform::Bundle::main().imageNamed(QStringLiteral("destbg.png")));

    mRating->schedulePromotion();
    // Must follow buildInputArea, because the photo button it wires is made there.
    buildPhotoMode();
}

void MainViewController::buildEngineSwitch()
{
    // The engine switch shows the stored engine; a selection outside 1-3 shows Google and
    // stays stored as it is.
    const bool pad = platform::DeviceProfile::current().isPad();
    mSegmentedControl = new platform::SegmentedControl(
        {localized(QStringLiteral("Google")), localized(QStringLiteral("Bing")),
         localized(QStringLiteral("Baidu"))},
        view());
    view::setBackgroundColor(mSegmentedControl, platform::color::white());
    view::setCornerRadius(mSegmentedControl, 5);
    QFont segmentFont = view::systemFont(pad ? kPadSegmentSize : kPhoneSegmentSize);
    segmentFont.setWeight(QFont::DemiBold);
    mSegmentedControl->setFont(segmentFont);
    const qint64 engine = store().mEngineList();
    // Stored engines 1–3 map to segments 0–2. For example, 2 selects Bing at index 1, while 0 or 4
    // show Google.
    mSegmentedControl->setSelectedSegmentIndex(engine >= 1 && engine <= 3 ? int(engine - 1) : 0);
    mSegmentedControl->setAccessibleName(localized(QStringLiteral("Engine")));
    view::setFrame(mSegmentedControl, mLayout.engineSwitch);
    connect(mSegmentedControl, &platform::SegmentedControl::valueChanged, this,
            [this] { changeTranslatorEngine(mSegmentedControl); });
}

void MainViewController::buildInputArea()
{
    const bool pad = platform::DeviceProfile::current().isPad();
    const MainScreenLayout& l = mLayout;
    mInputBG = new platform::ImageView(view());
    mInputBG->setUserInteractionEnabled(true);
    view::setCornerRadius(mInputBG, 10);
    view::setFrame(mInputBG, l.inputArea);

    // The text view sits on the screen's view beside its background, not inside it. Its frame is
    // therefore in view coordinates and starts at the input area's own corner (0.03W, Y0).
    mInputView = new platform::TextView(view());
    view::setBackgroundColor(mInputView, platform::color::clear());
    view::setCornerRadius(mInputView, 10);
    mInputView->setFont(textFont(pad));
    mInputView->setAccessibleName(localized(QStringLiteral("Source text")));
    view::setFrame(mInputView, l.inputText);
    mToolBar = createToolbar();
    // The toolbar rides above the keyboard while the source text is edited.
    mInputView->setInputAccessoryView(mToolBar);

    // Voice and photo buttons are placed by the source language; the translate button always.
    mSoundBtn = makeImageButton(nullptr, QStringLiteral("mic.png"), QStringLiteral("Voice input"),
                                l.voiceButton, 5);
    mTransBtn = makeImageButton(nullptr, QStringLiteral("phototranslate.png"),
                                QStringLiteral("Photo translation"), l.photoButton, 5);
    connect(mSoundBtn, &QAbstractButton::clicked, this, &MainViewController::doFromSound);
    // The photo button is wired with the photo mode (buildPhotoMode).
    addOrRemoveSoundBtn();
    // Unlike the voice and photo buttons, this button is a child of the input background, so its
    // frame is in the area's coordinates.
    mTranslateBtn = makeImageButton(mInputBG, QStringLiteral("translate.png"),
                                    QStringLiteral("Translate"), l.translateButton, 5);
    connect(mTranslateBtn, &QAbstractButton::clicked, this,
            &MainViewController::doTranslatorWithAll);
}

void MainViewController::buildLanguageBar()
{
    const bool pad = platform::DeviceProfile::current().isPad();
    const MainScreenLayout& l = mLayout;
    QWidget* root = view();
    // Both language buttons call doChangeType.
    const auto makeLanguageButton = [&](const QRectF& frame, const QString& accessibleKey) {
        auto* button = new platform::Button(root);
        view::setBackgroundColor(button, kLanguageButtonGreen);
        view::setCornerRadius(button, 10);
        button->setAccessibleName(localized(accessibleKey));
        view::setFrame(button, frame);
        connect(button, &QAbstractButton::clicked, this, &MainViewController::doChangeType);
        return button;
    };
    const auto makeLanguageLabel = [&](QWidget* parent, const QRectF& frame) {
        auto* label = new platform::Label(parent);
        label->setAlignment(Qt::AlignCenter);
        label->setAdjustsFontSizeToFitWidth(true);
        view::setContentsMargins(label, 4, 0, 4, 0);  // the text never touches the button's edge
        view::setBackgroundColor(label, platform::color::clear());
        label->setFont(languageLabelFont(pad));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        view::setFrame(label, frame);
        return label;
    };
    const auto makeFlag = [&](QWidget* parent, const QRectF& frame) {
        auto* flag = new platform::ImageView(parent);
        flag->setContentMode(platform::ImageView::ContentMode::ScaleAspectFit);
        view::setCornerRadius(flag, 10);
        view::setFrame(flag, frame);
        return flag;
    };
    mFromBtn = makeLanguageButton(l.fromButton, QStringLiteral("Source language"));
    // In the source button the label comes first and the flag second. The target button below
    // reverses the order.
    mFromLabel = makeLanguageLabel(mFromBtn, l.fromLabel);
    mFromView = makeFlag(mFromBtn, l.fromFlag);

    mSwapBtn = new platform::Button(root);
    mSwapBtn->setBackgroundImage(platform::Bundle::main().imageNamed(QStringLiteral("swap.png")));
    view::setBackgroundColor(mSwapBtn, platform::color::clear());
    view::setCornerRadius(mSwapBtn, 10);
    mSwapBtn->setAccessibleName(localized(QStringLiteral("Swap languages")));
    mSwapBtn->setToolTip(mSwapBtn->accessibleName());
    view::setFrame(mSwapBtn, l.swapButton);
    connect(mSwapBtn, &QAbstractButton::clicked, this, &MainViewController::doRevertType);

    mToBtn = makeLanguageButton(l.toButton, QStringLiteral("Target language"));
    mToView = makeFlag(mToBtn, l.toFlag);
    mToLabel = makeLanguageLabel(mToBtn, l.toLabel);
    // The buttons first show the pair held in the store.
    showLanguagePair(store().getFromLanguage(), store().getToLanguage());
}

void MainViewController::buildResultArea()
{
    // The text can be selected and copied, never edited, and brings up no keyboard.
    const bool pad = platform::DeviceProfile::current().isPad();
    const MainScreenLayout& l = mLayout;
    mOutputBG = new platform::ImageView(view());
    mOutputBG->setUserInteractionEnabled(true);
    view::setCornerRadius(mOutputBG, 10);
    view::setFrame(mOutputBG, l.outputArea);

    // The text view is a child of its background, so its frame (0, 5, …) is in the result area's
    // coordinates.
    mOutputView = new platform::TextView(mOutputBG);
    view::setBackgroundColor(mOutputView, platform::color::clear());
    view::setCornerRadius(mOutputView, 10);
    // As delegate, this controller answers shouldChangeTextInRange with false, so typing never
    // changes the result.
    mOutputView->setDelegate(this);
    // A zero-size, empty widget stands in for the keyboard, so focusing the result brings up no
    // keys. Selection and copying still work.
    auto* noKeyboard = new QWidget;
    view::setFrame(noKeyboard, QRectF());
    mOutputView->setInputView(noKeyboard);
    mOutputView->setFont(textFont(pad));
    mOutputView->setAccessibleName(localized(QStringLiteral("Result text")));
    view::setFrame(mOutputView, l.outputText);

    mCopyBtn = makeImageButton(mOutputBG, QStringLiteral("clipboard.png"), QStringLiteral("Copy"),
                               l.copyButton, 5);
    mMarkBtn = makeImageButton(mOutputBG, QStringLiteral("markadd.png"), QStringLiteral("Mark"),
                               l.markButton, 5);
    mPlayBtn = makeImageButton(mOutputBG, QStringLiteral("play.png"), QStringLiteral("Play"),
                               l.playButton, 5);
    connect(mCopyBtn, &QAbstractButton::clicked, this, &MainViewController::doCopyToClipboard);
    connect(mMarkBtn, &QAbstractButton::clicked, this, &MainViewController::doAddMark);
    connect(mPlayBtn, &QAbstractButton::clicked, this, &MainViewController::doPlayTextSound);
}

void MainViewController::buildBottomBar()
{
    // A label serves as the bar's container. Its interaction is switched on so the buttons inside
    // receive clicks.
    mBottomBar = new platform::Label(view());
    view::setBackgroundColor(mBottomBar, platform::color::clear());
    mBottomBar->setUserInteractionEnabled(true);
    view::setFrame(mBottomBar, mLayout.bottomBar);
    const struct {
        const char* image;
        const char* accessibleKey;
        void (MainViewController::*action)();
    } bottom[] = {
        {"setting.png", "Settings", &MainViewController::gotoSettingVC},
        {"fonts.png", "Font size", &MainViewController::showSizeActionSheet},
        {"mark.png", "Marks", &MainViewController::gotoMarkVC},
        {"history.png", "History", &MainViewController::gotoHistoryVC},
        {"share.png", "Share", nullptr},  // the share sheet's own
    };
    // The table has five entries, so the loop relies on mBottomButtons holding no more than five.
    for (std::size_t i = 0; i < mBottomButtons.size(); ++i) {
        mBottomButtons[i] =
            makeImageButton(mBottomBar, QLatin1String(bottom[i].image),
                            QLatin1String(bottom[i].accessibleKey), mLayout.bottomButtons[i], 0);
        // A null action, which only the share entry has, skips the connection to this controller.
        if (bottom[i].action)
            connect(mBottomButtons[i], &QAbstractButton::clicked, this, bottom[i].action);
    }
    // Index 4 is the share entry, whose click goes to the sharing helper rather than to this
    // controller.
    connect(mBottomButtons[4], &QAbstractButton::clicked, mSharing,
            &ShareChannels::showShareActionSheet);
}

void MainViewController::buildDailyButton()
{
    // The daily-sentence browser's only entry, in the room right of the engine switch.
    platform::Button* dailyButton =
        makeImageButton(view(), QStringLiteral("book.png"), QStringLiteral("Daily Sentence"),
                        mLayout.dailyButton, 5);
    dailyButton->setObjectName(QStringLiteral("dailyButton"));
    connect(dailyButton, &QAbstractButton::clicked, this, &MainViewController::openDialyView);
}

platform::Toolbar* MainViewController::createToolbar()
{
    auto* toolbar = new platform::Toolbar;
    // The toolbar takes the view's width at the moment it is built, during buildInputArea, and is
    // 50 high. The flexible space pushes "Translator" to the right, away from "Clear" and
    // "Cancel".
    view::setFrame(toolbar, QRectF(0, 0, view::frame(view()).width(), 50));
    connect(toolbar->addItem(localized(QStringLiteral("Clear"))), &QAbstractButton::clicked, this,
            &MainViewController::clearBtnTapped);
    connect(toolbar->addItem(localized(QStringLiteral("Cancel"))), &QAbstractButton::clicked, this,
            &MainViewController::cancelBtnTapped);
    toolbar->addFlexibleSpace();
    connect(toolbar->addItem(localized(QStringLiteral("Translator"))), &QAbstractButton::clicked,
            this, &MainViewController::doTranslatorWithAll);
    return toolbar;
}

void MainViewController::clearBtnTapped()
{
    // Only the source text is cleared; the result text stays as it is.
    mInputView->setText(QString());
}

void MainViewController::cancelBtnTapped()
{
    // Taking focus away from whichever widget holds it closes its keyboard. Nothing happens when
    // no widget has focus.
    if (QWidget* responder = view::findFirstResponder(view()))
        view::resignFirstResponder(responder);
}

bool MainViewController::shouldChangeTextInRange(platform::TextView* /*textView*/,
                                                 platform::TextRange /*range*/,
                                                 const QString& /*replacement*/)
{
    // Every edit, of any range, is refused. This is what keeps the result text read-only.
    return false;
}

void MainViewController::didReceiveMemoryWarning()
{
    // The warning is only passed on to the base controller; this screen frees nothing of its own.
    platform::ViewController::didReceiveMemoryWarning();
}
