#pragma once

#include "base/messages.h"
#include "base/sheet.h"
#include "grid/declaration.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QPushButton;

namespace orv::console {

class DataGrid;
class Dataset;
class DataSource;

// One list of a pick-and-add sheet: a grid under its header.
struct PickList {
    DataSource* dataSource;
    const char* gridName; // the grid's object name
    const char* header;
    GridDeclaration grid;
    // What its Refresh reads again (see refreshByReopening); empty: the grid's own Refresh.
    QList<Dataset*> rereadOnRefresh = {};
};

// What a pick-and-add sheet lists and where "add >>" puts it.
struct PickAndAddDeclaration {
    PickList inventory; // what was found in the network, read-only
    PickList tracked;   // the table the items are added to
    // Per added item: the inventory list's field and the tracked table's field it is copied into.
    QList<std::pair<QString, QString>> copies;
    // What goes under the tracked list, if anything: the licence sheets' position.
    std::function<QWidget*(ShowMessage)> underTracked = {};
};

// A sheet that takes items from a read-only inventory list on the left into a tracked table on
// the right: a splitter between the two lists, and an "add >>" button beside the tracked one,
// made when the sheet is first displayed. Displayed, it opens both lists, each on its own: what is
// tracked is shown even when the inventory cannot be read.
class PickAndAdd : public Sheet {
    Q_OBJECT

public:
    PickAndAdd(const char* name, const char* caption, const PickAndAddDeclaration& declaration, Confirm confirm,
               ShowMessage showMessage, QWidget* parent = nullptr);

    // Once made:
    DataGrid* inventory = nullptr;
    DataGrid* tracked = nullptr;
    QPushButton* addButton = nullptr; // "add >>"

    // Asks, then appends every selected inventory row that the grid shows, in its order, to the
    // tracked table with that table's new-row defaults, and writes each at once. A row the
    // database refuses (an item tracked already, say) is dropped without a word; the others
    // still go in. The selection stays as it was.
    void addSelected();

protected:
    void make() override;
    void displayed() override;

private:
    QList<QVariantList> selectedItems() const;

    PickAndAddDeclaration m_declaration;
    Confirm m_confirm;
};

} // namespace orv::console
