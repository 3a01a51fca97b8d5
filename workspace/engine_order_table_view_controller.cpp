/*
 * Numbers the six row orders of the three engines from 1 to 6, and runs a grouped table screen
 * that shows the stored order and stores a new number after each drag. viewDidLoad reads the
 * store's selection once into m_engineOrder, which is then the only source of rows.
 * moveRowAtIndexPath reorders that list with moveEntry, and updateEngineOrder turns it back into a
 * number with orderForNames. Rows are compared by localized text, so both directions use the same
 * name lookup. The edit button is placed again on load, on appear and on each toggle, but only
 * while this screen is on top.
 */
#include "engine_order_table_view_controller.h"

#include <array>

#include "platform/core/device.h"
#include "platform/core/localization.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/navigation_controller.h"
#include "platform/widgets/view.h"
#include "store/common_action_class.h"

using platform::localized;

namespace engine_order {

namespace {

// The values index localizedEngineNames, so they must keep its order: Baidu 0, Bing 1, Google 2.
enum Name { Baidu, Bing, Google };

// Row order of each number, from 1.
constexpr std::array<std::array<Name, 3>, 6> kOrders{{
    {Baidu, Bing, Google},
    {Baidu, Google, Bing},
    {Bing, Baidu, Google},
    {Bing, Google, Baidu},
    {Google, Bing, Baidu},
    {Google, Baidu, Bing},
}};

// Maps each engine of an order to its name by that index, keeping the order.
QStringList namesOf(const std::array<Name, 3>& order, const QStringList& names)
{
    QStringList rows;
    for (Name name : order) rows << names.at(name);
    return rows;
}

}  // namespace

QStringList localizedEngineNames()
{
    return {localized(QStringLiteral("Baidu Engine")), localized(QStringLiteral("Bing Engine")),
            localized(QStringLiteral("Google Engine"))};
}

// Example: number 3 picks kOrders[2], {Bing, Baidu, Google}, and gives the localized Bing, Baidu
// and Google names in that order; 0 or 7 gives nothing.
std::optional<QStringList> namesForOrder(qint64 number)
{
    if (number < 1 || number > qint64(kOrders.size())) return std::nullopt;
    return namesOf(kOrders.at(std::size_t(number - 1)), localizedEngineNames());
}

// Tries the six orders in turn and compares whole lists, so both order and exact text count. The
// names of {Bing, Google, Baidu} give 4, and a list that matches none falls back to 1.
qint64 orderForNames(const QStringList& rows)
{
    const QStringList names = localizedEngineNames();
    for (std::size_t i = 0; i < kOrders.size(); ++i)
        if (namesOf(kOrders.at(i), names) == rows) return qint64(i + 1);
    return 1;
}

// Follows QList::move: from ["A","B","C"], moving 0 to 2 gives ["B","C","A"].
void moveEntry(QStringList& rows, int from, int to)
{
    if (from < 0 || to < 0 || from >= rows.size() || to >= rows.size()) return;
    rows.move(from, to);
}

}  // namespace engine_order

namespace {

const QString kCellIdentifier = QStringLiteral("Cell");

}  // namespace

// `style` is unused; loadView always builds a grouped table.
EngineOrderTableViewController::EngineOrderTableViewController(CommonActionClass& store,
                                                               platform::TableViewStyle /*style*/,
                                                               QObject* parent)
    : platform::ViewController(parent), mStore(store)
{
}

QWidget* EngineOrderTableViewController::loadView()
{
    mTable = new platform::TableView(platform::TableViewStyle::Grouped);
    mTable->setAccessibleName(localized(QStringLiteral("Engine")));
    platform::view::setFrame(mTable,
                             QRectF(QPointF(0, 0), platform::DeviceProfile::current().bounds));
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    return mTable;
}

void EngineOrderTableViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    showEditButton();
    // Built once, from the selection stored now; a selection outside the six orders shows no
    // rows, so nothing can be moved and nothing is stored.
    m_engineOrder = engine_order::namesForOrder(mStore.mEngineList());
    mTable->reloadData();
}

void EngineOrderTableViewController::viewDidAppear(bool animated)
{
    platform::ViewController::viewDidAppear(animated);
    // The navigation bar drops the right button whenever its top screen changes.
    showEditButton();
}

void EngineOrderTableViewController::didReceiveMemoryWarning()
{
    platform::ViewController::didReceiveMemoryWarning();
}

// Only the screen on top of the navigation stack sets the button. Its action flips editing through
// setEditing, which calls back here so the caption switches between Edit and Done.
void EngineOrderTableViewController::showEditButton()
{
    platform::NavigationController* navigation = navigationController();
    if (!navigation || navigation->topViewController() != this) return;
    navigation->setRightButton(
        localized(isEditing() ? QStringLiteral("Done") : QStringLiteral("Edit")), this,
        [this] { setEditing(!isEditing(), true); });
}

// False until loadView has created the table.
bool EngineOrderTableViewController::isEditing() const
{
    return mTable && mTable->isEditing();
}

void EngineOrderTableViewController::setEditing(bool editing, bool animated)
{
    // Forces the view to load, so mTable exists before it is used.
    view();
    mTable->setEditing(editing, animated);
    showEditButton();
}

void EngineOrderTableViewController::updateEngineOrder()
{
    if (!m_engineOrder) return;
    mStore.setEngineOrder(engine_order::orderForNames(*m_engineOrder));
}

int EngineOrderTableViewController::numberOfSectionsInTableView(platform::TableView* /*tableView*/)
{
    return 1;
}

int EngineOrderTableViewController::numberOfRowsInSection(platform::TableView* /*tableView*/,
                                                          int /*section*/)
{
    // No rows when the stored number named no order, which leaves nothing to drag.
    return m_engineOrder ? int(m_engineOrder->size()) : 0;
}

platform::TableViewCell* EngineOrderTableViewController::cellForRowAtIndexPath(
    platform::TableView* tableView, platform::IndexPath indexPath)
{
    platform::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel()->setText(m_engineOrder ? m_engineOrder->value(indexPath.row) : QString());
    return cell;
}

bool EngineOrderTableViewController::canMoveRowAtIndexPath(platform::TableView* /*tableView*/,
                                                           platform::IndexPath indexPath)
{
    // The table has a single section, 0, so every row may be moved.
    return indexPath.section != 1;
}

void EngineOrderTableViewController::moveRowAtIndexPath(platform::TableView* /*tableView*/,
                                                        platform::IndexPath from,
                                                        platform::IndexPath to)
{
    // The list is changed and the new number stored in one step, so the store follows each drag at
    // once.
    if (!m_engineOrder) return;
    engine_order::moveEntry(*m_engineOrder, from.row, to.row);
    updateEngineOrder();
}
