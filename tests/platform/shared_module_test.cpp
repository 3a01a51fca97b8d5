// Qt Network and Qt Multimedia live in the platform's shared modules, loaded the first time a
// connection, a sound, the microphone or the camera is used; without them each feature fails as
// it would without a network or a device, and the console names the module.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/core/shared_module.h"
#include "platform/media/audio_capture.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_output.h"
#include "platform/media/camera.h"
#include "platform/network/http_exchange.h"
#include "platform/network/url_connection.h"
#include "support/fake_http_server.h"
#include "support/mapped_files.h"
#include "support/scoped_env.h"
#include "support/temporary_home.h"
#include "support/wait.h"

namespace {

using platform::UrlConnection;
using testsupport::CannedReply;

// Set in a process started to run one test alone.
constexpr char kAlone[] = "PARLANCE_TEST_ALONE";

class Outcome final : public platform::UrlConnectionDelegate {
public:
    void didReceiveResponse(UrlConnection*, const platform::UrlResponse& r) override
    {
        status = r.statusCode;
    }
    void didReceiveData(UrlConnection*, const QByteArray& data) override { body += data; }
    void connectionDidFinishLoading(UrlConnection*) override { finished = true; }
    void didFailWithError(UrlConnection*, const QString& e) override { error = e; }
    bool ended() const { return finished || !error.isNull(); }

    int status = 0;
    QByteArray body;
    bool finished = false;
    QString error;
};

platform::HttpRequest get(const QUrl& url)
{
    platform::HttpRequest request;
    request.url = url;
    return request;
}

QStringList consoleLinesOf(const std::function<void()>& action)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    action();
    qInstallMessageHandler(previous);
    return lines;
}

TEST(SharedModules, AModuleThatCannotBeLoadedIsNamedOnTheConsole)
{
    QTemporaryDir folder;
    QFile garbage(QDir(folder.path()).filePath("libparlance_garbage.so"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a shared library");
    garbage.close();
    const struct {
        const char* name;
        QString moduleDir;
        const char* entry;
        bool loads;
        const char* reason;  // in the console line
    } cases[] = {
        {"parlance_network", PARLANCE_TEST_MODULE_DIR, platform::kNetworkModuleEntry, true, ""},
        {"parlance_missing", PARLANCE_TEST_MODULE_DIR, "anything", false, "no such file"},
        {"parlance_garbage", folder.path(), "anything", false, "Cannot load library"},
        {"parlance_network", PARLANCE_TEST_MODULE_DIR, "parlance_no_such_entry", false,
         "it has no parlance_no_such_entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScopedEnv env;
        env.set("PARLANCE_MODULE_DIR", c.moduleDir);
        platform::SharedModule module(QString::fromLatin1(c.name), c.entry);
        void* entry = nullptr;
        const QStringList lines = consoleLinesOf([&] { entry = module.entry(); });
        EXPECT_EQ(entry != nullptr, c.loads);
        // Asked again, the answer stands and nothing more is said.
        EXPECT_EQ(consoleLinesOf([&] { EXPECT_EQ(module.entry(), entry); }), QStringList());
        if (c.loads) {
            EXPECT_EQ(lines, QStringList());
            EXPECT_EQ(QFileInfo(module.loadedFrom()).canonicalFilePath(),
                      QFileInfo(QDir(c.moduleDir).filePath("libparlance_network.so"))
                          .canonicalFilePath());
            continue;
        }
        ASSERT_EQ(lines.size(), 1);
        const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(c.name));
        EXPECT_TRUE(lines[0].contains("The module " + file + " could not be loaded"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.moduleDir)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << lines[0].toStdString();
        EXPECT_TRUE(module.loadedFrom().isEmpty());
    }
}

// A module's code runs with the user's rights: it is loaded only when it and its folder belong to
// the user or root and nobody else can write them, and it is a regular file. Otherwise the
// console names it and the feature goes without it.
TEST(SharedModules, AModuleOthersCouldHavePlantedIsNotLoaded)
{
    const struct {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        bool otherOwner;     // the file belongs to another user (only root can arrange it)
        bool link;           // the module's name is a link to a copy elsewhere
        const char* reason;  // in the console line; empty when it loads
    } cases[] = {
        {"a folder anyone can write", 0777, 0755, false, false, "its folder"},
        {"a folder the group can write", 0770, 0755, false, false, "its folder"},
        {"a file the group can write", 0755, 0775, false, false, "can be written by others"},
        {"a file anyone can write", 0755, 0757, false, false, "can be written by others"},
        {"a file of another user", 0755, 0755, true, false, "belongs to another user"},
        {"a link", 0755, 0755, false, true, "is not a regular file"},
        {"the user's own", 0755, 0755, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) continue;
        QTemporaryDir dir;
        const QString folder = dir.filePath("modules");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath("libparlance_network.so");
        const QString copy = c.link ? dir.filePath("elsewhere.so") : file;
        ASSERT_TRUE(
            QFile::copy(QDir(PARLANCE_TEST_MODULE_DIR).filePath("libparlance_network.so"), copy));
        if (c.link) ASSERT_TRUE(QFile::link(copy, file));
        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        if (c.otherOwner) ASSERT_EQ(::chown(QFile::encodeName(copy).constData(), 65534, 65534), 0);

        testsupport::ScopedEnv env;
        env.set("PARLANCE_MODULE_DIR", folder);
        platform::SharedModule module(QStringLiteral("parlance_network"),
                                      platform::kNetworkModuleEntry);
        void* entry = nullptr;
        const QStringList lines = consoleLinesOf([&] { entry = module.entry(); });
        if (!*c.reason) {
            EXPECT_NE(entry, nullptr);
            EXPECT_EQ(lines, QStringList());
            continue;
        }
        EXPECT_EQ(entry, nullptr);
        EXPECT_TRUE(module.loadedFrom().isEmpty());
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("libparlance_network.so could not be loaded"))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.reason))) << lines[0].toStdString();
    }
}

