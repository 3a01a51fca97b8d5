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
    : m_language(std::move(language)), m_askedMode(engineMode)
{
}

PhotoRecognizer::~PhotoRecognizer()
{
    if (m_api) m_api->End();
}

bool PhotoRecognizer::start()
{
    std::lock_guard lock(m_mutex);
    return startLocked();
}

bool PhotoRecognizer::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_api != nullptr;
}

int PhotoRecognizer::engineMode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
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
    if (m_api) return true;
    if (m_failed) return false;
    // Tesseract spreads its small matrix work over OpenMP threads. On a busy machine their
    // hand-overs stall a recognition for seconds (a strip's 99th percentile went from 26 ms to
    // 1.5 s), and one line of print gains nothing from them: Tesseract runs on its queue's
    // thread alone. OpenMP serves nothing else in this process.
    omp_set_max_active_levels(0);
    const QByteArray language = m_language.toUtf8();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const bool asksMode = m_askedMode >= 0 && m_askedMode <= 2;
    const auto asked = asksMode ? tesseract::OcrEngineMode(m_askedMode) : tesseract::OEM_DEFAULT;
    int mode = asksMode ? m_askedMode : int(tesseract::OEM_DEFAULT);
    if (initQuietly(*api, language, asked) != 0) {
        if (asked == tesseract::OEM_DEFAULT) {
            m_failed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << m_language;
            return false;
        }
        api = std::make_unique<tesseract::TessBaseAPI>();
        if (initQuietly(*api, language, tesseract::OEM_DEFAULT) != 0) {
            m_failed = true;
            CONSOLE << "recognition: Tesseract cannot start with the language data" << m_language;
            return false;
        }
        mode = int(api->oem());
        CONSOLE << QStringLiteral(
                       "recognition: the installed language data has no engine mode %1; "
                       "using the default engine")
                       .arg(m_askedMode);
    }
    // One line of print: the layout-only mode would find the line and return no text.
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    m_mode = mode;
    m_api = std::move(api);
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

    std::lock_guard lock(m_mutex);
    if (!startLocked()) return std::nullopt;
    m_api->SetImage(pixels.constBits(), pixels.width(), pixels.height(), bytesPerPixel,
                    int(pixels.bytesPerLine()));
    ETEXT_DESC desc;
    desc.cancel_this = const_cast<Monitor*>(&monitor);
    desc.cancel = &cancelOf;
    desc.progress_callback2 = &progressOf;
    const int failed = m_api->Recognize(&desc);
    std::unique_ptr<char[]> text(failed == 0 ? m_api->GetUTF8Text() : nullptr);
    m_api->Clear();
    if (!text) return std::nullopt;
    return QString::fromUtf8(text.get());
}
