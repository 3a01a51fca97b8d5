// The speech clients: WAV handling, the transcription protocol, the two recognisers against a
// fake transcription server on 127.0.0.1, and the espeak-ng synthesiser into a recording output.
#include <cmath>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QTest>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include "platform/media/speech_recognizers.h"
#include "platform/media/speech_synthesizer.h"
#include "platform/network/transcription.h"
#include "platform/widgets/modal/listening_panel.h"
#include "support/fake_http_server.h"
#include "support/multipart.h"
#include "support/recording_audio_output.h"
#include "support/scoped_env.h"
#include "support/temporary_home.h"
#include "support/wait.h"

using platform::PcmAudio;
using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

// A tone of `ms` milliseconds: something a recogniser would hear.
PcmAudio tone(int rate, int channels, int ms)
{
    // The brace list fills the samples, the rate and the channel count in that order, with samples
    // left empty until the resize below.
    PcmAudio audio{{}, rate, channels};
    // Frames are whole sample instants across all channels, rounded down, so 100 ms at 22050 Hz
    // gives 2205 frames.
    const int frames = rate * ms / 1000;
    // Each frame holds one 16-bit sample per channel, two bytes each; 2205 stereo frames need 8820
    // bytes.
    audio.samples.resize(qsizetype(frames) * channels * 2);
    // The byte buffer is written in place as interleaved 16-bit samples, so frame i, channel c
    // sits at index i * channels + c.
    auto* s = reinterpret_cast<qint16*>(audio.samples.data());
    // Every channel of a frame gets the same value: a 440 Hz sine at amplitude 8000, well inside
    // the 16-bit range.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    return audio;
}

// wavFile and readWav are checked as a pair: what one writes the other must read back unchanged,
// and any input that is not 16-bit PCM must fail with a reason.
TEST(WavFile, RoundTripsAndRefusesWhatIsNotSixteenBitPcm)
{
    // Stereo at an odd rate checks that the rate and channel count survive the header, not only
    // the samples.
    const PcmAudio audio = tone(22050, 2, 100);
    PcmAudio back;
    QString error;
    // readWav returns false on failure and puts the reason in the string it is given.
    ASSERT_TRUE(platform::readWav(platform::wavFile(audio), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.sampleRate, 22050);
    EXPECT_EQ(back.channels, 2);
    // The samples must match byte for byte; the header adds nothing to them and takes nothing
    // away.
    EXPECT_EQ(back.samples, audio.samples);

    QByteArray eightBit = platform::wavFile(audio);
    // In the canonical 44-byte WAV header the bits-per-sample field is at offset 34, so this one
    // byte turns a valid file into an 8-bit one.
    eightBit[34] = 8;  // bits per sample
    // Keeping 36 bytes leaves the 12-byte RIFF header and the 24-byte fmt chunk but drops the
    // 8-byte data chunk header and all samples.
    QByteArray noData = platform::wavFile(audio).left(44 - 8);
    // Each bad input is named so a failing case can be picked out of the output.
    const struct {
        const char* name;
        QByteArray file;
    } bad[] = {
        {"empty", {}},
        {"not RIFF", "ID3\x03 this is an mp3 clip"},
        {"8-bit", eightBit},
        {"no data chunk", noData},
    };
    // Every bad file must be refused and must also come with a non-empty reason.
    for (const auto& c : bad) {
        PcmAudio out;
        QString why;
        EXPECT_FALSE(platform::readWav(c.file, &out, &why)) << c.name;
        EXPECT_FALSE(why.isEmpty()) << c.name;
    }
}

// Whatever the source rate and channel count, toSpeechFormat must give 16 kHz mono of the same
// duration.
TEST(WavFile, SpeechFormatIsSixteenKilohertzMonoOfTheSameLength)
{
    const struct {
        int rate;
        int channels;
    } cases[] = {{22050, 1}, {44100, 2}, {8000, 1}, {16000, 2}, {16000, 1}};
    for (const auto& c : cases) {
        const PcmAudio out = platform::toSpeechFormat(tone(c.rate, c.channels, 500));
        EXPECT_EQ(out.sampleRate, 16000) << c.rate;
        EXPECT_EQ(out.channels, 1) << c.rate;
        // 500 ms at 16 kHz is 8000 frames; one frame either way is allowed for rounding in
        // resampling.
        EXPECT_NEAR(out.frameCount(), 8000, 1) << c.rate << " Hz, " << c.channels << " channels";
    }
    // An empty input gives an empty output, even though its rate and channels differ from the
    // speech format.
    EXPECT_TRUE(platform::toSpeechFormat(PcmAudio{{}, 44100, 2}).isEmpty());
}

// The request is built without being sent, so its method, headers and multipart body can be
// checked directly.
TEST(TranscriptionProtocol, RequestIsAMultipartPostOfTheFileWithModelAndLanguage)
{
    platform::TranscriptionEndpoint endpoint;
    endpoint.url = QUrl(QStringLiteral("http://127.0.0.1:9/v1/audio/transcriptions"));
    endpoint.apiKey = QStringLiteral("sk-secret");
    endpoint.model = QStringLiteral("whisper-1");
    const QByteArray wav = platform::wavFile(tone(16000, 1, 50));
    const platform::HttpRequest request =
        platform::buildTranscriptionRequest(endpoint, QStringLiteral("fr"), wav, "b0undary");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, endpoint.url);
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=b0undary");
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-secret");
    // multipartFields splits the body by the boundary named in Content-Type and maps each field
    // name to its content.
    const auto fields = testsupport::multipartFields(request.header("Content-Type"), request.body);
    EXPECT_EQ(fields.value("model"), "whisper-1");
    EXPECT_EQ(fields.value("language"), "fr");
    EXPECT_EQ(fields.value("file"), wav);
    // The file part carries a file name, as a form upload does, not only the field name.
    EXPECT_TRUE(request.body.contains("filename=\"audio.wav\""));

    // With no key the Authorization header is absent altogether, a null value rather than an empty
    // one.
    endpoint.apiKey.clear();
    EXPECT_TRUE(platform::buildTranscriptionRequest(endpoint, "fr", wav, "b")
                    .header("Authorization")
                    .isNull());
}

