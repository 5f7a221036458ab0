#include "grid/datagrid.h"

#include "app/busy_cursor.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::console {
namespace {

struct ButtonText {
    NavigatorButton button;
    const char* text;
    const char* toolTip;
};

constexpr ButtonText kButtons[] = {
    {NavigatorButton::First, "|<", "First"},        {NavigatorButton::PriorPage, "<<", "Prior page"},
    {NavigatorButton::Prior, "<", "Prior"},         {NavigatorButton::Next, ">", "Next"},
    {NavigatorButton::NextPage, ">>", "Next page"}, {NavigatorButton::Last, ">|", "Last"},
    {NavigatorButton::Insert, "+", "Insert"},       {NavigatorButton::Delete, "-", "Delete"},
    {NavigatorButton::Refresh, "Refresh", "Refresh"},
};

} // namespace

DataGrid::DataGrid(DataSource& dataSource, ShowMessage showMessage, QWidget* parent)
    : QWidget(parent), m_dataSource(dataSource), m_showMessage(std::move(showMessage)), m_view(new QTableView(this))
{
    m_view->setModel(&dataSource.dataSet());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    QPalette colours = m_view->palette();
    colours.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    m_view->setPalette(colours);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    if (dataSource.isReadOnly())
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                currentRowChanged(current.row(), previous.row());
            });

    auto* navigator = new QHBoxLayout;
    navigator->setContentsMargins(0, 0, 0, 0);
    for (const auto& [button, text, toolTip] : kButtons) {
        if (dataSource.isReadOnly() && (button == NavigatorButton::Insert || button == NavigatorButton::Delete))
            continue;
        auto* widget = new QToolButton(this);
        widget->setText(QString::fromLatin1(text));
        widget->setToolTip(QString::fromLatin1(toolTip));
        connect(widget, &QToolButton::clicked, this, [this, which = button] { press(which); });
        navigator->addWidget(widget);
        m_buttons.append({button, widget});
    }
    navigator->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    layout->addLayout(navigator);
}

QToolButton* DataGrid::button(NavigatorButton button) const
{
    for (const auto& [which, widget] : m_buttons) {
        if (which == button)
            return widget;
    }
    return nullptr;
}

bool DataGrid::attempt(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const Failure& failure) {
        m_showMessage(this, failure.message());
        return false;
    }
}

bool DataGrid::post()
{
    m_view->setFocus(); // closes an open cell editor, which hands its value to the row first
    return attempt([this] { m_dataSource.dataSet().post(); });
}

void DataGrid::press(NavigatorButton button)
{
    bool handled = false;
    Q_EMIT buttonClicked(int(button), handled);
    if (handled)
        return;
    Dataset& dataSet = m_dataSource.dataSet();
    const int row = m_view->currentIndex().row();
    const int page = std::max(1, m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()));
    switch (button) {
    case NavigatorButton::First: return moveTo(0);
    case NavigatorButton::PriorPage: return moveTo(row - page);
    case NavigatorButton::Prior: return moveTo(row - 1);
    case NavigatorButton::Next: return moveTo(row + 1);
    case NavigatorButton::NextPage: return moveTo(row + page);
    case NavigatorButton::Last: return moveTo(dataSet.rowCount() - 1);
    case NavigatorButton::Insert:
        if (post())
            attempt([&] { moveTo(dataSet.insert()); });
        return;
    case NavigatorButton::Delete:
        if (row >= 0)
            attempt([&] { dataSet.remove(row); });
        return;
    case NavigatorButton::Refresh:
        if (post()) {
            BusyCursor busy;
            attempt([&] { dataSet.refresh(); });
        }
        return;
    }
}

void DataGrid::moveTo(int row)
{
    const int count = m_view->model()->rowCount();
    if (count == 0)
        return;
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_view->model()->index(std::clamp(row, 0, count - 1), column));
}

void DataGrid::currentRowChanged(int current, int previous)
{
    Dataset& dataSet = m_dataSource.dataSet();
    if (m_returning || previous < 0 || dataSet.editingRow() != previous || current == previous)
        return;
    if (attempt([&] { dataSet.post(); }))
        return;
    // Back to the refused row, once the view has finished moving away from it.
    QTimer::singleShot(0, this, [this, previous] {
        m_returning = true;
        moveTo(previous);
        m_returning = false;
    });
}

} // namespace orv::console
