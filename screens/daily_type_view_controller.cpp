#include "daily_type_view_controller.h"

#include "daily_sentence_view_controller.h"
#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"

namespace view = platform::view;

namespace {

const QString kCellIdentifier = QStringLiteral("Cell");
// The table leaves room at the foot of the screen, the height of a tab bar.
constexpr qreal kFootRoom = 49;

}  // namespace

DailyTypeViewController::DailyTypeViewController(CommonActionClass& store, SentenceSpeaker& speaker,
                                                 QObject* parent)
    : platform::ViewController(parent), mStore(store), mSpeaker(speaker)
{
}

void DailyTypeViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    mDatas = mStore.getTypesFromDB();

    const QSizeF bounds = platform::DeviceProfile::current().bounds;
    mTableView = new platform::TableView(platform::TableViewStyle::Plain, view());
    mTableView->setAccessibleName(platform::localized(QStringLiteral("Daily Sentence")));
    // The view lies below the navigation bar, so the bar's height comes off as well: otherwise
    // the last rows would reach past the window's foot and could never be scrolled into sight.
    view::setFrame(mTableView, QRectF(0, 0, bounds.width(),
                                      bounds.height() - kFootRoom -
                                          platform::NavigationController::kBarHeight));
    mTableView->setDataSource(this);
    mTableView->setDelegate(this);
}

void DailyTypeViewController::didReceiveMemoryWarning()
{
    platform::ViewController::didReceiveMemoryWarning();
}

int DailyTypeViewController::numberOfRowsInSection(platform::TableView* /*tableView*/,
                                                   int /*section*/)
{
    return int(mDatas.size());
}

platform::TableViewCell* DailyTypeViewController::cellForRowAtIndexPath(
    platform::TableView* tableView, platform::IndexPath indexPath)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Subtitle, kCellIdentifier);
    const TitleInfo& info = mDatas.at(indexPath.row);
    cell->textLabel()->setText(info.name);
    cell->detailTextLabel()->setText(info.detailinfo);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void DailyTypeViewController::didSelectRowAtIndexPath(platform::TableView* /*tableView*/,
                                                      platform::IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= mDatas.size()) return;
    auto* sentences = new DailySentenceViewController(mStore, mSpeaker);
    sentences->setMTypeDic(mDatas.at(indexPath.row));
    // The row stays selected, so it is still highlighted when the user comes back.
    if (platform::NavigationController* navigation = navigationController())
        navigation->pushViewController(sentences, true);
    else
        delete sentences;
}