// The key goes as a bearer header: only over https, or to this machine.
TEST(TranscriptionProtocol, TheKeyGoesOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* url;
        bool keyGoes;
    } cases[] = {
        {"http://api.example.com:8080/v1", false},
        {"http://192.0.2.7/v1", false},
        {"http://10.0.0.1:9000/v1", false},
        {"https://api.example.com/v1", true},
        {"http://127.0.0.1:9/v1", true},
        {"http://127.1.2.3:9/v1", true},
        {"http://[::1]:9/v1", true},
        {"http://[::ffff:127.0.0.1]:9/v1", true},
        {"http://[::ffff:192.0.2.7]:9/v1", false},
        {"http://[::2]:9/v1", false},
        {"http://127.0.0.1.example.com/v1", false},
        {"http://localhost:9/v1", true},
    };
    // Ten milliseconds is enough; only the headers and whether the key appears matter here.
    const QByteArray wav = platform::wavFile(tone(16000, 1, 10));
    for (const auto& c : cases) {
        platform::TranscriptionEndpoint endpoint;
        endpoint.url = QUrl(QLatin1String(c.url));
        endpoint.apiKey = QStringLiteral("sk-secret");
        // The rule is checked both through keyMayGo and through the request it shapes.
        EXPECT_EQ(endpoint.keyMayGo(), c.keyGoes) << c.url;
        const platform::HttpRequest request =
            platform::buildTranscriptionRequest(endpoint, "fr", wav, "b");
        // The header is present exactly when the key may go, and absent otherwise.
        EXPECT_EQ(request.header("Authorization").isNull(), !c.keyGoes) << c.url;
        // The key must never leak into the body, whether or not the header is sent.
        EXPECT_FALSE(request.body.contains("sk-secret")) << c.url;
        endpoint.apiKey.clear();
        // An empty key has nothing to protect, so it may go anywhere.
        EXPECT_TRUE(endpoint.keyMayGo()) << c.url;
    }
}

// readTranscriptionReply accepts only a JSON object with a string text field; an empty text is
// still a success.
TEST(TranscriptionProtocol, RepliesGiveTheirTextOrAPlainError)
{
    const struct {
        const char* body;
        bool ok;
        const char* text;  // the text, or a piece of the error
    } cases[] = {
        {R"({"text":"Good morning"})", true, "Good morning"},
        {R"({"text":"早上好, world","language":"zh"})", true, "早上好, world"},
        {R"({"text":""})", true, ""},
        {R"({"error":{"message":"Invalid file format"}})", false, "Invalid file format"},
        {R"({"text":42})", false, "no text"},
        {R"(["text"])", false, "could not be read"},
        {"<html>Bad gateway</html>", false, "could not be read"},
        {"", false, "could not be read"},
    };
    for (const auto& c : cases) {
        QString text;
        QString error;
        // The return value alone says which of text or error is meaningful.
        EXPECT_EQ(platform::readTranscriptionReply(QByteArray(c.body), &text, &error), c.ok)
            << c.body;
        if (c.ok)
            EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.body;
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.text)))
                << c.body << " -> " << error.toStdString();
    }
}

