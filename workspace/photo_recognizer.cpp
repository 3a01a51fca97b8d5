#include "photo_recognizer.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include "platform/console.h"

using tesseract::ETEXT_DESC;

namespace {

bool progressOf(ETEXT_DESC* monitor, int, int, int, int)
{
    auto* m = static_cast<const PhotoRecognizer::Monitor*>(monitor->cancel_this);
    if (m && m->progress) m->progress(monitor->progress);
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
    if (mApi) mApi->End();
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

// Tesseract's own diagnostics (its attempts and page statistics) stay out of the console: what
// matters is reported by this file's lines.
int initQuietly(tesseract::TessBaseAPI& api, const QByteArray& language,
                tesseract::OcrEngineMode mode)
{
    const std::vector<std::string> names{"debug_file"};
    const std::vector<std::string> values{"/dev/null"};
    return api.Init(nullptr, language.constData(), mode, nullptr, 0, &names, &values, false);
}

}  // namespace

bool PhotoRecognizer::startLocked()
{
    if (mApi) return true;
    if (mFailed) return false;
    // Tesseract spreads its small matrix work over OpenMP threads. On a busy machine their
    // hand-overs stall a recognition for seconds (a strip's 99th percentile went from 26 ms to
    // 1.5 s), and one line of print gains nothing from them: Tesseract runs on its queue's
    // thread alone. OpenMP serves nothing else in this process.
    omp_set_max_active_levels(0);
    const QByteArray language = mLanguage.toUtf8();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const bool asksMode = mAskedMode >= 0 && mAskedMode <= 2;
    const auto asked = asksMode ? tesseract::OcrEngineMode(mAskedMode) : tesseract::OEM_DEFAULT;
    int mode = asksMode ? mAskedMode : int(tesseract::OEM_DEFAULT);
    if (initQuietly(*api, language, asked) != 0) {
        if (asked == tesseract::OEM_DEFAULT) {
            mFailed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << mLanguage;
            return false;
        }
        api = std::make_unique<tesseract::TessBaseAPI>();
        if (initQuietly(*api, language, tesseract::OEM_DEFAULT) != 0) {
            mFailed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << mLanguage;
            return false;
        }
        mode = int(api->oem());
        CONSOLE << QStringLiteral(
                       "recognition: the installed language data has no engine mode %1; "
                       "using the default engine")
                       .arg(mAskedMode);
    }
    // One line of print: the layout-only mode would find the line and return no text.
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    mMode = mode;
    mApi = std::move(api);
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
    mApi->SetImage(pixels.constBits(), pixels.width(), pixels.height(), bytesPerPixel,
                   int(pixels.bytesPerLine()));
    ETEXT_DESC desc;
    desc.cancel_this = const_cast<Monitor*>(&monitor);
    desc.cancel = &cancelOf;
    desc.progress_callback2 = &progressOf;
    const int failed = mApi->Recognize(&desc);
    std::unique_ptr<char[]> text(failed == 0 ? mApi->GetUTF8Text() : nullptr);
    mApi->Clear();
    if (!text) return std::nullopt;
    return QString::fromUtf8(text.get());
}
