// The main screen's dictation and play button: the recogniser each source code starts, what the
// recognisers' answers do to the source text and the recording file, and the speech of the result.
#include <cmath>

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include "main_screen_fixture.h"
#include "platform/core/paths.h"
#include "platform/network/transcription.h"
#include "platform/widgets/modal/listening_panel.h"
#include "support/fake_http_server.h"
#include "support/multipart.h"
#include "support/recording_audio_output.h"
#include "support/scoped_env.h"
#include "support/wait.h"
#include "workspace/voice/voice_input.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

// Runs on the main-screen fixture, adding a fake recognition server, a fake speech server and an
// audio output that records what is played.
class VoiceInputTest : public MainScreenFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first so `home`, `config` and the screen's store exist before this
        // fixture uses them.
        MainScreenFixture::SetUp();
        // Half a second of tone stands in for the microphone.
        platform::PcmAudio tone{{}, 16000, 1};
        // `samples` holds bytes: 16000 bytes are 8000 16-bit samples, which at 16000 samples per
        // second on one channel make half a second; the buffer is sized before the cast so every
        // write lands inside it.
        tone.samples.resize(16000);
        auto* s = reinterpret_cast<qint16*>(tone.samples.data());
        // A sine with amplitude 6000, well inside the 16-bit range, so the file holds non-silent
        // input.
        for (int i = 0; i < 8000; ++i) s[i] = qint16(6000 * std::sin(i * 0.17));
        const QString wav = home.file(QStringLiteral("tone.wav"));
        QFile file(wav);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::wavFile(tone));
        file.close();
        // The microphone and the recogniser read the process's own configuration; the speech
        // service is the screen's, and no variable of the process may stand over it.
        env.set("PARLANCE_SPEECH_INPUT_FILE", wav);
        env.set("PARLANCE_TRANSCRIPTION_HOST", recogniser.hostAndPort());
        // Unsetting these leaves the text-to-speech host and token to come only from the screen's
        // configuration.
        env.unset("PARLANCE_TEXT_TO_SPEECH_HOST");
        env.unset("PARLANCE_TEXT_TO_SPEECH_TOKEN");
        // An empty host makes the play button fall back to the machine's synthesiser until a test
        // sets one; the token reappears as the appId of each speech request.
        config.set({{"TextToSpeechHost", QString()},
                    {"TextToSpeechToken", "AbCdEfGh0123456789AbCdEfGh0123456789AbCdEfGh*"}});
        // Dictations stay in recognition unless a test answers them.
        recogniser.setDefaultReply(CannedReply::neverAnswer());
    }

    // Closes any listening panel still shown and stops the shared synthesiser, which outlives each
    // test's screen, before the base tear-down runs.
    void TearDown() override
    {
        for (platform::ListeningPanel* panel : platform::ListeningPanel::visiblePanels())
            panel->tapButton();
        platform::SpeechSynthesizer::sharedInstance().stopSpeaking();
        MainScreenFixture::TearDown();
    }

    VoiceInput& voice() { return *screen->voiceInput(); }
    // The recording file the dialog recogniser writes while it listens; tests check whether each
    // answer path removes it.
    QString recordFile() const
    {
        return QDir(platform::paths::documentsDirectory()).filePath(QStringLiteral("record.pcm"));
    }
    // Writes a small file in its place so a test can see whether a handler removes it; the
    // directory is made first as it may not exist yet.
    void writeRecordFile() const
    {
        QDir().mkpath(platform::paths::documentsDirectory());
        QFile file(recordFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(320, '\1'));
    }

    testsupport::ScopedEnv env;
    // Receives the recognisers' uploads; tests read the language field from its last multipart
    // body.
    FakeHttpServer recogniser;
    // Stands in for the text-to-speech service; reached only once a test sets TextToSpeechHost to
    // its address.
    FakeHttpServer speech;
    // Counts playback starts and keeps the samples and format last played, plus whether playback
    // finished.
    testsupport::RecordingAudioOutput output;
};

