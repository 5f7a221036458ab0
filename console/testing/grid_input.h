#pragma once

#include "model_faults.h"

#include "grid/datagrid.h"
#include "grid/gridmodel.h"

#include <QModelIndex>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

class QWidget;

namespace orv::console::testing {

// What the test fixtures of grids share: finding a grid's cells by their captions, and input as a
// person gives it: a click in the middle of a cell, keys sent one by one to whatever has the
// focus at that moment, with no pause in between.
struct GridInput {
    // The grid's column captioned so.
    static int columnOf(const DataGrid* grid, const char* caption);
    static QModelIndex cell(const DataGrid* grid, int row, const char* caption);
    // The first row whose cell in the column shows text; -1 when there is none.
    static int rowOf(const DataGrid* grid, const char* caption, const char* text);
    // Makes the cell current and opens its editor with F2, as the keyboard does.
    static QWidget* openEditor(DataGrid* grid, int row, const char* caption);
    // Replaces an editor's text by typing, then leaves the cell with key.
    static void type(QWidget* editor, const char* text, Qt::Key key = Qt::Key_Enter);

    static void click(DataGrid* grid, int row, const char* caption);
    // A click on the check box a cell shows, where the style draws it.
    static void clickBox(DataGrid* grid, int row, const char* caption);
    static void typeKeys(const QString& text);
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
};

// While it lives, answers the next question box once it is open, with a key on the box as a
// person does: Return for its default button, Escape, or a button's letter (Y, N).
class NextQuestion {
public:
    explicit NextQuestion(Qt::Key answer);

    // The box's text; empty while none has opened.
    const QString& text() const { return m_text; }

private:
    QTimer m_look;
    QString m_text;
};

} // namespace orv::console::testing
