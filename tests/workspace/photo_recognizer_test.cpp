// The Tesseract engine behind photo translation: engine modes the installed data cannot serve,
// missing language data, lines of print read whole and strips without print read as nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QThread>

#include "workspace/photo/photo_recognizer.h"
#include "workspace/photo/photo_strip.h"

namespace {

QImage printedLine(const QString& text)
{
    QImage image(600, 90, QImage::Format_RGB32);
    image.fill(QColor(235, 232, 224));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 30));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Strips as the camera's capture window gives them: 600 x 60.
QImage plainStrip(const QColor& colour)
{
    QImage image(600, 60, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage lineStrip(const QString& text)
{
    QImage image = plainStrip(QColor(235, 232, 224));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 30));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Grey card with sensor noise: every pixel off by up to `amplitude` levels around `grey`.
QImage noisyStrip(int grey, int amplitude)
{
    QImage image = plainStrip(Qt::black);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = grey + int(random.bounded(2 * amplitude + 1)) - amplitude;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// A grey weave of lighter and darker threads six pixels wide, like fabric or coarse card.
QImage texturedStrip()
{
    QImage image = plainStrip(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = 115 + ((x / 6 + y / 6) % 2) * 50 + (x * 7 + y * 13) % 11;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// The threads of this process named `name`. A thread starts with the name of the thread that
// starts it.
int threadsNamed(const QByteArray& name)
{
    int count = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) ++count;
    }
    return count;
}

}  // namespace

TEST(PhotoRecognizer, LinesReadWholeAndStripsWithoutPrintReadAsNothing)
{
    PhotoRecognizer recognizer;
    const struct {
        const char* name;
        QImage strip;
        const char* text;  // empty: no text at all
    } cases[] = {
        {"white", plainStrip(Qt::white), ""},
        {"grey card", plainStrip(QColor(128, 128, 128)), ""},
        {"noisy grey card", noisyStrip(128, 10), ""},
        {"grey weave", texturedStrip(), ""},
        {"Good morning", lineStrip(QStringLiteral("Good morning")), "Good morning"},
        {"EXIT", lineStrip(QStringLiteral("EXIT")), "EXIT"},
        {"Keep left", lineStrip(QStringLiteral("Keep left")), "Keep left"},
        {"No smoking", lineStrip(QStringLiteral("No smoking")), "No smoking"},
        {"Open 9-5", lineStrip(QStringLiteral("Open 9-5")), "Open 9-5"},
        {"Platform 3", lineStrip(QStringLiteral("Platform 3")), "Platform 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As the photo mode hands it over: the black-and-white copy of the strip.
        const std::optional<QString> text =
            recognizer.recognize(photostrip::blackAndWhite(c.strip));
        const QString read = text.value_or(QString()).simplified();
        EXPECT_EQ(read, QString::fromUtf8(c.text));
    }
}

TEST(PhotoRecognizer, EngineModesFallBackToTheDefaultWhenTheDataLacksThem)
{
    // Debian's English data holds only the neural-net engine: the legacy engine (0) and the
    // combined one (2) fall back to the default; the neural-net engine (1) is used as asked.
    const struct {
        int asked;
        bool exact;
    } cases[] = {{0, false}, {1, true}, {2, false}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        PhotoRecognizer recognizer(QStringLiteral("eng"), c.asked);
        ASSERT_TRUE(recognizer.start());
        EXPECT_TRUE(recognizer.isStarted());
        if (c.exact)
            EXPECT_EQ(recognizer.engineMode(), c.asked);
        else
            EXPECT_NE(recognizer.engineMode(), 0);
        // Started once: a second start changes nothing.
        const int mode = recognizer.engineMode();
        EXPECT_TRUE(recognizer.start());
        EXPECT_EQ(recognizer.engineMode(), mode);
    }
}

TEST(PhotoRecognizer, MissingLanguageDataAndNullImagesGiveNoText)
{
    PhotoRecognizer missing(QStringLiteral("xx-no-such-language"), 1);
    EXPECT_FALSE(missing.start());
    EXPECT_FALSE(missing.recognize(printedLine(QStringLiteral("hello"))).has_value());

    PhotoRecognizer recognizer;
    EXPECT_FALSE(recognizer.recognize(QImage()).has_value());
}

TEST(PhotoRecognizer, ReadsOneLineAtEachDepthAndReportsProgress)
{
    PhotoRecognizer recognizer;
    const QImage line = printedLine(QStringLiteral("Open the window please"));
    const QImage copy = photostrip::blackAndWhite(line);
    int reports = 0;
    int queries = 0;
    const PhotoRecognizer::Monitor monitor{[&](int percent) {
                                               EXPECT_GE(percent, 0);
                                               EXPECT_LE(percent, 100);
                                               ++reports;
                                           },
                                           [&] {
                                               ++queries;
                                               return false;
                                           }};
    for (const QImage& image : {copy, copy.convertToFormat(QImage::Format_Grayscale8),
                                copy.convertToFormat(QImage::Format_RGB888), line}) {
        SCOPED_TRACE(int(image.format()));
        const std::optional<QString> text = recognizer.recognize(image, monitor);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->simplified(), "Open the window please");
        EXPECT_TRUE(text->endsWith(u'\n'));  // as Tesseract returns it, untrimmed
    }
    EXPECT_GT(reports, 0);
    EXPECT_GT(queries, 0);
}

TEST(PhotoRecognizer, ReadsOnTheCallingThreadAloneWhicheverThreadStartedIt)
{
    // As the photo mode uses it: the engine starts on one of the queue's threads while the user
    // aims, and each picture is read on whichever of them is free. Tesseract would spread a
    // line's work over a team of threads of its own, which a busy machine stalls for minutes.
    PhotoRecognizer recognizer;
    QThread* starter = QThread::create([&recognizer] { recognizer.start(); });
    starter->start();
    ASSERT_TRUE(starter->wait(60000));
    delete starter;
    ASSERT_TRUE(recognizer.isStarted());

    const QImage strip = photostrip::blackAndWhite(lineStrip(QStringLiteral("Platform 3")));
    for (const char* name : {"first reader", "second reader"}) {
        SCOPED_TRACE(name);
        std::optional<QString> text;
        int others = -1;
        QThread* reader = QThread::create([&] {
            text = recognizer.recognize(strip);
            others = threadsNamed(name) - 1;
        });
        reader->setObjectName(QLatin1String(name));  // the thread's name once it runs
        reader->start();
        ASSERT_TRUE(reader->wait(60000));
        delete reader;
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->simplified(), "Platform 3");
        EXPECT_EQ(others, 0) << "threads started by the recognition";
    }
}
