// Photo translation on the main screen: the camera overlay on every device, the rating gate, the
// countdown, recognition through the camera stand-in and Tesseract, and the result panel's
// translation against a fake Google server on 127.0.0.1.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMutex>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

#include "main_screen_fixture.h"
#include "platform/media/camera.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "rules/engine_choice.h"
#include "rules/translation_record.h"
#include "store/settings_keys.h"
#include "support/fake_http_server.h"
#include "support/manual_scheduler.h"
#include "support/photo_files.h"
#include "support/wait.h"
#include "workspace/language_setting_view.h"
#include "workspace/photo/photo_translation.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;
namespace view = platform::view;

namespace {

const QString kLine = QStringLiteral("Where is the station");

// A camera photo of a printed English line: light paper, the line in a dark serif-less type
// under the phone's capture window, tilted a little and blurred, stored on its side with the
// orientation tag of a portrait photo (EXIF 6).
QImage printedLinePhoto(const QString& line, QSize upright = QSize(2448, 3264))
{
    QImage photo(upright, QImage::Format_RGB32);
    photo.fill(QColor(228, 224, 214));
    const QRectF strip(0.31 * upright.width(), 0.453 * upright.height(), 0.375 * upright.width(),
                       0.05 * upright.height());

    QImage print(strip.size().toSize(), QImage::Format_RGB32);
    print.fill(QColor(228, 224, 214));
    {
        QPainter painter(&print);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(print.height() * 0.5));
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 35));
        painter.translate(print.width() / 2.0, print.height() / 2.0);
        painter.rotate(1.5);
        painter.drawText(
            QRectF(-print.width() / 2.0, -print.height() / 2.0, print.width(), print.height()),
            Qt::AlignCenter, line);
    }
    // A soft focus: down to a third and back.
    print = print.scaled(print.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(print.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&photo);
    painter.drawImage(strip.topLeft(), print);
    return photo;
}

class PhotoTranslationTest : public MainScreenFixture {
protected:
    void SetUp() override
    {
        MainScreenFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The camera reads the process's own configuration, not the screen's.
        setEnv("PARLANCE_CAMERA_STAND_IN_FOLDER", folder.path());
        config.set("GoogleHost", google.hostAndPort());
        google.setDefaultReply(CannedReply::ok(QStringLiteral("\"车站在哪里\"").toUtf8()));
        platform::CameraController::setNextStandInIndex(0);
        defaults->setBool(keys::RatedCurrentVersion, true);
        store->setFromLanguage(QStringLiteral("en"));
        store->setToLanguage(QStringLiteral("zh-CHS"));
        store->setEngineOrder(EngineGoogle);
        // The countdown, the capture's deadline and the session's later passes run on the
        // test's time.
        scheduler = &time;
    }

    void TearDown() override
    {
        MainScreenFixture::TearDown();
        for (const QByteArray& name : mEnv) qunsetenv(name.constData());
    }

    void setEnv(const char* name, const QString& value)
    {
        qputenv(name, value.toUtf8());
        mEnv.append(name);
    }

    // A shot that yields no text: the stand-in's file is damaged, so the camera delivers no
    // picture and recognition has nothing to read.
    void addBlankImage(const QString& name = QStringLiteral("blank.jpg"))
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8 damaged");
    }

    PhotoTranslation* photo() const { return screen->photoTranslation(); }

    static void press(QWidget* control)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr);
        bool clicked = false;
        const QMetaObject::Connection landed =
            QObject::connect(button, &QAbstractButton::clicked, [&clicked] { clicked = true; });
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The accessible press animates the click: it lands a moment later, and then what its
        // handlers posted runs.
        const bool arrived = testsupport::waitUntil([&clicked] { return clicked; });
        QObject::disconnect(landed);
        ASSERT_TRUE(arrived);
        testsupport::deliverPosted();
    }

    static platform::AlertView* alertTitled(const QString& title)
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            if (alert->title() == title) return alert;
        return nullptr;
    }

    // One second of the countdown, with the label updates it posted.
    void tick() { time.advance(1000); }

    QString label() const { return photo()->timeLabel()->text(); }

    testsupport::ManualScheduler time{testsupport::ManualScheduler::Scope::Handed};
    QTemporaryDir folder;
    FakeHttpServer google;

private:
    QList<QByteArray> mEnv;
};

}  // namespace

