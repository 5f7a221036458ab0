#pragma once

#include "inventory.h"

#include "app/fmmain.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "store/ddmain.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace orv::console::testing {

// The main window on a small inventory, on either engine, recording every message it shows.
class Sheets : public ::testing::Test {
protected:
    explicit Sheets(Engine engine = Engine::Embedded);
    // Fails the test on what the model testers watching every grid found.
    void TearDown() override;

    // Displays the sheet as a user selects it, group tab first, and returns its grid.
    DataGrid* show(const char* sheet, const char* grid);
    // The grid's column captioned so.
    static int columnOf(const DataGrid* grid, const char* caption);
    static QModelIndex cell(const DataGrid* grid, int row, const char* caption);
    // The first row whose cell in the column shows text; -1 when there is none.
    static int rowOf(const DataGrid* grid, const char* caption, const char* text);
    // Makes the cell current and opens its editor with F2, as the keyboard does.
    static QWidget* openEditor(DataGrid* grid, int row, const char* caption);
    // Replaces an editor's text by typing, then leaves the cell with key.
    static void type(QWidget* editor, const char* text, Qt::Key key = Qt::Key_Enter);

    // Input as a person gives it: a click in the middle of a cell, keys sent one by one to
    // whatever has the focus at that moment, with no pause in between.
    static void click(DataGrid* grid, int row, const char* caption);
    // A click on the check box a cell shows, where the style draws it.
    static void clickBox(DataGrid* grid, int row, const char* caption);
    static void typeKeys(const QString& text);
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    Inventory inventory{
        "INSERT INTO TsysConfig (Config) VALUES ('ORV');"
        "INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES"
        " ('Top software', 'q_sw'), ('Disk space', 'q_disk'), ('Users', 'q_users');"
        "INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES"
        " ('q_sw', 10, 3, 1, 0), ('q_disk', 20, 1, 0, 1), ('q_users', 30, 2, 0, 0);"
        "INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES"
        " ('Ping', 'ping %c', 'ping.gif', 2, 1, 0), ('Remote desktop', 'mstsc /v:%c', 'rdp.gif', 1, 1, 1);"
        "INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB1'), ('PC2');"
        "INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES ('BIOS', 7), ('SOFTWARE', 1);"
        "INSERT INTO tsysadmins (Domain, AdminName) VALUES ('ZETA', 'bob'), ('ALPHA', 'ann');"};
    Tdmmain module{inventory.folder()};
    QStringList messages;
    std::unique_ptr<Tfrmmain> window;
};

} // namespace orv::console::testing
