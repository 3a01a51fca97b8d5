#pragma once

#include <optional>

#include <QStringList>

#include "platform/widgets/table_view.h"
#include "platform/widgets/view_controller.h"

class CommonActionClass;

// The engine-order list's own numbering of the six orders of the three engines, kept apart from
// the widgets so that it can be checked by itself. Numbers 4 to 6 are the same orders as the
// engine selections 4 to 6 of the dispatch; 1 to 3 are three-engine orders of this list only,
// which the dispatch, reading the stored number, takes as single engines.
namespace engine_order {

// The localized engine names ("Baidu Engine", "Bing Engine", "Google Engine"), looked up anew on
// each call.
QStringList localizedEngineNames();
// The rows of order `number`, from the top; nothing for a number outside 1 to 6.
std::optional<QStringList> namesForOrder(qint64 number);
// The number of the order whose rows equal `rows` exactly; 1 when none does (possible only when
// two names localize to the same text, or `rows` is not three engine names).
qint64 orderForNames(const QStringList& rows);
// Moves the entry at `from` to `to`, as a drag in the list does; indices outside the list leave
// it as it is.
void moveEntry(QStringList& rows, int from, int to);

}  // namespace engine_order

// A grouped list of the three engines whose row order, rearranged by dragging in editing mode,
// stands for one of the six orders above; every completed move stores that order's number as
// the engine selection at once. No screen opens it; it is complete by itself.
class EngineOrderTableViewController final : public platform::ViewController,
                                             public platform::TableViewDataSource,
                                             public platform::TableViewDelegate {
    Q_OBJECT
public:
    // The list is grouped whatever `style` asks for. The store outlives the screen.
    explicit EngineOrderTableViewController(
        CommonActionClass& store, platform::TableViewStyle style = platform::TableViewStyle::Plain,
        QObject* parent = nullptr);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // The engine names in row order; nothing when the stored selection names no order.
    const std::optional<QStringList>& mEngineOrder() const { return m_engineOrder; }
    void setMEngineOrder(const std::optional<QStringList>& order) { m_engineOrder = order; }
    // Stores the number of the present row order as the engine selection.
    void updateEngineOrder();

    // The table's editing mode, as the edit button switches it.
    bool isEditing() const;
    void setEditing(bool editing, bool animated);

    int numberOfSectionsInTableView(platform::TableView* tableView) override;
    int numberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView* tableView,
                                                   platform::IndexPath indexPath) override;
    bool canMoveRowAtIndexPath(platform::TableView* tableView,
                               platform::IndexPath indexPath) override;
    void moveRowAtIndexPath(platform::TableView* tableView, platform::IndexPath from,
                            platform::IndexPath to) override;

    platform::TableView* tableView() const { return mTable; }

protected:
    QWidget* loadView() override;

private:
    void showEditButton();

    CommonActionClass& mStore;
    std::optional<QStringList> m_engineOrder;
    platform::TableView* mTable = nullptr;  // the screen's view
};
