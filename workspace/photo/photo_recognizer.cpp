#include "photo_recognizer.h"

#include <tesseract/capi.h>

#include <QLibrary>

#include "platform/core/console.h"

namespace {

// Tesseract's entry points, through its C interface.
struct Tess {
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPIInit4) init = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPIOem) oem = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIGetUTF8Text) getUTF8Text = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessMonitorCreate) monitorCreate = nullptr;
    decltype(&TessMonitorDelete) monitorDelete = nullptr;
    decltype(&TessMonitorSetCancelFunc) monitorSetCancelFunc = nullptr;
    decltype(&TessMonitorSetCancelThis) monitorSetCancelThis = nullptr;
    decltype(&TessMonitorGetCancelThis) monitorGetCancelThis = nullptr;
    decltype(&TessMonitorSetProgressFunc) monitorSetProgressFunc = nullptr;
    decltype(&TessMonitorGetProgress) monitorGetProgress = nullptr;
    // OpenMP's omp_set_max_active_levels, when Tesseract brings OpenMP.
    void (*setOpenMpLevels)(int) = nullptr;
    bool loaded = false;
};

template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& into)
{
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

// Loaded once, by whichever thread starts the first engine.
const Tess& tess()
{
    static const Tess loaded = [] {
        Tess t;
        static QLibrary library(QStringLiteral("tesseract"), 5);
        t.loaded = library.load() && resolve(library, "TessBaseAPICreate", t.create) &&
                   resolve(library, "TessBaseAPIDelete", t.destroy) &&
                   resolve(library, "TessBaseAPIInit4", t.init) &&
                   resolve(library, "TessBaseAPIEnd", t.end) &&
                   resolve(library, "TessBaseAPIOem", t.oem) &&
                   resolve(library, "TessBaseAPISetPageSegMode", t.setPageSegMode) &&
                   resolve(library, "TessBaseAPISetImage", t.setImage) &&
                   resolve(library, "TessBaseAPIRecognize", t.recognize) &&
                   resolve(library, "TessBaseAPIGetUTF8Text", t.getUTF8Text) &&
                   resolve(library, "TessDeleteText", t.deleteText) &&
                   resolve(library, "TessBaseAPIClear", t.clear) &&
                   resolve(library, "TessMonitorCreate", t.monitorCreate) &&
                   resolve(library, "TessMonitorDelete", t.monitorDelete) &&
                   resolve(library, "TessMonitorSetCancelFunc", t.monitorSetCancelFunc) &&
                   resolve(library, "TessMonitorSetCancelThis", t.monitorSetCancelThis) &&
                   resolve(library, "TessMonitorGetCancelThis", t.monitorGetCancelThis) &&
                   resolve(library, "TessMonitorSetProgressFunc", t.monitorSetProgressFunc) &&
                   resolve(library, "TessMonitorGetProgress", t.monitorGetProgress);
        if (!t.loaded)
            CONSOLE << "recognition: the Tesseract library cannot be loaded:"
                    << library.errorString();
        // Tesseract spreads its small matrix work over OpenMP threads. On a busy machine their
        // hand-overs stall a recognition for seconds (a strip's 99th percentile went from 26 ms
        // to 1.5 s; a photo read in 0.3 s on a quiet machine took over 20 s at load 16), and one
        // line of print gains nothing from them: Tesseract runs on its queue's thread alone. The
        // limit is a setting of the thread that makes it, not of the process, so each thread
        // makes it before it runs Tesseract (`runAlone`). OpenMP serves nothing else here.
        QLibrary openMp(QStringLiteral("gomp"), 1);
        t.setOpenMpLevels =
            reinterpret_cast<void (*)(int)>(openMp.resolve("omp_set_max_active_levels"));
        return t;
    }();
    return loaded;
}

// Keeps Tesseract's work on the calling thread: no OpenMP team is started from it.
void runAlone(const Tess& t)
{
    if (t.setOpenMpLevels) t.setOpenMpLevels(0);
}

bool progressOf(ETEXT_DESC* monitor, int, int, int, int)
{
    const Tess& t = tess();
    auto* m = static_cast<const PhotoRecognizer::Monitor*>(t.monitorGetCancelThis(monitor));
    if (m && m->progress) m->progress(t.monitorGetProgress(monitor));
    return true;
}

bool cancelOf(void* context, int)
{
    auto* m = static_cast<const PhotoRecognizer::Monitor*>(context);
    return m && m->shouldCancel && m->shouldCancel();
}

}  // namespace

