#include "platform/configuration.h"

#include <unistd.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/temporary_home.h"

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;
        testsupport::TemporaryHome home;
        const QString path = home.file("config/parlance/parlance.conf");
        c.make(path);
        std::optional<platform::Configuration> config;
        const QStringList lines = captureConsole([&] { config.emplace(path); });
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().contains(path)) << lines.first().toStdString();
        EXPECT_EQ(config->value("BingUrlPort"), "8599");
        EXPECT_EQ(config->value("GoogleHost"), "https://translate.google.com");
        // Reading values says nothing more.
        EXPECT_TRUE(captureConsole([&] { (void)config->value("BaiduHost"); }).isEmpty());
    }
}

TEST(ConfigurationFile, AGoodFileIsReadInSilence)
{
    testsupport::TemporaryHome home;
    const QString path = home.file("config/parlance/parlance.conf");
    writeFile(path,
              "[services]\nBingUrlPort=9001\nOwnServerHost=服务器.example\n"
              "GoogleHost=translate.google.com\nBaiduHost=127.0.0.1:8080\n");
    std::optional<platform::Configuration> config;
    EXPECT_TRUE(captureConsole([&] { config.emplace(path); }).isEmpty());
    EXPECT_EQ(config->intValue("BingUrlPort", 0), 9001);
    EXPECT_EQ(config->value("OwnServerHost"), QStringLiteral("服务器.example"));
    EXPECT_EQ(config->intValue("MaxReplyBytes", 0), 524288);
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
              "StoreAppId=@ByteArray(123)\n"
              "SupportMailAddress=@@me@example.com\n"
              "BaiduAppId=\"with \\\"quotes\\\", and a comma\"\n"
              "; a comment=not a key\n"
              "[other]\nBingUrlPort=1\n");
    std::optional<platform::Configuration> config;
    const QStringList lines = captureConsole([&] { config.emplace(path); });
    EXPECT_EQ(config->value("TranscriptionHost"), "127.0.0.1:8080");
    EXPECT_EQ(config->value("TextToSpeechHost"), "");
    EXPECT_EQ(config->value("StoreAppId"), "");
    EXPECT_EQ(config->value("SupportMailAddress"), "@me@example.com");
    EXPECT_EQ(config->value("BaiduAppId"), "with \"quotes\", and a comma");
    EXPECT_EQ(config->value("BingUrlPort"), "8599");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains("TextToSpeechHost")) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains("StoreAppId")) << lines.at(1).toStdString();
}

}  // namespace