// The endpoint is read from two environment variables; a host without a scheme gets http, and a
// bad host leaves no recogniser set up.
TEST(TranscriptionProtocol, EndpointComesFromTheConfiguredHostAndPath)
{
    testsupport::TemporaryHome home;
    const struct {
        const char* host;
        const char* path;
        // An empty host, a host carrying a path or query, and a host with a space all give no
        // endpoint.
        const char* url;  // empty: no recogniser set up
    } cases[] = {
        {"", "/v1/audio/transcriptions", ""},
        {"127.0.0.1:8080", "/v1/audio/transcriptions",
         "http://127.0.0.1:8080/v1/audio/transcriptions"},
        {"https://api.example.com", "/v1/audio/transcriptions",
         "https://api.example.com/v1/audio/transcriptions"},
        {"http://localhost:9000/", "inference", "http://localhost:9000/inference"},
        {"example.com/evil?x=1", "/v1", ""},
        {"exa mple.com", "/v1", ""},
    };
    for (const auto& c : cases) {
        // Each case gets its own ScopedEnv so one case's variables cannot leak into the next.
        testsupport::ScopedEnv env;
        env.set("PARLANCE_TRANSCRIPTION_HOST", QString::fromUtf8(c.host));
        env.set("PARLANCE_TRANSCRIPTION_PATH", QString::fromUtf8(c.path));
        const auto endpoint = platform::TranscriptionEndpoint::configured();
        // A non-empty expected URL, its first character not zero, means the endpoint must count as
        // set.
        EXPECT_EQ(endpoint.isSet(), *c.url != 0) << c.host;
        if (*c.url) {
            EXPECT_EQ(endpoint.url.toString(), QString::fromUtf8(c.url)) << c.host;
        }
    }
}

// The fixture implements both delegate interfaces, so RecognizerDialog and SpeechRecognizer report
// into the same lists and counter.
class RecognizerTest : public ::testing::Test,
                       public platform::RecognizerDialogDelegate,
                       public platform::SpeechRecognizerDelegate {
protected:
    // Each test starts with a 400 ms mono recording at 22050 Hz and a fake server that answers
    // with "bonjour".
    void SetUp() override
    {
        // The folder has to exist before the recording can be written into it.
        QDir().mkpath(home.file(QStringLiteral("rec")));
        recording = home.file(QStringLiteral("rec/phrase.wav"));
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::wavFile(tone(22050, 1, 400)));
        file.close();
        // The recognisers find the fake server only through this variable, so it must be set
        // before any dialog starts.
        env.set("PARLANCE_TRANSCRIPTION_HOST", server.hostAndPort());
        env.set("PARLANCE_TRANSCRIPTION_PATH", QStringLiteral("/v1/audio/transcriptions"));
        env.set("PARLANCE_TRANSCRIPTION_API_KEY", QStringLiteral("sk-test"));
        // This file is read in place of a microphone, so a dictation ends as soon as the file has
        // been read.
        env.set("PARLANCE_SPEECH_INPUT_FILE", recording);
        // This default reply can be replaced by a test; setReply for the same method and path
        // takes the place of the earlier reply.
        server.setReply(
            "POST", "/v1/audio/transcriptions",
            CannedReply::ok(R"({"text":"bonjour"})", {{"Content-Type", "application/json"}}));
    }
    // Tapping each visible panel's button closes any card a test left open, so none outlive the
    // test.
    void TearDown() override
    {
        for (platform::ListeningPanel* panel : platform::ListeningPanel::visiblePanels())
            panel->tapButton();
    }

    // Every callback raises calls, which the tests wait on to know that a dictation has ended one
    // way or the other.
    void onResults(const QList<QVariantMap>& r, bool isLast) override
    {
        results.append(r);
        last = isLast;
        ++calls;
    }
    void onError(const platform::SpeechError& error) override
    {
        errors.append(error.errorCode);
        ++calls;
    }
    void didFinishRecognition(platform::SpeechRecognizer*,
                              const platform::RecognitionResult& r) override
    {
        texts.append(r.recognitionText);
        ++calls;
    }
    void didFailRecognition(platform::SpeechRecognizer*, const platform::SpeechError& e) override
    {
        errors.append(e.errorCode);
        ++calls;
    }

    // home is declared first, so the recording folder exists before the server and environment
    // that point at it.
    testsupport::TemporaryHome home;
    FakeHttpServer server;
    testsupport::ScopedEnv env;
    QString recording;
    QList<QVariantMap> results;
    QStringList texts;
    QList<int> errors;
    bool last = false;
    int calls = 0;
};

