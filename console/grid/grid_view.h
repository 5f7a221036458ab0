#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

namespace orv::console {

class GridModel;

// What a grid's view asks of the grid around it.
class GridViewHost {
public:
    // Writes the row in editing and starts a new row in the new-item row; false where either was
    // refused (the grid said why).
    virtual bool startNewItem() = 0;
    // Writes the row in editing, as Tab or Enter past its end does; false where it was not written.
    virtual bool finishRow() = 0;
    // The clipboard in and out as a spreadsheet's cells, for Ctrl+V and Ctrl+C on a cell not open.
    virtual void paste() = 0;
    virtual void copyRows() = 0;
    // The viewport changed its size.
    virtual void viewResized() = 0;

protected:
    ~GridViewHost() = default;
};

// The table part of a grid. Typing on a cell always edits that cell: a key never searches for
// another row, and a click on the current row opens its editor only once no double click can
// follow, without swallowing keys typed meanwhile. Enter moves on like Tab.
class GridView : public QTableView {
public:
    GridView(GridModel& model, GridViewHost& host, QWidget* parent);

    // Hands an open cell editor's value to the row and closes it. Asked of the cell, not of the
    // view's state: an editor that a click on its button's cell opened leaves the view in no
    // editing state on some platforms (xcb).
    void finishEditing();
    // Closes an open cell's editor without handing its text to the row.
    void dropEditor(QWidget* editor);
    // Opens the cell's editor with text in place of the cell's own, as if typed; false where the
    // cell takes no typing.
    bool typeInto(const QModelIndex& index, const QString& text);

    void keyboardSearch(const QString& search) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool endsRow(const QModelIndex& next) const;
    void finishRow();

    GridModel& m_model;
    GridViewHost& m_host;
    QTimer m_clickedEdit;
    QPersistentModelIndex m_clicked;
};

} // namespace orv::console
