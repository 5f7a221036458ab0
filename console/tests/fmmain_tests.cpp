#include "grid_input.h"
#include "inventory.h"
#include "qt_printing.h"
#include "statement_hook.h"
#include "whole_lists.h"
#include "window_parts.h"

#include "app/file_version.h"
#include "app/fmmain.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "pages/computers.h"
#include "pages/scriptrunner.h"
#include "program_version.h"
#include "store/ddmain.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

// The main window on a small inventory, recording every dataset read and every message shown.
class MainWindow : public ::testing::Test {
protected:
    // The connection must be open before a window is made, because building the window already
    // reads the wait times.
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
        // A refresh emits opened again, so a dataset that is read twice is listed twice, in the
        // order of the reads.
        for (auto* dataSet : module.datasets())
            QObject::connect(dataSet, &Dataset::opened, [this, dataSet] { reads << dataSet->objectName(); });
    }

    // Selects a sheet's tab in its own page control, as a click on it does.
    void select(const char* name)
    {
        QWidget* page = testing::sheetNamed(*window, QString::fromLatin1(name));
        ASSERT_TRUE(page) << name;
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        tabs->setCurrentWidget(page);
        testing::readWhole(module);
    }

    // Hands over the log and leaves it empty, so the next call reports only what was read since
    // this one.
    QStringList takeReads() { return std::exchange(reads, {}); }

    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"
                                 "INSERT INTO tblComputers (Computername) VALUES ('PC1');"};
    Tdmmain module{inventory.folder()};
    QStringList reads;
    QStringList messages;
    // Declared last and so destroyed first, before the message list its callback writes to and the
    // module it reads from.
    std::unique_ptr<Tfrmmain> window;

    void show()
    {
        window = std::make_unique<Tfrmmain>(module, [this](QWidget*, const QString& text) { messages << text; });
        window->show();
        testing::readWhole(module);
    }
};

TEST_F(MainWindow, OpensWaitTimesAtCreationAndComputersWhenShown)
{
    show();
    // The list comparison includes the order: the wait times come from the constructor, the
    // computers from the first display.
    EXPECT_EQ(takeReads(), (QStringList{"rstwaittime", "rstcomputers"}));
    EXPECT_EQ(window->windowTitle(), u"Orvalis configuration utility");
    EXPECT_EQ(window->minimumSize(), QSize(500, 400));
    QStringList tabs;
    for (int i = 0; i < window->mainpage->count(); ++i) {
        tabs << window->mainpage->tabText(i);
        EXPECT_FALSE(window->mainpage->tabIcon(i).isNull()) << i;
    }
    EXPECT_EQ(tabs, (QStringList{"Computers", "Reports", "Licenses", "Configuration", "Scan options",
                                 "Database scripts", "Domains"}));
}

// Connections made again during one action, or while the message waits to be read, are said once,
// after the statement that made them.
TEST_F(MainWindow, AConnectionMadeAgainIsSaidOnceAfterTheAction)
{
    show();
    messages.clear();
    Q_EMIT module.myconnection.reestablished();
    Q_EMIT module.myconnection.reestablished();
    EXPECT_EQ(messages, QStringList());
    QApplication::processEvents();
    EXPECT_EQ(messages, QStringList{"The connection to the server was lost and has been made again."});
    Q_EMIT module.myconnection.reestablished();
    QApplication::processEvents();
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(MainWindow, EveryTabCarriesAPictureOfItsOwn)
{
    show();
    QList<QImage> pictures;
    for (const auto* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QImage picture = tabs->tabIcon(i).pixmap(16).toImage();
            EXPECT_FALSE(picture.isNull()) << tabs->tabText(i).toStdString();
            EXPECT_FALSE(pictures.contains(picture)) << tabs->tabText(i).toStdString();
            pictures << picture;
        }
    }
    EXPECT_EQ(pictures.size(), testing::everyDefinition(sheetTable(module)).size());
}

// On a screen scaled to 150 % or 200 % a picture is drawn at the screen's own pixels, not its
// 16 pixels enlarged and blurred.
TEST_F(MainWindow, TabPicturesAreDrawnAtTheScreensScale)
{
    show();
    for (const auto* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            SCOPED_TRACE(tabs->tabText(i).toStdString());
            const QIcon icon = tabs->tabIcon(i);
            const QImage plain = icon.pixmap(16).toImage();
            for (const qreal scale : {1.5, 2.0}) {
                const QPixmap scaled = icon.pixmap(QSize(16, 16), scale);
                ASSERT_EQ(scaled.size(), QSize(16, 16) * scale) << scale;
                EXPECT_EQ(scaled.devicePixelRatio(), scale);
                const QImage enlarged = plain.scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                EXPECT_NE(scaled.toImage().convertToFormat(enlarged.format()), enlarged) << scale;
            }
        }
    }
}