// A full dictation: the dialog reads the file, writes the recording, sends it, and reports the
// text as the key of a result map.
TEST_F(RecognizerTest, DialogRecordsSendsAndReportsTheTextAsAKey)
{
    QWidget host;
    // The host widget has a phone-sized window, and the dialog is anchored at its centre: half of
    // 375 by 667.
    host.resize(375, 667);
    platform::RecognizerDialog dialog(QPointF(187.5, 333.5), &host);
    dialog.setDelegate(this);
    dialog.setParameter(QStringLiteral("en_us"), QStringLiteral("language"));
    ASSERT_TRUE(dialog.start());
    // The recording file is written while the dialog listens.
    EXPECT_TRUE(QFile::exists(platform::RecognizerDialog::recordingPath()));
    // 12800 bytes is 400 ms of 16 kHz mono at two bytes per sample: 16000 × 2 × 400 / 1000.
    EXPECT_EQ(QFileInfo(platform::RecognizerDialog::recordingPath()).size(),
              16000 * 2 * 400 / 1000);
    ASSERT_TRUE(dialog.panel());
    EXPECT_EQ(dialog.panel()->title(), "Listening");
    EXPECT_EQ(dialog.panel()->buttonTitle(), "Done");
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    ASSERT_EQ(results.size(), 1);
    // The recognised text is the key of the single result map, not its value.
    EXPECT_EQ(results.first().keys(), QStringList{"bonjour"});
    EXPECT_TRUE(last);
    EXPECT_FALSE(dialog.panel());  // the dialog closes with its result

    const testsupport::RecordedRequest request = server.lastRequest();
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
    const auto fields = testsupport::multipartFields(request.header("Content-Type"), request.body);
    // The dialog's "en_us" language parameter goes out as just the language part, "en".
    EXPECT_EQ(fields.value("language"), "en");
    PcmAudio sent;
    ASSERT_TRUE(platform::readWav(fields.value("file"), &sent, nullptr));
    EXPECT_EQ(sent.sampleRate, 16000);
    EXPECT_EQ(sent.channels, 1);
    // 400 ms of input at 22050 Hz arrives converted to 16 kHz: 0.4 × 16000 = 6400 frames.
    EXPECT_NEAR(sent.frameCount(), 6400, 1);
}

// A delegate may call start() from inside onResults; the dialog must be ready for a new dictation
// by then.
TEST_F(RecognizerTest, ADelegateMayStartTheNextDictationFromItsCallback)
{
    struct Again : platform::RecognizerDialogDelegate {
        platform::RecognizerDialog* dialog = nullptr;
        QStringList heard;
        void onResults(const QList<QVariantMap>& r, bool) override
        {
            heard.append(r.isEmpty() ? QString() : r.first().firstKey());
            // Restarting stops after the third result, so exactly three dictations run back to
            // back.
            if (heard.size() < 3) dialog->start();
        }
        void onError(const platform::SpeechError&) override { heard.append("error"); }
    } again;
    platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
    again.dialog = &dialog;
    dialog.setDelegate(&again);
    ASSERT_TRUE(dialog.start());
    ASSERT_TRUE(waitUntil([&] { return again.heard.size() == 3; }));
    EXPECT_EQ(again.heard, (QStringList{"bonjour", "bonjour", "bonjour"}));
    // After the last callback started nothing, the dialog must not still be listening.
    EXPECT_FALSE(dialog.isListening());
}

// Each server failure must reach the delegate as kFailed and leave a card that says why, with a
// Close button.
TEST_F(RecognizerTest, DialogFailuresReachTheDelegateAndShowInTheDialog)
{
    const struct {
        const char* name;
        CannedReply reply;
        const char* shown;
    } cases[] = {
        {"server error", CannedReply::withStatus(500, R"({"error":{"message":"boom"}})"),
         "status 500"},
        {"malformed reply", CannedReply::ok("<html>oops</html>"), "could not be read"},
        {"reply without text", CannedReply::ok(R"({"segments":[]})"), "no text"},
        {"connection closed", CannedReply::closeWithoutAnswer(), "could not be reached"},
    };
    for (const auto& c : cases) {
        server.setReply("POST", "/v1/audio/transcriptions", c.reply);
        errors.clear();
        // Counters are reset per case; results is not cleared, since no case may ever add a
        // result.
        calls = 0;
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        dialog.setParameter(QStringLiteral("zh_cn"), QStringLiteral("language"));
        ASSERT_TRUE(dialog.start()) << c.name;
        ASSERT_TRUE(waitUntil([&] { return calls > 0; })) << c.name;
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kFailed}) << c.name;
        EXPECT_TRUE(results.isEmpty()) << c.name;
        ASSERT_TRUE(dialog.panel()) << c.name;
        EXPECT_TRUE(dialog.panel()->message().contains(QLatin1String(c.shown)))
            << c.name << ": " << dialog.panel()->message().toStdString();
        EXPECT_EQ(dialog.panel()->title(), "Not recognised");
        EXPECT_EQ(dialog.panel()->buttonTitle(), "Close");
        // Tapping Close must take the card down at once.
        dialog.panel()->tapButton();
        EXPECT_FALSE(dialog.panel()) << c.name;
    }
}

