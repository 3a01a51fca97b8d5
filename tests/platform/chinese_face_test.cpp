// Han characters in the platform's text views and labels are drawn in the face the system
// prefers for Simplified Chinese, under any locale of the process; Latin text keeps the family
// and the metrics it had, so nothing laid out around it moves.
#include <gtest/gtest.h>

#include <functional>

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
        EXPECT_EQ(facesDrawing(font, kLatin), QStringList{QFontInfo(before).family()});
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

}  // namespace