// The build tree's module folder is searched only by a program of that build: an installed or
// copied program never loads code from where its build once was.
TEST(SharedModules, TheBuildTreeIsSearchedOnlyByItsOwnPrograms)
{
    QTemporaryDir root;
    const QDir at(root.path());
    for (const char* folder : {"build/modules", "build/tests", "build-other/bin", "usr/bin"})
        ASSERT_TRUE(at.mkpath(QLatin1String(folder)));
    const QString built = at.filePath("build/modules");
    const struct {
        const char* name;
        QString given;
        QString program;
        QStringList expected;
    } cases[] = {
        {"a program of the build",
         {},
         at.filePath("build/tests"),
         {at.filePath("build/tests"), at.filePath("build/tests/../lib/parlance"), built}},
        {"an installed program",
         {},
         at.filePath("usr/bin"),
         {at.filePath("usr/bin"), at.filePath("usr/bin/../lib/parlance")}},
        {"a folder whose name starts like the build's",
         {},
         at.filePath("build-other/bin"),
         {at.filePath("build-other/bin"), at.filePath("build-other/bin/../lib/parlance")}},
        {"the variable set",
         at.filePath("usr/bin"),
         at.filePath("build/tests"),
         {at.filePath("usr/bin")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::SharedModule::searchFolders(c.given, c.program, built), c.expected);
    }
    // This test program runs from the build and finds the build's modules.
    testsupport::ScopedEnv env;
    env.unset("PARLANCE_MODULE_DIR");
    EXPECT_TRUE(platform::SharedModule::searchFolders().contains(PARLANCE_TEST_MODULE_DIR));
}

// A module loads once per process and stays: what happens at the first use is seen in a process
// of its own, this program started again to run one test alone (with `moduleDir` as the only
// folder to find modules in, when given). Returns the process's output.
QString runAlone(const char* test, const QString& moduleDir = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!moduleDir.isNull()) env.insert("PARLANCE_MODULE_DIR", moduleDir);
    env.insert(kAlone, "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SharedModulesAlone.%1").arg(QLatin1String(test))});
    EXPECT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
    return output;
}

TEST(SharedModules, TheFirstConnectionAndTheFirstCameraQuestionLoadTheirModules)
{
    if (qEnvironmentVariableIsSet(kAlone)) GTEST_SKIP() << "this is the started process";
    runAlone("FirstUse");
}

TEST(SharedModules, WithoutTheModulesEachFeatureFailsAsWithoutANetworkOrADevice)
{
    if (qEnvironmentVariableIsSet(kAlone)) GTEST_SKIP() << "this is the started process";
    QTemporaryDir empty;
    const QString output = runAlone("WithoutModules", empty.path());
    for (const char* module : {"libparlance_network.so", "libparlance_media.so"})
        EXPECT_TRUE(output.contains(
            QStringLiteral("The module %1 could not be loaded").arg(QLatin1String(module))))
            << output.toStdString();
}