PhotoRecognizer::PhotoRecognizer(QString language, int engineMode)
    : mLanguage(std::move(language)), mAskedMode(engineMode)
{
}

PhotoRecognizer::~PhotoRecognizer()
{
    if (!mApi) return;
    tess().end(mApi);
    tess().destroy(mApi);
}

bool PhotoRecognizer::start()
{
    std::lock_guard lock(mMutex);
    return startLocked();
}

bool PhotoRecognizer::isStarted() const
{
    std::lock_guard lock(mMutex);
    return mApi != nullptr;
}

int PhotoRecognizer::engineMode() const
{
    std::lock_guard lock(mMutex);
    return mMode;
}

namespace {

// A new engine for `language` in `mode`, or nothing. Tesseract's own diagnostics (its attempts
// and page statistics) stay out of the console: what matters is reported by this file's lines.
TessBaseAPI* startQuietly(const QByteArray& language, TessOcrEngineMode mode)
{
    const Tess& t = tess();
    runAlone(t);
    TessBaseAPI* api = t.create();
    char name[] = "debug_file";
    char value[] = "/dev/null";
    char* names[] = {name};
    char* values[] = {value};
    if (t.init(api, nullptr, language.constData(), mode, nullptr, 0, names, values, 1, 0) == 0)
        return api;
    t.destroy(api);
    return nullptr;
}

}  // namespace

bool PhotoRecognizer::startLocked()
{
    if (mApi) return true;
    if (mFailed) return false;
    if (!tess().loaded) {
        mFailed = true;
        return false;
    }
    const QByteArray language = mLanguage.toUtf8();
    const bool asksMode = mAskedMode >= 0 && mAskedMode <= 2;
    const auto asked = asksMode ? TessOcrEngineMode(mAskedMode) : tesseract::OEM_DEFAULT;
    int mode = asksMode ? mAskedMode : int(tesseract::OEM_DEFAULT);
    TessBaseAPI* api = startQuietly(language, asked);
    if (!api) {
        if (asked == tesseract::OEM_DEFAULT) {
            mFailed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << mLanguage;
            return false;
        }
        api = startQuietly(language, tesseract::OEM_DEFAULT);
        if (!api) {
            mFailed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << mLanguage;
            return false;
        }
        mode = int(tess().oem(api));
        CONSOLE << QStringLiteral(
                       "recognition: the installed language data has no engine mode %1; "
                       "using the default engine")
                       .arg(mAskedMode);
    }
    // Page segmentation 2 (automatic, without orientation detection). Through the library it
    // reads a printed line as the single-line mode does, and it finds no line at all in a blank,
    // noisy or textured strip, where the single-line mode reads marks as letters ("BS", "-").
    tess().setPageSegMode(api, tesseract::PSM_AUTO_ONLY);
    mMode = mode;
    mApi = api;
    return true;
}

std::optional<QString> PhotoRecognizer::recognize(const QImage& image, const Monitor& monitor)
{
    if (image.isNull()) return std::nullopt;
    QImage pixels = image;
    int bytesPerPixel = 4;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        bytesPerPixel = 1;
        break;
    case QImage::Format_RGB888:
        bytesPerPixel = 3;
        break;
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        break;
    default:
        pixels = image.convertToFormat(QImage::Format_RGBA8888);
        break;
    }

    std::lock_guard lock(mMutex);
    if (!startLocked()) return std::nullopt;
    const Tess& t = tess();
    // The engine may have been started, or the last picture read, on another of the queue's
    // threads.
    runAlone(t);
    t.setImage(mApi, pixels.constBits(), pixels.width(), pixels.height(), bytesPerPixel,
               int(pixels.bytesPerLine()));
    ETEXT_DESC* desc = t.monitorCreate();
    t.monitorSetCancelThis(desc, const_cast<Monitor*>(&monitor));
    t.monitorSetCancelFunc(desc, &cancelOf);
    t.monitorSetProgressFunc(desc, &progressOf);
    const int failed = t.recognize(mApi, desc);
    t.monitorDelete(desc);
    char* text = failed == 0 ? t.getUTF8Text(mApi) : nullptr;
    t.clear(mApi);
    if (!text) return std::nullopt;
    const QString result = QString::fromUtf8(text);
    t.deleteText(text);
    return result;
}
