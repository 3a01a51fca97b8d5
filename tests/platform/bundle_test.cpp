/*
 * Checks that Bundle serves a PNG from the ".pixels" file that prepareImage writes beside it, and
 * falls back to decoding the PNG when that file is inconsistent or older than the PNG. Each
 * fixture test writes generated patterns into a temporary directory that the bundle reads by bare
 * name. The reference is always the PNG decoded by QImageReader and converted to the bundle's
 * format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "platform/core/bundle.h"

namespace {

// What the PNG alone decodes to, in the format the bundle hands out.
QImage decodedPng(const QString& path)
{
    QImage image = QImageReader(path).read();
    // Premultiplied when the PNG has alpha, RGB32 otherwise, so equality compares like with like.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    return image;
}

// A picture with every pixel different, half-transparent where `alpha`.
QImage pattern(bool alpha, int shift)
{
    // Every pixel differs: at most 36 times 7 is 252, below 256, so red is distinct per column
    // even after a shift. At most 20 times 11 is 220, so green is distinct per row.
    QImage image(37, 21, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           qRgba((x * 7 + shift) % 256, (y * 11) % 256, (x + y) % 256,
                                 alpha ? (x * 13 + y) % 256 : 255));
    return image;
}

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString png(const QString& name, bool alpha, int shift = 0)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(pattern(alpha, shift).save(path, "PNG"));
        return path;
    }
    QImage shown(const QString& name) { return bundle.imageNamed(name).toImage(); }

    QTemporaryDir dir;
    // Declared after dir, so the directory exists and has its path when the bundle is built.
    platform::Bundle bundle{dir.path()};
};

TEST_F(BundleTest, PreparedPicturesShowTheSamePixelsAsTheirPng)
{
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const QString name = alpha ? QStringLiteral("a.png") : QStringLiteral("o.png");
        const QString path = png(name, alpha);
        ASSERT_TRUE(platform::Bundle::prepareImage(path));
        ASSERT_TRUE(QFile::exists(path + ".pixels"));
        EXPECT_EQ(shown(name), decodedPng(path));
    }
}

TEST_F(BundleTest, PreparedPixelsAreWhatIsShownInsteadOfDecodingThePng)
{
    // Pixels prepared from another picture under the same name show that picture: the PNG is
    // not decoded when its prepared pixels hold together.
    const QString path = png("p.png", true, 100);
    ASSERT_TRUE(platform::Bundle::prepareImage(path));
    const QImage other = decodedPng(path);
    // p.png now holds other pixels and loses its own cache. Only the cache renamed from q.png, the
    // same pattern as the first p.png, can make the result match `other`.
    png("p.png", true, 0);
    QFile::remove(path + ".pixels");
    const QString otherPath = png("q.png", true, 100);
    ASSERT_TRUE(platform::Bundle::prepareImage(otherPath));
    // That cache was written after p.png's rewrite, so it is not older than the PNG.
    ASSERT_TRUE(QFile::rename(otherPath + ".pixels", path + ".pixels"));
    EXPECT_EQ(shown("p.png"), other);
    EXPECT_NE(shown("p.png"), decodedPng(path));
}

TEST_F(BundleTest, PixelsThatDoNotHoldTogetherFallBackToThePng)
{
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> spoil;
    };
    const auto setWord = [](QByteArray& bytes, int offset, quint32 value) {
        // Copies the native representation, so the word lands in the machine's byte order.
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    };
    // Each case spoils a freshly prepared cache in one way: a length off by one either way, a cut
    // down to a header or less, or a changed header word. Every case must fall back to the PNG.
    const QList<Case> cases{
        {"truncated", [](QByteArray& b) { b.chop(1); }},
        {"one byte too many", [](QByteArray& b) { b.append('x'); }},
        {"header only", [](QByteArray& b) { b.truncate(20); }},
        {"shorter than a header", [](QByteArray& b) { b.truncate(6); }},
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"wrong magic", [](QByteArray& b) { b[0] = 'X'; }},
        {"unknown format", [&](QByteArray& b) { setWord(b, 16, QImage::Format_Indexed8); }},
        {"zero width", [&](QByteArray& b) { setWord(b, 8, 0); }},
        {"width disagrees with the size", [&](QByteArray& b) { setWord(b, 8, 36); }},
        {"huge height", [&](QByteArray& b) { setWord(b, 12, 0x40000000); }},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).name);
        const QString name = QStringLiteral("bad%1.png").arg(i);
        const QString path = png(name, true);
        ASSERT_TRUE(platform::Bundle::prepareImage(path));
        QFile file(path + ".pixels");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        cases.at(i).spoil(bytes);
        // Truncate keeps the old tail out of the file when the spoiled bytes are shorter.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(shown(name), decodedPng(path));
    }
}

TEST_F(BundleTest, PixelsOlderThanTheirPngAreIgnored)
{
    const QString path = png("s.png", true, 0);
    const QString otherPath = png("t.png", true, 50);
    ASSERT_TRUE(platform::Bundle::prepareImage(otherPath));
    ASSERT_TRUE(QFile::rename(otherPath + ".pixels", path + ".pixels"));
    QFile pixels(path + ".pixels");
    ASSERT_TRUE(pixels.open(QIODevice::ReadWrite));
    // Backdated a minute, so the PNG written just before is newer. The cache holds t.png's
    // picture, so matching the s.png decode shows the cache was ignored.
    ASSERT_TRUE(pixels.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                   QFileDevice::FileModificationTime));
    pixels.close();
    EXPECT_EQ(shown("s.png"), decodedPng(path));
}

TEST_F(BundleTest, APictureThatCannotBeReadIsNotPrepared)
{
    QFile file(dir.filePath("broken.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_FALSE(platform::Bundle::prepareImage(file.fileName()));
    EXPECT_FALSE(QFile::exists(file.fileName() + ".pixels"));
    EXPECT_FALSE(platform::Bundle::prepareImage(dir.filePath("missing.png")));
}

TEST(BuiltBundle, TheMainScreensPicturesArePreparedWithTheirPngsPixels)
{
    const QDir resources(QStringLiteral(PARLANCE_TEST_RESOURCE_DIR));
    platform::Bundle built(resources.path());
    for (const char* name :
         {"mainbg.png", "srcbg.png", "destbg.png", "mic.png", "book.png", "en.png", "zh-CHS.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(resources.exists(QString::fromLatin1(name) + ".pixels"));
    }
    const QStringList prepared = resources.entryList({QStringLiteral("*.png.pixels")});
    for (const QString& pixels : prepared) {
        // Strips the seven-character suffix: "mainbg.png.pixels" becomes "mainbg.png".
        const QString name = pixels.chopped(int(qstrlen(".pixels")));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(built.imageNamed(name).toImage(), decodedPng(resources.filePath(name)));
    }
}

}  // namespace
