/*
 * Builds the language picker panel from a layout and shows it sliding in over a host view. It
 * keeps its two wheels, the source codes and the targets allowed for the chosen source, in step,
 * and on Done writes the pair to the store and emits pairChosen. initWithTitle wires the panel and
 * fills mLeftArray, mTypeDict and mRightArray through buildTables; showInView then selects the
 * stored pair and takes the keyboard. Hiding fades the panel out and detaches it after the same
 * delay. Deletion waits until release has been called and the panel has no parent, whichever comes
 * last.
 */
#include "language_setting_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "platform/core/bundle.h"
#include "platform/core/localization.h"
#include "platform/core/run_loop.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layout_loader.h"
#include "platform/widgets/modal/modal_overlay.h"
#include "platform/widgets/transition.h"
#include "platform/widgets/view.h"
#include "rules/language_tables.h"
#include "store/common_action_class.h"

namespace {

// One duration serves both slides and the delayed removal in hideLangView, so removal happens as
// the hide slide ends.
constexpr int kSlideMs = 300;
const QString kShowKey = QStringLiteral("LangSettingView");
const QString kHideKey = QStringLiteral("LanguageSettingView");
constexpr qreal kRowHeight = 44;

}  // namespace

// The code itself is the localization key; the same call serves labels, rows and descriptions.
QString languageDisplayName(const QString& code)
{
    return platform::localized(code);
}

// Each code's flag is the bundle image named after it, for example "fr.png".
QPixmap flagImage(const QString& code)
{
    return platform::Bundle::main().imageNamed(code + QStringLiteral(".png"));
}

LanguageSettingView::LanguageSettingView(QWidget* parent) : QWidget(parent) {}

// Dropping the modal keyboard hands the keys back if the panel is destroyed while it is up.
LanguageSettingView::~LanguageSettingView()
{
    mKeyboard.reset();
}

QString LanguageSettingView::layoutNameFor(platform::Idiom idiom)
{
    return idiom == platform::Idiom::Pad ? QStringLiteral("LanguageSettingView-iPad")
                                         : QStringLiteral("LanguageSettingView");
}

// Returns nullptr when the layout's top widget is not this class, and the caller must check for
// that. The store and delegate are held by pointer, so both must outlive the panel.
LanguageSettingView* LanguageSettingView::initWithTitle(const QString& title, QObject* delegate,
                                                        CommonActionClass& store,
                                                        const platform::DeviceProfile& device)
{
    platform::LayoutLoader loader;
    // Registering the constructor lets the layout's top element be built as a LanguageSettingView.
    loader.registerClass(QStringLiteral("LanguageSettingView"),
                         [](QWidget* parent) { return new LanguageSettingView(parent); });
    QWidget* top = loader.loadLayout(layoutNameFor(device.idiom));
    auto* panel = qobject_cast<LanguageSettingView*>(top);
    if (!panel) {
        delete top;
        return nullptr;
    }
    panel->mDelegate = delegate;
    panel->mStore = &store;
    // Kept for viewForRow, which sizes each row from this width.
    panel->mDeviceWidth = device.bounds.width();
    // A dialog named by its title; its description says the pair the wheels show.
    platform::setAccessibleRole(panel, QAccessible::Dialog);
    panel->setAccessibleName(title);
    panel->mTitleLabel = panel->findChild<QLabel*>(QStringLiteral("titleLabel"));
    if (panel->mTitleLabel) panel->mTitleLabel->setText(title);
    // May be null; every later use of the picker checks for that.
    panel->mLocatePicker = panel->findChild<platform::PickerView*>(QStringLiteral("locatePicker"));

    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"cancelButton", "Cancel"}, {"locateButton", "Done"}};
    for (const auto& button : buttons) {
        if (auto* found = panel->findChild<QAbstractButton*>(QLatin1String(button.name))) {
            found->setText(platform::localized(QLatin1String(button.caption)));
            found->setAccessibleName(platform::localized(QLatin1String(button.caption)));
        }
    }

    // The tables are filled before the picker gets its data source, so its first row counts read
    // full lists.
    panel->buildTables();
    if (platform::PickerView* picker = panel->mLocatePicker) {
        picker->setDelegate(panel);
        picker->setDataSource(panel);
        picker->setAccessibleName(platform::localized(QStringLiteral("Language picker")));
        const char* wheelNames[] = {"Source language wheel", "Target language wheel"};
        for (int component = 0; component < 2; ++component)
            if (QWidget* wheel = picker->componentView(component))
                wheel->setAccessibleName(platform::localized(QLatin1String(wheelNames[component])));
    }
    return panel;
}

