#pragma once

#include "base/busy_cursor.h"
#include "base/messages.h"
#include "grid/declaration.h"
#include "grid/grid_view.h"

#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace orv::console {

struct ColumnSpace;
class DataSource;
class Dataset;
class FilterBar;
class GridDelegate;
class GridModel;
class Navigator;

// A grid bound to one data source, with a navigator bar, configured by its sheet's declaration.
//
// Editing: Tab and Enter move from cell to cell and on to the next row; past the last cell of
// the new-item row or of the grid they post the row instead of wrapping around. A row in editing
// is posted when the grid leaves it or is hidden (or, with postOnFieldChange, at every changed
// cell); a refused post shows the database's message and keeps the row current and in editing,
// so that it can be corrected or cancelled. A new row, from the new-item row or from Insert,
// shows its defaults at once, and one given no value is dropped rather than posted. Delete asks
// before it removes the selected rows, and Refresh before it drops a row the database refused.
// F4 or Ctrl+Enter on a cell with an ellipsis button presses the button.
//
// Clipboard: Ctrl+C copies the selected rows as a spreadsheet takes them (see spreadsheetText);
// Ctrl+V on a cell not opened takes the clipboard as a spreadsheet's cells: one cell goes into
// the cell as if typed there, several rows into the new-item row, a new row per line; elsewhere
// several cells are refused with a message. Pasted into an open cell, several cells go in on one
// line, except in the new-item row before anything is typed, where they are rows again.
//
// Look: every other row light grey, vertical lines between columns, long texts cut with an
// ellipsis, columns fitted to the width; a grid too narrow for its captions scrolls sideways.
//
// The context menu exports what the grid shows, after its filter and sort, to a CSV file.
class DataGrid : public QWidget, private GridViewHost {
    Q_OBJECT

public:
    // What a page does in place of the grid's own action for a navigator button; true when it
    // has done it.
    using ButtonHandler = std::function<bool(NavigatorButton button)>;

    DataGrid(DataSource& dataSource, const GridDeclaration& declaration, Confirm confirm, ShowMessage showMessage,
             QWidget* parent = nullptr);

    QTableView* view() const;
    GridModel& model() const { return *m_model; }
    // The navigator's button, nullptr when the sheet hides it.
    QToolButton* button(NavigatorButton button) const;
    // The filter editors over the columns, made the first time they are asked for, as the Filter
    // button does: a window holds many grids whose filters nobody opens. nullptr for a grid
    // without a Filter button.
    FilterBar* filterBar();
    // Posts the row in editing; false when the database refused it (the message was shown).
    bool post();
    // Brings the grid's sheet to the front, page by page, with the row in editing current: a
    // refused row stays where the user sees it to correct or cancel it.
    void showEditingRow();
    // Writes the shown columns and rows to a CSV file; false when it could not (the message was shown).
    bool exportCsv(const QString& path);
    // Asked first whenever a navigator button is pressed.
    void setButtonHandler(ButtonHandler handler) { m_buttonHandler = std::move(handler); }

Q_SIGNALS:
    // A cell's ellipsis button was pressed. row is the dataset's row, in editing, with the cell's
    // text already in it; for the new-item row it is the new row just started with its defaults.
    // The handler may set values of the row and post it.
    void ellipsisButtonClick(const QString& field, int row);

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the view asks of the grid.
    bool startNewItem() override;
    bool finishRow() override;
    void paste() override;
    void copyRows() override;
    void viewResized() override { shareWidth(); }

    void fitColumns();
    void shareWidth();
    QList<ColumnSpace> columnSpaces() const;
    void keepPicturesInPlace();
    void showReading();
    void press(NavigatorButton button);
    void moveTo(int row);
    void currentRowChanged(int current, int previous);
    void insertRow();
    void deleteSelectedRows();
    void refresh();
    void pressEllipsis(const QModelIndex& index);
    QList<int> shownColumns() const;
    void pasteIntoOpenCell(QWidget* editor);
    void pasteRows(const QList<QStringList>& rows, int column);
    int pasteRow(const QStringList& cells, const QList<int>& columns, QStringList& said);
    void showMessage(const QString& text);
    void showContextMenu(const QPoint& position);
    bool attempt(const std::function<void()>& action);

    DataSource& m_dataSource;
    GridDeclaration m_declaration;
    Confirm m_confirm;
    ShowMessage m_showMessage;
    GridModel* m_model;
    GridView* m_view;
    GridDelegate* m_delegate;
    QVBoxLayout* m_layout;
    Navigator* m_navigator;
    FilterBar* m_filterBar = nullptr;
    QLabel* m_readingLine;   // what is being read, while it is
    QAction* m_readingShown; // the line's place in the navigator
    bool m_returning = false;
    bool m_refusedAsChanged = false; // the last change's post, in a grid that posts at each change, was refused
    ButtonHandler m_buttonHandler;
    QStringList* m_pasteRefusals = nullptr; // what the grid would say, while a row is pasted
    std::optional<BusyCursor> m_busy;       // while the model changes its rows' order or set
};

// A button handler for read-only lists: Refresh reads the datasets again, closing and opening
// them (see reopenDatasets), where the grid's own would refresh its dataset alone.
DataGrid::ButtonHandler refreshByReopening(QList<Dataset*> datasets, QWidget* parent, ShowMessage showMessage);

} // namespace orv::console
