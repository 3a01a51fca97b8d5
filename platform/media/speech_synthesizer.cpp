/*
 * Speaks text with the espeak-ng engine, loaded on first use, and streams the rendered samples to
 * the shared audio output while rendering goes on. Each request takes a new generation number. The
 * main thread keeps it in mGeneration, and the engine's callback compares g_wanted with the job's
 * copy, so any piece or notice from an older generation is dropped or stops its rendering.
 * Rendering runs on one worker thread, which posts each piece and the final code back to the main
 * thread. The first piece opens the output, the final code closes it, and complete() reports each
 * request's end to the delegate.
 */
#include "platform/media/speech_synthesizer.h"

#include <atomic>
#include <functional>

#include <espeak-ng/speak_lib.h>

#include <QHash>
#include <QLibrary>
#include <QPointer>
#include <QThreadPool>

#include "platform/core/console.h"
#include "platform/media/audio_output.h"

namespace platform {

namespace {

// The request whose samples are still wanted; the engine's callback stops rendering any other.
std::atomic<quint64> g_wanted{0};

// Lives on the worker's stack for one render; the engine hands its address back to onSynth as
// user_data, and the synchronous espeak_Synth call returns before it goes out of scope.
struct RenderJob {
    quint64 generation = 0;
    std::function<void(const QByteArray&, int)> deliver;  // posts samples to the main thread
    int sampleRate = 0;
};

// Called by the engine for each rendered piece of 16-bit samples, so 800 samples go out as 1600
// bytes; returning 1 makes the engine abort the synthesis, 0 lets it go on.
int onSynth(short* wav, int numsamples, espeak_EVENT* events)
{
    auto* job = events ? static_cast<RenderJob*>(events->user_data) : nullptr;
    if (!job) return 0;
    if (g_wanted.load() != job->generation) return 1;  // abandoned: stop rendering
    if (wav && numsamples > 0)
        job->deliver(QByteArray(reinterpret_cast<const char*>(wav), qsizetype(numsamples) * 2),
                     job->sampleRate);
    return 0;
}

// The speech engine's entry points. The library (with its audio libraries) is loaded the first
// time something is spoken, not when the app starts: most runs never speak.
struct Engine {
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByName) setVoiceByName = nullptr;
    decltype(&espeak_SetVoiceByProperties) setVoiceByProperties = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    int sampleRate = 0;  // 0: the engine cannot start
};

// Casts the looked-up symbol to the entry point's exact type; a missing symbol leaves it null and
// returns false, which stops the && chain in engine() at the first gap.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

// The engine once it is up. Worker thread only.
const Engine& engine()
{
    // Built once, on the first call; a failed load is kept too, so every later request ends with
    // kEngineUnavailable without trying the library again.
    static const Engine loaded = [] {
        Engine e;
        // Static, so the library stays loaded for as long as the resolved pointers are in use.
        static QLibrary library(QStringLiteral("espeak-ng"), 1);
        const bool found =
            library.load() && resolve(library, "espeak_Initialize", e.initialize) &&
            resolve(library, "espeak_SetSynthCallback", e.setSynthCallback) &&
            resolve(library, "espeak_SetVoiceByName", e.setVoiceByName) &&
            resolve(library, "espeak_SetVoiceByProperties", e.setVoiceByProperties) &&
            resolve(library, "espeak_Synth", e.synth);
        if (!found) return Engine{};
        // 50 ms pieces: the first sound comes after one piece of rendering, not a whole clause.
        const int rate = e.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0);
        // Without a positive rate no callback is installed and sampleRate stays 0, which render()
        // takes as an unusable engine.
        if (rate > 0) e.setSynthCallback(&onSynth);
        e.sampleRate = rate > 0 ? rate : 0;
        return e;
    }();
    return loaded;
}

bool hasHan(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x3400 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// Worker thread: selects the voice and renders `text`, returning a completion code.
int render(RenderJob& job, const QString& text, const QString& voiceName, const QString& voice)
{
    const Engine& espeak = engine();
    job.sampleRate = espeak.sampleRate;
    if (job.sampleRate == 0) return speech_error::kEngineUnavailable;
    // Voice choice falls through: the voice_name voice, then the language voice by name, then by
    // language properties, then "en".
    const bool named =
        !voiceName.isEmpty() && espeak.setVoiceByName(voiceName.toUtf8().constData()) == EE_OK;
    if (!named && espeak.setVoiceByName(voice.toUtf8().constData()) != EE_OK) {
        espeak_VOICE wanted{};
        const QByteArray language = voice.toUtf8();
        wanted.languages = language.constData();
        if (espeak.setVoiceByProperties(&wanted) != EE_OK) espeak.setVoiceByName("en");
    }
    const QByteArray utf8 = text.toUtf8();
    // The length counts the terminating null; the call returns only when rendering ends or onSynth
    // aborts it.
    const espeak_ERROR result = espeak.synth(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &job);
    // An aborted render reports kInterrupted whatever the engine returned.
    if (g_wanted.load() != job.generation) return speech_error::kInterrupted;
    return result == EE_OK ? speech_error::kNone : speech_error::kSynthesisFailed;
}

}  // namespace

SpeechSynthesizer& SpeechSynthesizer::sharedInstance()
{
    static SpeechSynthesizer instance;
    return instance;
}

