#include "grid/datagrid.h"

#include "base/busy_cursor.h"
#include "base/sheet.h"
#include "grid/csv.h"
#include "grid/filterbar.h"
#include "grid/griddelegate.h"
#include "grid/gridmodel.h"
#include "store/dataset.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv::console {

// The table part of a grid. Typing on a cell always edits that cell: a key never searches for
// another row, and a click on the current row opens its editor only once no double click can
// follow, without swallowing keys typed meanwhile. Enter moves on like Tab.
class GridView : public QTableView {
public:
    GridView(DataGrid& grid) : QTableView(&grid), m_grid(grid)
    {
        m_clickedEdit.setSingleShot(true);
        connect(&m_clickedEdit, &QTimer::timeout, this, [this] {
            if (state() != EditingState && m_clicked.isValid() && m_clicked == currentIndex())
                edit(m_clicked, AllEditTriggers, nullptr);
        });
    }

    // Hands an open cell editor's value to the row and closes it.
    void finishEditing()
    {
        if (state() != EditingState)
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    void keyboardSearch(const QString& search) override
    {
        if (editTriggers() == NoEditTriggers)
            QTableView::keyboardSearch(search);
    }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
            if (!(index.flags() & Qt::ItemIsEditable))
                return false;
            m_clicked = index;
            m_clickedEdit.start(QApplication::doubleClickInterval());
            return true;
        }
        m_clickedEdit.stop();
        // A press on a check box in another row makes its cell current first, as a press on any
        // other cell does (the view leaves that to whoever takes the press): the open row is
        // written, and the box ticks in the row then in editing.
        if (event && event->type() == QEvent::MouseButtonPress && index.isValid() && index != currentIndex()
            && (index.flags() & Qt::ItemIsUserCheckable))
            selectionModel()->setCurrentIndex(index, selectionCommand(index, event));
        // A cell whose only way in is its button shows that button at the first click.
        if (trigger == NoEditTriggers && event && event->type() == QEvent::MouseButtonRelease
            && editTriggers() != NoEditTriggers && m_grid.model().kind(index.column()).byButton)
            trigger = AllEditTriggers;
        const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
        GridModel& model = m_grid.model();
        if (starts && index.isValid() && (index.flags() & Qt::ItemIsEditable) && state() != EditingState
            && model.isNewItemRow(index.row()) && model.dataSetRow(0) < 0 && !m_grid.startNewItem())
            return false;
        if (!QTableView::edit(index, trigger, event))
            return false;
        // F2 and a double click go on from the end of the text, as in a spreadsheet; a key typed
        // on the cell replaces it.
        if (trigger == EditKeyPressed || trigger == DoubleClicked) {
            QWidget* editor = indexWidget(index);
            if (auto* line = qobject_cast<QLineEdit*>(editor && editor->focusProxy() ? editor->focusProxy() : editor)) {
                line->deselect();
                line->end(false);
            }
        }
        return true;
    }

    // Tab and Enter stop at the last cell rather than wrapping around to the first.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        const QModelIndex next = QTableView::moveCursor(action, modifiers);
        if (!current.isValid() || !next.isValid() || (action != MoveNext && action != MovePrevious))
            return next;
        const auto place = [this](const QModelIndex& index) {
            return std::pair(index.row(), horizontalHeader()->visualIndex(index.column()));
        };
        const bool wrapped = action == MoveNext ? place(next) <= place(current) : place(next) >= place(current);
        return wrapped ? current : next;
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        const bool next = hint == QAbstractItemDelegate::EditNextItem;
        if ((next || hint == QAbstractItemDelegate::EditPreviousItem)
            && endsRow(moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier))) {
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            finishRow();
            return;
        }
        QTableView::closeEditor(editor, hint);
    }

    // Outside a cell editor, Tab and Enter move on as they do from an editor, and Escape drops
    // the row's changes, or the new row itself: the way out of a row the database refused.
    void keyPressEvent(QKeyEvent* event) override
    {
        m_clickedEdit.stop();
        const int key = event->key();
        // Ctrl+Tab leaves the grid for the page's next control, as it leaves a multi-line text.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
            finishEditing();
            QAbstractScrollArea::focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            return;
        }
        if (state() != EditingState) {
            const bool moves = key == Qt::Key_Enter || key == Qt::Key_Return
                               || (tabKeyNavigation() && (key == Qt::Key_Tab || key == Qt::Key_Backtab));
            if (moves) {
                const QModelIndex next = moveCursor(key == Qt::Key_Backtab ? MovePrevious : MoveNext, Qt::NoModifier);
                return endsRow(next) ? finishRow() : setCurrentIndex(next);
            }
            if (key == Qt::Key_Escape && m_grid.model().dataSet().editingRow() >= 0)
                return m_grid.model().dataSet().cancel();
            // Pasting on a cell replaces its text, as typing on it does.
            if (event->matches(QKeySequence::Paste) && edit(currentIndex(), AnyKeyPressed, event))
                return;
        }
        QTableView::keyPressEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        m_grid.shareWidth();
    }

