// Saving that stops while the app runs is told on screen: once per episode, and again when the
// window is closed with something still unwritten.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>

#include "app/saving_watch.h"
#include "platform/core/single_instance.h"
#include "platform/storage/defaults.h"
#include "platform/widgets/modal/alert_view.h"
#include "platform/widgets/window.h"
#include "support/store_file_query.h"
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
    SavingWatch watch(defaults, &window);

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

// A start refused its data folder (its lock file unusable) says on screen which file stands in
// the way, that nothing is kept, and what to do; the store file is never made.
TEST_F(SavingWatchTest, ARefusedDataFolderIsToldWithTheLockFileAndWhatToDo)
{
    const QString why = home.file(QStringLiteral("parlance.lock")) + ": it is a folder";
    platform::setDataFolderRefusal(why);
    {
        platform::Defaults defaults(path, platform::Defaults::KeepNothing{why});
        EXPECT_EQ(defaults.status(), platform::Defaults::Status::Unavailable);
        platform::Window window(QRectF(0, 0, 375, 667));
        window.makeKeyAndVisible();
        SavingWatch watch(defaults, &window);
        const auto alerts = notSavedAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first()->message().contains(why))
            << alerts.first()->message().toStdString();
        EXPECT_TRUE(alerts.first()->message().contains(QStringLiteral("start Parlance again")));
        defaults.setInteger(QStringLiteral("TotalCount"), 2);
        dismissAll();
    }
    platform::setDataFolderRefusal(QString());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SavingWatchTest, AStoreToldAtStartIsNotToldAgainForTheSameEpisode)
{
    {
        platform::Defaults made(path, 100);
        made.setInteger(QStringLiteral("TotalCount"), 2);
    }
    // Another program writes the store from before the start on: the store opens, but cannot
    // be written.
    storetest::Locker locker;
    ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
    platform::Defaults defaults(path, 100);
    ASSERT_EQ(defaults.status(), platform::Defaults::Status::InUse);
    platform::Window window(QRectF(0, 0, 375, 667));
    window.makeKeyAndVisible();
    consoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    SavingWatch watch(defaults, &window);
    qInstallMessageHandler(previous);
    EXPECT_EQ(notSavedAlerts().size(), 1);
    EXPECT_EQ(
        consoleLines().filter(QStringLiteral("Store not saving: in use by another program")).size(),
        1)
        << consoleLines().join('\n').toStdString();
    dismissAll();
    // A write that fails while the same holder keeps the store is the same episode.
    defaults.setInteger(QStringLiteral("TotalCount"), 3);
    EXPECT_FALSE(defaults.synchronize());
    ASSERT_TRUE(defaults.hasPendingWrites());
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
        SavingWatch watch(defaults, &window);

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

// A disk that fills up, as a limit on the size of the files this process may write; lifted
// when it goes.
class FullDisk {
public:
    bool fill(qint64 bytes)
    {
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mPrevious);
        rlimit full = mPrevious;
        full.rlim_cur = rlim_t(bytes);
        mOn = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
        return mOn;
    }
    ~FullDisk()
    {
        if (!mOn) return;
        ::setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mHandler);
    }

private:
    rlimit mPrevious{};
    void (*mHandler)(int) = nullptr;
    bool mOn = false;
};

// The disk fills up while the app runs: the alert says nothing can be kept, and the console at
// close says what is lost without promising a later write.
TEST_F(SavingWatchTest, AFullDiskIsToldAndTheCloseClaimsNoLaterWrite)
{
    const QtMessageHandler previous = qInstallMessageHandler(keepConsoleLine);
    {
        FullDisk disk;  // lifted after the store has closed
        platform::Defaults defaults(path, 100);
        platform::Window window(QRectF(0, 0, 375, 667));
        window.makeKeyAndVisible();
        SavingWatch watch(defaults, &window);
        defaults.setString(QStringLiteral("FromLang"), QStringLiteral("en"));
        ASSERT_TRUE(defaults.synchronize());

        qint64 largest = 0;
        for (const char* suffix : {"", "-wal", "-shm"})
            largest = qMax(largest, QFileInfo(path + QLatin1String(suffix)).size());
        ASSERT_TRUE(disk.fill(largest + 4096));
        defaults.setString(QStringLiteral("FromLang"), QString(256 * 1024, u'x'));
        EXPECT_TRUE(defaults.hasPendingWrites());
        const auto alerts = notSavedAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts.first()->message().contains(QStringLiteral("cannot be written")));
        dismissAll();
        consoleLines().clear();
    }
    qInstallMessageHandler(previous);
    const QString said = consoleLines().join('\n');
    EXPECT_TRUE(said.contains("are lost")) << said.toStdString();
    EXPECT_FALSE(said.contains("with the next write")) << said.toStdString();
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
    SavingWatch watch(defaults, &window);
    ASSERT_TRUE(locker.start(QStringLiteral("hold-write"), path));
    defaults.setInteger(QStringLiteral("TotalCount"), 3);
    ASSERT_TRUE(defaults.hasPendingWrites());
    dismissAll();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_TRUE(window.close());
}

// A record that cannot be read while a list is drawn (a damaged page of the file) is told on
// screen once, and the next start checks the file and carries over what can be read.
TEST_F(SavingWatchTest, DamageMetWhileReadingIsToldOnceAndRepairedAtTheNextStart)
{
    const auto text = [](int i) {
        return QStringLiteral("1+=+source %1+=+en+=+zh-CHS+=+").arg(i) +
               QStringLiteral("A record of some length. 一个句子。").repeated(4);
    };
    {
        platform::Defaults defaults(path);
        platform::Dictionary history;
        for (int i = 2; i <= 1001; ++i) history.insert(QString::number(i), text(i));
        defaults.setDictionary(QStringLiteral("HistoryID"), history);
        defaults.synchronize();
    }
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
    ASSERT_TRUE(testsupport::zeroPageHolding(path, text(500).toUtf8()));

    const auto damageAlerts = [] {
        QCoreApplication::processEvents();
        int found = 0;
        for (platform::AlertView* alert : platform::AlertView::visibleAlerts())
            found += alert->title() == QStringLiteral("History damaged");
        return found;
    };
    {
        platform::Defaults defaults(path);
        ASSERT_FALSE(defaults.recovery().has_value()) << "not seen at start";
        platform::Window window(QRectF(0, 0, 375, 667));
        window.makeKeyAndVisible();
        SavingWatch watch(defaults, &window);
        EXPECT_EQ(damageAlerts(), 0);
        // What the history list does for the rows it draws.
        const platform::Dictionary history = *defaults.dictionaryForKey("HistoryID");
        for (int pass = 0; pass < 2; ++pass)
            for (const QString& key : history.keysByIntegerDescending(0, -1))
                (void)history.value(key);
        EXPECT_EQ(damageAlerts(), 1);
    }
    platform::Defaults reopened(path);
    ASSERT_TRUE(reopened.recovery().has_value());
    EXPECT_GT(reopened.recovery()->records, 900);
}

}  // namespace
