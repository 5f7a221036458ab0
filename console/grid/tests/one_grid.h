#pragma once

#include "grid_input.h"
#include "inventory.h"

#include "grid/datagrid.h"
#include "store/connection.h"
#include "store/dataset.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orv::console::testing {

// One grid over one table of a small inventory, in a window of its own, recording every message
// it shows, its model watched by Qt's model tester.
class OneGrid : public ::testing::Test, public GridInput {
protected:
    explicit OneGrid(const char* statements) : inventory(statements) {}
    // Fails the test on what the model tester found.
    void TearDown() override;

    // Reads the table, its new rows starting with the defaults, and shows it in a grid made by the
    // declaration, through a read-only data source when asked for one.
    DataGrid* show(QStringView table, const GridDeclaration& declaration = {}, bool readOnly = false,
                   Dataset::Defaults defaults = {});
    // Another list of the inventory, read, for lookups.
    Dataset& list(QStringView table);

    Inventory inventory;
    Connection connection{inventory.folder()};
    std::unique_ptr<Dataset> dataSet;
    QStringList messages;

private:
    void connect();

    ModelFaults m_modelFaults;
    std::vector<std::unique_ptr<Dataset>> m_lists;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DataGrid> m_grid;
};

} // namespace orv::console::testing
