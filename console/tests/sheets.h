#pragma once

#include "grid_input.h"
#include "inventory.h"

#include "app/fmmain.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "store/ddmain.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace orv::console::testing {

// The main window on a small inventory, on either engine, recording every message it shows; the
// widgets of all its sheets made at once, each grid watched by a model tester.
class Sheets : public ::testing::Test, public GridInput {
protected:
    explicit Sheets(Engine engine = Engine::Embedded);
    // Fails the test on what the model testers watching every grid found.
    void TearDown() override;

    // Displays the sheet as a user selects it, group tab first, and returns its grid.
    DataGrid* show(const char* sheet, const char* grid);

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
    ModelFaults modelFaults;
    std::unique_ptr<Tfrmmain> window;
};

} // namespace orv::console::testing
