#include "grid/datagrid.h"

#include "base/busy_cursor.h"
#include "base/sheet.h"
#include "base/statepictures.h"
#include "grid/cell_editors.h"
#include "grid/clipboard.h"
#include "grid/column_widths.h"
#include "grid/csv.h"
#include "grid/csv_export.h"
#include "grid/filterbar.h"
#include "grid/griddelegate.h"
#include "grid/gridmodel.h"
#include "grid/navigator.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::console {

DataGrid::DataGrid(DataSource& dataSource, const GridDeclaration& declaration, Confirm confirm, ShowMessage showMessage,
                   QWidget* parent)
    : QWidget(parent), m_dataSource(dataSource), m_declaration(declaration), m_confirm(std::move(confirm)),
      m_showMessage(std::move(showMessage)),
      m_model(new GridModel(dataSource, declaration, {statePicture, stateHeaderPicture}, this)),
      m_view(new GridView(*m_model, *this, this)), m_delegate(new GridDelegate(this)), m_layout(new QVBoxLayout(this)),
      m_navigator(new Navigator(declaration, dataSource, *this))
{
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(declaration.multiSelect ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(dataSource.isReadOnly()
                                ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                      | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Where nothing is typed, Tab goes on to the page's next control: it would only move the
    // selection, which a button such as "delete selected" then acts on.
    m_view->setTabKeyNavigation(!dataSource.isReadOnly());
    m_view->setAlternatingRowColors(true);
    QPalette colours = m_view->palette();
    colours.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    m_view->setPalette(colours);
    m_view->setShowGrid(false); // the delegate draws the vertical lines only
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Room for the captions and a row, also in the smallest window.
    m_view->setMinimumHeight(3 * m_view->verticalHeader()->defaultSectionSize());
    m_view->verticalHeader()->setFixedWidth(m_view->fontMetrics().horizontalAdvance(u'M') + 8);
    m_view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QHeaderView* header = m_view->horizontalHeader();
    fitColumns();
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::fitColumns);
    // Sorting and filtering a long list take a moment, and the model tells before and after.
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_busy.emplace(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_busy.reset(); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_busy.emplace(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_busy.reset(); });
    header->setTextElideMode(Qt::ElideRight);
    header->setSectionsMovable(declaration.columnsMovable);
    header->setHighlightSections(false);
    // Though no caption shows as selected, the header asks at each paint after the selection
    // changed whether every row of each column is selected, row by row, which with most of a long
    // list selected costs more than the sort. The captions get a selection of their own, empty.
    header->setSelectionModel(new QItemSelectionModel(m_model, header));
    // Unsorted, a grid shows its rows in the order its dataset read them.
    if (declaration.initialSort)
        header->setSortIndicator(m_model->columnOfField(declaration.initialSort->first),
                                 declaration.initialSort->second);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
    if (declaration.sortable)
        m_view->setSortingEnabled(true);
    else
        header->setSortIndicatorShown(declaration.initialSort.has_value());
    keepPicturesInPlace();
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &DataGrid::showContextMenu);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                currentRowChanged(current.row(), previous.row());
            });
    connect(m_model, &GridModel::failed, this, [this] { this->showMessage(m_model->lastFailure()); });
    connect(m_delegate, &GridDelegate::refused, this, [this](const QString& message) { this->showMessage(message); });
    connect(m_delegate, &GridDelegate::severalCellsPasted, this, &DataGrid::pasteIntoOpenCell);
    connect(m_model, &GridModel::edited, this, [this] {
        m_refusedAsChanged = m_declaration.postOnFieldChange && !attempt([this] { m_dataSource.dataSet().post(); });
    });
    connect(m_delegate, &GridDelegate::ellipsisPressed, this, &DataGrid::pressEllipsis);
    // The button takes no focus, so that Tab goes from cell to cell: the keyboard presses it with
    // a key of its own, from the cell or from its open editor.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (!dataSource.isReadOnly() && m_model->kind(column).byButton) {
            auto* ellipsis = new QAction(this);
            ellipsis->setShortcuts(cell_editors::ellipsisKeys());
            ellipsis->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(ellipsis, &QAction::triggered, this, [this] {
                const QModelIndex current = m_view->currentIndex();
                if (current.isValid() && m_model->kind(current.column()).byButton) {
                    m_view->finishEditing();
                    pressEllipsis(current);
                }
            });
            addAction(ellipsis);
            break;
        }
    }

    connect(m_navigator, &Navigator::pressed, this, &DataGrid::press);

    m_readingLine = new QLabel(m_navigator);
    m_readingLine->setObjectName(QStringLiteral("reading"));
    m_readingLine->setContentsMargins(6, 0, 0, 0);
    m_readingShown = m_navigator->addWidget(m_readingLine);
    const Dataset* dataSet = &dataSource.dataSet();
    connect(dataSet, &QAbstractItemModel::modelReset, this, &DataGrid::showReading);
    connect(dataSet, &QAbstractItemModel::rowsInserted, this, &DataGrid::showReading);
    connect(dataSet, &Dataset::readEnded, this, &DataGrid::showReading);
    showReading();

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_view);
    m_layout->addWidget(m_navigator);
}

