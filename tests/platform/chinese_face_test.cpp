// Han characters in the platform's text views and labels are drawn in the face the system
// prefers for Simplified Chinese, under any locale of the process; Latin text keeps the family
// and the metrics it had, so nothing laid out around it moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QTextBlock>
#include <QTextLayout>

#include "platform/widgets/controls.h"
#include "platform/widgets/text_view.h"
#include "platform/widgets/view.h"
#include "support/x_server.h"

namespace view = platform::view;

namespace {

// The set-up installs the Noto CJK collection; its Simplified Chinese face is this family.
const QString kChineseFace = QStringLiteral("Noto Sans CJK SC");
const QString kHan = QStringLiteral("最近的地铁站在哪里？骨");
const QString kLatin = QStringLiteral("Where is the nearest subway station?");

// The families whose glyphs draw `text` in `font`, in order, each once.
QStringList facesDrawing(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        if (!faces.contains(run.rawFont().familyName())) faces << run.rawFont().familyName();
    return faces;
}

TEST(ChineseFace, TheSystemsSimplifiedChineseFaceIsFound)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(kChineseFace)) << "fonts-noto-cjk is not installed";
    EXPECT_EQ(view::chineseFaceFamily(), kChineseFace)
        << "the family the font configuration prefers for zh-cn, not the first CJK face";
}

TEST(ChineseFace, ACjkLocaleKeepsItsOwnFaceAndEveryOtherTakesTheSimplifiedOne)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(kChineseFace));
    const struct {
        const char* locale;
        QString family;
    } cases[] = {
        {"C", kChineseFace},  {"en_US", kChineseFace}, {"de_DE", kChineseFace},
        {"ja_JP", QString()}, {"ko_KR", QString()},    {"zh_TW", QString()},
        {"zh_CN", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view::chineseFaceFamilyFor(QLocale(QString::fromLatin1(c.locale))), c.family)
            << c.locale;
}

TEST(ChineseFace, TextViewsAndLabelsDrawHanInItAndLatinAsBefore)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(kChineseFace));
    platform::Label label;
    platform::Label arialLabel;
    arialLabel.setFont(view::font(QStringLiteral("Arial"), 15));
    platform::TextView textView;
    const struct {
        const char* what;
        std::function<QFont()> font;
        QFont before;  // the same font as Qt would draw it without the Chinese face
    } cases[] = {
        {"a label's own font", [&] { return label.font(); }, QFont()},
        {"a text view's own font", [&] { return textView.font(); }, QFont()},
        {"a label set to Arial", [&] { return arialLabel.font(); }, QFont(QStringLiteral("Arial"))},
        {"view::font", [] { return view::font(QStringLiteral("Arial"), 10); },
         QFont(QStringLiteral("Arial"))},
        {"view::systemFont", [] { return view::systemFont(17); }, QFont()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFont font = c.font();
        EXPECT_EQ(facesDrawing(font, kHan), QStringList{kChineseFace});
        QFont before = c.before;
        before.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() : 12);
        font.setPixelSize(before.pixelSize());
        // The face Qt draws the family in by itself (its name as drawn: a family held from more
        // than one foundry is named with the foundry by QFontInfo, without it by the glyphs).
        const QStringList latinFaces = facesDrawing(before, kLatin);
        EXPECT_FALSE(latinFaces.contains(kChineseFace));
        EXPECT_EQ(facesDrawing(font, kLatin), latinFaces);
        EXPECT_DOUBLE_EQ(QFontMetricsF(font).height(), QFontMetricsF(before).height());
        EXPECT_DOUBLE_EQ(QFontMetricsF(font).horizontalAdvance(kLatin),
                         QFontMetricsF(before).horizontalAdvance(kLatin));
    }
}

TEST(ChineseFace, AMixedLineInATextViewDrawsEachScriptInItsFace)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(kChineseFace));
    platform::TextView textView;
    view::setFrame(&textView, QRectF(0, 0, 300, 80));
    textView.setText(QStringLiteral("[Chinese (Simplified)] ") + kHan);
    const QTextBlock block = textView.document()->firstBlock();
    QTextLayout* layout = block.layout();
    ASSERT_NE(layout, nullptr);
    ASSERT_GT(layout->lineCount(), 0) << "the text view laid its text out";
    QStringList faces;
    for (const QGlyphRun& run : layout->glyphRuns(0, block.length()))
        faces << run.rawFont().familyName();
    faces.removeDuplicates();
    faces.sort();
    QStringList expected{QFontInfo(QFont()).family(), kChineseFace};
    expected.sort();
    EXPECT_EQ(faces, expected);
}