// Every source code is mapped to its allowed targets once, and the right wheel starts from the
// list for the stored source.
void LanguageSettingView::buildTables()
{
    mLeftArray = LanguageCodeList();
    mTypeDict.clear();
    for (const QString& code : std::as_const(mLeftArray))
        mTypeDict.insert(code, allowedTargets(code));
    const QString source = mStore ? mStore->getFromLanguage() : QString();
    // A missing source code, or one outside the table, offers the 40 codes of every other source.
    mRightArray = allowedTargets(source);
}

void LanguageSettingView::showInView(QWidget* view)
{
    if (!view) return;
    platform::transition::push(
        this, platform::transition::Subtype::FromTop, kShowKey,
        [this, view] {
            platform::view::setAlpha(this, 1);
            const QSizeF own = platform::view::frame(this).size();
            const QSizeF host = platform::view::frame(view).size();
            // Reparenting into the host happens inside the transition step, after both sizes were
            // read.
            setParent(view);
            // A layout narrower than the screen spans it, so nothing of the screen shows beside
            // the panel and each wheel is as wide as its rows (half the screen).
            const qreal width = std::max(own.width(), host.width());
            spanWidth(own.width(), width);
            // The panel sits on the host's bottom edge: a host 768 points tall and a panel 260
            // tall give a top of 508.
            platform::view::setFrame(this,
                                     QRectF(0, host.height() - own.height(), width, own.height()));
            show();
            raise();
        },
        kSlideMs);

    // The panel takes the keyboard while it is up: Escape is "Cancel", Enter is "Done".
    mKeyboard = std::make_unique<platform::ModalKeyboard>(
        this, [this] { cancel(); }, [this] { locate(); });
    // Focus starts on the source wheel, if there is one.
    mKeyboard->take(mLocatePicker ? mLocatePicker->componentView(0) : nullptr);

    const QString source = mStore ? mStore->getFromLanguage() : QString();
    const QString target = mStore ? mStore->getToLanguage() : QString();
    // indexOf gives -1 for a code that is not in the list; clamping it to 0 selects the first row
    // instead.
    mLeftSelected = std::max<qsizetype>(0, mLeftArray.indexOf(source));
    mRightSelected = std::max<qsizetype>(0, allowedTargets(source).indexOf(target));
    if (mLocatePicker) {
        mLocatePicker->selectRow(int(mLeftSelected), 0, false);
        mLocatePicker->selectRow(int(mRightSelected), 1, false);
    }
    describeChoice();
}

// value() gives an empty code for an index outside a list, so a selection out of range describes
// an empty name.
void LanguageSettingView::describeChoice()
{
    const QString from = languageDisplayName(mLeftArray.value(mLeftSelected));
    const QString to = languageDisplayName(mRightArray.value(mRightSelected));
    setAccessibleDescription(from + QStringLiteral(" \u2192 ") + to);
    if (!mLocatePicker) return;
    if (QWidget* wheel = mLocatePicker->componentView(0)) wheel->setAccessibleDescription(from);
    if (QWidget* wheel = mLocatePicker->componentView(1)) wheel->setAccessibleDescription(to);
}

// Example: a layout 320 wide and a host 768 wide give grow 448, with the middle at 160. A child
// from 10 to 310 becomes 748 wide, a child starting at 200 moves to 648, and a child ending before
// 160 stays where it is. Nothing changes when the host is not wider.
void LanguageSettingView::spanWidth(qreal from, qreal to)
{
    const qreal grow = to - from;
    if (grow <= 0) return;
    // What lies across the middle of the layout (title, picker) widens; what lies in its right
    // half (the confirm button) keeps its distance to the right edge.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRectF frame = platform::view::frame(child);
        if (frame.left() < from / 2 && frame.right() > from / 2)
            frame.setWidth(frame.width() + grow);
        else if (frame.left() >= from / 2)
            frame.translate(grow, 0);
        platform::view::setFrame(child, frame);
    }
}

// Alpha 0 comes from the hide transition, so a panel that is hiding already counts as not shown.
bool LanguageSettingView::isShown() const
{
    return parentWidget() && platform::view::alpha(this) > 0;
}

void LanguageSettingView::hideLangView()
{
    if (!isShown()) return;
    mKeyboard.reset();
    platform::transition::push(
        this, platform::transition::Subtype::FromBottom, kHideKey,
        [this] { platform::view::setAlpha(this, 0); }, kSlideMs);
    // Removal waits for the slide; if showInView ran in the meantime, removeFromSuperview sees the
    // panel shown and keeps it.
    platform::runloop::performAfterDelay(kSlideMs, this, [this] { removeFromSuperview(); });
}

void LanguageSettingView::removeFromSuperview()
{
    if (isShown()) return;  // shown again meanwhile
    setParent(nullptr);
    if (mReleased) deleteLater();
}

// A panel without a parent is deleted now; a shown one is deleted by removeFromSuperview once its
// hide completes.
void LanguageSettingView::release()
{
    mReleased = true;
    if (!parentWidget()) deleteLater();
}

