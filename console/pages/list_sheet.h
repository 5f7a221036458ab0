#pragma once

#include "base/panels.h"
#include "base/sheet.h"
#include "grid/declaration.h"

namespace orv::console {

class DataGrid;
class DataSource;

// What a sheet that shows one list shows: its grid, under the lines that explain the list, if any.
struct ListDefinition {
    enum class Notes { Lines, Band }; // plain lines, or a white band that tells when changes take effect

    DataSource* dataSource; // of the data module; the grid is named after it
    GridDeclaration grid;
    QList<NoteLine> notes = {};
    Notes notesAs = Notes::Lines;
};

// A sheet that shows one list: its grid, named after its data source, under what explains the
// list, if anything (notes, or a band), both made when the sheet is first displayed. It opens the
// lists its lookups draw on before its own.
class ListSheet : public Sheet {
    Q_OBJECT

public:
    ListSheet(const char* name, const char* caption, ListDefinition definition, Confirm confirm,
              ShowMessage showMessage, QWidget* parent = nullptr);

    DataGrid* grid = nullptr; // once made

protected:
    void make() override;

private:
    ListDefinition m_definition;
    Confirm m_confirm;
};

} // namespace orv::console