SpeechSynthesizer::SpeechSynthesizer() : mWorker(std::make_unique<QThreadPool>())
{
    // One thread that never expires, so the engine starts and renders on the same thread, one
    // request at a time.
    mWorker->setMaxThreadCount(1);
    mWorker->setExpiryTimeout(-1);
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // Generations start at 1, so 0 matches no job: a render under way aborts at its next piece
    // instead of making waitForDone wait out the whole text.
    g_wanted = 0;
    mWorker->waitForDone();
}

bool SpeechSynthesizer::setParameter(const QString& value, const QString& key)
{
    if (key.isEmpty()) return false;
    mParameters.insert(key, value);
    return true;
}

QString SpeechSynthesizer::voiceForLanguage(const QString& code)
{
    // Codes not listed map to themselves: "fr" gives "fr", "zh-CHT" gives "cmn".
    static const QHash<QString, QString> special{
        {"zh-CHS", "cmn"}, {"zh-CHT", "cmn"}, {"yue", "yue"}, {"en", "en-us"},
        {"tlh", "piqd"},   {"no", "nb"},      {"pt", "pt"},
    };
    return special.value(code, code);
}

void SpeechSynthesizer::startSpeaking(const QString& text, const QString& language)
{
    // The replaced request's onCompleted comes first, so the delegate sees it end before the new
    // one begins.
    if (mSpeaking) complete(speech_error::kInterrupted);
    const quint64 generation = ++mGeneration;
    g_wanted = generation;
    mSpeaking = true;
    mBegun = false;
    // Without a language the text decides: "你好" has Han and gives "zh-CHS", spoken with "cmn";
    // "hello" gives "en", spoken with "en-us".
    const QString voice = voiceForLanguage(
        language.isEmpty() ? (hasHan(text) ? QStringLiteral("zh-CHS") : QStringLiteral("en"))
                           : language);
    // A named voice serves only requests that name no language of their own.
    const QString voiceName =
        language.isEmpty() ? parameter(QStringLiteral("voice_name")) : QString();
    // The posted calls check this QPointer before touching the synthesiser, which may be gone by
    // the time they run.
    QPointer<SpeechSynthesizer> self(this);
    mWorker->start([self, generation, text, voice, voiceName] {
        RenderJob job;
        job.generation = generation;
        job.deliver = [self, generation](const QByteArray& pcm, int rate) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, pcm, rate] {
                    if (!self || generation != self->mGeneration) return;
                    self->mSampleRate = rate;
                    self->onRendered(generation, pcm);
                },
                Qt::QueuedConnection);
        };
        const int code = render(job, text, voiceName, voice);
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, code] {
                if (self) self->onRenderFinished(generation, code);
            },
            Qt::QueuedConnection);
    });
}

void SpeechSynthesizer::playSamples(const QByteArray& pcm, int sampleRate, int channels)
{
    if (mSpeaking) complete(speech_error::kInterrupted);
    const quint64 generation = ++mGeneration;
    g_wanted = generation;
    mSpeaking = true;
    AudioOutput& output = AudioOutput::shared();
    if (!output.start(AudioFormat{sampleRate, channels})) {
        complete(speech_error::kNoAudioOutput);
        return;
    }
    mBegun = true;
    if (auto* d = delegate()) d->onSpeakBegin();
    output.write(pcm);
    output.finish();
    complete(speech_error::kNone);
}

void SpeechSynthesizer::onRendered(quint64 generation, const QByteArray& pcm)
{
    // mSpeaking is checked too, since a failed output start ends the request without raising the
    // generation.
    if (generation != mGeneration || !mSpeaking) return;
    AudioOutput& output = AudioOutput::shared();
    // The output opens at the first piece, mono at the engine's rate, and onSpeakBegin fires then
    // rather than when the request was made.
    if (!mBegun) {
        if (!output.start(AudioFormat{mSampleRate, 1})) {
            g_wanted = 0;  // nothing to play on: stop rendering
            complete(speech_error::kNoAudioOutput);
            return;
        }
        mBegun = true;
        if (auto* d = delegate()) d->onSpeakBegin();
    }
    output.write(pcm);
}

void SpeechSynthesizer::onRenderFinished(quint64 generation, int code)
{
    if (generation != mGeneration || !mSpeaking) return;
    // Text that rendered no piece never opened the output, so there is nothing to finish, but the
    // request still completes with its code.
    if (mBegun) AudioOutput::shared().finish();
    complete(code);
}

void SpeechSynthesizer::stopSpeaking()
{
    if (!mSpeaking) return;
    // The raised generation drops pieces already posted, and the request completes here rather
    // than when the render's notice arrives.
    g_wanted = 0;
    ++mGeneration;
    AudioOutput::shared().stop();
    complete(speech_error::kInterrupted);
}

void SpeechSynthesizer::complete(int code)
{
    // Flags are cleared before the delegate runs, so a request started from onCompleted is not
    // taken for one still in progress.
    mSpeaking = false;
    mBegun = false;
    SpeechError error;
    error.errorCode = code;
    // Nothing on screen says it (the play button just does not sound): the console names what
    // is missing.
    if (code == speech_error::kNoAudioOutput)
        CONSOLE << "No audio output device: the text is not spoken";
    if (auto* d = delegate()) d->onCompleted(error);
}

}  // namespace platform