private:
    // Tab or Enter past the new-item row's last cell, or past the grid's last cell, ends the row
    // rather than moving into another one or wrapping around to the top.
    bool endsRow(const QModelIndex& next) const
    {
        const QModelIndex current = currentIndex();
        return current.isValid()
               && (next == current || (m_grid.model().isNewItemRow(current.row()) && next.row() != current.row()));
    }

    // Writes the row; the new-item row then stays current, at its first cell, for the next entry.
    void finishRow()
    {
        // The row was refused a moment ago as its cell changed: once is enough to say so.
        if (m_grid.m_refusedAsChanged)
            return;
        const QModelIndex current = currentIndex();
        if (m_grid.post() && m_grid.model().isNewItemRow(current.row()))
            setCurrentIndex(current.siblingAtColumn(horizontalHeader()->logicalIndex(0)));
    }

    DataGrid& m_grid;
    QTimer m_clickedEdit;
    QPersistentModelIndex m_clicked;
};

namespace {

struct ButtonText {
    NavigatorButton button;
    const char* text;
    const char* toolTip;
    QKeyCombination key = {};
};

// The keys of the buttons that the grid's own keys do not already give: moving is the arrows,
// Page Up, Page Down, Ctrl+Home and Ctrl+End.
constexpr ButtonText kButtons[] = {
    {NavigatorButton::First, "|<", "First"},
    {NavigatorButton::PriorPage, "<<", "Prior page"},
    {NavigatorButton::Prior, "<", "Prior"},
    {NavigatorButton::Next, ">", "Next"},
    {NavigatorButton::NextPage, ">>", "Next page"},
    {NavigatorButton::Last, ">|", "Last"},
    {NavigatorButton::Insert, "Insert", "Insert", Qt::Key_Insert},
    {NavigatorButton::Delete, "Delete", "Delete", Qt::ControlModifier | Qt::Key_Delete},
    {NavigatorButton::Refresh, "Refresh", "Refresh", Qt::Key_F5},
    {NavigatorButton::Filter, "Filter", "Filter", Qt::ControlModifier | Qt::Key_F},
};

bool isShown(NavigatorButton button, const GridDeclaration& declaration, const DataSource& dataSource)
{
    const bool changesRows = button == NavigatorButton::Insert || button == NavigatorButton::Delete;
    if (changesRows
        && (dataSource.isReadOnly() || dataSource.dataSet().isReadOnly() || dataSource.dataSet().source().rowsFixed))
        return false;
    return !declaration.hiddenButtons.contains(button);
}

} // namespace

DataGrid::DataGrid(DataSource& dataSource, const GridDeclaration& declaration, ShowMessage showMessage, QWidget* parent)
    : QWidget(parent), m_dataSource(dataSource), m_declaration(declaration), m_showMessage(std::move(showMessage)),
      m_model(new GridModel(dataSource, declaration, this)), m_view(new GridView(*this)),
      m_delegate(new GridDelegate(this)), m_layout(new QVBoxLayout(this))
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
    connect(m_model, &GridModel::failed, this, [this] { m_showMessage(this, m_model->lastFailure()); });
    connect(m_delegate, &GridDelegate::refused, this, [this](const QString& message) { m_showMessage(this, message); });
    connect(m_model, &GridModel::edited, this, [this] {
        m_refusedAsChanged = m_declaration.postOnFieldChange && !attempt([this] { m_dataSource.dataSet().post(); });
    });
    connect(m_delegate, &GridDelegate::ellipsisPressed, this, [this](const QModelIndex& index) {
        // The handler gets its row in editing, also where the cell takes no typing: a new row for
        // the new-item row.
        if (m_model->isNewItemRow(index.row()) && m_model->dataSetRow(index.row()) < 0)
            m_model->startNewItem();
        const int row = m_model->dataSetRow(index.row());
        if (row >= 0 && attempt([this, row] { m_model->dataSet().edit(row); }))
            Q_EMIT ellipsisButtonClick(m_model->column(index.column()).field, row);
    });

    // A tool bar, so that buttons that do not fit a narrow grid move into its overflow menu
    // rather than being squeezed over one another.
    auto* navigator = new QToolBar(this);
    navigator->setObjectName(QStringLiteral("navigator"));
    navigator->setToolButtonStyle(Qt::ToolButtonTextOnly);
    navigator->setContentsMargins(0, 2, 0, 0);
    navigator->layout()->setSpacing(1);
    for (const auto& [button, text, toolTip, key] : kButtons) {
        if (!isShown(button, declaration, dataSource))
            continue;
        QAction* action = navigator->addAction(QString::fromLatin1(text));
        action->setToolTip(QString::fromLatin1(toolTip));
        action->setCheckable(button == NavigatorButton::Filter);
        if (key != QKeyCombination()) {
            // Active wherever the focus is inside this grid, its filter bar included.
            action->setShortcut(key);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            action->setToolTip(QStringLiteral("%1 (%2)").arg(action->toolTip(),
                                                             action->shortcut().toString(QKeySequence::NativeText)));
            addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, which = button] { press(which); });
        m_buttons.append({button, qobject_cast<QToolButton*>(navigator->widgetForAction(action))});
    }

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_view);
    m_layout->addWidget(navigator);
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
    for (const auto& [which, widget] : m_buttons) {
        if (which == button)
            return widget;
    }
    return nullptr;
}

