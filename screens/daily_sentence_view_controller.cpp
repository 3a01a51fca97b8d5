/*
 * The sentence screen of one category. viewDidLoad reads the category's groups from the store,
 * keeps their names in the same order, and builds a table whose data source and delegate is this
 * controller. Each header is a button tagged with its section number. A tap on a header is handled
 * later, through a queued call: it flips the one expand flag, reloads the table and scrolls as
 * daily::scrollTargetAfterToggle decides. Each row's two play buttons are tagged with codes from
 * the daily rules. buttonTapped reads a code back to its text and hands that text, trimmed, to the
 * shared synthesiser.
 */
#include "daily_sentence_view_controller.h"

#include <QPainter>
#include <QPointer>

#include "daily_sentence_rules.h"
#include "platform/core/console.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "sentence_table_view_cell.h"

namespace view = platform::view;

namespace {

// New cells are created with the same identifier that the dequeue call asks for, so the table can
// hand them back for reuse.
const QString kCellIdentifier = QStringLiteral("Cell");
constexpr qreal kFootRoom = 49;  // as on the category screen
// The light grey fills the header bars; the dark grey draws their one-point edge lines.
const QColor kLightGray = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
const QColor kDarkGray = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
// The header title's insets from the top and the left.
constexpr qreal kTitleTop = 5;
constexpr qreal kTitleLeft = 10;

// A group's header: a light-grey bar whose black title sits at the left.
class SectionHeaderButton final : public platform::Button {
public:
    using platform::Button::Button;

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        view::drawInPoints(painter);
        const QRectF bounds = view::pointBounds(this);
        view::paintBackground(this, painter);
        painter.setPen(titleColor());
        painter.setFont(view::pointFont(font()));
        // For example, a 320-point-wide header that is 40 points high gives a title box starting
        // at x 10 and y 5, 310 wide and 35 high, with the title centred vertically in it. A title
        // too wide for the box is cut short at the right so it stays on one line.
        const QRectF titleRect = bounds.adjusted(kTitleLeft, kTitleTop, 0, 0);
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(view::pointFont(font()))
                             .elidedText(text(), Qt::ElideRight, titleRect.width()));
        // A pressed bar is darkened by black at alpha 50 of 255, laid over the whole bar.
        if (isDown()) painter.fillRect(bounds, QColor(0, 0, 0, 50));
        if (hasFocus()) platform::paintFocusRing(painter, bounds, 0);
    }
};

// The line takes no mouse events, so a click on it reaches the header button beneath. It is
// created after the button, so it is drawn on top of it.
QWidget* makeLine(QWidget* parent, qreal y, qreal width)
{
    auto* line = new QWidget(parent);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, kDarkGray);
    line->setPalette(palette);
    view::setFrame(line, QRectF(0, y, width, 1));
    return line;
}

}  // namespace

DailySentenceViewController::DailySentenceViewController(CommonActionClass& store,
                                                         SentenceSpeaker& speaker, QObject* parent)
    : platform::ViewController(parent), mStore(store), mSpeaker(speaker)
{
}

void DailySentenceViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    setTitle(platform::localized(QStringLiteral("Daily Sentence")));
    // Each load starts with every group collapsed.
    mIsShow = false;
    initSpeechLib();
    // The groups are chosen by m_typeDic, so setMTypeDic must come before the view loads.
    // mTypeArray follows mDatas index for index, so section n's header names group n.
    mDatas = mStore.getSentencesWithType(m_typeDic.titleid);
    mTypeArray.clear();
    for (const SubTitleGroup& group : std::as_const(mDatas)) mTypeArray << group.name;

    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    mTableView = new platform::TableView(platform::TableViewStyle::Plain, view());
    mTableView->setAccessibleName(title());
    // The view lies below the navigation bar, so the bar's height comes off as well: otherwise
    // the last rows would reach past the window's foot and could never be scrolled into sight.
    view::setFrame(mTableView, QRectF(0, 0, bounds.width(),
                                      bounds.height() - kFootRoom -
                                          platform::NavigationController::kBarHeight));
    mTableView->setDataSource(this);
    mTableView->setDelegate(this);
}

void DailySentenceViewController::didReceiveMemoryWarning()
{
    platform::ViewController::didReceiveMemoryWarning();
}

void DailySentenceViewController::initSpeechLib()
{
    // Making this screen the delegate routes the synthesiser's completion calls to onCompleted.
    mSynthesizer = &mSpeaker;
    mSynthesizer->setDelegate(this);
    mSynthesizer->setParameter(QStringLiteral("xiaoyan"), QStringLiteral("voice_name"));
}

