#pragma once

#include "base/messages.h"
#include "base/tab_pictures.h"
#include "pages/list_sheet.h"
#include "pages/pickandadd.h"

#include <variant>
#include <vector>

namespace orv::console {

class Dataset;
class Sheet;
class Tdmmain;

// The sheets with behaviour of their own, a class each, which the main window makes: the table
// gives them their places and pictures.
struct OwnSheets {
    Sheet* computers;
    Sheet* scripts;
    Sheet* activeScanning;
    Sheet* domainCredentials;
    Sheet* configurationFile;
};
using OwnSheet = Sheet* OwnSheets::*; // the one a definition places

// One tab of the main window, a page or a sheet within one, as the sheet table declares it.
struct SheetDefinition {
    const char* name;    // the sheet's object name; none for a sheet of its own class, which has its own
    const char* caption; // its tab's text, likewise
    TabPicture picture;
    // What it shows: only its sheets, one list, a pick-and-add pair of lists, or a sheet of its own
    // class, the window's.
    std::variant<std::monostate, ListDefinition, PickAndAddDeclaration, OwnSheet> shows;
    std::vector<SheetDefinition> sheets = {}; // its group: in tabs below what it shows, the first current
};

// The sheet table: every page and sheet of the main window, once, in the order of their tabs, on
// the lists of dmmain. A sheet that shows a list is one entry: its name, caption and picture (drawn
// in base/tab_pictures.cpp), the data source of Tdmmain it shows, its grid declaration and the
// notes over the grid. What the list reads stays in the store, below the widgets: one line of
// Tdmmain's list table, naming its dataset, catalogue entry, new-row values and data source. A
// sheet with behaviour of its own is a class that the window makes; its entry gives it its place,
// its picture and the sheets it holds. The window's tabs, their pictures and the tests that go
// through every sheet all come from here.
std::vector<SheetDefinition> sheetTable(Tdmmain& dmmain);

// The Computers page's grid over rstcomputers, declared with the grids of the table; the page,
// which the window makes, makes it at once.
GridDeclaration computerGrid(const Dataset& computers);

// The sheet a definition declares, with its sheets in their tabs; the widgets of a list or a
// pick-and-add sheet are made when it is first displayed (see Sheet::build). Pick-and-add sheets
// ask through confirm; every sheet reports failures through showMessage.
Sheet* makeSheet(const SheetDefinition& definition, const OwnSheets& ownSheets, const Confirm& confirm,
                 const ShowMessage& showMessage);

} // namespace orv::console
