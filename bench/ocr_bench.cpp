// Recognising one reduced photo strip (at most 600 pixels on its longer side) with the warm
// engine that photo translation keeps, against the `tesseract` command (package tesseract-ocr)
// on the same black-and-white strips in the same run; and, apart, the engine's start-up.
// Run it on a quiet machine: other load inflates the command's OpenMP waits far more than the
// engine's.
//
// The strips are cut by the app's own code from portrait camera photos (2448 x 3264, stored on
// their side) of eight printed lines of the bundled sentences, tilted a little and softly
// blurred; two of them mix Chinese into the English, as signs and menus do. Each repetition is one
// strip, in turn; reported are the median, the 99th percentile and the maximum of the repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "realistic_records.h"
#include "sample_stats.h"
#include "workspace/photo/photo_recognizer.h"
#include "workspace/photo/photo_strip.h"

namespace {

constexpr int kLineCount = 8;

// Eight lines of the bundled sentences that fit a strip's width: six English sentences of 20 to
// 32 characters, spread over the collection, and two short English sentences each followed by
// its Chinese (a Chinese character as wide as two Latin ones), as signs and menus mix them.
QStringList printedLines()
{
    const bench::SentencePairs pairs = bench::loadSentencePairs(QStringLiteral(SENTENCE_SQL));
    QStringList english;
    QStringList mixed;
    for (qsizetype i = 0; i < pairs.english.size(); ++i) {
        const QString& en = pairs.english[i];
        const QString& zh = pairs.chinese[i];
        if (en.size() >= 20 && en.size() <= 32) english << en;
        if (en.size() + 1 + 2 * zh.size() <= 32) mixed << en + u' ' + zh;
    }
    QStringList lines;
    for (int i = 0; i < 6 && !english.isEmpty(); ++i) lines << english[i * english.size() / 6];
    for (int i = 0; i < 2 && !mixed.isEmpty(); ++i) lines << mixed[i * mixed.size() / 2];
    return lines;
}

QImage printedPhoto(const QString& line)
{
    const QSize upright(2448, 3264);
    const QColor paper(226, 222, 211);
    QImage photo(upright, QImage::Format_RGB32);
    photo.fill(paper);
    const QRectF strip = photostrip::stripRect(QSizeF(upright), photostrip::DeviceClass::Phone);
    QImage print(strip.size().toSize(), QImage::Format_RGB32);
    print.fill(paper);
    {
        QPainter painter(&print);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(print.height() * 0.42));
        painter.setFont(font);
        painter.setPen(QColor(28, 28, 34));
        painter.translate(print.width() / 2.0, print.height() / 2.0);
        painter.rotate(-1.2);
        painter.drawText(
            QRectF(-print.width() / 2.0, -print.height() / 2.0, print.width(), print.height()),
            Qt::AlignCenter, line);
    }
    print = print.scaled(print.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(print.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter(&photo).drawImage(strip.topLeft(), print);
    return photo.transformed(QTransform().rotate(-90));  // stored on its side, tagged right
}

// The black-and-white strips, made once, and their files for the command.
struct Strips {
    QTemporaryDir dir;
    QList<QImage> images;
    QStringList files;

    Strips()
    {
        for (const QString& line : printedLines()) {
            const platform::Photo photo{printedPhoto(line), platform::ImageOrientation::Right};
            const QImage copy = photostrip::blackAndWhite(
                photostrip::cutStrip(photo, photostrip::DeviceClass::Phone));
            images.append(copy);
            files.append(dir.filePath(QStringLiteral("strip%1.png").arg(images.size())));
            copy.save(files.last());
        }
    }
    static Strips& shared()
    {
        static Strips strips;
        return strips;
    }
};

void WarmEngine(benchmark::State& state)
{
    static PhotoRecognizer recognizer;  // started before the first timed strip
    Strips& strips = Strips::shared();
    if (strips.images.size() != kLineCount) return state.SkipWithError("no sentence pairs");
    if (!recognizer.start()) {
        state.SkipWithError("the engine cannot start");
        return;
    }
    static int next = 0;
    for (auto _ : state) {
        const QImage& image = strips.images[next++ % kLineCount];
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(recognizer.recognize(image));
        state.SetIterationTime(bench::millisSince(start) / 1000);
    }
}

// The command as a user runs it (`threads` 0), or held to one OpenMP thread, its fastest on a
// busy machine: the warm engine is compared with the better of the two.
void TesseractCommand(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const QString command = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    if (command.isEmpty()) {
        state.SkipWithError("the tesseract command is not installed (package tesseract-ocr)");
        return;
    }
    Strips& strips = Strips::shared();
    if (strips.files.size() != kLineCount) return state.SkipWithError("no sentence pairs");
    static int next = 0;
    for (auto _ : state) {
        const QString& file = strips.files[next++ % kLineCount];
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        if (threads > 0) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QString::number(threads));
            process.setProcessEnvironment(environment);
        }
        process.start(command,
                      {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng"),
                       QStringLiteral("--psm"), QStringLiteral("7")});
        process.waitForFinished(-1);
        benchmark::DoNotOptimize(process.readAllStandardOutput());
        state.SetIterationTime(bench::millisSince(start) / 1000);
    }
}

void EngineStart(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PhotoRecognizer recognizer;
        benchmark::DoNotOptimize(recognizer.start());
        state.SetIterationTime(bench::millisSince(start) / 1000);
    }
}

}  // namespace

BENCHMARK(WarmEngine)->Apply([](benchmark::internal::Benchmark* b) {
    bench::singleOperations(b, 200);
});
BENCHMARK(TesseractCommand)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark* b) {
    bench::singleOperations(b, 200);
});
BENCHMARK(EngineStart)->Apply([](benchmark::internal::Benchmark* b) {
    bench::singleOperations(b, 30);
});

int main(int argc, char** argv)
{
    // Fonts for the printed lines need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