// A recording given in place of the microphone is taken only at the rates, channels and length
// of a dictation; anything else is refused with the reason, before anything is written or sent.
TEST_F(RecognizerTest, RecordingsOutsideADictationsRangeAreRefused)
{
    // Silence of the given frame count: frames × channels × 2 zero bytes.
    const auto silence = [](int rate, int channels, qint64 frames) {
        return PcmAudio{QByteArray(frames * channels * 2, '\0'), rate, channels};
    };
    const struct {
        const char* name;
        PcmAudio audio;
        const char* reason;  // empty: taken
    } cases[] = {
        {"1 Hz", silence(1, 1, 400), "1 Hz"},
        {"8 Hz", silence(8, 1, 8 * 30), "8 Hz"},
        {"7999 Hz", silence(7999, 1, 7999), "7999 Hz"},
        {"400 kHz", silence(400000, 1, 4000), "400000 Hz"},
        {"nine channels", silence(16000, 9, 1600), "9 channels"},
        {"61 seconds", silence(8000, 1, 8000 * 61), "60 seconds"},
        {"8 kHz, one minute", silence(8000, 1, 8000 * 60), ""},
        {"192 kHz stereo", silence(192000, 2, 19200), ""},
    };
    const QString path = platform::RecognizerDialog::recordingPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recording is removed first, so its absence afterwards shows that a refused case
        // wrote nothing.
        QFile::remove(path);
        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::wavFile(c.audio));
        file.close();
        errors.clear();
        results.clear();
        calls = 0;
        // The count is taken per case, so a refused case must leave it unchanged and an accepted
        // one must add exactly one.
        const int requests = server.requestCount();
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        // The return value is not checked, because a refused start reports through the delegate
        // and the card.
        dialog.start();
        if (*c.reason) {
            EXPECT_EQ(errors, QList<int>{platform::recognition_error::kNoInput});
            ASSERT_TRUE(dialog.panel());
            EXPECT_TRUE(dialog.panel()->message().contains(QLatin1String(c.reason)))
                << dialog.panel()->message().toStdString();
            EXPECT_EQ(server.requestCount(), requests);
            EXPECT_FALSE(QFile::exists(path));
        } else {
            ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
            EXPECT_EQ(results.size(), 1);
            EXPECT_EQ(server.requestCount(), requests + 1);
            // Whatever the input rate and length, the recording written is 16 kHz mono at two
            // bytes per sample and no longer than the dictation limit.
            EXPECT_LE(QFileInfo(path).size(), 16000 * 2 * platform::kMaxDictationSeconds);
        }
    }
}

// Under the usual umask a voice recording is still readable by its owner alone.
TEST_F(RecognizerTest, TheRecordingIsOwnerOnly)
{
    // Umask 022 alone would give a new file mode 0644; the recording must still come out 0600.
    const mode_t previous = ::umask(022);
    const QString path = platform::RecognizerDialog::recordingPath();
    // The second pass leaves an older recording at mode 0644, which must be tightened too, not
    // only new files.
    for (bool existedOpen : {false, true}) {
        SCOPED_TRACE(existedOpen);
        QFile::remove(path);
        if (existedOpen) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_TRUE(
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        calls = 0;
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        ASSERT_TRUE(dialog.start());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The dictation is allowed to finish before the next pass removes the file and starts
        // again.
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    }
    ::umask(previous);
}

// A link at the recording's name is never written through, nor followed to make a file: the
// dictation does not record, and what the link names stays as it was.
TEST_F(RecognizerTest, ALinkAtTheRecordingsNameIsNeverWrittenThrough)
{
    // Two cases: a link to an existing outside file, and a dangling link to a file that does not
    // exist.
    const QString path = platform::RecognizerDialog::recordingPath();
    const QString outside = home.file(QStringLiteral("outside.txt"));
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling);
        QFile::remove(path);
        QFile::remove(outside);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!dangling) {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a recording");
        }
        // The link stands exactly where the dialog would write its recording.
        ASSERT_TRUE(QFile::link(outside, path));
        calls = 0;
        errors.clear();
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        dialog.start();
        // Even a refused start ends in a callback, so waiting on calls does not hang.
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        EXPECT_FALSE(errors.isEmpty());
        // The link itself must stay a link, neither replaced by a file nor removed.
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        if (dangling) {
            EXPECT_FALSE(QFileInfo::exists(outside));
        } else {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("not a recording"));
        }
        // The error card stays up until closed, so it is taken down before the next pass.
        for (platform::ListeningPanel* panel : platform::ListeningPanel::visiblePanels())
            panel->tapButton();
    }
    // The link is removed so later tests do not find it at the recording's path.
    QFile::remove(path);
}