// The panel hides in every case. The pair is stored and announced only when both wheels have a
// selected row inside their lists, so a -1 from a wheel with no selection stores nothing.
void LanguageSettingView::saveAndHideView()
{
    hideLangView();
    if (!mLocatePicker) return;
    const int left = mLocatePicker->selectedRowInComponent(0);
    const int right = mLocatePicker->selectedRowInComponent(1);
    if (left < 0 || left >= mLeftArray.size() || right < 0 || right >= mRightArray.size()) return;
    const QString source = mLeftArray.at(left);
    const QString target = mRightArray.at(right);
    // Without a store the pair is still emitted.
    if (mStore) {
        mStore->setFromLanguage(source);
        mStore->setToLanguage(target);
    }
    emit pairChosen(source, target);
}

void LanguageSettingView::cancel()
{
    hideLangView();
}

void LanguageSettingView::locate()
{
    saveAndHideView();
}

int LanguageSettingView::numberOfComponentsInPickerView(platform::PickerView* /*pickerView*/)
{
    return 2;
}

int LanguageSettingView::numberOfRowsInComponent(platform::PickerView* /*pickerView*/,
                                                 int component)
{
    if (component == 0) return int(mLeftArray.size());
    if (component == 1) return int(mRightArray.size());
    return 0;
}

// A new row is built only when no view is reused. The label is added before the image, and the
// lookup below relies on that child order. With a width of 320, the row is 160 wide, the flag sits
// at x 16 and the name starts at x 64 and is 96 wide.
QWidget* LanguageSettingView::viewForRow(platform::PickerView* /*pickerView*/, int row,
                                         int component, QWidget* reusingView)
{
    const QStringList& codes = component == 0 ? mLeftArray : mRightArray;
    const QString code = codes.value(row);
    QWidget* container = reusingView;
    if (!container) {
        const qreal W = mDeviceWidth;
        container = new QWidget;
        platform::view::setFrame(container, QRectF(0, 0, 0.5 * W, kRowHeight));
        auto* name = new platform::Label(container);
        platform::view::setFrame(name, QRectF(0.2 * W, 3, 0.3 * W, 40));
        platform::view::setBackgroundColor(name, platform::color::clear());
        auto* flag = new platform::ImageView(container);
        platform::view::setFrame(flag, QRectF(0.05 * W, 3, 40, 40));
        flag->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    }
    const QList<QWidget*> parts = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (auto* name = qobject_cast<QLabel*>(parts.value(0)))
        name->setText(languageDisplayName(code));
    if (auto* flag = qobject_cast<platform::ImageView*>(parts.value(1)))
        flag->setImage(flagImage(code));
    container->setAccessibleName(languageDisplayName(code));
    return container;
}

// A target change only records its row; a source change rebuilds the right wheel below.
void LanguageSettingView::didSelectRow(platform::PickerView* pickerView, int row, int component)
{
    if (component == 1) {
        mRightSelected = row;
        describeChoice();
        return;
    }
    if (component != 0 || row < 0 || row >= mLeftArray.size()) return;
    mLeftSelected = row;
    // A code missing from the dictionary gives an empty list, which leaves the right wheel empty.
    mRightArray = mTypeDict.value(mLeftArray.at(row));
    pickerView->reloadComponent(1);
    if (row == 1) {
        // Traditional Chinese as the source proposes Simplified Chinese as the target.
        pickerView->selectRow(0, 1, true);
    } else if (row == 0) {
        // "zh-CHS" offers one more target ("yue" third), so the kept row number moves on.
        pickerView->selectRow(int(mRightSelected), 1, true);
    }
    describeChoice();
}

void LanguageSettingView::paintEvent(QPaintEvent* /*event*/)
{
    // A card with rounded upper corners: on a screen wider than the layout it ends visibly.
    QPainter painter(this);
    platform::view::drawInPoints(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a point so the one-point outline lies on pixel centres. The bottom is not
    // inset, and the path leaves it open, so the stroke draws no bottom edge.
    const QRectF bounds = platform::view::pointBounds(this).adjusted(0.5, 0.5, -0.5, 0);
    constexpr qreal radius = 12;
    QPainterPath card;
    card.moveTo(bounds.bottomLeft());
    card.lineTo(bounds.left(), bounds.top() + radius);
    card.quadTo(bounds.topLeft(), QPointF(bounds.left() + radius, bounds.top()));
    card.lineTo(bounds.right() - radius, bounds.top());
    card.quadTo(bounds.topRight(), QPointF(bounds.right(), bounds.top() + radius));
    card.lineTo(bounds.bottomRight());
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.setBrush(QColor(247, 247, 248));
    painter.drawPath(card);
}
