// Saving that stops while the app runs is told on screen: once per episode, and again when the
// window is closed with something still unwritten.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>

#include "app/saving_watch.h"
#include "platform/alert_view.h"
#include "platform/defaults.h"
#include "platform/window.h"
#include "support/temporary_home.h"
#include "support/wait.h"
#include "tools/store_process.h"

namespace {

QStringList& consoleLines()
{
    static QStringList lines;
    return lines;
}

void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    consoleLines().append(message);
}

class SavingWatchTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        QCoreApplication::processEvents();
    }

    // The "Not saved" alerts on screen once the run loop has had its turn.
    QList<platform::AlertView*> notSavedAlerts()
    {
        QCoreApplication::processEvents();
        QList<platform::AlertView*> found;
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            if (alert->title() == QStringLiteral("Not saved")) found.append(alert);
        return found;
    }

    void dismissAll()
    {
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        ASSERT_TRUE(
            testsupport::waitUntil([] { return platform::AlertView::visibleAlerts().isEmpty(); }));
    }

    testsupport::TemporaryHome home;
    QString path = home.file(QStringLiteral("defaults.sqlite"));
};

TEST_F(SavingWatchTest, FailingWritesAreToldOncePerEpisode)
{
    platform::Defaults defaults(path, 100);
    platform::Window window(QRectF(0, 0, 375, 667));
    window.makeKeyAndVisible();
    SavingWatch watch(defaults, &window, false);

    defaults.setInteger(QStringLiteral("TotalCount"), 2);
    EXPECT_TRUE(notSavedAlerts().isEmpty());

    for (int episode = 0; episode < 2; ++episode) {
        SCOPED_TRACE(episode);
        storetest::Locker locker;
        ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
        defaults.setInteger(QStringLiteral("TotalCount"), 3 + episode);
        ASSERT_TRUE(defaults.hasPendingWrites());
        const auto alerts = notSavedAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first()->message().contains(QStringLiteral("Nothing will be kept")));
        dismissAll();
        // More failing writes in the same episode say nothing more.
        defaults.setInteger(QStringLiteral("TotalCount"), 10 + episode);
        EXPECT_TRUE(notSavedAlerts().isEmpty());
        locker.release();
        // Saving works again: the episode ends, silently.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            defaults.synchronize();
            return !defaults.hasPendingWrites();
        }));
        EXPECT_TRUE(notSavedAlerts().isEmpty());
    }
}

TEST_F(SavingWatchTest, AStoreToldAtStartIsNotToldAgainForTheSameEpisode)
{
    platform::Defaults defaults(path, 100);
    platform::Window window(QRectF(0, 0, 375, 667));
    window.makeKeyAndVisible();
    storetest::Locker locker;
    ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
    SavingWatch watch(defaults, &window, true);
    defaults.setInteger(QStringLiteral("TotalCount"), 3);
    EXPECT_TRUE(notSavedAlerts().isEmpty());
}

TEST_F(SavingWatchTest, ClosingWithUnwrittenChangesSaysSoOnceAndTheConsoleClaimsNoLaterWrite)
{
    consoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    {
        storetest::Locker locker;
        platform::Defaults defaults(path, 100);
        platform::Window window(QRectF(0, 0, 375, 667));
        window.makeKeyAndVisible();
        SavingWatch watch(defaults, &window, false);

        // Nothing unwritten: the window closes at once.
        EXPECT_TRUE(window.close());
        window.makeKeyAndVisible();

        ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
        defaults.setInteger(QStringLiteral("TotalCount"), 3);
        ASSERT_EQ(notSavedAlerts().size(), 1);
        dismissAll();

        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        const auto alerts = notSavedAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first()->message().contains(QStringLiteral("will be lost")));
        dismissAll();
        // Said once: the second close quits.
        EXPECT_TRUE(window.close());
        consoleLines().clear();
    }
    qInstallMessageHandler(previous);
    const QString said = consoleLines().join('\n');
    EXPECT_TRUE(said.contains("could not be written") && said.contains("are lost"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("with the next write")) << said.toStdString();
    EXPECT_FALSE(said.contains("written once it is free")) << said.toStdString();
}

// Keeps a quit from reaching the test program itself, after the watch has seen it (filters
// installed later are asked first).
class QuitSwallower final : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
};

TEST_F(SavingWatchTest, AQuitTheProgramAsksForIsNotHeld)
{
    QuitSwallower swallower;
    QCoreApplication::instance()->installEventFilter(&swallower);
    storetest::Locker locker;
    platform::Defaults defaults(path, 100);
    platform::Window window(QRectF(0, 0, 375, 667));
    window.makeKeyAndVisible();
    SavingWatch watch(defaults, &window, false);
    ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
    defaults.setInteger(QStringLiteral("TotalCount"), 3);
    ASSERT_TRUE(defaults.hasPendingWrites());
    dismissAll();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_TRUE(window.close());
}

}  // namespace