TEST_F(PhotoTranslationTest, OverlayAndPreviewOnEveryDevice)
{
    addBlankImage();
    for (const char* name : {"phone", "phone-small", "phone-tall", "phone-plus", "tablet"}) {
        SCOPED_TRACE(name);
        window.reset();
        showScreen(device(name));
        photo()->photoTranslate();
        ASSERT_TRUE(photo()->isPhotoMode());
        platform::CameraController* camera = photo()->camera();
        ASSERT_TRUE(camera && camera->isPresented());
        const qreal W = device(name).bounds.width();
        const qreal H = device(name).bounds.height();
        EXPECT_TRUE(sameFrame(view::frame(camera->view()), QRectF(0, 0, W, H)));

        QList<QWidget*> parts;
        for (QObject* child : camera->cameraOverlayView()->children())
            if (auto* widget = qobject_cast<QWidget*>(child)) parts.append(widget);
        ASSERT_EQ(parts.size(), 7);
        const QRectF expected[] = {
            {0, 0, W, 0.45 * H},                             // top mask
            {0, 0.45 * H, 0.25 * W, 0.1 * W},                // left mask
            {0.75 * W, 0.45 * H, 0.25 * W, 0.1 * W},         // right mask
            {0, 0.45 * H + 0.1 * W, W, 0.55 * H - 0.1 * W},  // bottom mask
            {0.15 * W, 0.1 * H, 0.7 * W, 0.3 * H},           // mode panel
            {0.25 * W, 0.45 * H, 0.5 * W, 0.1 * W},          // capture window
            {0, 0.9 * H, W, 0.1 * H},                        // bottom bar
        };
        for (int i = 0; i < 7; ++i) EXPECT_TRUE(sameFrame(view::frame(parts[i]), expected[i])) << i;
        EXPECT_DOUBLE_EQ(view::alpha(parts[0]), 0.5);
        EXPECT_TRUE(sameFrame(photo()->imageRect(), expected[5]));
        const qreal p = 0.3 * H;
        EXPECT_TRUE(sameFrame(view::frame(photo()->modelButton()),
                              QRectF(0.4 * W, 0.15 * p, 0.3 * W, 0.2 * p)));
        EXPECT_TRUE(
            sameFrame(view::frame(photo()->timeLabel()), QRectF(0, 0.7 * p, 0.7 * W, 0.3 * p)));
        EXPECT_TRUE(sameFrame(view::frame(photo()->backButton()), QRectF(10, 3, 60, 44)));
        EXPECT_TRUE(sameFrame(view::frame(photo()->languageCaption()), QRectF(70, 3, W - 100, 44)));
        EXPECT_EQ(photo()->languageCaption()->text(),
                  languageDisplayName("en") + " => " + languageDisplayName("zh-CHS"));
        EXPECT_EQ(photo()->modelButton()->text(), "Fast");
        EXPECT_EQ(photo()->ocrModelType(), 0);
        EXPECT_FALSE(camera->showsCameraControls());
        EXPECT_TRUE(camera->allowsEditing());

        // The result panel, built once when the screen loaded.
        EXPECT_TRUE(sameFrame(view::frame(photo()->resultPanel()),
                              QRectF(0.05 * W, 0.1 * H, 0.9 * W, 0.7 * H)));

        // The 4:3 preview fills the screen's height.
        const qreal c = 4.0 / 3.0 * W;
        const QTransform t = camera->cameraViewTransform();
        EXPECT_NEAR(t.dy(), (H - c) / 2, 1e-9);
        EXPECT_NEAR(t.m11(), H / c, 1e-9);
        EXPECT_NEAR(camera->previewFrame().top(), 0, 1e-9);
        EXPECT_NEAR(camera->previewFrame().bottom(), H, 1e-9);
        photo()->backPhotoLib();
    }
    // The worked figures: 320 x 568 and 768 x 1024.
    window.reset();
    showScreen(device("phone-tall"));
    photo()->photoTranslate();
    EXPECT_NEAR(photo()->camera()->cameraViewTransform().dy(), 70.67, 0.005);
    EXPECT_NEAR(photo()->camera()->cameraViewTransform().m11(), 1.331, 0.0005);
    photo()->backPhotoLib();
    window.reset();
    showScreen(device("tablet"));
    photo()->photoTranslate();
    EXPECT_EQ(photo()->camera()->cameraViewTransform(), QTransform());
}

