// The Tesseract engine behind photo translation: engine modes the installed data cannot serve,
// missing language data, and a line of print read in single-line mode.
#include <gtest/gtest.h>

#include <QPainter>

#include "workspace/photo_recognizer.h"
#include "workspace/photo_strip.h"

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

}  // namespace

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
