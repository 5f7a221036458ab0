/*
 * Opens the inventory's database, shows a main window over it with its sheets built, and selects
 * tabs down to a sheet so tests meet displayed grids.
 */
#include "sheets.h"
#include "whole_lists.h"
#include "window_parts.h"

#include <QTabWidget>
#include <QTest>

namespace orv::console::testing {

Sheets::Sheets(Engine engine)
{
    module.myconnection.setConnectionString(inventory.connectionString(engine));
    module.myconnection.open();
    window = std::make_unique<Tfrmmain>(module, [this](QWidget*, const QString& text) { messages << text; });
    buildEverySheet(*window, sheetTable(module));
    // findChildren sees just the grids that exist by now, so the sheets are built first.
    for (DataGrid* grid : window->findChildren<DataGrid*>())
        modelFaults.watch(grid->model());
    window->resize(1280, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

void Sheets::TearDown()
{
    // Destroying the window before the check lets faults raised during its destruction count too.
    window.reset();
    EXPECT_TRUE(ModelFaults::found().isEmpty()) << ModelFaults::found().join(u'\n').toStdString();
}

DataGrid* Sheets::show(const char* sheet, const char* grid)
{
    QList<QWidget*> pages;
    for (QWidget* page = sheetNamed(*window, QString::fromLatin1(sheet)); page && page != window->mainpage;
         page = page->parentWidget()) {
        // QTabWidget keeps pages in an inner stack, making it a page's grandparent; prepending
        // puts the outermost tab first.
        if (qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr))
            pages.prepend(page);
    }
    for (QWidget* page : std::as_const(pages))
        qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget())->setCurrentWidget(page);
    readWhole(module);
    return gridNamed(*window, QString::fromLatin1(grid));
}

} // namespace orv::console::testing