void DailySentenceViewController::expandedButtonClicked(QObject* sender)
{
    // The section comes from the tag set in viewForHeaderInSection. The reload comes first so the
    // rows exist before the scroll. For example, expanding from section 2, whose group has 3
    // sentences, puts row 0 of section 2 at the top; an empty group scrolls to its header instead.
    const int section = viewTag(sender);
    mIsShow = !mIsShow;
    mTableView->reloadData();
    if (const std::optional<daily::ScrollTarget> target =
            daily::scrollTargetAfterToggle(mDatas, section, mIsShow)) {
        if (target->row)
            mTableView->scrollToRowAtIndexPath({target->section, *target->row},
                                               platform::TableViewScrollPosition::Top, false);
        else
            mTableView->scrollToSection(target->section, false);
    }
}

void DailySentenceViewController::buttonTapped(QObject* sender)
{
    // For example, code 11003 names section 1, row 3, Chinese text, and 2003 names the same row's
    // English text. A code that names no sentence plays nothing.
    const int code = viewTag(sender);
    if (const std::optional<QString> text = daily::sentenceText(mDatas, code))
        playStringSound(*text, code);
}

void DailySentenceViewController::playStringSound(const QString& text, int code)
{
    // Only a null text is refused; an empty text is still passed to speak, along with the code.
    if (text.isNull() || !mSynthesizer) return;
    mSynthesizer->speak(daily::trimmedForSpeech(text), code);
}

void DailySentenceViewController::onCompleted(int error)
{
    CONSOLE << QStringLiteral("onCompleted error=%1").arg(error);
}

int DailySentenceViewController::numberOfSectionsInTableView(platform::TableView* /*tableView*/)
{
    return int(mDatas.size());
}

int DailySentenceViewController::numberOfRowsInSection(platform::TableView* /*tableView*/,
                                                       int section)
{
    // Every section reads the same flag, so all groups expand or collapse together.
    return daily::numberOfRows(mDatas, section, mIsShow);
}

platform::TableViewCell* DailySentenceViewController::cellForRowAtIndexPath(
    platform::TableView* tableView, platform::IndexPath indexPath)
{
    auto* cell = qobject_cast<SentenceTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new SentenceTableViewCell(platform::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
    // A reused cell gets both texts, both button tags and its accessory set again, so it keeps
    // nothing from its previous row. at() relies on the row counts given by numberOfRows.
    const SentencePair& pair = mDatas.at(indexPath.section).sentences.at(indexPath.row);
    cell->setMSrc(pair.cns);
    cell->setMDest(pair.ens);
    setViewTag(cell->mSrcBtn(), daily::srcButtonCode(indexPath.section, indexPath.row));
    setViewTag(cell->mDestBtn(), daily::destButtonCode(indexPath.section, indexPath.row));
    return cell;
}

QString DailySentenceViewController::titleForHeaderInSection(platform::TableView* /*tableView*/,
                                                             int section)
{
    // value() returns an empty title for a section outside mTypeArray.
    return mTypeArray.value(section);
}

qreal DailySentenceViewController::heightForRowAtIndexPath(platform::TableView* /*tableView*/,
                                                           platform::IndexPath /*indexPath*/)
{
    return kRowHeight;
}

QWidget* DailySentenceViewController::viewForHeaderInSection(platform::TableView* /*tableView*/,
                                                             int section)
{
    const qreal W = platform::DeviceProfile::current().bounds.width();
    const QRectF frame(0, 0, W, kHeaderHeight);
    auto* header = new QWidget;
    view::setFrame(header, frame);

    auto* button = new SectionHeaderButton(header);
    view::setFrame(button, frame);
    view::setBackgroundColor(button, kLightGray);
    setViewTag(button, section);
    button->setText(mTypeArray.value(section));
    button->setAccessibleName(button->text());
    button->setTitleColor(Qt::black);
    // The table replaces its headers when it reloads, this one among them: the flag is flipped
    // once the tap has been handled, never from inside it.
    const QPointer<SectionHeaderButton> sender(button);
    connect(
        button, &QAbstractButton::clicked, this,
        [this, sender] {
            // If the button has been deleted by the time the queued call runs, the guarded pointer
            // is null and the call is skipped.
            if (sender) expandedButtonClicked(sender);
        },
        Qt::QueuedConnection);

    // The lines sit at the header's top and bottom edges, y 0 and y 39 for the 40-point header.
    makeLine(header, 0, W);
    makeLine(header, kHeaderHeight - 1, W);
    return header;
}

qreal DailySentenceViewController::heightForHeaderInSection(platform::TableView* /*tableView*/,
                                                            int /*section*/)
{
    return kHeaderHeight;
}