// Check boxes and numbers take what their caption needs and a state picture its declared
// width; texts share the rest. A grid too narrow for its columns scrolls sideways rather than
// squeezing them past their captions.
void DataGrid::fitColumns()
{
    QHeaderView* header = m_view->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int declared = m_model->column(column).width;
        switch (m_model->kind(column).width) {
        case ColumnKind::Width::Declared:
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->setMinimumSectionSize(std::min(header->minimumSectionSize(), declared));
            header->resizeSection(column, declared);
            break;
        case ColumnKind::Width::Caption:
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, std::max(70, captionWidth(column)));
            break;
        case ColumnKind::Width::Shared: header->setSectionResizeMode(column, QHeaderView::Interactive); break;
        }
    }
    shareWidth();
}

bool DataGrid::isSharing(int column) const
{
    return m_model->kind(column).width == ColumnKind::Width::Shared;
}

// The caption with room for the sort indicator.
int DataGrid::captionWidth(int column) const
{
    const QHeaderView* header = m_view->horizontalHeader();
    return header->fontMetrics().horizontalAdvance(m_model->column(column).caption) + 30;
}

// Text columns share what the others leave, in the proportions of their declared widths
// (equally where none is declared), each at least as wide as its caption: a column whose share
// is narrower keeps its caption's width, and the others share what is left after it.
void DataGrid::shareWidth()
{
    QHeaderView* header = m_view->horizontalHeader();
    const auto share = [this](int column) {
        return m_model->column(column).width > 0 ? m_model->column(column).width : 100;
    };
    int rest = m_view->viewport()->width();
    QList<int> sharing;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        if (isSharing(column))
            sharing << column;
        else
            rest -= header->sectionSize(column);
    }
    for (bool narrowed = true; narrowed && !sharing.isEmpty();) {
        narrowed = false;
        int shares = 0;
        for (const int column : std::as_const(sharing))
            shares += share(column);
        for (const int column : std::as_const(sharing)) {
            if (share(column) * std::max(0, rest) / shares < captionWidth(column)) {
                header->resizeSection(column, captionWidth(column));
                rest -= captionWidth(column);
                sharing.removeOne(column);
                narrowed = true;
                break;
            }
        }
        if (!narrowed) {
            for (const int column : std::as_const(sharing))
                header->resizeSection(column, share(column) * rest / shares);
        }
    }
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
    return orv::console::attempt(this, m_showMessage, action);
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
    case NavigatorButton::Refresh:
        if (post())
            attempt([this] { m_dataSource.dataSet().refresh(); });
        return;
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
    // One at a time from the last, so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    Dataset& dataSet = m_dataSource.dataSet();
    for (const int row : std::as_const(rows)) {
        if (row >= 0 && !attempt([&] { dataSet.remove(row); }))
            return;
    }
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
    QMenu menu(this);
    QAction* exportAction = menu.addAction(QStringLiteral("Export to CSV file..."));
    if (menu.exec(m_view->viewport()->mapToGlobal(position)) != exportAction)
        return;
    // A name typed without an extension gets .csv, and the dialog asks before replacing that file.
    QFileDialog dialog(this, QStringLiteral("Export to CSV file"), QString(),
                       QStringLiteral("CSV files (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        exportCsv(dialog.selectedFiles().constFirst());
}

bool DataGrid::exportCsv(const QString& path)
{
    BusyCursor busy;
    const QHeaderView* header = m_view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns << column;
    }
    QList<QStringList> lines;
    QStringList captions;
    // A column shown by a picture alone is named by its field.
    for (const int column : std::as_const(columns)) {
        const GridColumn& shown = m_model->column(column);
        captions << (shown.caption.isEmpty() ? shown.field : shown.caption);
    }
    lines << captions;
    for (int row = m_model->hasNewItemRow() ? 1 : 0; row < m_model->rowCount(); ++row) {
        QStringList fields;
        for (const int column : std::as_const(columns))
            fields << m_model->displayText(m_model->dataSetRow(row), column);
        lines << fields;
    }
    // Written whole or not at all: a failed export leaves an earlier file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(csvText(lines)) >= 0 && file.commit())
        return true;
    busy.restore();
    m_showMessage(this, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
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
