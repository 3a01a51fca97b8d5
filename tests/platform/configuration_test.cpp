#include "platform/core/configuration.h"
#include "rules/app_config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/temporary_home.h"
#include "support/wait.h"

namespace {

QStringList& consoleLines()
{
    static QStringList lines;
    return lines;
}

// What the console received while `body` ran.
QStringList captureConsole(const std::function<void()>& body)
{
    consoleLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { consoleLines() << text; });
    body();
    qInstallMessageHandler(previous);
    return consoleLines();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(ConfigurationFile, AnUnusableFileIsNamedOnceAndTheDefaultsServe)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        bool needsNonRoot;  // root reads any file, whatever its mode
    };
    const Case cases[] = {
        {"a folder", [](const QString& path) { QDir().mkpath(path); }, false},
        {"not UTF-8",
         [](const QString& path) {
             writeFile(path, "[services]\nBingUrlPort=9\nOwnServerHost=\xff\xfe\xfa\n");
         },
         false},
        {"no permission",
         [](const QString& path) {
             writeFile(path, "[services]\nBingUrlPort=9\n");
             QFile::setPermissions(path, QFileDevice::Permissions());
         },
         true},
        // Opening it would wait for a writer that never comes.
        {"a FIFO",
         [](const QString& path) {
             QDir().mkpath(QFileInfo(path).absolutePath());
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         false},
        // Reading it would never end.
        {"a link to /dev/zero",
         [](const QString& path) {
             QDir().mkpath(QFileInfo(path).absolutePath());
             ASSERT_TRUE(QFile::link("/dev/zero", path));
         },
         false},
        {"larger than the cap",
         [](const QString& path) {
             writeFile(path, "[services]\nBingUrlPort=9\n" + QByteArray(1 << 20, '#'));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        testsupport::TemporaryHome home;
        const QString path = home.file("config/parlance/parlance.conf");
        c.make(path);
        // Read on a thread of its own, so that a read that blocks fails the test rather than
        // hanging it.
        auto config = std::make_shared<std::optional<platform::Configuration>>();
        auto done = std::make_shared<std::atomic_bool>(false);
        const QStringList lines = captureConsole([&] {
            std::thread([config, done, path] {
                config->emplace(app_config::configurationAt(path));
                done->store(true);
            }).detach();
            testsupport::waitUntil([&] { return done->load(); }, 5000);
        });
        ASSERT_TRUE(done->load()) << "reading the file blocked";
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().contains(path)) << lines.first().toStdString();
        // The same file read again (the app and the platform each read it) is not named again.
        EXPECT_TRUE(captureConsole([&] { (void)app_config::configurationAt(path); }).isEmpty());
        EXPECT_EQ((*config)->value("BingUrlPort"), "8599");
        EXPECT_EQ((*config)->value("GoogleHost"), "https://translate.google.com");
        // Reading values says nothing more.
        EXPECT_TRUE(captureConsole([&] { (void)(*config)->value("BaiduHost"); }).isEmpty());
    }
}

// A file within the cap is read whole, and a link to one is followed.
TEST(ConfigurationFile, AFileWithinTheCapIsReadAlsoThroughALink)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    const QString real = home.file("dotfiles/parlance.conf");
    const QByteArray head = "[services]\nBingUrlPort=9001\n";
    writeFile(real, head + QByteArray((1 << 20) - head.size() - 15, '#') + "\nBaiduHost=h:1\n");
    ASSERT_EQ(QFileInfo(real).size(), 1 << 20);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(QFile::link(real, path));
    std::optional<platform::Configuration> config;
    EXPECT_TRUE(
        captureConsole([&] { config.emplace(app_config::configurationAt(path)); }).isEmpty());
    EXPECT_EQ(config->intValue("BingUrlPort", 0), 9001);
    EXPECT_EQ(config->value("BaiduHost"), "h:1");
}

