// What only drawing shows, checked on a real X server with the real program: the listening
// card's sound meter is drawn as a row of level bars, not as an empty white field.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "platform/core/device.h"
#include "support/app_process.h"
#include "support/temporary_home.h"
#include "support/x_server.h"
#include "workspace/main_screen_layout.h"

namespace {

// The unlit bars' grey.
bool unlitBar(QRgb pixel)
{
    return std::abs(qRed(pixel) - 200) < 20 && std::abs(qGreen(pixel) - 205) < 20 &&
           std::abs(qBlue(pixel) - 214) < 20;
}

// The most unlit bars along one row of `card`: runs of their grey at least four pixels wide (the
// edges of letters, drawn in greys too, are narrower).
int mostBarsInARow(const QImage& picture, const QRect& card)
{
    int most = 0;
    for (int y = card.top(); y <= card.bottom(); ++y) {
        int bars = 0;
        int run = 0;
        for (int x = card.left(); x <= card.right() + 1; ++x) {
            if (x <= card.right() && unlitBar(picture.pixel(x, y))) {
                ++run;
                continue;
            }
            if (run >= 4) ++bars;
            run = 0;
        }
        most = std::max(most, bars);
    }
    return most;
}

// Where the card is: the pixels of its own background, the one colour nothing else on the
// dimmed window has.
QRect cardIn(const QImage& picture)
{
    QRect card;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == qRgb(245, 245, 245)) card |= QRect(x, y, 1, 1);
    return card;
}

TEST(ListeningCardOnScreen, TheMeterIsDrawnAsLevelBars)
{
    testsupport::XServer x(QSize(800, 700));
    ASSERT_TRUE(x.isRunning()) << x.error().toStdString();
    testsupport::TemporaryHome home;
    QProcessEnvironment env = x.environment(testsupport::appEnvironment(home));
    env.remove(QStringLiteral("PARLANCE_QUIT_AFTER_FIRST_FRAME"));
    // No recogniser: the card comes up at once, saying so, its meter at rest.
    env.remove(QStringLiteral("PARLANCE_TRANSCRIPTION_HOST"));
    env.remove(QStringLiteral("PARLANCE_SPEECH_INPUT_FILE"));
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    const platform::DeviceProfile device = *platform::DeviceProfile::named("phone-small");

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PARLANCE_APP_BINARY), {QStringLiteral("--device"), device.name});
    ASSERT_TRUE(app.waitForStarted(10000));
    struct Stop {
        QProcess& app;
        ~Stop()
        {
            app.terminate();
            if (!app.waitForFinished(5000)) app.kill();
            app.waitForFinished(2000);
        }
    } stop{app};

    // The window, where the server put it, once the main screen is drawn in it.
    QRect window;
    const QDeadlineTimer shown(20000);
    while (!shown.hasExpired() && window.isEmpty()) {
        const QString id = x.run(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(app.processId())})
                               .section(u'\n', 0, 0)
                               .trimmed();
        if (!id.isEmpty()) {
            const QString shell =
                x.run(QStringLiteral("xdotool"),
                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
            const auto value = [&](const char* key) {
                const QRegularExpression line(QStringLiteral("^%1=(\\d+)$").arg(QLatin1String(key)),
                                              QRegularExpression::MultilineOption);
                return line.match(shell).captured(1).toInt();
            };
            const QRect found(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
            if (found.size() == device.bounds.toSize()) window = found;
        }
        if (window.isEmpty()) QThread::msleep(100);
    }
    ASSERT_FALSE(window.isEmpty()) << "no window of the device's size";
    QThread::msleep(500);  // its first frame

    // The microphone button, where the main screen lays it out.
    const MainScreenLayout layout =
        mainScreenLayout(device.bounds, device.idiom, device.systemVersion);
    const QPoint mic =
        window.topLeft() + (layout.inputArea.topLeft() + layout.voiceButton.center()).toPoint();
    x.run(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QString::number(mic.x()), QString::number(mic.y()),
           QStringLiteral("click"), QStringLiteral("1")});

    QImage picture;
    QRect card;
    int bars = 0;
    const QDeadlineTimer drawn(10000);
    while (!drawn.hasExpired()) {
        picture = x.grab(window);
        card = cardIn(picture);
        bars = card.isEmpty() ? 0 : mostBarsInARow(picture, card);
        if (bars >= 20) break;
        QThread::msleep(200);
    }
    ASSERT_FALSE(card.isEmpty()) << "no listening card on the screen";
    EXPECT_EQ(bars, 20) << "the meter's twenty bars in one row of the card";
    if (bars != 20)
        picture.save(QStringLiteral(PARLANCE_TEST_BINARY_DIR) +
                     QStringLiteral("/listening-card.png"));
}

}  // namespace
