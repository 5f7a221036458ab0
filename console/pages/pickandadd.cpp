#include "pages/pickandadd.h"

#include "base/busy_cursor.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::console {
namespace {

constexpr int kListMinimumWidth = 150;

// A list's header strip over its grid.
QWidget* listPane(const char* header, QWidget* grid)
{
    auto* pane = new QWidget;
    pane->setMinimumWidth(kListMinimumWidth);
    auto* label = new QLabel(QString::fromLatin1(header), pane);
    label->setContentsMargins(2, 4, 2, 4);
    label->setWordWrap(true); // whole on a narrow list, rather than cut off
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(label);
    layout->addWidget(grid);
    return pane;
}

DataGrid* makeGrid(const PickList& list, const Confirm& confirm, const ShowMessage& showMessage, QWidget* page)
{
    auto* grid = new DataGrid(*list.dataSource, list.grid, confirm, showMessage);
    grid->setObjectName(QString::fromLatin1(list.gridName));
    if (!list.rereadOnRefresh.isEmpty())
        grid->setButtonHandler(refreshByReopening(list.rereadOnRefresh, page, showMessage));
    return grid;
}

} // namespace

PickAndAdd::PickAndAdd(const char* name, const char* caption, const PickAndAddDeclaration& declaration, Confirm confirm,
                       ShowMessage showMessage, QWidget* parent)
    : Sheet(name, caption, {}, std::move(showMessage), parent), m_declaration(declaration),
      m_confirm(std::move(confirm))
{}

void PickAndAdd::make()
{
    inventory = makeGrid(m_declaration.inventory, m_confirm, showMessage(), this);
    tracked = makeGrid(m_declaration.tracked, m_confirm, showMessage(), this);
    addButton = new QPushButton(QStringLiteral("add >>"));
    connect(addButton, &QPushButton::clicked, this, &PickAndAdd::addSelected);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(listPane(m_declaration.inventory.header, inventory));

    // The button's narrow strip goes with the tracked list, to the right of the splitter.
    auto* strip = new QVBoxLayout;
    strip->addStretch();
    strip->addWidget(addButton);
    strip->addStretch();
    auto* right = new QWidget;
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(strip);
    QWidget* trackedPane = listPane(m_declaration.tracked.header, tracked);
    if (m_declaration.underTracked) {
        auto* below = new QSplitter(Qt::Vertical);
        below->setChildrenCollapsible(false);
        below->addWidget(trackedPane);
        below->addWidget(m_declaration.underTracked(showMessage()));
        trackedPane = below;
    }
    rightLayout->addWidget(trackedPane, 1);
    splitter->addWidget(right);

    content()->addWidget(splitter);
}

// Each list not open yet is read, the inventory first; one that fails stays closed, so that the
// next display tries it again.
void PickAndAdd::displayed()
{
    for (const DataGrid* list : {inventory, tracked})
        openDatasets({&list->model().dataSet()}, this, showMessage());
}

void PickAndAdd::addSelected()
{
    const bool yes =
        m_confirm(this, QStringLiteral("Are you sure you want to add the selected items?"), DefaultAnswer::No);
    addButton->setEnabled(false);
    // A change left open in the tracked list is written first: were the database to refuse it,
    // dropping it with a refused item would lose the user's typing, so it stays for correction.
    if (yes && tracked->post()) {
        BusyCursor busy;
        Dataset& target = tracked->model().dataSet();
        for (const auto& values : selectedItems()) {
            try {
                target.insert();
                for (int i = 0; i < values.size(); ++i)
                    target.setValue(m_declaration.copies[i].second,
                                    values[i].isNull() ? QVariant() : QVariant(values[i].toString()));
                target.post();
            } catch (const Failure&) {
                target.cancel();
            }
        }
    }
    addButton->setEnabled(true);
}

// The values to copy from each selected row, in the order the grid shows the rows.
QList<QVariantList> PickAndAdd::selectedItems() const
{
    QList<int> rows;
    for (const auto& index : inventory->view()->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    const GridModel& model = inventory->model();
    QList<QVariantList> items;
    for (const int row : std::as_const(rows)) {
        QVariantList values;
        for (const auto& copy : m_declaration.copies)
            values << model.dataSet().value(model.dataSetRow(row), copy.first);
        items << values;
    }
    return items;
}

} // namespace orv::console