TEST_F(PhotoTranslationTest, PhotoButtonGates)
{
    showScreen();
    // Not rated: only the rating prompt.
    defaults->setBool(keys::RatedCurrentVersion, false);
    addBlankImage();
    press(screen->photoButton());
    ASSERT_TRUE(screen->rateAlert());
    EXPECT_EQ(screen->rateAlert()->message(), "Please rate us and thank you very much!");
    EXPECT_EQ(screen->rateAlert()->buttonTitleAtIndex(0), "Cancel");
    EXPECT_EQ(screen->rateAlert()->buttonTitleAtIndex(1), "OK");
    EXPECT_FALSE(photo()->isPhotoMode());
    EXPECT_FALSE(photo()->camera());
    screen->rateAlert()->dismissWithClickedButtonIndex(0, false);

    // Rated, but no camera (an empty stand-in folder): photo mode is not entered, an alert says
    // why and names the setting's folder, and the console says it too.
    defaults->setBool(keys::RatedCurrentVersion, true);
    QFile::remove(folder.filePath("blank.jpg"));
    const int alerts = int(platform::AlertView::visibleAlerts().size());
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& line) { lines.append(line); });
    press(screen->photoButton());
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines.filter("no camera is available").size(), 1) << lines.join('|').toStdString();
    EXPECT_EQ(lines.filter("CameraStandInFolder").size(), 1) << lines.join('|').toStdString();
    EXPECT_FALSE(photo()->isPhotoMode());
    EXPECT_FALSE(photo()->isCounting());
    EXPECT_FALSE(photo()->camera()->isPresented());
    ASSERT_EQ(int(platform::AlertView::visibleAlerts().size()), alerts + 1);
    platform::AlertView* notice = platform::AlertView::visibleAlerts().last();
    EXPECT_EQ(notice->title(), "No Camera");
    EXPECT_EQ(notice->message(), "The folder that CameraStandInFolder names holds no pictures: " +
                                     QDir::toNativeSeparators(folder.path()));
    EXPECT_EQ(notice->buttonTitleAtIndex(0), "OK");
    notice->dismissWithClickedButtonIndex(0, false);
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return int(platform::AlertView::visibleAlerts().size()) == alerts; }));
    EXPECT_FALSE(photo()->isPhotoMode());

    // Rated with a camera: photo mode.
    addBlankImage();
    press(screen->photoButton());
    EXPECT_TRUE(photo()->isPhotoMode());
    EXPECT_TRUE(photo()->isCounting());
    EXPECT_TRUE(photo()->camera()->view()->isVisible());
}

TEST_F(PhotoTranslationTest, CountdownSequences)
{
    addBlankImage();
    showScreen();
    const struct {
        std::optional<qint64> delay;
        QStringList labels;  // after each tick, the last one taking the picture
    } cases[] = {
        {10, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "1"}},
        {1, {""}},
        {0, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "1"}},
        {-4, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "1"}},
        {std::nullopt, {"9", "8", "7", "6", "5", "4", "3", "2", "1", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay.value_or(999));
        if (c.delay)
            defaults->setInteger(keys::OCRDelayTime, *c.delay);
        else
            defaults->removeObjectForKey(keys::OCRDelayTime);
        photo()->photoTranslate();
        QCoreApplication::processEvents();
        EXPECT_EQ(label(), "");  // nothing before the first tick
        for (int i = 0; i < c.labels.size(); ++i) {
            tick();
            EXPECT_EQ(label(), c.labels[i]) << "tick " << i + 1;
            // A screen reader reads the seconds the label shows.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(photo()->timeLabel())
                          ->text(QAccessible::Name),
                      ("CountDown(Seconds) " + c.labels[i]).trimmed());
            const bool last = i + 1 == c.labels.size();
            EXPECT_EQ(photo()->isCounting(), !last) << "tick " << i + 1;
        }
        ASSERT_TRUE(alertTitled("OCR Recognizing Now ..."));
        EXPECT_EQ(alertTitled("OCR Recognizing Now ...")->numberOfButtons(), 0);
        // No text: the alert goes and the countdown starts again, showing its start value at
        // once.
        ASSERT_TRUE(waitUntil([&] { return photo()->isCounting(); }, 30000));
        EXPECT_FALSE(alertTitled("OCR Recognizing Now ..."));
        QCoreApplication::processEvents();
        const qint64 start = c.delay && *c.delay >= 1 ? *c.delay : 10;
        EXPECT_EQ(label(), QString::number(start));
        EXPECT_FALSE(photo()->resultPanel()->isVisible());
        photo()->backPhotoLib();
    }
}