// Escape on the listening card cancels a dictation under way, and closes a card that shows why
// a dictation could not start.
TEST_F(RecognizerTest, EscapeCancelsTheDictationOrClosesTheCard)
{
    // The same host serves both cases: one card during a dictation and one that reports a failed
    // start.
    QWidget host;
    host.resize(375, 667);
    {
        platform::RecognizerDialog dialog(QPointF(187.5, 333.5), &host);
        dialog.setDelegate(this);
        ASSERT_TRUE(dialog.start());
        ASSERT_TRUE(dialog.panel());
        // Escape is sent to the card's button, where keyboard focus would be.
        QTest::keyClick(dialog.panel()->button(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.panel());
        // Cancelling reports kCancelled once and gives no result.
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kCancelled});
        EXPECT_TRUE(results.isEmpty());
    }
    errors.clear();
    {
        // Clearing the host inside this scope leaves no recogniser, so the card opens only to
        // explain why.
        testsupport::ScopedEnv none;
        none.set("PARLANCE_TRANSCRIPTION_HOST", QString());
        platform::RecognizerDialog dialog(QPointF(187.5, 333.5), &host);
        dialog.setDelegate(this);
        dialog.start();
        ASSERT_TRUE(dialog.panel());
        EXPECT_EQ(dialog.panel()->buttonTitle(), "Close");
        QTest::keyClick(dialog.panel()->button(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.panel());
        // errors was cleared above, so this is the only report from the failed start; Escape adds
        // no second one.
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kNoRecogniser});
    }
}

TEST_F(RecognizerTest, TheRecognisingCardCanBeCancelledAtAnyMoment)
{
    // The request is left pending for ever, so the card stays in its recognising state until it is
    // cancelled.
    server.setReply("POST", "/v1/audio/transcriptions", CannedReply::neverAnswer());
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second recogniser" : "dialog");
        errors.clear();
        calls = 0;
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        // other is built in both passes but started only in the second, so the two passes differ
        // only in which client is cancelled.
        platform::SpeechRecognizer other;
        dialog.setDelegate(this);
        other.setDelegate(this);
        QString error;
        // The ternary picks which client starts: SpeechRecognizer with a 10-second timeout, or the
        // dialog.
        ASSERT_TRUE(second ? other.listenAndRecognizeWithTimeout(10.0, &error) : dialog.start());
        platform::ListeningPanel* panel = second ? other.panel() : dialog.panel();
        ASSERT_TRUE(panel);
        // The recording from the file has ended at once: the card recognises, says so, shows
        // no level, and its button abandons the request.
        ASSERT_TRUE(server.waitForRequests(second ? 2 : 1));
        EXPECT_EQ(panel->title(), "Recognising");
        EXPECT_EQ(panel->message(), "Recognising…");
        EXPECT_EQ(panel->levelPercent(), 0);
        EXPECT_EQ(panel->buttonTitle(), "Cancel");
        ASSERT_TRUE(panel->button() && panel->button()->isEnabled());
        // Only the dialog keeps a recording file while it waits; SpeechRecognizer writes none.
        EXPECT_EQ(QFile::exists(platform::RecognizerDialog::recordingPath()), !second);
        panel->tapButton();
        EXPECT_TRUE(platform::ListeningPanel::visiblePanels().isEmpty());
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kCancelled});
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(texts.isEmpty());
        EXPECT_FALSE(QFile::exists(platform::RecognizerDialog::recordingPath()));
        EXPECT_FALSE(second ? other.isListening() : dialog.isListening());
        // settle and deliverPosted flush anything still on its way, so a late reply or error after
        // the cancel would show up in calls.
        ASSERT_TRUE(server.settle());
        testsupport::deliverPosted();
        EXPECT_EQ(calls, 1);  // nothing follows the cancellation
    }
}

// The recogniser's own deadline must end the wait even when the general request deadline is much
// longer.
TEST_F(RecognizerTest, RecognitionEndsAtItsOwnTimeOutNotTheRequestsOne)
{
    // The translation requests' deadline is far away; the recogniser's own is not.
    env.set("PARLANCE_REQUEST_TIMEOUT_MS", QStringLiteral("600000"));
    server.setReply("POST", "/v1/audio/transcriptions", CannedReply::neverAnswer());
    platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
    dialog.setDelegate(this);
    dialog.setRecognitionTimeoutMs(100);
    ASSERT_TRUE(dialog.start());
    // Only the recogniser's 100 ms timeout can end this wait within the waitUntil limit.
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    EXPECT_EQ(errors, QList<int>{platform::recognition_error::kFailed});
    ASSERT_TRUE(dialog.panel());
    EXPECT_TRUE(dialog.panel()->message().contains("timed out"))
        << dialog.panel()->message().toStdString();
    EXPECT_EQ(dialog.panel()->title(), "Not recognised");
}