// While its list is read the grid says so, and takes no sort or filter until the list is whole.
void DataGrid::showReading()
{
    const Dataset& dataSet = m_dataSource.dataSet();
    const bool reading = dataSet.isOpen() && !dataSet.isWhole();
    m_readingShown->setVisible(reading);
    m_readingLine->setText(reading ? QStringLiteral("Reading the list: %1 rows so far. Sorting and filtering wait "
                                                    "until it is whole.")
                                         .arg(QLocale().toString(dataSet.rowCount()))
                                   : QString());
    if (m_declaration.sortable)
        m_view->horizontalHeader()->setSectionsClickable(!reading);
    if (QToolButton* filter = button(NavigatorButton::Filter))
        filter->defaultAction()->setEnabled(!reading);
    if (m_filterBar)
        m_filterBar->setEnabled(!reading);
}

QTableView* DataGrid::view() const
{
    return m_view;
}

FilterBar* DataGrid::filterBar()
{
    if (!m_filterBar && button(NavigatorButton::Filter)) {
        m_filterBar = new FilterBar(*m_model, *m_view->horizontalHeader(), this);
        m_filterBar->hide();
        m_layout->insertWidget(0, m_filterBar);
    }
    return m_filterBar;
}

QToolButton* DataGrid::button(NavigatorButton button) const
{
    return m_navigator->button(button);
}

// Check boxes and numbers take what their caption needs and a state picture its declared
// width; texts share the rest (see columnWidths).
void DataGrid::fitColumns()
{
    QHeaderView* header = m_view->horizontalHeader();
    const QList<ColumnSpace> columns = columnSpaces();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        switch (columns[column].rule) {
        case ColumnKind::Width::Declared:
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->setMinimumSectionSize(std::min(header->minimumSectionSize(), columns[column].declared));
            header->resizeSection(column, fittedWidth(columns[column]));
            break;
        case ColumnKind::Width::Caption:
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, fittedWidth(columns[column]));
            break;
        case ColumnKind::Width::Shared: header->setSectionResizeMode(column, QHeaderView::Interactive); break;
        }
    }
    shareWidth();
}

void DataGrid::shareWidth()
{
    const QList<ColumnSpace> columns = columnSpaces();
    const QList<int> widths = columnWidths(columns, m_view->viewport()->width());
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (columns[column].rule == ColumnKind::Width::Shared)
            m_view->horizontalHeader()->resizeSection(column, widths[column]);
    }
}

// The captions with room for the sort indicator, in the font the header shows them in.
QList<ColumnSpace> DataGrid::columnSpaces() const
{
    const QHeaderView* header = m_view->horizontalHeader();
    QList<ColumnSpace> columns;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        columns.append({.rule = m_model->kind(column).width,
                        .declared = m_model->column(column).width,
                        .caption = header->fontMetrics().horizontalAdvance(m_model->column(column).caption) + 30,
                        .width = header->sectionSize(column)});
    }
    return columns;
}

// A state picture stays where it was declared and never becomes the sort column or the current
// cell; the user's clicks and drags on it are undone.
void DataGrid::keepPicturesInPlace()
{
    QHeaderView* header = m_view->horizontalHeader();
    const auto isPicture = [this](int column) {
        return column >= 0 && column < m_model->columnCount()
               && m_model->kind(column).shows == ColumnKind::Shows::Picture;
    };
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header, isPicture](int column, Qt::SortOrder) {
        if (isPicture(column))
            header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header, isPicture] {
        for (int column = 0; column < m_model->columnCount(); ++column) {
            if (isPicture(column) && header->visualIndex(column) != column)
                header->moveSection(header->visualIndex(column), column);
        }
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, isPicture](const QModelIndex& current) {
                int column = current.column();
                while (isPicture(column))
                    ++column;
                if (column != current.column() && column < m_model->columnCount())
                    m_view->selectionModel()->setCurrentIndex(current.siblingAtColumn(column),
                                                              QItemSelectionModel::NoUpdate);
            });
}