TEST(ConfigurationFile, AGoodFileIsReadInSilence)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    writeFile(path,
              "[services]\nBingUrlPort=9001\nOwnServerHost=服务器.example\n"
              "GoogleHost=translate.google.com\nBaiduHost=127.0.0.1:8080\n"
              "MaxReplyBytes=524288\nRequestTimeoutMs=30000\n");
    std::optional<platform::Configuration> config;
    EXPECT_TRUE(
        captureConsole([&] { config.emplace(app_config::configurationAt(path)); }).isEmpty());
    EXPECT_EQ(config->intValue("BingUrlPort", 0), 9001);
    EXPECT_EQ(config->value("OwnServerHost"), QStringLiteral("服务器.example"));
    EXPECT_EQ(config->intValue("MaxReplyBytes", 0), 32768)
        << "an earlier version's reply cap, which could freeze the window, is today's";
    EXPECT_EQ(config->intValue("RequestTimeoutMs", 0), 30000);
    // An earlier version's plain-http default is today's default; a host of the user's own stays.
    EXPECT_EQ(config->value("GoogleHost"), "https://translate.google.com");
    EXPECT_EQ(config->value("BaiduHost"), "127.0.0.1:8080");
}

// Values are read as text only: one that would decode as a serialized object (whose bytes could
// ask for gigabytes) is left out with a word on the console, and the rest of the file serves.
TEST(ConfigurationFile, ValuesAreReadAsTextOnly)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    writeFile(path,
              "[services]\n"
              "TranscriptionHost=\"127.0.0.1:8080\"\n"
              "TextToSpeechHost=@Variant(\\0\\0\\0\\N10__cxxabivx7d)\n"
              "BaiduSecretKey=@ByteArray(123)\n"
              "SupportMailAddress=@@me@example.com\n"
              "BaiduAppId=\"with \\\"quotes\\\", and a comma\"\n"
              "; a comment=not a key\n"
              "[other]\nBingUrlPort=1\n");
    std::optional<platform::Configuration> config;
    const QStringList lines =
        captureConsole([&] { config.emplace(app_config::configurationAt(path)); });
    EXPECT_EQ(config->value("TranscriptionHost"), "127.0.0.1:8080");
    EXPECT_EQ(config->value("TextToSpeechHost"), "");
    EXPECT_EQ(config->value("BaiduSecretKey"), "");
    EXPECT_EQ(config->value("SupportMailAddress"), "@me@example.com");
    EXPECT_EQ(config->value("BaiduAppId"), "with \"quotes\", and a comma");
    EXPECT_EQ(config->value("BingUrlPort"), "8599");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains("TextToSpeechHost")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains("BaiduSecretKey")) << lines.at(1).toStdString();
}

// The keys live in two places, the app's and the platform's own; the app's file lists both, each
// once with its default, and the platform's reader of the same file leaves its making to the app.
TEST(ConfigurationFile, TheAppsFileListsEveryKeyOnceThePlatformsReaderMakesNone)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    const platform::Configuration platformOnly(path, platform::Configuration::platformKeys(), {},
                                               false);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(platformOnly.value(platform::config::TranscriptionPath), "/v1/audio/transcriptions");

    const platform::Configuration app = app_config::configurationAt(path);
    ASSERT_TRUE(QFile::exists(path));
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("services"));
    const QStringList listed = file.childKeys();
    QSet<QString> names;
    for (const platform::Configuration::Key& key : app_config::keys()) {
        const QString name = QLatin1String(key.name);
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
        names.insert(name);
        EXPECT_EQ(file.value(name).toString(), QString::fromUtf8(key.defaultValue))
            << name.toStdString();
    }
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()), names);
    for (const platform::Configuration::Key& key : platform::Configuration::platformKeys())
        EXPECT_TRUE(names.contains(QLatin1String(key.name))) << key.name;
    EXPECT_EQ(app.value(platform::config::RequestTimeoutMs), 60'000);
    EXPECT_EQ(app.value(app_config::GoogleHost), "https://translate.google.com");
}

// The file the app makes lists the keys it will hold: the folders made for it and the file are
// owner-only under the usual umask, also where the configuration, not the app, makes them.
TEST(ConfigurationFile, TheFileAndTheFoldersMadeForItAreOwnerOnly)
{
    const mode_t previous = ::umask(022);
    testsupport::TemporaryHome home;
    const QString folder = home.file("config/nested/parlance");
    const QString path = QDir(folder).filePath("parlance.conf");
    const platform::Configuration app = app_config::configurationAt(path);
    ::umask(previous);
    const auto modeOf = [](const QString& at) {
        struct stat info {};
        if (::lstat(QFile::encodeName(at).constData(), &info) != 0) return 0u;
        return unsigned(info.st_mode & 0777);
    };
    EXPECT_EQ(modeOf(home.file("config/nested")), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(app.value(app_config::StoreAppId), "482915736");
}

}  // namespace
