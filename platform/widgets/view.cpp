#include "platform/widgets/view.h"

#include <fontconfig/fontconfig.h>

#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QLocale>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>

namespace platform::view {

namespace {
constexpr auto kFrame = "parlanceFrame";
constexpr auto kRadius = "parlanceCornerRadius";
constexpr auto kBackground = "parlanceBackground";
constexpr auto kOwnBackground = "parlanceOwnBackground";
constexpr auto kAlpha = "parlanceAlpha";
constexpr auto kHiddenByAlpha = "parlanceHiddenByAlpha";
constexpr auto kInTransition = "parlanceInTransition";

qreal gScale = 1;

// The resolution Qt turns a font's points into pixels with on the screen.
qreal fontDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// The application's style with every measure it gives (scroll bar widths, frame widths, layout
// margins and spacing, icon sizes) at the window's scale, so that what Qt draws itself keeps its
// proportions to the views around it.
class ScaledStyle final : public QProxyStyle {
public:
    explicit ScaledStyle(qreal scale) : mScale(scale) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        return scaled(QProxyStyle::pixelMetric(metric, option, widget));
    }

    int layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                      Qt::Orientation orientation, const QStyleOption* option,
                      const QWidget* widget) const override
    {
        return scaled(QProxyStyle::layoutSpacing(control1, control2, orientation, option, widget));
    }

private:
    int scaled(int value) const
    {
        return value <= 0 ? value : std::max(1, int(std::lround(value * mScale)));
    }

    qreal mScale;
};

}  // namespace

void setScale(qreal scale)
{
    const qreal wanted = scale > 0 ? scale : 1;
    if (wanted == gScale) return;
    // The default font and style as they were at full size, to scale from and to go back to.
    static QFont fullSizeFont;
    static QString fullSizeStyle;
    if (gScale == 1) {
        fullSizeFont = QApplication::font();
        fullSizeStyle = QApplication::style()->name();
    }
    gScale = wanted;
    QFont font = fullSizeFont;
    if (gScale != 1) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * gScale);
        else if (font.pixelSize() > 0)
            font.setPointSizeF(font.pixelSize() * gScale * 72 / fontDpi());
    }
    QApplication::setFont(font);
    if (gScale == 1)
        QApplication::setStyle(fullSizeStyle);
    else
        QApplication::setStyle(new ScaledStyle(gScale));
}

qreal scale()
{
    return gScale;
}

qreal toPixels(qreal points)
{
    return points * gScale;
}

QPointF toPoints(const QPointF& pixels)
{
    return pixels / gScale;
}

QRectF toPoints(const QRectF& pixels)
{
    return QRectF(pixels.topLeft() / gScale, pixels.size() / gScale);
}

QRect pixelRect(const QRectF& frame)
{
    if (gScale == 1) return frame.toRect();
    const int left = int(std::lround(frame.left() * gScale));
    const int top = int(std::lround(frame.top() * gScale));
    const int right = int(std::lround(frame.right() * gScale));
    const int bottom = int(std::lround(frame.bottom() * gScale));
    return QRect(left, top, right - left, bottom - top);
}

void drawInPoints(QPainter& painter)
{
    if (gScale != 1) painter.scale(gScale, gScale);
}

QRectF pointBounds(const QWidget* widget)
{
    return toPoints(QRectF(QPointF(0, 0), QSizeF(widget->size())));
}

QFont pointFont(const QFont& font)
{
    if (gScale == 1) return font;
    QFont result = font;
    if (font.pointSizeF() > 0)
        result.setPointSizeF(font.pointSizeF() / gScale);
    else if (font.pixelSize() > 0)
        result.setPointSizeF(font.pixelSize() / gScale * 72 / fontDpi());
    return result;
}

void setFontSize(QFont& font, qreal size)
{
    const int points = std::max(1, int(std::lround(size)));
    // Whole pixels at full size, as before; scaled, the exact fraction, so that a text takes the
    // same share of its frame as at full size.
    if (gScale == 1)
        font.setPixelSize(points);
    else
        font.setPointSizeF(points * gScale * 72 / fontDpi());
}

void setContentsMargins(QWidget* widget, qreal left, qreal top, qreal right, qreal bottom)
{
    const auto px = [](qreal points) { return int(std::lround(points * gScale)); };
    widget->setContentsMargins(px(left), px(top), px(right), px(bottom));
}

void setFrame(QWidget* view, const QRectF& frame)
{
    view->setProperty(kFrame, frame);
    view->setGeometry(pixelRect(frame));
}

QRectF frame(const QWidget* view)
{
    const QVariant stored = view->property(kFrame);
    if (stored.isValid()) {
        const QRectF set = stored.toRectF();
        const QRect placed = pixelRect(set);
        if (placed == view->geometry() || view->property(kInTransition).toBool() ||
            (view->isWindow() && placed.size() == view->size()))
            return set;
    }
    return toPoints(QRectF(view->geometry()));
}

void setMoving(QWidget* view, bool moving)
{
    view->setProperty(kInTransition, moving);
}

void setCornerRadius(QWidget* view, qreal radius)
{
    view->setProperty(kRadius, radius);
    view->update();
}