bool DataGrid::attempt(const std::function<void()>& action)
{
    const ShowMessage show = [this](QWidget*, const QString& text) { showMessage(text); };
    return orv::console::attempt(this, show, action);
}

void DataGrid::showMessage(const QString& text)
{
    if (m_pasteRefusals)
        *m_pasteRefusals << text;
    else
        m_showMessage(this, text);
}

// The captions are measured in the font they are shown in: a grid placed in the window after its
// list was read takes the window's font only then.
void DataGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitColumns();
}

// Switching to another sheet or page leaves the row: what was typed is written, not left
// pending where nobody sees it.
void DataGrid::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The switch itself cannot be undone from here: the sheet comes back once it is done.
    if (!event->spontaneous() && !post())
        QTimer::singleShot(0, this, &DataGrid::showEditingRow);
}

void DataGrid::showEditingRow()
{
    for (QWidget* page = this; page; page = page->parentWidget()) {
        QWidget* stack = page->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
            tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    m_view->setFocus();
    if (const int row = m_model->gridRow(m_dataSource.dataSet().editingRow()); row >= 0)
        moveTo(row);
}

bool DataGrid::post()
{
    m_view->finishEditing();
    return attempt([this] { m_dataSource.dataSet().post(); });
}

void DataGrid::press(NavigatorButton button)
{
    if (m_buttonHandler && m_buttonHandler(button))
        return;
    const int row = m_view->currentIndex().row();
    const int page =
        std::max(1, m_view->viewport()->height() / std::max(1, m_view->verticalHeader()->defaultSectionSize()));
    switch (button) {
    case NavigatorButton::First: return moveTo(0);
    case NavigatorButton::PriorPage: return moveTo(row - page);
    case NavigatorButton::Prior: return moveTo(row - 1);
    case NavigatorButton::Next: return moveTo(row + 1);
    case NavigatorButton::NextPage: return moveTo(row + page);
    case NavigatorButton::Last: return moveTo(m_model->rowCount() - 1);
    case NavigatorButton::Insert: return insertRow();
    case NavigatorButton::Delete: return deleteSelectedRows();
    case NavigatorButton::Refresh: return refresh();
    case NavigatorButton::Filter:
        // A filter nobody sees would hide rows without a trace: hiding the bar clears it.
        filterBar()->setVisible(this->button(NavigatorButton::Filter)->isChecked());
        if (m_filterBar->isHidden()) {
            m_filterBar->clear();
            m_view->setFocus();
        } else {
            for (int column = std::max(0, m_view->currentIndex().column()); column < m_model->columnCount(); ++column) {
                if (QWidget* editor = m_filterBar->editor(column))
                    return editor->setFocus();
            }
        }
        return;
    }
}

void DataGrid::moveTo(int row)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_model->index(std::clamp(row, 0, count - 1), column));
}

bool DataGrid::startNewItem()
{
    return post() && attempt([this] { m_model->startNewItem(); });
}

// The row was refused a moment ago as its cell changed: once is enough to say so.
bool DataGrid::finishRow()
{
    return !m_refusedAsChanged && post();
}

// The new row goes before the current one, in editing with its defaults.
void DataGrid::insertRow()
{
    if (!post())
        return;
    const int current = m_view->currentIndex().row();
    // Focus first: a view without a current cell takes its first one on focus, which would leave
    // the new row at once.
    m_view->setFocus();
    if (!attempt([&] { m_model->insertAt(current < 0 ? m_model->rowCount() : current); }))
        return;
    moveTo(m_model->gridRow(m_dataSource.dataSet().editingRow()));
}

void DataGrid::deleteSelectedRows()
{
    // An open editor hands its text to its row first: left open, it would write into a row
    // while rows are being removed.
    m_view->finishEditing();
    QList<int> rows;
    for (const auto& index : m_view->selectionModel()->selectedRows())
        rows << m_model->dataSetRow(index.row());
    if (rows.isEmpty())
        rows << m_model->dataSetRow(m_view->currentIndex().row());
    rows.removeAll(-1); // the new-item row, with no row behind it yet
    if (rows.isEmpty())
        return;
    const QString question =
        rows.size() == 1
            ? QStringLiteral("Are you sure you want to delete 1 row?")
            : QStringLiteral("Are you sure you want to delete %1 rows?").arg(QLocale().toString(rows.size()));
    if (!m_confirm(this, question, DefaultAnswer::No))
        return;
    // One at a time from the last, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    Dataset& dataSet = m_dataSource.dataSet();
    for (const int row : std::as_const(rows)) {
        if (row >= 0 && !attempt([&] { dataSet.remove(row); }))
            return;
    }
}

