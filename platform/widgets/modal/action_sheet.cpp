/*
 * Lays out an action sheet as two cards at the foot of the overlay: one holding the title and the
 * other buttons, and below it a separate card for the cancel button. The titles handed to
 * ModalView put the other buttons first and the cancel button last. The cancel index is therefore
 * the number of other titles. showInView and showFromRect both lead to present, buildContent
 * places widgets on the overlay it is given, and clicked forwards taps to the delegate.
 */
#include "platform/widgets/modal/action_sheet.h"

#include <cmath>

#include <QLabel>

#include "platform/widgets/controls.h"
#include "platform/widgets/view.h"

namespace platform {

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kButtonHeight = 44;

}  // namespace

namespace {
QStringList sheetButtonTitles(const QString& cancelButtonTitle, const QStringList& others)
{
    QStringList titles = others;
    // Only a null title means no cancel button; an empty string still adds one. Others {"A","B"}
    // with "Cancel" give {"A","B","Cancel"} and cancel index 2.
    if (!cancelButtonTitle.isNull()) titles.append(cancelButtonTitle);
    return titles;
}
}  // namespace

ActionSheet::ActionSheet(const QString& title, ActionSheetDelegate* delegate,
                         const QString& cancelButtonTitle, const QStringList& otherButtonTitles,
                         QObject* parent)
    : ModalView(sheetButtonTitles(cancelButtonTitle, otherButtonTitles),
                cancelButtonTitle.isNull() ? -1 : int(otherButtonTitles.size()), parent),
      mTitle(title)
{
    mDelegate.set(delegate);
}

ActionSheet::~ActionSheet() = default;

ActionSheetDelegate* ActionSheet::delegate() const
{
    return mDelegate.get();
}

void ActionSheet::showFromRect(const QRectF& rect, QWidget* view, bool /*animated*/)
{
    // Showing a sheet already on screen does nothing, and the rect from the first show is kept.
    if (isVisible()) return;
    mFromRect = rect;
    present(view);
}

void ActionSheet::showInView(QWidget* view)
{
    // A null view gives an empty rect.
    showFromRect(view ? QRectF(QPointF(0, 0), view::frame(view).size()) : QRectF(), view, true);
}

void ActionSheet::buildContent(detail::ModalOverlay* overlay)
{
    setAccessibleRole(overlay, QAccessible::Dialog);
    overlay->setAccessibleName(mTitle);
    const QSizeF area = view::frame(overlay).size();
    const qreal width = area.width() - 2 * kMargin;

    const auto makeSheetButton = [this](QWidget* parent, int index) {
        QFont font = view::systemFont(20);
        if (index == cancelButtonIndex()) font.setWeight(QFont::DemiBold);
        return makeButton(parent, index, font);
    };

    const bool hasCancel = cancelButtonIndex() >= 0;
    const int others = numberOfButtons() - (hasCancel ? 1 : 0);
    auto* group = new detail::ModalCard(overlay);
    qreal y = 0;
    if (!mTitle.isEmpty()) {
        auto* title = new QLabel(group);
        title->setTextFormat(Qt::PlainText);
        title->setText(mTitle);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setFont(view::systemFont(13));
        title->setStyleSheet(QStringLiteral("color: #8f8f8f"));
        // The title row is at least 44 high. The label's height is measured in pixels at the text
        // width, then divided back to points.
        const qreal height = std::max<qreal>(
            kButtonHeight,
            title->heightForWidth(int(std::lround(view::toPixels(int(width) - 24)))) /
                view::scale());
        view::setFrame(title, QRectF(12, 0, width - 24, height));
        y = height;
    }
    for (int index = 0; index < others; ++index) {
        // A hairline goes above each button that has a title or another button above it.
        if (y > 0) group->lines.append(QLineF(0, y, width, y));
        Button* button = makeSheetButton(group, index);
        const qreal height = detail::fitButtonTitle(button, width, kButtonHeight);
        view::setFrame(button, QRectF(0, y, width, height));
        y += height;
    }
    // The cards stack up from the foot. With an overlay 480 high and a 44-high cancel button, the
    // cancel card spans 428 to 472 and bottom becomes 420. A title plus two buttons (y = 132) then
    // puts the group at 288.
    qreal bottom = area.height() - kMargin;
    if (hasCancel) {
        auto* cancelGroup = new detail::ModalCard(overlay);
        Button* cancel = makeSheetButton(cancelGroup, cancelButtonIndex());
        const qreal height = detail::fitButtonTitle(cancel, width, kButtonHeight);
        view::setFrame(cancel, QRectF(0, 0, width, height));
        view::setFrame(cancelGroup, QRectF(kMargin, bottom - height, width, height));
        bottom -= height + kMargin;
    }
    view::setFrame(group, QRectF(kMargin, bottom - y, width, y));
    // With no title and no other buttons the group has no height and is hidden.
    group->setVisible(y > 0);
}

void ActionSheet::clicked(int index)
{
    if (ActionSheetDelegate* told = delegate()) told->clickedButtonAtIndex(this, index);
}

QList<ActionSheet*> ActionSheet::visibleSheets()
{
    return visibleOfKind<ActionSheet>();
}

}  // namespace platform
