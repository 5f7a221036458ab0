/*
 * Builds the grid under test in layers: the connection is opened on first need, a dataset reads
 * the table through it, a data source wraps the dataset, and the grid shows the data source.
 * Lookup lists share that connection.
 */
#include "one_grid.h"

#include "store/catalogue.h"

#include <QTest>

namespace orv::console::testing {

void OneGrid::TearDown()
{
    // The grid goes first, so that faults raised while it is destroyed are counted too.
    m_grid.reset();
    EXPECT_TRUE(ModelFaults::found().isEmpty()) << ModelFaults::found().join(u'\n').toStdString();
}

void OneGrid::connect()
{
    if (connection.isOpen())
        return;
    connection.setConnectionString(inventory.connectionString());
    connection.open();
}

DataGrid* OneGrid::show(QStringView table, const GridDeclaration& declaration, bool readOnly,
                        Dataset::Defaults defaults)
{
    connect();
    dataSet = std::make_unique<Dataset>(connection, catalogue::source(table));
    dataSet->setNewRowDefaults(std::move(defaults));
    dataSet->open();
    m_source = std::make_unique<DataSource>(*dataSet, readOnly);
    m_grid = std::make_unique<DataGrid>(*m_source, declaration, askYesNo,
                                        [this](QWidget*, const QString& text) { messages << text; });
    m_modelFaults.watch(*dataSet);
    m_modelFaults.watch(m_grid->model());
    m_grid->resize(600, 300);
    m_grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
    return m_grid.get();
}

Dataset& OneGrid::list(QStringView table)
{
    connect();
    // Held by pointer, so that the reference returned stays valid when the vector grows.
    Dataset& read = *m_lists.emplace_back(std::make_unique<Dataset>(connection, catalogue::source(table)));
    read.open();
    return read;
}

} // namespace orv::console::testing