// A row in editing is written first. One the database refuses would otherwise stop the refresh
// for good, its changes standing between the user and the list as the database now holds it.
void DataGrid::refresh()
{
    m_view->finishEditing();
    Dataset& dataSet = m_dataSource.dataSet();
    if (dataSet.editingRow() >= 0) {
        QString refusal;
        try {
            const BusyCursor busy;
            dataSet.post();
        } catch (const Failure& failure) {
            refusal = failure.message();
        }
        if (!refusal.isEmpty()
            && !m_confirm(this,
                          QStringLiteral("Are you sure you want to drop your changes to this row and read the list "
                                         "again? They could not be written:\n\n")
                              + refusal,
                          DefaultAnswer::No))
            return showEditingRow();
    }
    attempt([&] { dataSet.refresh(); });
}

// The handler gets its row in editing, also where the cell takes no typing: a new row for the
// new-item row.
void DataGrid::pressEllipsis(const QModelIndex& index)
{
    if (m_model->isNewItemRow(index.row()) && m_model->dataSetRow(index.row()) < 0
        && !attempt([this] { m_model->startNewItem(); }))
        return;
    const int row = m_model->dataSetRow(index.row());
    if (row >= 0 && attempt([this, row] { m_model->dataSet().edit(row); }))
        Q_EMIT ellipsisButtonClick(m_model->column(index.column()).field, row);
}

// The columns in the order shown.
QList<int> DataGrid::shownColumns() const
{
    const QHeaderView* header = m_view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns << column;
    }
    return columns;
}

// The selected rows, else the current one, with the texts their cells show.
void DataGrid::copyRows()
{
    QList<int> rows;
    for (const auto& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_view->currentIndex().isValid())
        rows << m_view->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    const QList<int> columns = shownColumns();
    QList<QStringList> lines;
    for (const int row : std::as_const(rows)) {
        const int source = m_model->dataSetRow(row);
        if (source < 0)
            continue;
        QStringList cells;
        for (const int column : columns)
            cells << m_model->displayText(source, column);
        lines << cells;
    }
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(spreadsheetText(lines));
}

void DataGrid::paste()
{
    const QModelIndex current = m_view->currentIndex();
    if (m_dataSource.isReadOnly() || !current.isValid())
        return;
    const QList<QStringList> rows = spreadsheetCells(QApplication::clipboard()->text());
    if (rows.isEmpty())
        return;
    if (rows.size() == 1 && rows.front().size() == 1) {
        m_view->typeInto(current, rows.front().front());
        return;
    }
    if (!m_model->isNewItemRow(current.row())) {
        qsizetype cells = 0;
        for (const auto& row : rows)
            cells += row.size();
        showMessage(QStringLiteral("The clipboard holds %1 cells, and a cell takes one. To add a row for each line, "
                                   "paste on the row \"Click here to add a new row\".")
                        .arg(cells));
        return;
    }
    pasteRows(rows, current.column());
}

// Several cells pasted into an open cell of the new-item row where nothing was typed yet, such
// as one a click opened, are rows as pasted on the cell; anywhere else they go into the cell, on
// one line.
void DataGrid::pasteIntoOpenCell(QWidget* editor)
{
    QLineEdit* line = typedLine(editor);
    if (m_model->isNewItemRow(m_view->currentIndex().row()) && (!line || !line->isModified())) {
        m_view->dropEditor(editor);
        paste();
    } else if (line) {
        line->paste();
    }
}