// The font sets a desktop may have, each in a child process of its own that fontconfig points
// at that set alone, on a real X server: Latin keeps the face fontconfig substitutes for Arial
// and for the system font (Nimbus Sans from ghostscript's fonts, Liberation Sans, DejaVu Sans),
// Han takes the Simplified Chinese face.
TEST(ChineseFace, EveryFontSetKeepsLatinInItsOwnFace)
{
    const QString noto = QStringLiteral("/usr/share/fonts/opentype/noto");
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
    const struct {
        const char* name;
        QStringList folders;
        QString arial;  // the face Arial is drawn in, by fontconfig's substitution
    } sets[] = {
        {"ghostscript's fonts",
         {"/usr/share/fonts/opentype/urw-base35", noto, dejavu},
         "Nimbus Sans"},
        {"Liberation", {"/usr/share/fonts/truetype/liberation2", noto, dejavu}, "Liberation Sans"},
        {"ghostscript's fonts and Liberation",
         {"/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/liberation2", noto,
          dejavu},
         "Liberation Sans"},
        {"the Chinese face and DejaVu", {noto, dejavu}, "DejaVu Sans"},
    };
    testsupport::XServer x(QSize(640, 480));
    if (!x.isRunning()) GTEST_SKIP() << x.error().toStdString();
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    int ran = 0;
    for (const auto& set : sets) {
        SCOPED_TRACE(set.name);
        const bool installed = std::all_of(set.folders.cbegin(), set.folders.cend(),
                                           [](const QString& f) { return QFileInfo(f).isDir(); });
        if (!installed) continue;
        ++ran;
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QString config = QStringLiteral(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
        for (const QString& folder : set.folders)
            config += QStringLiteral("  <dir>%1</dir>\n").arg(folder);
        config += QStringLiteral(
                      "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                      "  <cachedir>%1</cachedir>\n</fontconfig>\n")
                      .arg(cache.path());
        QFile file(home.filePath(QStringLiteral("fonts.conf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(config.toUtf8());
        file.close();

        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), file.fileName());
        environment.insert(QStringLiteral("PARLANCE_TEST_ARIAL_FACE"), set.arial);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ChineseFace.*:-ChineseFace.Every*")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 5 tests")))
            << output.toStdString();
    }
    if (ran == 0) GTEST_SKIP() << "none of the font sets is installed";
}

// Under a font set of its own (above), Arial is drawn in the face fontconfig gives it there, and
// a label set to Arial draws Latin with the same glyphs and advances as plain Qt does.
TEST(ChineseFace, ALabelInArialDrawsLikePlainArial)
{
    ASSERT_TRUE(QFontDatabase::hasFamily(kChineseFace));
    const QString expected = qEnvironmentVariable("PARLANCE_TEST_ARIAL_FACE");
    const QFont arial(QStringLiteral("Arial"));
    if (!expected.isEmpty()) {
        EXPECT_EQ(facesDrawing(arial, kLatin), QStringList{expected});
    }
    platform::Label label;
    label.setFont(view::font(QStringLiteral("Arial"), 15));
    label.setText(kLatin + QStringLiteral(" ") + kHan);
    QFont plain = arial;
    plain.setPixelSize(15);
    QTextLayout drawn(kLatin, label.font());
    QTextLayout before(kLatin, plain);
    for (QTextLayout* layout : {&drawn, &before}) {
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
    }
    const QList<QGlyphRun> drawnRuns = drawn.glyphRuns();
    const QList<QGlyphRun> beforeRuns = before.glyphRuns();
    ASSERT_EQ(drawnRuns.size(), 1);
    ASSERT_EQ(beforeRuns.size(), 1);
    EXPECT_EQ(drawnRuns[0].glyphIndexes(), beforeRuns[0].glyphIndexes());
    EXPECT_EQ(drawnRuns[0].positions(), beforeRuns[0].positions());
    EXPECT_EQ(facesDrawing(label.font(), kHan), QStringList{kChineseFace});
}

}  // namespace
