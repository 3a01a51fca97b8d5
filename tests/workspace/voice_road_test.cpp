// Dictation to speech end to end, with everything real but the recogniser and the translation
// service: a spoken phrase stands in for the microphone, a fake transcription server on
// 127.0.0.1 hears it, a fake Google server translates it, and the machine speaks the result.
#include <cmath>

#include <QFile>
#include <QProcess>

#include "main_screen_fixture.h"
#include "platform/network/transcription.h"
#include "rules/engine_choice.h"
#include "store/settings_keys.h"
#include "support/fake_http_server.h"
#include "support/multipart.h"
#include "support/recording_audio_output.h"
#include "support/scoped_env.h"
#include "support/wait.h"

using testsupport::CannedReply;
using testsupport::FakeHttpServer;
using testsupport::waitUntil;

namespace {

// How alike two mono recordings of different rates are: the correlation of `heard` with
// `spoken` taken at the same instants (nearest sample), 1 for the same sound.
double likeness(const platform::PcmAudio& spoken, const platform::PcmAudio& heard)
{
    const auto* a = reinterpret_cast<const qint16*>(spoken.samples.constData());
    const auto* b = reinterpret_cast<const qint16*>(heard.samples.constData());
    double ab = 0, aa = 0, bb = 0;
    for (qint64 i = 0; i < heard.frameCount(); ++i) {
        const qint64 j = qMin(spoken.frameCount() - 1, i * spoken.sampleRate / heard.sampleRate);
        ab += double(a[j]) * b[i];
        aa += double(a[j]) * a[j];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class VoiceRoadTest : public MainScreenFixture {};

TEST_F(VoiceRoadTest, ASpokenPhraseIsHeardTranslatedAndSpokenBack)
{
    const QString phrase = home.file(QStringLiteral("phrase.wav"));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), phrase,
                  QStringLiteral("Good morning, where is the station?")});
    ASSERT_TRUE(espeak.waitForFinished(20000)) << "espeak-ng (Debian package espeak-ng) must run";
    ASSERT_EQ(espeak.exitCode(), 0);
    QFile phraseFile(phrase);
    ASSERT_TRUE(phraseFile.open(QIODevice::ReadOnly));
    platform::PcmAudio spoken;
    ASSERT_TRUE(platform::readWav(phraseFile.readAll(), &spoken, nullptr));
    ASSERT_EQ(spoken.channels, 1);

    FakeHttpServer recogniser;
    FakeHttpServer google;
    testsupport::RecordingAudioOutput output;
    // The microphone and the recogniser read the process's own configuration; the rest is the
    // screen's.
    testsupport::ScopedEnv env;
    env.set("PARLANCE_SPEECH_INPUT_FILE", phrase);
    env.set("PARLANCE_TRANSCRIPTION_HOST", recogniser.hostAndPort());
    env.set("PARLANCE_TRANSCRIPTION_PATH", QStringLiteral("/v1/audio/transcriptions"));
    env.set("PARLANCE_TRANSCRIPTION_MODEL", QStringLiteral("base.en"));
    config.set({{"GoogleHost", google.hostAndPort()}, {"TextToSpeechHost", QString()}});
    recogniser.setReply("POST", "/v1/audio/transcriptions",
                        CannedReply::ok(R"({"text":"Good morning, where is the station?"})",
                                        {{"Content-Type", "application/json"}}));
    google.setDefaultReply(CannedReply::ok(R"("早上好，车站在哪里？")"));
    defaults->setBool(keys::RatedCurrentVersion, true);
    store->setFromLanguage(QStringLiteral("en"));
    store->setToLanguage(QStringLiteral("zh-CHS"));
    store->setEngineOrder(EngineGoogle);
    showScreen();

    screen->soundButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->inputView()->text().isEmpty(); }));
    EXPECT_EQ(screen->inputView()->text(), "Good morning, where is the station?");

    // The server got that recording, as 16 kHz mono WAV, with the model and the language.
    const testsupport::RecordedRequest request = recogniser.lastRequest();
    EXPECT_EQ(request.method, "POST");
    const auto fields = testsupport::multipartFields(request.header("Content-Type"), request.body);
    EXPECT_EQ(fields.value("model"), "base.en");
    EXPECT_EQ(fields.value("language"), "en");
    platform::PcmAudio heard;
    ASSERT_TRUE(platform::readWav(fields.value("file"), &heard, nullptr));
    EXPECT_EQ(heard.sampleRate, 16000);
    EXPECT_EQ(heard.channels, 1);
    EXPECT_NEAR(double(heard.frameCount()) / 16000, double(spoken.frameCount()) / spoken.sampleRate,
                0.01);
    EXPECT_GT(likeness(spoken, heard), 0.8);

    screen->translateButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->outputView()->text().isEmpty(); }));
    EXPECT_TRUE(screen->outputView()->text().startsWith("早上好，车站在哪里？"));
    EXPECT_TRUE(google.lastRequest().body.contains("Good"));

    screen->playButton()->click();
    ASSERT_TRUE(waitUntil([&] { return output.finished; }, 10000));
    // Rendered speech of the Chinese result: well over half a second of sound, not silence.
    EXPECT_GT(output.samples.size(), output.format.sampleRate);
    const auto* s = reinterpret_cast<const qint16*>(output.samples.constData());
    int peak = 0;
    for (qsizetype i = 0; i < output.samples.size() / 2; ++i)
        peak = qMax(peak, std::abs(int(s[i])));
    EXPECT_GT(peak, 1000);
}

}  // namespace
