#pragma once

#include "base/sheet.h"
#include "grid/declaration.h"

namespace orv::console {

class DataGrid;
class DataSource;

// A sheet that shows one list: its grid, named after its data source, under what explains the
// list, if anything (notes, or a band). It opens the lists its lookups draw on before its own.
class ListSheet : public Sheet {
    Q_OBJECT

public:
    ListSheet(const char* name, const char* caption, DataSource& dataSource, const GridDeclaration& declaration,
              Confirm confirm, ShowMessage showMessage, QWidget* above = nullptr, QWidget* parent = nullptr);

    DataGrid* grid;
};

} // namespace orv::console
