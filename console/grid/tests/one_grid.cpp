#include "one_grid.h"

#include "store/catalogue.h"

#include <QTest>

namespace orv::console::testing {

void OneGrid::TearDown()
{
    m_grid.reset();
    EXPECT_TRUE(ModelFaults::found().isEmpty()) << ModelFaults::found().join(u'\n').toStdString();
}

DataGrid* OneGrid::show(QStringView table, const GridDeclaration& declaration, bool readOnly)
{
    connection.setConnectionString(inventory.connectionString());
    connection.open();
    dataSet = std::make_unique<Dataset>(connection, catalogue::source(table));
    dataSet->open();
    m_source = std::make_unique<DataSource>(*dataSet, readOnly);
    m_grid = std::make_unique<DataGrid>(*m_source, declaration, askYesNo,
                                        [this](QWidget*, const QString& text) { messages << text; });
    m_modelFaults.watch(*m_grid);
    m_grid->resize(600, 300);
    m_grid->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
    return m_grid.get();
}

} // namespace orv::console::testing