TEST_F(PhotoTranslationTest, ReadsAPrintedLineAndTranslatesIt)
{
    const QImage upright = printedLinePhoto(kLine);
    ASSERT_TRUE(testsupport::writeJpegWithOrientation(testsupport::storedFor(upright, 6),
                                                      folder.filePath("line.jpg"), 6));
    defaults->setInteger(keys::OCRDelayTime, 1);
    showScreen();
    const qint64 before = store->getTotalCount();
    press(screen->photoButton());
    ASSERT_TRUE(photo()->isPhotoMode());
    // The countdown's first tick takes the picture.
    EXPECT_FALSE(alertTitled("OCR Recognizing Now ..."));
    // What was read is the user's text: the console hears only how the recognition went.
    static QStringList lines;
    static QMutex linesMutex;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            const QMutexLocker lock(&linesMutex);
            lines.append(line);
        });
    tick();
    ASSERT_TRUE(alertTitled("OCR Recognizing Now ..."));
    const bool shown = waitUntil([&] { return photo()->resultPanel()->isVisible(); }, 30000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(shown);
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("station"), Qt::CaseInsensitive))
            << line.toStdString();
    EXPECT_FALSE(alertTitled("OCR Recognizing Now ..."));
    EXPECT_FALSE(photo()->isCounting());
    EXPECT_EQ(photo()->resultPanel()->parentWidget(), photo()->camera()->view());
    const QString read = photo()->resultView()->text();
    EXPECT_TRUE(read.simplified().contains(kLine, Qt::CaseInsensitive)) << read.toStdString();
    EXPECT_EQ(screen->inputView()->text(), read);  // unchanged, not trimmed
    EXPECT_EQ(photo()->translationView()->text(), "");

    press(photo()->translateButton());
    ASSERT_TRUE(google.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] {
        time.advance(0);  // the result is shown on a later pass than its record's save
        return !photo()->translationView()->text().isEmpty();
    }));
    EXPECT_EQ(photo()->translationView()->text(), screen->outputView()->text());
    EXPECT_TRUE(photo()->translationView()->text().contains(QStringLiteral("车站在哪里")));
    const QUrlQuery form(QString::fromUtf8(google.lastRequest().body));
    EXPECT_EQ(form.queryItemValue("text", QUrl::FullyDecoded), read);
    EXPECT_EQ(store->getTotalCount(), before + 1);
    const QStringList record = splitRecord(
        store->getHistoryDictionary()->value(QString::number(before + 1)).value_or(QString()));
    ASSERT_EQ(record.size(), 7);
    EXPECT_EQ(record[4], read);

    // Back: the main screen again, with the last text and translation.
    press(photo()->backButton());
    EXPECT_FALSE(photo()->isPhotoMode());
    EXPECT_FALSE(photo()->camera()->view()->isVisible());
    EXPECT_EQ(screen->inputView()->text(), read);
}

TEST_F(PhotoTranslationTest, PanelTranslatesTheCorrectedTextWithoutLimitOrGate)
{
    addBlankImage();
    showScreen();
    photo()->photoTranslate();
    // The counter reaches a multiple of ten, the app is no longer taken as rated, and the text
    // is far beyond the typed limit: the panel still translates, and the history keeps the text
    // as corrected in the panel, not the main input's.
    store->setTotalCount(9);
    screen->viewDidAppear(false);
    defaults->setBool(keys::RatedCurrentVersion, false);
    screen->inputView()->setText(QStringLiteral("as recognised"));
    const QString corrected = QStringLiteral("Where is the station? ").repeated(15);
    ASSERT_GE(corrected.size(), 300);
    photo()->resultView()->setText(corrected);
    photo()->translateWithOCRResult();
    EXPECT_FALSE(screen->rateAlert());
    ASSERT_TRUE(google.waitForRequests(1));
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(google.lastRequest().body))
                  .queryItemValue("text", QUrl::FullyDecoded),
              corrected);
    ASSERT_TRUE(waitUntil([&] { return !screen->progressAlert(); }));
    EXPECT_EQ(store->getTotalCount(), 10);
    const QStringList record =
        splitRecord(store->getHistoryDictionary()->value("10").value_or(QString()));
    ASSERT_EQ(record.size(), 7);
    EXPECT_EQ(record[4], corrected);

    // An emptied panel: the tap does nothing.
    photo()->resultView()->setText(QString());
    photo()->translateWithOCRResult();
    EXPECT_FALSE(screen->progressAlert());
    EXPECT_EQ(store->getTotalCount(), 10);
    EXPECT_EQ(google.requestCount(), 1);

    // After the back button, typed text is translated again.
    photo()->backPhotoLib();
    defaults->setBool(keys::RatedCurrentVersion, true);
    screen->inputView()->setText(QStringLiteral("typed"));
    screen->doTranslatorWithAll();
    ASSERT_TRUE(google.waitForRequests(2));
    EXPECT_EQ(QUrlQuery(QString::fromUtf8(google.lastRequest().body))
                  .queryItemValue("text", QUrl::FullyDecoded),
              "typed");
}