qreal cornerRadius(const QWidget* view)
{
    return view->property(kRadius).toReal();
}

void setBackgroundColor(QWidget* view, const QColor& color)
{
    view->setProperty(kBackground, color);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    view->setAutoFillBackground(color.alpha() > 0 && !view->property(kOwnBackground).toBool());
    view->update();
}

QColor backgroundColor(const QWidget* view)
{
    const QVariant stored = view->property(kBackground);
    return stored.isValid() ? stored.value<QColor>() : QColor(Qt::transparent);
}

void setPaintsOwnBackground(QWidget* view)
{
    view->setProperty(kOwnBackground, true);
    view->setAutoFillBackground(false);
}

void paintBackground(const QWidget* view, QPainter& painter)
{
    const QColor color = backgroundColor(view);
    if (color.alpha() == 0) return;
    const qreal radius = cornerRadius(view);
    const QRectF bounds(QPointF(0, 0), frame(view).size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, radius > 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (radius > 0)
        painter.drawRoundedRect(bounds, radius, radius);
    else
        painter.drawRect(bounds);
    painter.restore();
}

void setAlpha(QWidget* view, qreal alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    view->setProperty(kAlpha, alpha);
    if (alpha <= 0.0) {
        // A child that was never shown or hidden would appear with its parent, so it counts as
        // shown; a window only when it is on screen.
        const bool shown =
            !view->isHidden() ||
            (!view->isWindow() && !view->testAttribute(Qt::WA_WState_ExplicitShowHide));
        if (shown) {
            view->setProperty(kHiddenByAlpha, true);
            view->hide();
        }
        return;
    }
    if (view->property(kHiddenByAlpha).toBool()) {
        view->setProperty(kHiddenByAlpha, false);
        view->show();
    }
    if (alpha < 1.0) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
    } else if (qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect())) {
        view->setGraphicsEffect(nullptr);
    }
}

qreal alpha(const QWidget* view)
{
    const QVariant stored = view->property(kAlpha);
    return stored.isValid() ? stored.toReal() : 1.0;
}

QFont font(const QString& family, qreal size)
{
    QFont result(family);
    setFontSize(result, size);
    return withChineseFace(result);
}

QFont systemFont(qreal size)
{
    QFont result = QApplication::font();
    setFontSize(result, size);
    return withChineseFace(result);
}

QString chineseFaceFamilyFor(const QLocale& locale)
{
    // Under a Chinese, Japanese or Korean locale Qt's own search for a missing character already
    // asks for that language's face (Traditional Chinese, Japanese, Korean forms): the user's
    // choice stands.
    switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::Japanese:
    case QLocale::Korean:
        return {};
    default:
        break;
    }
    // Asked once, of the system's own font configuration: the family it puts first for sans-serif
    // text in Simplified Chinese. Under any other locale Qt's search finds a Japanese face first.
    static const QString family = [] {
        QString found;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
        if (!pattern) return found;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
                found = QString::fromUtf8(reinterpret_cast<const char*>(name));
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        // A configuration without a Chinese face answers some Latin one: that adds nothing.
        if (!QFontDatabase::writingSystems(found).contains(QFontDatabase::SimplifiedChinese))
            found.clear();
        return found;
    }();
    return family;
}

QString chineseFaceFamily()
{
    static const QString family = chineseFaceFamilyFor(QLocale::system());
    return family;
}

namespace {
// "Nimbus Sans" of "Nimbus Sans [UKWN]"; any other name as it is.
QString familyWithoutFoundry(const QString& family)
{
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    if (open <= 0 || !family.endsWith(u']')) return family;
    return family.first(open);
}
}  // namespace

QFont withChineseFace(QFont font)
{
    const QString chinese = chineseFaceFamily();
    if (chinese.isEmpty()) return font;
    QStringList families = font.families();
    if (families.contains(chinese)) return font;
    // The family the font resolves to goes before the Chinese face: a family the database does
    // not hold (an alias such as "Sans Serif", or "Arial" where it is not installed) is passed
    // over, and the Chinese face would otherwise draw the Latin text too. Qt names a family the
    // database holds from more than one foundry with the foundry ("Nimbus Sans [UKWN]"), and
    // takes the families after the first by their plain names only: the foundry is left off, so
    // that the family is found as Qt finds the font's own substitute.
    const QString resolved = familyWithoutFoundry(QFontInfo(font).family());
    if (!resolved.isEmpty() && !families.contains(resolved)) families << resolved;
    families << chinese;
    font.setFamilies(families);
    return font;
}

void useChineseFace(QWidget* widget)
{
    QFont families;
    families.setFamilies(withChineseFace(widget->font()).families());
    widget->setFont(families);
}

QWidget* findFirstResponder(QWidget* root)
{
    if (!root) return nullptr;
    if (root->hasFocus()) return root;
    for (QObject* child : root->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            if (QWidget* found = findFirstResponder(widget)) return found;
    }
    return nullptr;
}

void resignFirstResponder(QWidget* view)
{
    if (view && view->hasFocus()) view->clearFocus();
}

}  // namespace platform::view
