#include "pages/list_sheet.h"

#include "grid/datagrid.h"
#include "store/dataset.h"

#include <QVBoxLayout>

namespace orv::console {
namespace {

QList<Dataset*> opened(const ListDefinition& definition)
{
    QList<Dataset*> datasets;
    for (const auto& column : definition.grid.columns) {
        if (Dataset* source = column.editor.lookupSource; source && !datasets.contains(source))
            datasets << source;
    }
    return datasets << &definition.dataSource->dataSet();
}

QWidget* notesAbove(const ListDefinition& definition)
{
    if (definition.notes.isEmpty())
        return nullptr;
    return definition.notesAs == ListDefinition::Notes::Band ? new Band(definition.notes) : noteBlock(definition.notes);
}

} // namespace

ListSheet::ListSheet(const char* name, const char* caption, ListDefinition definition, Confirm confirm,
                     ShowMessage showMessage, QWidget* parent)
    : Sheet(name, caption, opened(definition), std::move(showMessage), parent), m_definition(std::move(definition)),
      m_confirm(std::move(confirm))
{}

void ListSheet::make()
{
    // Made apart and then placed, as the pages' own grids are, so that it measures its rows in the
    // same font as they do, not in the window's.
    grid = new DataGrid(*m_definition.dataSource, m_definition.grid, m_confirm, showMessage());
    grid->setObjectName(m_definition.dataSource->objectName());
    if (QWidget* above = notesAbove(m_definition))
        content()->addWidget(givingWay(above));
    content()->addWidget(grid, 1);
}

} // namespace orv::console