// The tests below run only in a process the tests above start.

TEST(SharedModulesAlone, FirstUse)
{
    if (!qEnvironmentVariableIsSet(kAlone)) GTEST_SKIP() << "runs in a process of its own";
    testsupport::TemporaryHome home;  // no camera stand-in
    testsupport::ScopedEnv env;
    env.unset("PARLANCE_CAMERA_STAND_IN_FOLDER");
    const auto mapped = [](const char* prefix) {
        return !testsupport::mappedStartingWith(testsupport::mappedFileNames(), prefix).isEmpty();
    };
    EXPECT_FALSE(mapped("libparlance_network"));
    EXPECT_FALSE(mapped("libparlance_media"));
    EXPECT_FALSE(mapped("libQt6Multimedia"));

    // The module loads on a worker thread; a connection cancelled meanwhile never goes out, one
    // started meanwhile goes out once it is in.
    testsupport::FakeHttpServer server;
    server.setReply("GET", "/hello", CannedReply::ok("hello from loopback"));
    server.setReply("GET", "/cancelled", CannedReply::ok("never asked for"));
    Outcome cancelled;
    Outcome outcome;
    QPointer<UrlConnection> first = UrlConnection::start(get(server.url("/cancelled")), &cancelled);
    UrlConnection::start(get(server.url("/hello")), &outcome);
    ASSERT_TRUE(first);
    first->cancel();
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.ended(); }));
    EXPECT_TRUE(outcome.finished) << outcome.error.toStdString();
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, "hello from loopback");
    EXPECT_FALSE(cancelled.ended());
    EXPECT_EQ(cancelled.status, 0);
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests().first().path, "/hello");
    EXPECT_TRUE(mapped("libparlance_network"));
    EXPECT_FALSE(mapped("libparlance_media"));
    EXPECT_FALSE(mapped("libQt6Multimedia"));

    // Whatever the answer on this machine, asking for a camera loads the media module.
    platform::CameraController::isCameraAvailable();
    EXPECT_TRUE(mapped("libparlance_media"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
}

// Where no module can be found.
TEST(SharedModulesAlone, WithoutModules)
{
    if (!qEnvironmentVariableIsSet(kAlone)) GTEST_SKIP() << "runs in a process of its own";
    testsupport::TemporaryHome home;  // no camera stand-in, no recording for the microphone
    testsupport::ScopedEnv env;
    env.unset("PARLANCE_CAMERA_STAND_IN_FOLDER");
    env.unset("PARLANCE_SPEECH_INPUT_FILE");

    // A connection fails as one that cannot reach its server; nothing is sent.
    testsupport::FakeHttpServer server;
    server.setReply("GET", "/hello", CannedReply::ok("hello"));
    Outcome outcome;
    UrlConnection::start(get(server.url("/hello")), &outcome);
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.ended(); }));
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.error, "the network module could not be loaded");
    EXPECT_EQ(server.requestCount(), 0);

    // No sound, no microphone, no camera.
    EXPECT_FALSE(platform::AudioOutput::shared().start(platform::AudioFormat{16000, 1}));
    platform::AudioCapture capture;
    QString error;
    EXPECT_FALSE(capture.start({}, &error));
    EXPECT_EQ(error, "No microphone is available.");
    EXPECT_FALSE(platform::CameraController::isCameraAvailable());

    // A compressed clip cannot be decoded; a WAV clip still is.
    platform::AudioClipDecoder decoder;
    QString why;
    int decoded = 0;
    QObject::connect(&decoder, &platform::AudioClipDecoder::failed,
                     [&](const QString& text) { why = text; });
    QObject::connect(&decoder, &platform::AudioClipDecoder::decoded,
                     [&](const platform::PcmAudio&) { ++decoded; });
    decoder.decode(QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10) + QByteArray(400, '\xff'));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !why.isEmpty(); }));
    EXPECT_EQ(why, "the media module could not be loaded");
    decoder.decode(platform::wavFile({QByteArray(3200, '\0'), 16000, 1}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return decoded == 1; }));

    // Nothing of Qt Multimedia came in on the way.
    const QStringList mapped = testsupport::mappedFileNames();
    EXPECT_EQ(testsupport::mappedStartingWith(mapped, "libQt6Multimedia"), QStringList());
    EXPECT_EQ(testsupport::mappedStartingWith(mapped, "libparlance_"), QStringList());
}

}  // namespace