// Each line is a new row, typed cell by cell from the column on, and written as Enter writes
// it; a line refused is dropped and named in one message at the end, so that the others still
// go in and no row is left half pasted.
void DataGrid::pasteRows(const QList<QStringList>& rows, int column)
{
    if (!post())
        return;
    qsizetype width = 0;
    for (const auto& row : rows)
        width = std::max(width, row.size());
    QList<int> columns = shownColumns();
    columns.remove(0, std::max<qsizetype>(0, columns.indexOf(column)));
    if (columns.size() < width) {
        showMessage(QStringLiteral("The clipboard's lines hold %1 cells, and from \"%2\" on the list has %3.")
                        .arg(width)
                        .arg(m_model->column(column).caption, columns.size() == 1
                                                                  ? QStringLiteral("1 column")
                                                                  : QStringLiteral("%1 columns").arg(columns.size())));
        return;
    }
    BusyCursor busy;
    m_model->placeNewRowsInOrder(true);
    const auto inOrder = qScopeGuard([this] { m_model->placeNewRowsInOrder(false); });
    int lines = 0;
    QStringList refused;
    for (const auto& row : rows) {
        if (std::all_of(row.cbegin(), row.cend(), [](const QString& cell) { return cell.isEmpty(); }))
            continue;
        ++lines;
        QStringList said;
        const int notTaken = pasteRow(row, columns, said);
        if (notTaken >= 0) {
            m_view->setCurrentIndex(m_model->index(0, column));
            busy.restore();
            return showMessage(QStringLiteral("\"%1\" takes no pasted text.").arg(m_model->column(notTaken).caption));
        }
        if (!said.isEmpty())
            refused << QStringLiteral("\"%1\": %2").arg(row.join(u' '), said.join(u' '));
    }
    m_view->setCurrentIndex(m_model->index(0, column));
    busy.restore();
    if (refused.isEmpty())
        return;
    // Ten of them say what went wrong; a box of a thousand would not fit the screen.
    constexpr qsizetype kNamed = 10;
    QString named = refused.mid(0, kNamed).join(u'\n');
    if (refused.size() > kNamed)
        named += QStringLiteral("\nand %1 more.").arg(refused.size() - kNamed);
    showMessage(
        QStringLiteral("%1 of %2 rows pasted. Not pasted:\n%3").arg(lines - refused.size()).arg(lines).arg(named));
}

// Types the cells into the new-item row's columns and writes the row; what the grid would have
// said goes into said instead, and a row refused is dropped. The column that takes no typing,
// where the row stopped there; -1 otherwise.
int DataGrid::pasteRow(const QStringList& cells, const QList<int>& columns, QStringList& said)
{
    m_pasteRefusals = &said;
    Dataset& dataSet = m_dataSource.dataSet();
    const auto done = qScopeGuard([&] {
        m_pasteRefusals = nullptr;
        if (dataSet.editingRow() >= 0)
            dataSet.cancel();
    });
    for (qsizetype cell = 0; cell < cells.size() && said.isEmpty(); ++cell) {
        if (cells[cell].isEmpty())
            continue;
        const QModelIndex index = m_model->index(0, columns[cell]);
        m_view->setCurrentIndex(index);
        if (!m_view->typeInto(index, cells[cell]))
            return columns[cell];
        m_view->finishEditing();
    }
    if (said.isEmpty())
        post();
    return -1;
}

void DataGrid::currentRowChanged(int current, int previous)
{
    Dataset& dataSet = m_dataSource.dataSet();
    const int editing = dataSet.editingRow();
    if (m_returning || editing < 0 || m_model->dataSetRow(current) == editing)
        return;
    Q_UNUSED(previous);
    if (attempt([&] { dataSet.post(); }))
        return;
    // Back to the refused row, once the view has finished moving away from it.
    QTimer::singleShot(0, this, [this] {
        m_returning = true;
        moveTo(m_model->gridRow(m_dataSource.dataSet().editingRow()));
        m_returning = false;
    });
}

void DataGrid::showContextMenu(const QPoint& position)
{
    if (const QString path = chooseCsvExportFile(m_view, position); !path.isEmpty())
        exportCsv(path);
}

bool DataGrid::exportCsv(const QString& path)
{
    BusyCursor busy;
    QString error;
    if (writeCsvFile(path, csvRows(*m_model, shownColumns()), error))
        return true;
    busy.restore();
    m_showMessage(this, QStringLiteral("Cannot write %1: %2").arg(path, error));
    return false;
}

DataGrid::ButtonHandler refreshByReopening(QList<Dataset*> datasets, QWidget* parent, ShowMessage showMessage)
{
    return [datasets = std::move(datasets), parent, showMessage = std::move(showMessage)](NavigatorButton button) {
        if (button != NavigatorButton::Refresh)
            return false;
        reopenDatasets(datasets, parent, showMessage);
        return true;
    };
}

} // namespace orv::console
