#include "sentence_table_view_cell.h"

#include <algorithm>
#include <cmath>

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include "platform/core/bundle.h"
#include "platform/core/device.h"
#include "platform/widgets/view.h"

namespace view = platform::view;

namespace {

constexpr int kMaxLines = 2;
constexpr qreal kLineHeight = 45;
// The device's default label font size.
constexpr qreal kLabelFontSize = 17;
const char* const kTagProperty = "parlanceTag";

QTextOption wrapping()
{
    QTextOption option;
    // Chinese has no spaces: a line may break between any two characters where no word boundary
    // is near.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// How `text` lays out in lines of `width`: the number of lines (counted up to `limit + 1`) and
// the height of the first `limit` of them. Each line is as high as the faces drawn in it (a line
// of Han is drawn in the Chinese face, often taller than the font's own).
struct Wrapped {
    int lines = 0;
    qreal height = 0;
};

Wrapped wrap(const QString& text, const QFont& font, qreal width, int limit)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapping());
    layout.beginLayout();
    Wrapped wrapped;
    while (wrapped.lines <= limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (++wrapped.lines <= limit) wrapped.height += line.height();
    }
    layout.endLayout();
    return wrapped;
}

// A label of at most two wrapped lines whose font shrinks until the text fits its width and its
// height; a text that does not fit even then is cut with an ellipsis at the end of the second
// line.
class SentenceLabel final : public platform::Label {
public:
    explicit SentenceLabel(QWidget* parent) : platform::Label(parent)
    {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setAdjustsFontSizeToFitWidth(true);
        setFont(view::systemFont(kLabelFontSize));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        view::drawInPoints(painter);
        view::paintBackground(this, painter);
        const QRectF bounds = view::toPoints(QRectF(contentsRect()));
        if (text().isEmpty() || bounds.width() <= 0) return;
        const QFont fitted = fittedTwoLineFont(text(), view::pointFont(font()), bounds.size());

        QTextLayout layout(text(), fitted);
        layout.setTextOption(wrapping());
        layout.beginLayout();
        QList<QTextLine> lines;
        qreal height = 0;
        while (lines.size() < kMaxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(bounds.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
            lines << line;
        }
        layout.endLayout();

        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(fitted);
        const qreal top = bounds.top() + std::max<qreal>(0, (bounds.height() - height) / 2);
        for (int i = 0; i < lines.size(); ++i) {
            const QTextLine& line = lines.at(i);
            const QPointF origin(bounds.left(), top + line.y());
            const bool cut =
                i == lines.size() - 1 && line.textStart() + line.textLength() < text().size();
            if (!cut) {
                line.draw(&painter, QPointF(bounds.left(), top));
                continue;
            }
            const QString rest = text().mid(line.textStart());
            const QString shown =
                QFontMetricsF(fitted).elidedText(rest, Qt::ElideRight, bounds.width());
            painter.drawText(QRectF(origin, QSizeF(bounds.width(), line.height())),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        }
    }
};

platform::Button* makePlayButton(const QRectF& frame)
{
    auto* button = new platform::Button;
    view::setBackgroundColor(button, platform::color::clear());
    button->setImage(platform::Bundle::main().imageNamed(QStringLiteral("play.png")));
    view::setFrame(button, frame);
    return button;
}

}  // namespace

int viewTag(const QObject* view)
{
    return view ? view->property(kTagProperty).toInt() : 0;
}

void setViewTag(QObject* view, int tag)
{
    view->setProperty(kTagProperty, tag);
}

QFont fittedTwoLineFont(const QString& text, const QFont& font, const QSizeF& box)
{
    QFont fitted = font;
    if (text.isEmpty() || box.width() <= 0) return fitted;
    const qreal base = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const qreal smallest = std::max(1.0, std::floor(base / 3.0));
    qreal size = base;
    fitted.setPixelSize(int(size));
    const auto fits = [&] {
        const Wrapped wrapped = wrap(text, fitted, box.width(), kMaxLines);
        return wrapped.lines <= kMaxLines && wrapped.height <= box.height();
    };
    while (size > smallest && !fits()) {
        size -= 1;
        fitted.setPixelSize(int(size));
    }
    return fitted;
}

SentenceTableViewCell::SentenceTableViewCell(platform::TableViewCellStyle style,
                                             const QString& reuseIdentifier, QWidget* parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    const qreal W = platform::DeviceProfile::current().bounds.width();
    const QRectF frames[] = {{0.05 * W, 0, 0.75 * W, kLineHeight},
                             {0.05 * W, kLineHeight, 0.75 * W, kLineHeight}};
    const int tags[] = {kSrcLabelTag, kDestLabelTag};
    for (int i = 0; i < 2; ++i) {
        auto* label = new SentenceLabel(contentView());
        setViewTag(label, tags[i]);
        view::setFrame(label, frames[i]);
    }
    // Made as the play buttons of each text, but never placed: nothing here is spoken.
    m_srcBtn.reset(makePlayButton({0.83 * W, 0, 0.15 * W, 0.15 * W}));
    m_destBtn.reset(makePlayButton({0.83 * W, 0.15 * W, 0.15 * W, 0.15 * W}));
}

SentenceTableViewCell::~SentenceTableViewCell() = default;

platform::Label* SentenceTableViewCell::viewWithTag(int tag) const
{
    for (auto* label : contentView()->findChildren<platform::Label*>(Qt::FindDirectChildrenOnly))
        if (viewTag(label) == tag) return label;
    return nullptr;
}

void SentenceTableViewCell::setMSrc(const QString& text)
{
    if (!text.isNull() && !m_src.isNull() && text == m_src) return;
    m_src = text;
    if (platform::Label* label = viewWithTag(kSrcLabelTag)) label->setText(text);
}

void SentenceTableViewCell::setMDest(const QString& text)
{
    if (!text.isNull() && !m_dest.isNull() && text == m_dest) return;
    m_dest = text;
    if (platform::Label* label = viewWithTag(kDestLabelTag)) label->setText(text);
}