// Three ways to fail before anything is sent: no host, a key that may not go, and a missing input
// file.
TEST_F(RecognizerTest, WithoutAnEndpointOrInputTheClientsSayWhy)
{
    {
        testsupport::ScopedEnv none;
        none.set("PARLANCE_TRANSCRIPTION_HOST", QString());
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        dialog.start();
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kNoRecogniser});
        ASSERT_TRUE(dialog.panel());
        EXPECT_TRUE(dialog.panel()->message().contains("No speech recogniser is set up"));
        // The message names the setting to change, TranscriptionHost.
        EXPECT_TRUE(dialog.panel()->message().contains("TranscriptionHost"));
        EXPECT_FALSE(QFile::exists(platform::RecognizerDialog::recordingPath()));

        platform::SpeechRecognizer second;
        second.setDelegate(this);
        second.setLocale(QStringLiteral("fr-FR"));
        QString error;
        // SpeechRecognizer refuses at once, returns the reason through the string, and shows that
        // same reason on its card.
        EXPECT_FALSE(second.listenAndRecognizeWithTimeout(10.0, &error));
        EXPECT_TRUE(error.contains("TranscriptionHost"));
        ASSERT_TRUE(second.panel());
        EXPECT_EQ(second.panel()->message(), error);
    }
    errors.clear();
    {
        // A key that would cross the network in the clear: nothing is recorded or sent.
        testsupport::ScopedEnv clear;
        // A plain-http host that is not loopback, with the key set in SetUp, counts as no
        // recogniser; the message names the key setting but never the key itself.
        clear.set("PARLANCE_TRANSCRIPTION_HOST", QStringLiteral("192.0.2.7:8080"));
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        dialog.start();
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kNoRecogniser});
        ASSERT_TRUE(dialog.panel());
        EXPECT_TRUE(dialog.panel()->message().contains("TranscriptionApiKey"));
        EXPECT_FALSE(dialog.panel()->message().contains("sk-test"));
        EXPECT_FALSE(QFile::exists(platform::RecognizerDialog::recordingPath()));
    }
    errors.clear();
    {
        testsupport::ScopedEnv missing;
        // A missing input file is kNoInput, and the message names the file that could not be read.
        missing.set("PARLANCE_SPEECH_INPUT_FILE", home.file(QStringLiteral("rec/none.wav")));
        platform::RecognizerDialog dialog(QPointF(100, 100), nullptr);
        dialog.setDelegate(this);
        dialog.start();
        EXPECT_EQ(errors, QList<int>{platform::recognition_error::kNoInput});
        EXPECT_TRUE(dialog.panel()->message().contains("none.wav"));
    }
    // None of the three cases reached the server.
    EXPECT_EQ(server.requestCount(), 0);
}

// SpeechRecognizer sends only the language part of its locale, reports each dictation once, and
// writes no recording.
TEST_F(RecognizerTest, SecondRecognizerSendsItsLocalesLanguageAndReportsOnce)
{
    platform::SpeechRecognizer second;
    second.setDelegate(this);
    second.setFreeFormType(3);
    // "pt-PT" goes out as "pt".
    second.setLocale(QStringLiteral("pt-PT"));
    QString error;
    ASSERT_TRUE(second.listenAndRecognizeWithTimeout(10.0, &error)) << error.toStdString();
    // lastTimeout returns the timeout given to the latest listenAndRecognizeWithTimeout call.
    EXPECT_EQ(second.lastTimeout(), 10.0);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    EXPECT_EQ(texts, QStringList{"bonjour"});
    const auto fields = testsupport::multipartFields(server.lastRequest().header("Content-Type"),
                                                     server.lastRequest().body);
    EXPECT_EQ(fields.value("language"), "pt");
    // It writes no recording file.
    EXPECT_FALSE(QFile::exists(platform::RecognizerDialog::recordingPath()));

    // A 503 reply still lets the call start, and it then fails through the delegate with kFailed.
    server.setReply("POST", "/v1/audio/transcriptions", CannedReply::withStatus(503));
    ASSERT_TRUE(second.listenAndRecognizeWithTimeout(10.0, &error));
    ASSERT_TRUE(waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(errors, QList<int>{platform::recognition_error::kFailed});
}

// The synthesiser is one shared instance, so each test sets itself as the delegate and TearDown
// stops speech and clears the delegate before the fixture is destroyed.
class SynthesizerTest : public ::testing::Test, public platform::SpeechSynthesizerDelegate {
protected:
    void SetUp() override { synth().setDelegate(this); }
    void TearDown() override
    {
        synth().stopSpeaking();
        synth().setDelegate(nullptr);
    }
    static platform::SpeechSynthesizer& synth()
    {
        return platform::SpeechSynthesizer::sharedInstance();
    }

    void onSpeakBegin() override { ++begins; }
    // The completion code is 0 on success and a speech_error code otherwise.
    void onCompleted(const platform::SpeechError& error) override { codes.append(error.errorCode); }

    // The recording output records the format, samples and finished flag that the tests check, and
    // its available flag is switched off to test a missing device.
    testsupport::RecordingAudioOutput output;
    int begins = 0;
    QList<int> codes;
};

// Each language, an unknown tag such as "tlh", and no language at all must still speak into the
// output and complete with 0.
TEST_F(SynthesizerTest, SpeaksEachLanguageIntoTheAudioOutput)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"en", "The train to Shanghai leaves at nine."},
        {"zh-CHS", "今天天气很好，我们去公园散步吧。"},
        {"yue", "你好，早晨。"},
        {"fr", "Bonjour, comment allez-vous ?"},
        {"tlh", "nuqneH"},
        {"", "我们明天 meet at the station."},
    };
    for (const auto& c : cases) {
        codes.clear();
        begins = 0;
        synth().startSpeaking(QString::fromUtf8(c.text), QLatin1String(c.language));
        EXPECT_TRUE(synth().isSpeaking());
        // Ten seconds covers a whole utterance being synthesised and played.
        ASSERT_TRUE(waitUntil([&] { return !codes.isEmpty(); }, 10000)) << c.language;
        EXPECT_EQ(codes, QList<int>{0}) << c.language;
        // Exactly one onSpeakBegin per request.
        EXPECT_EQ(begins, 1) << c.language;
        EXPECT_EQ(output.format.channels, 1);
        EXPECT_GT(output.format.sampleRate, 8000);
        // At least a quarter of a second of sound.
        EXPECT_GT(output.samples.size(), output.format.sampleRate / 2) << c.language;
        EXPECT_TRUE(output.finished) << c.language;
    }
}

