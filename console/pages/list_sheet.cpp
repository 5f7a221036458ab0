#include "pages/list_sheet.h"

#include "base/panels.h"
#include "grid/datagrid.h"
#include "store/dataset.h"

#include <QVBoxLayout>

namespace orv::console {
namespace {

QList<Dataset*> opened(const DataSource& dataSource, const GridDeclaration& declaration)
{
    QList<Dataset*> datasets;
    for (const auto& column : declaration.columns) {
        if (Dataset* source = column.editor.lookupSource; source && !datasets.contains(source))
            datasets << source;
    }
    return datasets << &dataSource.dataSet();
}

} // namespace

ListSheet::ListSheet(const char* name, const char* caption, DataSource& dataSource, const GridDeclaration& declaration,
                     Confirm confirm, ShowMessage showMessage, QWidget* above, QWidget* parent)
    : Sheet(name, caption, opened(dataSource, declaration), showMessage, parent),
      grid(new DataGrid(dataSource, declaration, std::move(confirm), std::move(showMessage), this))
{
    grid->setObjectName(dataSource.objectName());
    if (above)
        content()->addWidget(givingWay(above));
    content()->addWidget(grid, 1);
}

} // namespace orv::console
