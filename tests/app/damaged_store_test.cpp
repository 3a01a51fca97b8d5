// The real program over a store found damaged at start: it starts with what could be read, says
// on screen how many records were recovered, and keeps the damaged file beside the new one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/storage/defaults.h"
#include "store/settings_keys.h"
#include "support/app_process.h"
#include "support/store_file_query.h"
#include "support/temporary_home.h"

namespace {

QString recordText(int i)
{
    return QStringLiteral("1+=+%1+=+en+=+zh-CHS+=+").arg(i) +
           QStringLiteral("A record long enough to fill pages. 一个句子。").repeated(5);
}

// The store of a started app, in `home`, with a history of 400 records written to it: its path.
QString storeWithHistory(const testsupport::TemporaryHome& home, const QProcessEnvironment& env)
{
    const QString store = QDir(home.dataHome()).filePath("parlance/defaults.sqlite");
    EXPECT_EQ(testsupport::runApp(env).exitCode, 0);
    platform::Defaults defaults(store);
    platform::Dictionary history;
    for (int i = 1; i <= 400; ++i) history.insert(QString::number(i), recordText(i));
    defaults.setDictionary(keys::HistoryID, history);
    defaults.synchronize();
    return store;
}

TEST(DamagedStore, TheAppStartsWithWhatCouldBeReadAndSaysHowMuch)
{
    testsupport::TemporaryHome home;
    const QProcessEnvironment env = testsupport::appEnvironment(home);
    const QString data = QDir(home.dataHome()).filePath("parlance");
    const QString store = storeWithHistory(home, env);
    if (HasFailure()) return;
    // A page of records zeroed, found damaged while the app last ran.
    {
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 at = file.readAll().indexOf(recordText(200).toUtf8()) / 8192 * 8192;
        ASSERT_GT(at, 0);
        file.seek(at);
        file.write(QByteArray(8192, '\0'));
    }
    QFile marker(store + ".check");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();

    const testsupport::AppRun run = testsupport::runApp(env);
    ASSERT_EQ(run.exitCode, 0) << run.output().toStdString();
    const auto said = QRegularExpression(QStringLiteral("Store recovered: (\\d+) of 400 records"))
                          .match(run.output());
    ASSERT_TRUE(said.hasMatch()) << run.output().toStdString();
    const qint64 recovered = said.captured(1).toLongLong();
    EXPECT_GT(recovered, 300);
    EXPECT_LT(recovered, 400);

    EXPECT_EQ(QDir(data)
                  .entryList({"defaults.sqlite.damaged-*"}, QDir::Files)
                  .filter(QRegularExpression("damaged-\\d+$"))
                  .size(),
              1);
    platform::Defaults defaults(store);
    EXPECT_EQ(defaults.dictionaryForKey(keys::HistoryID)->size(), recovered);
    EXPECT_TRUE(defaults.boolForKey(keys::FirstUse));
    // Said once: the next start finds a sound store.
    EXPECT_FALSE(testsupport::runApp(env).output().contains("Store recovered"));
}

// A file whose settings page is lost no longer says how many records it held: the app says how
// many were recovered and that the number held is not known, never "N of N".
TEST(DamagedStore, WithTheCountsLostTheAppSaysTheRecoveredCountAlone)
{
    testsupport::TemporaryHome home;
    const QProcessEnvironment env = testsupport::appEnvironment(home);
    const QString store = storeWithHistory(home, env);
    if (HasFailure()) return;
    for (const char* suffix : {"-wal", "-shm"}) QFile::remove(store + QLatin1String(suffix));
    const QList<qint64> pages = testsupport::pagesOf(store, QStringLiteral("setting"));
    ASSERT_EQ(pages.size(), 1);
    ASSERT_TRUE(testsupport::zeroPage(store, pages.first()));

    const testsupport::AppRun run = testsupport::runApp(env);
    ASSERT_EQ(run.exitCode, 0) << run.output().toStdString();
    EXPECT_TRUE(run.output().contains(QStringLiteral("Store recovered: 400 records")))
        << run.output().toStdString();
    EXPECT_FALSE(
        run.output().contains(QRegularExpression(QStringLiteral("Store recovered: \\d+ of"))))
        << run.output().toStdString();
    platform::Defaults defaults(store);
    EXPECT_EQ(defaults.dictionaryForKey(keys::HistoryID)->size(), 400);
}

}  // namespace