// A new request interrupts the one under way, and each request gets its own completion.
TEST_F(SynthesizerTest, NewRequestsInterruptAndMissingDevicesReportAnError)
{
    synth().startSpeaking(QStringLiteral("A long sentence that will not be finished, because "
                                         "another one comes straight after it."),
                          QStringLiteral("en"));
    synth().startSpeaking(QStringLiteral("Second."), QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return codes.size() == 2; }, 10000));
    // The first request ends with kInterrupted, then the second completes normally.
    EXPECT_EQ(codes, (QList<int>{platform::speech_error::kInterrupted, 0}));

    codes.clear();
    // With no device available, speaking must fail with kNoAudioOutput rather than silently
    // succeed.
    output.available = false;
    // The list is static because a message handler is a plain function pointer, so the lambda
    // cannot capture it.
    static QStringList console;
    console.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { console << text; });
    synth().startSpeaking(QStringLiteral("Nobody hears this."), QStringLiteral("en"));
    const bool completed = waitUntil([&] { return !codes.isEmpty(); }, 10000);
    // The previous handler is put back before any assertion, so a failure cannot leave console
    // output captured.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(completed);
    EXPECT_EQ(codes, QList<int>{platform::speech_error::kNoAudioOutput});
    // Nothing shows on screen, so one console line names what is missing.
    EXPECT_EQ(console.filter(QStringLiteral("No audio output device")).size(), 1)
        << console.join('\n').toStdString();
    // Exactly one completion per request: a later request's completion comes after anything the
    // first one still had on its way.
    synth().startSpeaking(QStringLiteral("Nor this."), QStringLiteral("en"));
    // After waiting for the second completion, posted events are flushed so a duplicate completion
    // from either request would appear in codes.
    ASSERT_TRUE(waitUntil([&] { return codes.size() >= 2; }, 10000));
    testsupport::deliverPosted();
    EXPECT_EQ(codes, (QList<int>{platform::speech_error::kNoAudioOutput,
                                 platform::speech_error::kNoAudioOutput}));
}

TEST_F(SynthesizerTest, ParametersAndTheLatestDelegate)
{
    // setParameter accepts a value for a named key, and parameter returns it.
    EXPECT_TRUE(synth().setParameter(QStringLiteral("xiaoyan"), QStringLiteral("voice_name")));
    EXPECT_EQ(synth().parameter(QStringLiteral("voice_name")), "xiaoyan");
    // An empty key is refused.
    EXPECT_FALSE(synth().setParameter(QStringLiteral("x"), QString()));

    // An unknown voice name falls back to the voice of the text.
    synth().startSpeaking(QStringLiteral("中文和 English 混合。"));
    ASSERT_TRUE(waitUntil([&] { return !codes.isEmpty(); }, 10000));
    EXPECT_EQ(codes, QList<int>{0});

    struct Other : platform::SpeechSynthesizerDelegate {
        int completions = 0;
        void onCompleted(const platform::SpeechError&) override { ++completions; }
    } other;
    // Only the latest delegate hears completions; the fixture's count stays at one.
    synth().setDelegate(&other);
    synth().startSpeaking(QStringLiteral("Hello."), QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return other.completions == 1; }, 10000));
    EXPECT_EQ(codes.size(), 1);
    // The fixture becomes the delegate again so TearDown clears the right one.
    synth().setDelegate(this);
}

}  // namespace