TEST_F(PhotoTranslationTest, PanelCancelRestartsTheCountdown)
{
    addBlankImage();
    defaults->setInteger(keys::OCRDelayTime, 5);
    showScreen();
    photo()->photoTranslate();
    for (int i = 0; i < 5; ++i) tick();
    ASSERT_TRUE(waitUntil([&] { return photo()->isCounting(); }, 30000));
    // Show the panel as a recognition would, then dismiss it.
    photo()->resultView()->setText(QStringLiteral("text"));
    photo()->resultPanel()->setParent(photo()->camera()->view());
    photo()->resultPanel()->show();
    tick();
    EXPECT_EQ(label(), "4");
    press(photo()->cancelButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(photo()->resultPanel()->isVisible());
    EXPECT_TRUE(photo()->isCounting());
    EXPECT_EQ(label(), "5");
}

TEST_F(PhotoTranslationTest, ModeSheet)
{
    addBlankImage();
    showScreen();
    photo()->photoTranslate();
    photo()->changeOCRModel();
    platform::ActionSheet* sheet = photo()->modelSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Select OCR Mode");
    ASSERT_EQ(sheet->numberOfButtons(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Fast");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "Normal");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Accurate");
    EXPECT_EQ(sheet->buttonTitleAtIndex(3), "Cancel");
    EXPECT_TRUE(sameFrame(sheet->presentedFromRect(), QRectF(0, 667 - 49, 375, 49)));
    sheet->tapButton(2);
    EXPECT_EQ(photo()->ocrModelType(), 2);
    EXPECT_EQ(photo()->modelButton()->text(), "Accurate");

    photo()->changeOCRModel();
    photo()->modelSheet()->tapButton(3);  // cancel: nothing changes
    EXPECT_EQ(photo()->ocrModelType(), 2);

    // The next opening goes back to the fast mode.
    photo()->backPhotoLib();
    photo()->photoTranslate();
    EXPECT_EQ(photo()->ocrModelType(), 0);
    EXPECT_EQ(photo()->modelButton()->text(), "Fast");
}

TEST_F(PhotoTranslationTest, APictureThatNeverComesEndsAsNoTextAtTheDeadline)
{
    addBlankImage();
    config.set("RequestTimeoutMs", "5000");
    defaults->setInteger(keys::OCRDelayTime, 2);
    showScreen();
    photo()->photoTranslate();
    tick();
    // A camera that never answers the capture: here, one that is gone before it is asked.
    delete photo()->camera();
    QSignalSpy ended(photo(), &PhotoTranslation::recognitionEnded);
    tick();
    ASSERT_TRUE(alertTitled("OCR Recognizing Now ..."));
    EXPECT_TRUE(photo()->isAwaitingPicture());
    EXPECT_FALSE(photo()->isCounting());

    time.advance(5000 - 1);
    EXPECT_TRUE(alertTitled("OCR Recognizing Now ..."));
    EXPECT_EQ(ended.count(), 0);
    time.advance(1);
    EXPECT_EQ(ended.count(), 1);
    ASSERT_TRUE(waitUntil([&] { return !alertTitled("OCR Recognizing Now ..."); }));
    EXPECT_FALSE(photo()->isAwaitingPicture());
    // As a shot without text: the panel stays hidden and the countdown starts again.
    EXPECT_TRUE(photo()->isCounting());
    EXPECT_FALSE(photo()->resultPanel()->isVisible());

    // A picture that comes after its deadline is dropped: it is not recognised.
    photo()->didFinishPickingPhoto(nullptr, platform::Photo{});
    screen->queue()->waitForDone();
    testsupport::deliverPosted();
    EXPECT_EQ(ended.count(), 1);
}

// The camera overlay and the result panel were a keyboard trap: they never took the focus, Tab
// walked the hidden main-screen controls behind them, Escape did nothing, and a screen reader's
// "Press" on Settings behind the overlay pressed it.
TEST_F(PhotoTranslationTest, TheCameraHoldsTheKeyboardAndCoversTheScreenBehind)
{
    const QImage upright = printedLinePhoto(kLine);
    ASSERT_TRUE(testsupport::writeJpegWithOrientation(testsupport::storedFor(upright, 6),
                                                      folder.filePath("line.jpg"), 6));
    defaults->setInteger(keys::OCRDelayTime, 1);
    showScreen();
    const auto focus = [] { return QApplication::focusWidget(); };
    const auto key = [&](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(focus() ? focus() : window.get(), Qt::Key(k), mods);
    };
    // Tab from where the focus is, round once; answers the stops.
    const auto tabRound = [&] {
        QList<QWidget*> stops;
        for (int i = 0; i < 30 && focus() && !stops.contains(focus()); ++i) {
            stops << focus();
            key(Qt::Key_Tab);
        }
        return stops;
    };

    screen->photoButton()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(photo()->isPhotoMode());
    QWidget* camera = photo()->camera()->view();
    EXPECT_EQ(focus(), photo()->backButton()) << "the camera takes the focus on Back";
    const QList<QWidget*> overlayStops = tabRound();
    for (QWidget* stop : overlayStops) EXPECT_TRUE(camera->isAncestorOf(stop));
    EXPECT_TRUE(overlayStops.contains(photo()->modelButton())) << "\"Fast\" is reached";
    EXPECT_TRUE(overlayStops.contains(photo()->backButton()));
    key(Qt::Key_Q);
    EXPECT_TRUE(screen->inputView()->text().isEmpty()) << "no key reaches the screen behind";

    // Nothing behind the full-window camera can be pressed through the accessibility interface.
    int settingsClicks = 0;
    QObject::connect(screen->bottomButton(0), &QAbstractButton::clicked,
                     [&settingsClicks] { ++settingsClicks; });
    QAccessibleInterface* settings = QAccessible::queryAccessibleInterface(screen->bottomButton(0));
    ASSERT_TRUE(settings && settings->actionInterface());
    EXPECT_FALSE(settings->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    settings->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    testsupport::deliverPosted();
    EXPECT_EQ(settingsClicks, 0);

    // The panel comes up with the recognised text focused; Tab reaches Translate and Cancel.
    tick();
    ASSERT_TRUE(waitUntil([&] { return photo()->resultPanel()->isVisible(); }, 30000));
    testsupport::deliverPosted();
    EXPECT_EQ(focus(), photo()->resultView());
    const QList<QWidget*> panelStops = tabRound();
    for (QWidget* stop : panelStops) EXPECT_TRUE(camera->isAncestorOf(stop));
    for (QWidget* control : {static_cast<QWidget*>(photo()->translateButton()),
                             static_cast<QWidget*>(photo()->cancelButton()),
                             static_cast<QWidget*>(photo()->backButton())})
        EXPECT_TRUE(panelStops.contains(control)) << control->accessibleName().toStdString();

    // Enter on the focused Translate presses it.
    photo()->translateButton()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ASSERT_TRUE(google.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] {
        time.advance(0);
        return !photo()->translationView()->text().isEmpty();
    }));
    testsupport::deliverPosted();

    // Cancel by keyboard: the panel goes, the focus is on Back again.
    ASSERT_TRUE(camera->isAncestorOf(focus()));
    photo()->cancelButton()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_FALSE(photo()->resultPanel()->isVisible());
    EXPECT_EQ(focus(), photo()->backButton());

    // Escape is Back: the main screen again, the focus on the photo button.
    key(Qt::Key_Escape);
    EXPECT_FALSE(photo()->isPhotoMode());
    EXPECT_FALSE(camera->isVisible());
    EXPECT_EQ(focus(), screen->photoButton());
    EXPECT_TRUE(settings->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
}
