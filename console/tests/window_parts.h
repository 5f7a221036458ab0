#pragma once

#include "base/sheet.h"
#include "grid/datagrid.h"
#include "pages/sheet_table.h"
#include "store/dataset.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace orv::console::testing {

// A part of the main window by the name it carries: the names a person and a test refer to it by.
template <typename Part>
Part* partNamed(const QWidget& window, QStringView name)
{
    for (auto* part : window.findChildren<Part*>()) {
        if (part->objectName() == name)
            return part;
    }
    return nullptr;
}

inline Sheet* sheetNamed(const QWidget& window, QStringView name)
{
    return partNamed<Sheet>(window, name);
}

inline DataGrid* gridNamed(const QWidget& window, QStringView name)
{
    return partNamed<DataGrid>(window, name);
}

// Every definition of the sheet table, each page before its sheets, in the order of their tabs.
inline std::vector<const SheetDefinition*> everyDefinition(const std::vector<SheetDefinition>& table)
{
    std::vector<const SheetDefinition*> definitions;
    for (const auto& definition : table) {
        definitions.push_back(&definition);
        std::ranges::copy(everyDefinition(definition.sheets), std::back_inserter(definitions));
    }
    return definitions;
}

// Makes the widgets of every sheet the table declares, as their first displays would, for a test
// that goes through the window's parts before a person would have shown them.
inline void buildEverySheet(const QWidget& window, const std::vector<SheetDefinition>& table)
{
    for (const SheetDefinition* definition : everyDefinition(table)) {
        if (definition->name)
            sheetNamed(window, QString::fromLatin1(definition->name))->build();
    }
}

// A grid that the sheet table declares, by its name and the name of the sheet that shows it.
struct TableGrid {
    QByteArray sheet;
    QByteArray grid;
    // A person can change the database through it: it has a column to type in, or rows to delete.
    bool editable;
};

inline bool editable(const GridDeclaration& grid)
{
    return !grid.hiddenButtons.contains(NavigatorButton::Delete) || grid.columns.isEmpty()
           || std::ranges::any_of(grid.columns, [](const GridColumn& column) { return !column.readOnly; });
}

// Every grid of the sheet table, in the order of their tabs, so that a test of them all also
// takes in the lists added later.
inline std::vector<TableGrid> tableGrids(const std::vector<SheetDefinition>& table)
{
    std::vector<TableGrid> grids;
    for (const SheetDefinition* definition : everyDefinition(table)) {
        if (const auto* list = std::get_if<ListDefinition>(&definition->shows))
            grids.push_back({definition->name, list->dataSource->objectName().toLatin1(), editable(list->grid)});
        if (const auto* lists = std::get_if<PickAndAddDeclaration>(&definition->shows)) {
            for (const PickList* pickList : {&lists->inventory, &lists->tracked})
                grids.push_back({definition->name, pickList->gridName, editable(pickList->grid)});
        }
    }
    return grids;
}

} // namespace orv::console::testing
