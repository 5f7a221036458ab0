#pragma once

#include "app/messages.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QTabWidget;

namespace orv::console {

class Banner;
class ComputersPage;
class DataGrid;
class ScriptRunner;
class Tdmmain;

// The main window: a banner over the page control mainpage, a tree of tabbed pages with one
// grid per list. A page reads its datasets the first time it is displayed and keeps them; only
// the Refresh buttons of the four read-only lists read them again.
class Tfrmmain : public QWidget
{
    Q_OBJECT

public:
    // Its errors are reported through showMessage: the error box unless a test reads them.
    explicit Tfrmmain(Tdmmain& dmmain, ShowMessage showMessage = showErrorBox, QWidget* parent = nullptr);

    Banner* banner;
    QTabWidget* mainpage;
    ComputersPage* computersPage; // the "Computers" page
    ScriptRunner* scriptRunner; // the "Database scripts" page
    // On "Active scanning": mirrors TsysConfig's activescanning, read on every display of the
    // sheet and written on every click.
    QCheckBox* cbactivescanning;

    // A sheet (tab page) or grid of the window by its name; nullptr when there is none.
    QWidget* sheet(QStringView name) const;
    DataGrid* grid(QStringView name) const;

    // Refresh of the read-only lists: re-runs the list's query and reports the press handled.
    void computerviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled);
    void softwareviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled);
    void OSgridviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled);
    void safelistviewNavigatorButtonsButtonClick(int buttonIndex, bool& handled);

    // The ellipsis of pwdgrid: opens the credentials dialog for a row of rstdomainpasswords, or
    // for Tfrmdomainpassword::NewRow (the grid's row for adding an entry), and writes its result
    // into that row at once.
    void cxGridDBTableView15PasswordPropertiesButtonClick(int row);

Q_SIGNALS:
    // Every time a sheet is displayed, after its datasets were opened: for pages that do more.
    void sheetShown(QWidget* sheet);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Page;
    QWidget* buildPage(const Page& page);
    void FormCreate();
    void sheetShow(QWidget* sheet);
    bool openDataset(QStringView name);
    void refreshList(int buttonIndex, bool& handled, QStringList closeOrder, QStringList openOrder);
    void attempt(const std::function<void()>& action);
    QWidget* activeScanningBand();
    void pgactivescanningShow();
    void cbactivescanningClick(bool checked);

    Tdmmain& m_dmmain;
    ShowMessage m_showMessage;
    bool m_closeWhenRunEnds = false; // closing was asked for during a run
};

} // namespace orv::console
