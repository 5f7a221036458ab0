#include "grid/grid_view.h"

#include "grid/cell_editors.h"
#include "grid/gridmodel.h"
#include "store/dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace orv::console {

GridView::GridView(GridModel& model, GridViewHost& host, QWidget* parent)
    : QTableView(parent), m_model(model), m_host(host)
{
    m_clickedEdit.setSingleShot(true);
    connect(&m_clickedEdit, &QTimer::timeout, this, [this] {
        if (state() != EditingState && m_clicked.isValid() && m_clicked == currentIndex())
            edit(m_clicked, AllEditTriggers, nullptr);
    });
}

void GridView::finishEditing()
{
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void GridView::dropEditor(QWidget* editor)
{
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool GridView::typeInto(const QModelIndex& index, const QString& text)
{
    if (!cell_editors::of(m_model.column(index.column()).editor.kind) || !edit(index, AnyKeyPressed, nullptr))
        return false;
    QWidget* editor = indexWidget(index);
    QLineEdit* line = editor ? typedLine(editor) : nullptr;
    if (!line) {
        if (editor)
            dropEditor(editor);
        return false;
    }
    line->selectAll();
    line->insert(text);
    return true;
}

void GridView::keyboardSearch(const QString& search)
{
    if (editTriggers() == NoEditTriggers)
        QTableView::keyboardSearch(search);
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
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
        && editTriggers() != NoEditTriggers && m_model.kind(index.column()).byButton)
        trigger = AllEditTriggers;
    const bool starts = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (starts && index.isValid() && (index.flags() & Qt::ItemIsEditable) && state() != EditingState
        && m_model.isNewItemRow(index.row()) && m_model.dataSetRow(0) < 0 && !m_host.startNewItem())
        return false;
    if (!QTableView::edit(index, trigger, event))
        return false;
    // F2 and a double click go on from the end of the text, as in a spreadsheet; a key typed
    // on the cell replaces it.
    if (trigger == EditKeyPressed || trigger == DoubleClicked) {
        QWidget* editor = indexWidget(index);
        if (QLineEdit* line = editor ? typedLine(editor) : nullptr) {
            line->deselect();
            line->end(false);
        }
    }
    return true;
}

// Tab and Enter stop at the last cell rather than wrapping around to the first.
QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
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

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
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
void GridView::keyPressEvent(QKeyEvent* event)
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
        if (key == Qt::Key_Escape && m_model.dataSet().editingRow() >= 0)
            return m_model.dataSet().cancel();
        if (event->matches(QKeySequence::Paste))
            return m_host.paste();
        if (event->matches(QKeySequence::Copy))
            return m_host.copyRows();
    }
    QTableView::keyPressEvent(event);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    m_host.viewResized();
}

// Tab or Enter past the new-item row's last cell, or past the grid's last cell, ends the row
// rather than moving into another one or wrapping around to the top.
bool GridView::endsRow(const QModelIndex& next) const
{
    const QModelIndex current = currentIndex();
    return current.isValid()
           && (next == current || (m_model.isNewItemRow(current.row()) && next.row() != current.row()));
}

// Writes the row; the new-item row then stays current, at its first cell, for the next entry.
void GridView::finishRow()
{
    const QModelIndex current = currentIndex();
    if (m_host.finishRow() && m_model.isNewItemRow(current.row()))
        setCurrentIndex(current.siblingAtColumn(horizontalHeader()->logicalIndex(0)));
}

} // namespace orv::console