// The dialog recogniser is set up on load with dictation parameters and placed at the view's
// centre; both recognisers report to the voice input and wait up to 20000 ms, and the shared
// synthesiser gets a voice name and the voice input as delegate.
TEST_F(VoiceInputTest, LoadingMakesTheRecognisersAndTheSynthesiserSetUp)
{
    showScreen();
    platform::RecognizerDialog* dialog = voice().dialogRecognizer();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->delegate(), &voice());
    EXPECT_EQ(dialog->parameter("domain"), "iat");
    EXPECT_EQ(dialog->parameter("result_type"), "plain");
    EXPECT_EQ(dialog->parameter("asr_ptt"), "0");
    EXPECT_EQ(dialog->centre(),
              QPointF(screen->view()->width() / 2.0, screen->view()->height() / 2.0));
    ASSERT_TRUE(voice().secondRecognizer());
    EXPECT_EQ(voice().secondRecognizer()->freeFormType(), 3);
    // Recognition is bounded by the speech clients' time-out, not the translation requests'.
    EXPECT_EQ(dialog->recognitionTimeoutMs(), 20'000);
    EXPECT_EQ(voice().secondRecognizer()->recognitionTimeoutMs(), 20'000);
    EXPECT_EQ(voice().secondRecognizer()->delegate(), &voice());
    platform::SpeechSynthesizer& synth = platform::SpeechSynthesizer::sharedInstance();
    EXPECT_EQ(synth.delegate(), &voice());
    EXPECT_EQ(synth.parameter("voice_name"), "xiaoyan");
}

// Chinese, Cantonese and English go to the dialog recogniser with a language and accent;
// Portuguese and traditional Chinese go to the second recogniser with a locale; Thai starts
// neither and shows no alert. Each start sends one upload whose language field is a two-letter
// code.
TEST_F(VoiceInputTest, TheSourceCodeChoosesTheRecogniser)
{
    showScreen();
    const struct {
        const char* code;
        const char* language;  // dialog: "language" set; empty: the dialog does not start
        const char* accent;
        const char* locale;  // second recogniser: locale; empty: it does not start
        const char* sent;    // the language the recogniser's server is asked for
    } cases[] = {
        {"zh-CHS", "zh_cn", "mandarin", "", "zh"},
        // Cantonese is heard as Chinese: recognisers take two-letter codes and write Cantonese
        // speech in Chinese characters.
        {"yue", "zh_cn", "cantonese", "", "zh"},
        {"en", "en_us", "cantonese", "", "en"},  // the accent of the dictation before stays
        {"pt", "", "", "pt-PT", "pt"},
        {"zh-CHT", "", "", "zh-TW", "zh"},
        {"th", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both recognisers are cancelled first so isListening reflects only this click.
        voice().dialogRecognizer()->cancel();
        voice().secondRecognizer()->cancel();
        store->setFromLanguage(QLatin1String(c.code));
        // Compared exactly after the click: one new upload when a recogniser starts, none when
        // neither does.
        const int requests = recogniser.requestCount();
        screen->inputView()->setFocus();
        screen->soundButton()->click();
        EXPECT_FALSE(screen->inputView()->hasFocus());  // the keyboard closes first
        platform::RecognizerDialog* dialog = voice().dialogRecognizer();
        platform::SpeechRecognizer* second = voice().secondRecognizer();
        EXPECT_EQ(dialog->isListening(), *c.language != 0);
        EXPECT_EQ(second->isListening(), *c.locale != 0);
        if (*c.language) {
            EXPECT_EQ(dialog->parameter("language"), QLatin1String(c.language));
            EXPECT_EQ(dialog->parameter("accent"), QLatin1String(c.accent));
        }
        if (*c.locale) {
            EXPECT_EQ(second->locale(), QLatin1String(c.locale));
            // The second recogniser's last time-out is 10 seconds, separate from the 20000 ms
            // recognition bound checked on load.
            EXPECT_EQ(second->lastTimeout(), 10.0);
        }
        const bool starts = *c.language || *c.locale;
        EXPECT_TRUE(
            waitUntil([&] { return recogniser.requestCount() == requests + (starts ? 1 : 0); }));
        if (starts) {
            const testsupport::RecordedRequest request = recogniser.lastRequest();
            EXPECT_EQ(testsupport::multipartFields(request.header("Content-Type"), request.body)
                          .value("language"),
                      QByteArray(c.sent));
        }
        EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    }
}

// onResults appends the heard text whether or not the answer is marked last, and every call
// removes the recording file, even one with no results; an error also removes it without an alert,
// and a second error with no file must not fail.
TEST_F(VoiceInputTest, DialogResultsAppendAndRemoveTheRecording)
{
    showScreen();
    screen->inputView()->setText(QStringLiteral("Say: "));
    writeRecordFile();
    voice().onResults({{{QStringLiteral("早上好"), 90}}}, false);
    EXPECT_EQ(screen->inputView()->text(), "Say: 早上好");
    EXPECT_FALSE(QFile::exists(recordFile()));

    writeRecordFile();
    voice().onResults({{{QStringLiteral(", good morning"), 90}}}, true);
    EXPECT_EQ(screen->inputView()->text(), "Say: 早上好, good morning");
    EXPECT_FALSE(QFile::exists(recordFile()));

    writeRecordFile();
    voice().onResults({}, true);
    EXPECT_EQ(screen->inputView()->text(), "Say: 早上好, good morning");
    EXPECT_FALSE(QFile::exists(recordFile()));

    writeRecordFile();
    voice().onError(platform::SpeechError{platform::recognition_error::kFailed, "x"});
    EXPECT_FALSE(QFile::exists(recordFile()));
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    EXPECT_EQ(screen->inputView()->text(), "Say: 早上好, good morning");
    // No file and an error: nothing to remove, nothing goes wrong.
    voice().onError(platform::SpeechError{});
}

// Unlike the dialog's answers, the second recogniser's answers and failures leave the recording
// file in place and show no alert.
TEST_F(VoiceInputTest, SecondRecogniserResultsAppendAndLeaveTheFileAlone)
{
    showScreen();
    screen->inputView()->setText(QStringLiteral("S"));
    writeRecordFile();
    voice().didFinishRecognition(voice().secondRecognizer(), {QStringLiteral(" Obrigado")});
    EXPECT_EQ(screen->inputView()->text(), "S Obrigado");
    voice().didFailRecognition(voice().secondRecognizer(),
                               {platform::recognition_error::kFailed, "x"});
    EXPECT_EQ(screen->inputView()->text(), "S Obrigado");
    EXPECT_TRUE(QFile::exists(recordFile()));
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
}

// Runs the whole path through the fake recogniser: the file exists while the dialog listens and is
// gone once the heard text is appended. A status 500 ends listening, removes the file and leaves
// the text as it was, showing the status only in the dialog's panel.
TEST_F(VoiceInputTest, RealDictationsAppendWhatTheRecogniserHeard)
{
    showScreen();
    recogniser.setDefaultReply(CannedReply::ok(R"({"text":"你好"})"));
    screen->inputView()->setText(QStringLiteral("A"));
    store->setFromLanguage(QStringLiteral("zh-CHS"));
    screen->doFromSound();
    EXPECT_TRUE(QFile::exists(recordFile()));  // written while the dialog listens
    // Appended directly to the existing text with no separator, so "A" plus "你好" reads "A你好"; the
    // space in " merci" comes from the recogniser's own text.
    ASSERT_TRUE(waitUntil([&] { return screen->inputView()->text() == "A你好"; }));
    EXPECT_FALSE(QFile::exists(recordFile()));

    recogniser.setDefaultReply(CannedReply::ok(R"({"text":" merci"})"));
    store->setFromLanguage(QStringLiteral("fr"));
    screen->doFromSound();
    ASSERT_TRUE(waitUntil([&] { return screen->inputView()->text() == "A你好 merci"; }));

    // A failed recognition shows in the client's own card, never on the screen.
    recogniser.setDefaultReply(CannedReply::withStatus(500));
    store->setFromLanguage(QStringLiteral("en"));
    screen->doFromSound();
    ASSERT_TRUE(waitUntil([&] { return !voice().dialogRecognizer()->isListening(); }));
    EXPECT_FALSE(QFile::exists(recordFile()));
    EXPECT_EQ(screen->inputView()->text(), "A你好 merci");
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
    ASSERT_TRUE(voice().dialogRecognizer()->panel());
    EXPECT_TRUE(voice().dialogRecognizer()->panel()->message().contains("500"));
}

// Cancelling from the panel once the upload has been sent closes the panel and removes the file at
// once; after the server settles and posted events run, no text arrives late and no alert shows.
TEST_F(VoiceInputTest, CancellingWhileRecognisingInsertsNothingAndRemovesTheRecording)
{
    showScreen();
    screen->inputView()->setText(QStringLiteral("Kept"));
    store->setFromLanguage(QStringLiteral("en"));
    screen->soundButton()->click();
    ASSERT_TRUE(recogniser.waitForRequests(1));
    platform::ListeningPanel* panel = voice().dialogRecognizer()->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "Recognising");
    EXPECT_TRUE(QFile::exists(recordFile()));
    panel->tapButton();
    EXPECT_TRUE(platform::ListeningPanel::visiblePanels().isEmpty());
    EXPECT_FALSE(QFile::exists(recordFile()));
    ASSERT_TRUE(recogniser.settle());
    // Runs any event still posted, so a late reply would already have changed the text by the
    // check below.
    testsupport::deliverPosted();
    EXPECT_EQ(screen->inputView()->text(), "Kept");
    EXPECT_TRUE(platform::AlertView::visibleAlerts().isEmpty());
}

// With an empty result nothing is sent or played. With text, one GET goes to the speak path with
// the token, target language, format and options in a fixed order and the text percent-encoded;
// the returned clip is played as it is and changes neither the output, the history nor the
// progress alert.
TEST_F(VoiceInputTest, PlayButtonSpeaksTheResultOrNothing)
{
    showScreen();
    config.set("TextToSpeechHost", speech.hostAndPort());
    // The service's clip: a WAV of a known, recognisable pattern.
    platform::PcmAudio clip{{}, 16000, 1};
    // 4000 two-byte samples whose low byte cycles through 0 to 6 and whose high byte is zero, so
    // the played samples can be compared with the clip byte for byte.
    for (int i = 0; i < 4000; ++i) clip.samples.append(char(i % 7), 1).append(char(0), 1);
    speech.setDefaultReply(
        CannedReply::ok(platform::wavFile(clip), {{"Content-Type", "audio/wav"}}));
    store->setToLanguage(QStringLiteral("fr"));

    // Empty result: no request and no sound.
    screen->playButton()->click();
    ASSERT_TRUE(speech.settle());
    testsupport::deliverPosted();
    EXPECT_EQ(speech.requestCount(), 0);
    EXPECT_EQ(output.starts, 0);

    const auto history = store->getHistoryDictionary();
    screen->outputView()->setText(QStringLiteral("Bonjour & à bientôt"));
    screen->playButton()->click();
    ASSERT_TRUE(speech.waitForRequests(1));
    const testsupport::RecordedRequest request = speech.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/v2/http.svc/speak");
    EXPECT_TRUE(
        request.query.startsWith("appId=AbCdEfGh0123456789AbCdEfGh0123456789AbCdEfGh*&language=fr&"
                                 "format=audio%2Fmp3&options=MinSize%7Cmale&text="))
        << request.query.toStdString();
    // Decoding the text parameter must give back the original, so the "&" and the accented letters
    // were percent-encoded instead of splitting the query.
    EXPECT_EQ(
        QUrlQuery(QString::fromLatin1(request.query)).queryItemValue("text", QUrl::FullyDecoded),
        "Bonjour & à bientôt");
    ASSERT_TRUE(waitUntil([&] { return output.samples == clip.samples; }));
    EXPECT_EQ(output.format.sampleRate, 16000);
    // The clip is not a translation.
    EXPECT_EQ(screen->outputView()->text(), "Bonjour & à bientôt");
    EXPECT_EQ(store->getHistoryDictionary(), history);
    EXPECT_FALSE(screen->progressAlert());
    EXPECT_EQ(speech.requestCount(), 1);
}

// A missing host, an error status, a closed connection and a non-audio body each leave the
// machine's synthesiser to speak the text; the wait is up to 10000 ms and the output must exceed
// 8000 bytes.
TEST_F(VoiceInputTest, WithoutAUsableClipTheMachineSpeaks)
{
    showScreen();
    store->setToLanguage(QStringLiteral("zh-CHS"));
    screen->outputView()->setText(QStringLiteral("早上好，今天的会议在三点开始。"));
    const struct {
        const char* name;
        bool hostSet;
        CannedReply reply;
    } cases[] = {
        {"no host", false, CannedReply::ok("")},
        {"service error", true, CannedReply::withStatus(500, "nope")},
        {"connection closed", true, CannedReply::closeWithoutAnswer()},
        {"not audio", true, CannedReply::ok("<html>hello</html>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config.set("TextToSpeechHost", c.hostSet ? speech.hostAndPort() : QString());
        speech.setDefaultReply(c.reply);
        // Snapshot and reset per case so only this click's playback counts.
        const int starts = output.starts;
        output.samples.clear();
        screen->playButton()->click();
        ASSERT_TRUE(waitUntil([&] { return output.starts > starts && output.finished; }, 10000));
        EXPECT_GT(output.samples.size(), 8000);
    }
}

// Dismissing any of the screen's alerts cancels the open speech request at once, and no machine
// speech is started in its place.
TEST_F(VoiceInputTest, CancellingTheScreensRequestsCancelsTheSpeechRequest)
{
    showScreen();
    config.set("TextToSpeechHost", speech.hostAndPort());
    speech.setDefaultReply(CannedReply::neverAnswer());
    screen->outputView()->setText(QStringLiteral("hola"));
    screen->playButton()->click();
    ASSERT_TRUE(speech.waitForRequests(1));
    ASSERT_TRUE(voice().speechConnection());
    // Any alert of the screen going away cancels every open request of it.
    screen->didDismissWithButtonIndex(nullptr, 0);
    EXPECT_FALSE(voice().speechConnection());
    ASSERT_TRUE(speech.settle());
    testsupport::deliverPosted();
    EXPECT_EQ(output.starts, 0);  // cancelled: nothing is spoken in its place
}

TEST_F(VoiceInputTest, CompletionIsWrittenToTheConsole)
{
    // Static, because the handler must be a capture-less lambda to convert to the QtMessageHandler
    // function pointer, so it cannot capture a local list.
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            lines.append(message);
        });
    showScreen();
    voice().onCompleted(platform::SpeechError{20002, {}});
    // The previous handler is restored before asserting, so later messages are no longer captured
    // here.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(lines.contains("onCompleted error=20002")) << lines.join('|').toStdString();
}

}  // namespace