// Without a test's stand-in the window reports a failure in an error box, with the error icon.
TEST_F(MainWindow, ReportsAFailureInAnErrorBox)
{
    inventory.execute("DROP TABLE TsysWaittime;");
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    // Queued before the window is built, because the constructor blocks in the box. The box's own
    // event loop then runs this and closes it with Return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        icon = box->icon();
        text = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    const Tfrmmain frmmain(module);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(text.contains(u"TsysWaittime")) << text.toStdString();
}

// A click on another page waits and is dropped; closing stops the run and then the window closes.
TEST_F(MainWindow, ClosingDuringAScriptRunStopsItFirst)
{
    show();
    QWidget* scripts = testing::sheetNamed(*window, u"tbscripts");
    window->mainpage->setCurrentWidget(scripts);
    ScriptRunner& page = *window->scriptRunner;
    QTabBar* tabs = window->mainpage->tabBar();
    std::function<void()> look = [&] {
        // The statement only queues the click and the close; they run when the script run next
        // lets events through.
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            window->close();
        });
        testing::lastLongerThanAPause();
    };
    testing::lookFromStatements(module.myconnection, look);
    // GO separates three batches. The second calls look() while the run is going on, and the third
    // leaves a row in t if the run was not stopped.
    page.txtscript->setPlainText("CREATE TABLE t (v INTEGER)\nGO\nSELECT look()\nGO\nINSERT INTO t VALUES (1)\n");
    // Queued ahead of the click on the run button, which does not return until the question is
    // answered and the run has ended.
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);

    EXPECT_EQ(window->mainpage->currentWidget(), scripts);
    EXPECT_TRUE(page.txtscriptoutput->toPlainText().endsWith(u"\nStopped by the user after batch 2 of 3"))
        << page.txtscriptoutput->toPlainText().toStdString();
    // Batch 1 made the table, so a count of 0 means that batch 3 did not run.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM t"), "0");
    EXPECT_TRUE(window->isVisible());
    QCoreApplication::processEvents(); // the run is over: now the window closes
    EXPECT_FALSE(window->isVisible());
}

// What a script changed is shown on the next display of a list, without F5: a computer the script
// took off the list can be added again. A row still in editing keeps what was typed.
TEST_F(MainWindow, ListsAreReadAgainOnTheirNextDisplayAfterAScript)
{
    inventory.execute("INSERT INTO TsysDonotscan (Computername) VALUES ('PC9');"
                      "INSERT INTO tsysadmins (Adminname) VALUES ('ADMIN1');");
    show();
    window->resize(1280, 800);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    select("tbscanoptions");
    select("pgdonotscan");
    DataGrid* grid = testing::gridNamed(*window, u"DSDonotscan");
    ASSERT_TRUE(grid);
    EXPECT_EQ(testing::GridInput::rowOf(grid, "Computer name (netbios name)", "PC9"), 1);
    select("tbconfiguration");
    select("pgadmins");
    select("tbscripts");
    // A row left in editing, as one whose writing was refused: kept, typed, through the run.
    const int typed = module.rstadmins->insert();
    module.rstadmins->setValue(u"Adminname", QStringLiteral("typed"));
    takeReads();
    ScriptRunner& page = *window->scriptRunner;
    page.txtscript->setFocus();
    QTest::keyClicks(page.txtscript, "DELETE FROM TsysDonotscan");
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Command completed successfully");
    EXPECT_EQ(module.rstadmins->state(), Dataset::State::Insert);
    EXPECT_EQ(module.rstadmins->value(typed, u"Adminname"), "typed");

    window->activateWindow(); // as the question's box gives the focus back
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    select("tbscanoptions");
    EXPECT_EQ(takeReads(), QStringList{"rstdonotscan"});
    EXPECT_EQ(testing::GridInput::rowOf(grid, "Computer name (netbios name)", "PC9"), -1);
    testing::GridInput::click(grid, 0, "Computer name (netbios name)");
    testing::GridInput::typeKeys(QStringLiteral("PC9"));
    testing::GridInput::press(Qt::Key_Enter);
    EXPECT_EQ(inventory.rows("SELECT Computername FROM TsysDonotscan"), QStringList{"PC9"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The grids of the sheet table are made when their sheet is first displayed, so that the window's
// cost does not grow with its sheets; the tabs are all there from the start.
TEST_F(MainWindow, EachSheetMakesItsGridsOnItsFirstDisplay)
{
    show();
    const auto madeGrids = [this] {
        QStringList made;
        for (const auto& grid : testing::tableGrids(sheetTable(module))) {
            if (testing::gridNamed(*window, QString::fromLatin1(grid.grid)))
                made << QString::fromLatin1(grid.grid);
        }
        return made;
    };
    EXPECT_EQ(madeGrids(), QStringList{});
    EXPECT_TRUE(testing::sheetNamed(*window, u"pgallowedsoftware"));
    select("tbconfiguration");
    EXPECT_EQ(madeGrids(), QStringList{"dsconfig"});
    // Made in the shown window, its rows are as tall as those of the grids made with it.
    EXPECT_EQ(testing::gridNamed(*window, u"dsconfig")->view()->verticalHeader()->defaultSectionSize(),
              window->computersPage->gdrcomp->view()->verticalHeader()->defaultSectionSize());
    select("pgallowedsoftware");
    select("pgparameters");
    select("tbreports");
    EXPECT_EQ(madeGrids(), (QStringList{"dsallreports", "dsconfig", "safelistview", "dssafesoftware"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A data source of the data module that no grid shows belongs to a list whose sheet is missing;
// a dataset without a data source is there only to be copied.
TEST_F(MainWindow, EveryListOfTheDataModuleIsShownByAGrid)
{
    show();
    testing::buildEverySheet(*window, sheetTable(module));
    QSet<const Dataset*> shown;
    for (const DataGrid* grid : window->findChildren<DataGrid*>())
        shown << &grid->model().dataSet();
    QSet<const Dataset*> seen;
    for (const DataSource* source : module.findChildren<DataSource*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(shown.contains(&source->dataSet())) << source->objectName().toStdString();
        seen << &source->dataSet();
    }
    for (const DatasetProvider* provider : module.findChildren<DatasetProvider*>(Qt::FindDirectChildrenOnly))
        seen << &provider->dataSet();
    for (const Dataset* dataSet : module.datasets())
        EXPECT_TRUE(seen.contains(dataSet)) << dataSet->objectName().toStdString();
}

// The wait times are read with the window, before their sheet makes its grid: the grid still
// fits its number column to the caption as the window's font shows it, as every other grid does.
TEST_F(MainWindow, AGridMadeOverAListReadBeforeFitsItsCaptionsInTheWindowsFont)
{
    show();
    select("tbscanoptions");
    const DataGrid* grid = testing::gridNamed(*window, u"dsrstwaittime");
    ASSERT_TRUE(grid);
    const QHeaderView* header = grid->view()->horizontalHeader();
    ASSERT_EQ(header->font(), window->font());
    EXPECT_EQ(header->sectionSize(grid->model().columnOfField(u"Waitdays")),
              std::max(70, header->fontMetrics().horizontalAdvance(QStringLiteral("Scan every X days")) + 30));
}

TEST_F(MainWindow, EachSheetReadsItsDatasetsOnItsFirstDisplayOnly)
{
    show();
    takeReads();
    select("tbreports");
    EXPECT_EQ(takeReads(), QStringList{"rstallreports"});
    select("pgdashboard");
    EXPECT_EQ(takeReads(), QStringList{"rstdigitaldashboard"});
    select("tbconfiguration");
    EXPECT_EQ(takeReads(), QStringList{"rstconfig"});
    select("pgallowedsoftware");
    EXPECT_EQ(takeReads(), (QStringList{"rstnotapproved", "clientnotapproved", "Rstapprovedsoftware"}));
    select("tbscripts");
    EXPECT_EQ(takeReads(), QStringList{});
    // Both sheets have been displayed before, so going back to them must read nothing.
    select("tbreports");
    select("tbcomputers");
    EXPECT_EQ(takeReads(), QStringList{});
    select("tbdomains");
    EXPECT_EQ(takeReads(), QStringList{"rstactivescandomains"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(MainWindow, RefreshRereadsOnlyItsOwnList)
{
    show();
    select("tblicenses");
    select("tbconfiguration");
    select("pgallowedsoftware");
    takeReads();

    testing::gridNamed(*window, u"safelistview")->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    EXPECT_EQ(takeReads(), (QStringList{"rstnotapproved", "clientnotapproved"}));
    EXPECT_TRUE(module.rstGUI30software->isOpen());

    inventory.execute("INSERT INTO tblComputers (Computername) VALUES ('PC2');");
    select("tbcomputers");
    EXPECT_EQ(module.rstcomputers->rowCount(), 1);
    testing::gridNamed(*window, u"computerview")->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    EXPECT_EQ(takeReads(), QStringList{"rstcomputers"});
    EXPECT_EQ(module.rstcomputers->rowCount(), 2);

    // The other buttons do what they always do.
    DataGrid* computers = testing::gridNamed(*window, u"computerview");
    computers->view()->setCurrentIndex(computers->model().index(0, 1));
    computers->button(NavigatorButton::Next)->click();
    EXPECT_EQ(computers->view()->currentIndex().row(), 1);
}

TEST_F(MainWindow, DatasetThatFailsToOpenShowsTheErrorAndIsTriedAgain)
{
    inventory.execute("DROP TABLE tsysreports;");
    show();
    select("tbreports");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"tsysreports")) << messages[0].toStdString();
    // The failed dataset stays closed, so the next display of its sheet tries again and adds a
    // second message.
    EXPECT_FALSE(module.rstallreports->isOpen());

    select("tbcomputers");
    select("tbreports");
    EXPECT_EQ(messages.size(), 2);
}

// The banners show the version the build gave the program; on Windows it is read back from the
// program's version resource, where Explorer shows it too.
TEST(ProgramVersion, IsTheBuildsVersion)
{
    EXPECT_EQ(FileVersionText(), QStringLiteral(ORV_FILE_VERSION));
}

} // namespace
} // namespace orv::console
