/*
 * Drives the sheets where items found in the network are picked on the left and tracked on the
 * right, and the licence position worked out from both. Tests fill the inventory database
 * directly, act through the sheet's own buttons, editors and selections, then compare the tables,
 * the grids and the window's collected messages. What the three sheets have in common runs once
 * for each entry of a parameter table; compliance, cost and position have tests of their own with
 * figures worked out by hand. Rows put into the database behind the window count only after the
 * inventory's Refresh.
 */
#include "qt_printing.h"
#include "sheets.h"
#include "whole_lists.h"
#include "window_parts.h"

#include "grid/filterbar.h"
#include "pages/licence_position.h"
#include "pages/pickandadd.h"

#ifdef ORV_TDS_WIRE
#include "store/catalogue.h"
#include "store/statements.h"
#include "testing/tds_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#endif

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

namespace orv::console {
namespace {

using testing::Sheets;

// Three computers with Office 16, Viewer on two, an old Office and Zip on one each; an entry
// without a name, which no list shows. The unique indexes make the database refuse an item
// tracked twice, as an administrator's database may.
constexpr char kNetwork[] =
    "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
    " ('PC1', 'Office', '16.0'), ('PC2', 'Office', '16.0'), ('PC3', 'Office', '16.0'), ('PC4', 'Office', '15.0'),"
    " ('PC1', 'Viewer', '1.2'), ('PC2', 'Viewer', '1.2'), ('PC1', 'Zip', '9'), ('PC5', '', '1');"
    "INSERT INTO tblOperatingsystem (Computername, Caption) VALUES"
    " ('PC1', 'Windows 10 Pro'), ('PC2', 'Windows 10 Pro'), ('PC3', 'Windows 11 Pro'), ('PC4', 'Windows 7'),"
    " ('PC5', '');"
    "CREATE UNIQUE INDEX tblLicenses_item ON tblLicenses (softwareName, softwareVersion);"
    "CREATE UNIQUE INDEX tblOsLicenses_item ON tblOsLicenses (OS);";

// The network is written in the constructor, before a test shows its first sheet, so the lists
// find it on their first read.
class Licences : public Sheets {
protected:
    Licences() { inventory.execute(kNetwork); }

    PickAndAdd* pickAndAdd(const char* sheet, const char* inventoryGrid)
    {
        // The sheet is shown through its inventory grid first; the page is then looked up by name,
        // and the result is null when the sheet is not a PickAndAdd.
        show(sheet, inventoryGrid);
        return qobject_cast<PickAndAdd*>(testing::sheetNamed(*window, QString::fromLatin1(sheet)));
    }

    // Presses "add >>" and answers the question it asks; returns the question.
    static QString pressAdd(PickAndAdd* page, QMessageBox::StandardButton answer)
    {
        QString question;
        // The click below does not return while the modal question is open, so the answer is
        // queued beforehand and runs inside the question's own event loop. That also keeps the
        // captured reference valid: question is written only when a box is up, which means the
        // click is still waiting.
        QTimer::singleShot(0, [&question, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no question";
                return;
            }
            // Checked before answering, since button(answer) gives null for a button the box does
            // not have.
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            question = box->text();
            box->button(answer)->click();
        });
        page->addButton->click();
        return question;
    }

    static void selectRows(DataGrid* grid, std::initializer_list<int> rows)
    {
        // Each range runs from the first to the last column, because selectedRows() reports a row
        // only when all of it is selected. The ranges are gathered first and applied in one go,
        // replacing whatever was selected before.
        QItemSelection selection;
        for (const int row : rows)
            selection.select(grid->model().index(row, 0), grid->model().index(row, grid->model().columnCount() - 1));
        grid->view()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // Installed, Covered and the cost of each tracked row, as the grid has them.
    static QStringList complianceOf(const DataGrid* grid)
    {
        // Takes the edit value rather than the displayed text. An unknown value becomes an empty
        // string but keeps its separator, so a row without a cost reads "2 Yes " with a space at
        // the end.
        const auto text = [grid](int row, const char* caption) {
            return cell(grid, row, caption).data(Qt::EditRole).toString();
        };
        QStringList rows;
        for (int row = 0; row < grid->model().rowCount(); ++row)
            rows << QStringList{text(row, "Installed"), text(row, "Covered"), text(row, "Total cost")}.join(u' ');
        return rows;
    }

    // Sorted because the selection model gives rows in the order of its ranges, not from top to
    // bottom.
    static QList<int> selectedRows(const DataGrid* grid)
    {
        QList<int> rows;
        for (const auto& index : grid->view()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

// One pick-and-add sheet and what it adds from the network above.
struct Instance {
    const char* sheet;
    const char* inventoryGrid;
    const char* trackedGrid;
    QStringList headers;
    QStringList inventoryCaptions;
    QStringList trackedCaptions;
    QStringList itemCaptions; // tracked columns filled only by "add >>"
    const char* hiddenField;  // the tracked table's identity; empty: none
    const char* added;        // the tracked table's rows in the order written, one line
    const char* first;        // the first item, sorting the inventory down by its first column
    const char* firstAndThird;
    const char* filter; // typed into the filter of the inventory's first column
    const char* filtered;
};

// GoogleTest finds this by argument-dependent lookup and names the sheet in its output instead of
// dumping the struct's bytes.
void PrintTo(const Instance& instance, std::ostream* out)
{
    *out << instance.sheet;
}

// The expected rows follow from kNetwork. Sorted down, the software reads Zip 9, Viewer 1.2,
// Office 16.0, Office 15.0, so rows 0 and 2 are Zip 9 and Office 16.0; the operating systems read
// Windows 7, 11 Pro, 10 Pro. Each added licence starts with 1 purchased at a price of 500. The
// filters ignore case and match inside the text: "PRO" finds both Pro editions, and "e" finds
// Office and Viewer but not Zip.
const Instance kInstances[] = {
    {"pgsoftwarelicenses",
     "softwareview",
     "dssoftwarelicenses",
     {"Software found in your network:", "Software for which you want to keep track of the licenses:"},
     {"Software", "Version", "Total"},
     {"Software", "Version", "# Purchased", "# Price", "Installed", "Covered", "Total cost"},
     {"Software", "Version"},
     "LicenseidID",
     "SELECT group_concat(item, '|') FROM (SELECT softwareName || ' ' || softwareVersion || ' ' || Nrlicenses || ' ' "
     "|| Priceperlicense AS item FROM tblLicenses ORDER BY LicenseidID)",
     "Zip 9 1 500",
     "Zip 9 1 500|Office 16.0 1 500",
     "office",
     "Office 16.0 1 500|Office 15.0 1 500"},
    {"pgoslicenses",
     "OSgridview",
     "dsoslicenses",
     {"Operating systems found in your network:",
      "Operating systems for which you want to keep track of the licenses:"},
     {"Operating System", "Total"},
     {"Operating System", "# Purchased", "# Price", "Installed", "Covered", "Total cost"},
     {"Operating System"},
     "OSLicenseidID",
     "SELECT group_concat(item, '|') FROM (SELECT OS || ' ' || Nrlicenses || ' ' || Priceperlicense AS item "
     "FROM tblOsLicenses ORDER BY OSLicenseidID)",
     "Windows 7 1 500",
     "Windows 7 1 500|Windows 10 Pro 1 500",
     "PRO",
     "Windows 10 Pro 1 500|Windows 11 Pro 1 500"},
    {"pgallowedsoftware",
     "safelistview",
     "dssafesoftware",
     {"Software found in your network:", "Approved software:"},
     {"Software", "Total"},
     {"Software"},
     {"Software"},
     "",
     "SELECT group_concat(Software, '|') FROM (SELECT Software FROM tblApprovedSoftware ORDER BY rowid)",
     "Zip",
     "Zip|Office",
     "e",
     "Office|Viewer"},
};

// Runs each test below once per entry of kInstances, with the sheet already shown and its page
// found.
class EachPickAndAdd : public Licences, public ::testing::WithParamInterface<Instance> {
protected:
    // The page is looked up here rather than in a constructor because ASSERT macros return from
    // the function, which a constructor does not allow. A fatal failure here also keeps the test
    // body from running with a null page.
    void SetUp() override
    {
        page = pickAndAdd(GetParam().sheet, GetParam().inventoryGrid);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->inventory, testing::gridNamed(*window, QString::fromLatin1(GetParam().inventoryGrid)));
        ASSERT_EQ(page->tracked, testing::gridNamed(*window, QString::fromLatin1(GetParam().trackedGrid)));
    }

    // While the tracked table is empty, group_concat gives NULL, which arrives as a null string;
    // that is why tests compare with u"" for "nothing added".
    QString added() const { return inventory.scalar(GetParam().added); }

    // Sorts the inventory down by its first column.
    void sortDown() { page->inventory->view()->sortByColumn(0, Qt::DescendingOrder); }

    PickAndAdd* page = nullptr;
};

TEST_P(EachPickAndAdd, ShowsBothListsUnderTheirHeaders)
{
    const Instance& expected = GetParam();
    // The label is searched for under the grid's parent, so each grid has to share a container
    // with its own header and not with the other list's.
    const auto headerOver = [](const DataGrid* grid) { return grid->parentWidget()->findChild<QLabel*>()->text(); };
    EXPECT_EQ((QStringList{headerOver(page->inventory), headerOver(page->tracked)}), expected.headers);
    // The three widgets have different parents, so their positions are mapped to the page before
    // being compared.
    EXPECT_LT(page->inventory->mapTo(page, QPoint()).x(), page->addButton->mapTo(page, QPoint()).x());
    EXPECT_LT(page->addButton->mapTo(page, QPoint()).x(), page->tracked->mapTo(page, QPoint()).x());
    EXPECT_EQ(page->addButton->text(), u"add >>");

    const auto captions = [](const DataGrid* grid) {
        QStringList result;
        for (int column = 0; column < grid->model().columnCount(); ++column)
            result << grid->model().headerData(column, Qt::Horizontal).toString();
        return result;
    };
    EXPECT_EQ(captions(page->inventory), expected.inventoryCaptions);
    EXPECT_EQ(captions(page->tracked), expected.trackedCaptions);
    // The identity has to be among the data set's fields, index 0 or above, yet have no column in
    // the grid, which gives a negative index. Approved software names no such field and skips
    // this.
    if (*expected.hiddenField) {
        EXPECT_GE(page->tracked->model().dataSet().fieldIndex(QString::fromLatin1(expected.hiddenField)), 0);
        EXPECT_LT(page->tracked->model().columnOfField(QString::fromLatin1(expected.hiddenField)), 0);
    }

    // Several whole rows on both sides; the inventory is only sorted, filtered and refreshed.
    for (const DataGrid* grid : {page->inventory, page->tracked}) {
        EXPECT_EQ(grid->view()->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(grid->view()->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_FALSE(grid->model().hasNewItemRow());
        EXPECT_TRUE(grid->view()->isSortingEnabled());
        EXPECT_TRUE(grid->button(NavigatorButton::Refresh));
        EXPECT_TRUE(grid->button(NavigatorButton::Filter));
    }
    // The missing Insert and Delete buttons and the cells without the editable flag are separate
    // ways to change a row, so each is checked.
    EXPECT_FALSE(page->inventory->button(NavigatorButton::Insert));
    EXPECT_FALSE(page->inventory->button(NavigatorButton::Delete));
    EXPECT_FALSE(page->inventory->view()->horizontalHeader()->sectionsMovable());
    for (int column = 0; column < page->inventory->model().columnCount(); ++column)
        EXPECT_FALSE(page->inventory->model().index(0, column).flags() & Qt::ItemIsEditable);
    // Items come from "add >>" only: an inserted row could not be given its name.
    EXPECT_FALSE(page->tracked->button(NavigatorButton::Insert));
    EXPECT_TRUE(page->tracked->button(NavigatorButton::Delete));

    // Dragged to either end, the splitter leaves each list its minimum width.
    auto* splitter = page->findChild<QSplitter*>();
    // Each pair asks for no width at all on one side, which the splitter must refuse in favour of
    // the minimum.
    for (const QList<int>& sizes : {QList<int>{0, 5000}, QList<int>{5000, 0}}) {
        splitter->setSizes(sizes);
        EXPECT_GE(page->inventory->width(), 150);
        EXPECT_GE(page->tracked->width(), 150);
    }
}

TEST_P(EachPickAndAdd, NoAddsNothingAndTheButtonComesBack)
{
    // With every row selected, the empty table afterwards can only be due to the answer No.
    page->inventory->view()->selectAll();
    EXPECT_EQ(pressAdd(page, QMessageBox::No), u"Are you sure you want to add the selected items?");
    EXPECT_EQ(added(), u"");
    EXPECT_TRUE(page->addButton->isEnabled());

    // Nothing selected: still asked, and nothing to add.
    page->inventory->view()->clearSelection();
    EXPECT_EQ(pressAdd(page, QMessageBox::Yes), u"Are you sure you want to add the selected items?");
    EXPECT_EQ(added(), u"");
    EXPECT_TRUE(page->addButton->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The rows are selected as 2, then 0, yet must be written as 0, then 2: the order on the screen
// decides, not the order of selection.
TEST_P(EachPickAndAdd, AddsTheSelectedRowsInTheOrderShownWithTheirDefaults)
{
    sortDown();
    selectRows(page->inventory, {2, 0});
    QList<bool> enabledWhileAdding;
    // Notes the button's state at the moment each row enters the tracked data set. Two added rows
    // give two entries, both false, so the button is disabled for the whole run and cannot start a
    // second one.
    QObject::connect(&page->tracked->model().dataSet(), &QAbstractItemModel::rowsInserted, page,
                     [&] { enabledWhileAdding << page->addButton->isEnabled(); });

    pressAdd(page, QMessageBox::Yes);
    EXPECT_EQ(added(), QString::fromLatin1(GetParam().firstAndThird));
    EXPECT_EQ(enabledWhileAdding, (QList<bool>{false, false}));
    EXPECT_TRUE(page->addButton->isEnabled());
    // Adding must leave the inventory's selection as it was.
    EXPECT_EQ(selectedRows(page->inventory), (QList<int>{0, 2}));
    EXPECT_EQ(page->tracked->model().rowCount(), 2);
    // Browse means that no appended row is left open once the last item is written.
    EXPECT_EQ(page->tracked->model().dataSet().state(), Dataset::State::Browse);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_P(EachPickAndAdd, RefusedItemIsSkippedSilentlyWhileTheOthersAreAdded)
{
    // The first item is added on its own so that the next run meets it again, this time beside an
    // item not tracked yet.
    sortDown();
    selectRows(page->inventory, {0});
    pressAdd(page, QMessageBox::Yes);
    ASSERT_EQ(added(), QString::fromLatin1(GetParam().first));

    // Row 0 is the duplicate and comes first. Stopping at its refusal would leave only the first
    // item in the table, and reporting it would leave a message; the expected result is both
    // items, once each, and no message.
    selectRows(page->inventory, {0, 2});
    pressAdd(page, QMessageBox::Yes);
    EXPECT_EQ(added(), QString::fromLatin1(GetParam().firstAndThird));
    EXPECT_EQ(page->tracked->model().rowCount(), 2);
    EXPECT_EQ(page->tracked->model().dataSet().state(), Dataset::State::Browse);
    EXPECT_TRUE(page->addButton->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_P(EachPickAndAdd, FilteredListAddsOnlyTheRowsItShows)
{
    // The filter bar is opened by its button, and its editor 0 belongs to the inventory's first
    // column. The selection is made only after the text is set, so it covers just the rows still
    // shown.
    page->inventory->button(NavigatorButton::Filter)->click();
    qobject_cast<QLineEdit*>(page->inventory->filterBar()->editor(0))->setText(QString::fromLatin1(GetParam().filter));
    page->inventory->view()->selectAll();
    pressAdd(page, QMessageBox::Yes);
    EXPECT_EQ(added(), QString::fromLatin1(GetParam().filtered));
}

TEST_P(EachPickAndAdd, DeletingTrackedRowsLeavesTheInventoryAlone)
{
    page->inventory->view()->selectAll();
    pressAdd(page, QMessageBox::Yes);
    const int found = page->inventory->model().rowCount();
    // Every inventory row is a different item, so none is refused and both lists have the same
    // length.
    ASSERT_EQ(page->tracked->model().rowCount(), found);
    int reads = 0;
    // Connected after the add, so the count covers only what the deletion causes. Zero means that
    // the inventory was not opened again.
    QObject::connect(&page->inventory->model().dataSet(), &Dataset::opened, page, [&reads] { ++reads; });

    page->tracked->view()->selectAll();
    const testing::NextQuestion yes(Qt::Key_Y);
    page->tracked->button(NavigatorButton::Delete)->click();
    EXPECT_EQ(added(), u"");
    EXPECT_EQ(page->tracked->model().rowCount(), 0);
    EXPECT_EQ(page->inventory->model().rowCount(), found);
    EXPECT_EQ(reads, 0);
    // The selection made before the add is still complete, which a reload of the list would be
    // expected to lose.
    EXPECT_EQ(selectedRows(page->inventory).size(), found);
}

// The sheet's name becomes the test's suffix; GoogleTest accepts only letters, digits and
// underscores there, and wants no name twice.
INSTANTIATE_TEST_SUITE_P(Instances, EachPickAndAdd, ::testing::ValuesIn(kInstances),
                         [](const auto& instance) { return std::string(instance.param.sheet); });

TEST_F(Licences, AllowedSoftwareStaysInTheLeftListUntilItsRefresh)
{
    PickAndAdd* page = pickAndAdd("pgallowedsoftware", "safelistview");
    // The row number is kept to show that the add neither removes nor moves the item on the left.
    const int viewer = rowOf(page->inventory, "Software", "Viewer");
    selectRows(page->inventory, {viewer});
    pressAdd(page, QMessageBox::Yes);
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Software) FROM tblApprovedSoftware"), u"Viewer");
    EXPECT_EQ(rowOf(page->inventory, "Software", "Viewer"), viewer);

    page->inventory->button(NavigatorButton::Refresh)->click();
    // The list is read to its end before looking for Viewer, so that -1 means gone and not merely
    // not fetched yet. Office and Zip remain, Office once for both its versions.
    testing::readWhole(module);
    EXPECT_EQ(rowOf(page->inventory, "Software", "Viewer"), -1);
    EXPECT_EQ(page->inventory->model().rowCount(), 2);
}

// The add has to post the tracked list's open change before it appends, since the same data set
// carries both. The first half lets that post succeed, the second has it refused.
TEST_F(Licences, ChangeLeftOpenInTheTrackedListIsWrittenBeforeTheAdd)
{
    PickAndAdd* licences = pickAndAdd("pgsoftwarelicenses", "softwareview");
    selectRows(licences->inventory, {0});
    pressAdd(licences, QMessageBox::Yes);
    type(openEditor(licences->tracked, 0, "# Purchased"), "7", Qt::Key_F2); // the editor stays open
    selectRows(licences->inventory, {1});
    pressAdd(licences, QMessageBox::Yes);
    // The 7 was still in its editor when the button was pressed; the 1 after it is the default of
    // the second item.
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Nrlicenses) FROM tblLicenses"), u"7,1");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // A change the database refuses stays for the user to correct or drop; nothing is added.
    inventory.execute("CREATE TRIGGER refuse BEFORE UPDATE ON tblLicenses BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The trigger refuses updates but not inserts, so an add that went on regardless would show up
    // as a third number.
    type(openEditor(licences->tracked, 0, "# Purchased"), "8", Qt::Key_F2);
    selectRows(licences->inventory, {2});
    pressAdd(licences, QMessageBox::Yes);
    // The single message is about the refused update. The state stays Edit, which keeps the typed
    // 8 in the row, and the button has to work again although the add was given up.
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(module.rstlicense->state(), Dataset::State::Edit);
    EXPECT_EQ(inventory.scalar("SELECT group_concat(Nrlicenses) FROM tblLicenses"), u"7,1");
    EXPECT_TRUE(licences->addButton->isEnabled());
}

TEST_F(Licences, ComplianceComparesPurchasesWithWhatIsInstalled)
{
    // Office 16.0 is on three computers with 2 bought: not covered, 2 × 100 = 200. Viewer has 5
    // for 2 computers and is covered, but its missing price leaves the cost blank. Retired is on
    // none, so 1 licence covers it. Zip has no number, which covers nothing and leaves the cost
    // blank too.
    inventory.execute("INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                      " ('OFFICE', '16.0', 2, 100), ('Office', '15.0', 1, 25.5), ('Viewer', '1.2', 5, NULL),"
                      " ('Retired', '1', 1, 10), ('Zip', '9', NULL, 20);"
                      "INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES"
                      " ('windows 10 pro', 2, 50), ('Windows 11 Pro', 0, 50);");
    // Matched without regard to case; an item no longer found is installed nowhere; no price, no
    // cost; no number of licences, none bought.
    EXPECT_EQ(complianceOf(show("pgsoftwarelicenses", "dssoftwarelicenses")),
              (QStringList{"3 No 200.0000", "1 Yes 25.5000", "2 Yes ", "0 Yes 10.0000", "1 No "}));
    // A purchase of 0 is a known number, unlike NULL, so Windows 11 Pro costs 0.0000 instead of
    // being blank.
    EXPECT_EQ(complianceOf(show("pgoslicenses", "dsoslicenses")), (QStringList{"2 Yes 100.0000", "1 No 0.0000"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(Licences, ComplianceFollowsPurchasesAdditionsAndTheInventorysRefresh)
{
    inventory.execute("INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                      " ('Office', '16.0', 2, 100), ('Viewer', '1.2', 1, 10);");
    PickAndAdd* page = pickAndAdd("pgsoftwarelicenses", "softwareview");
    DataGrid* tracked = page->tracked;
    // Cost is what was bought, not what is needed: 2 × 100 and 1 × 10, although three and two
    // computers have the items.
    EXPECT_EQ(complianceOf(tracked), (QStringList{"3 No 200.0000", "2 No 10.0000"}));
    EXPECT_FALSE(cell(tracked, 0, "Installed").flags() & Qt::ItemIsEditable);

    // Shown while typed, before the row is written.
    type(openEditor(tracked, 0, "# Purchased"), "3");
    type(openEditor(tracked, 0, "# Price"), "90");
    // The row is still being edited, so the figures checked next, 3 × 90 = 270 and now covered,
    // cannot have come from the database.
    EXPECT_EQ(module.rstlicense->state(), Dataset::State::Edit);
    EXPECT_EQ(complianceOf(tracked).value(0), u"3 Yes 270.0000");

    selectRows(page->inventory, {rowOf(page->inventory, "Version", "15.0")});
    pressAdd(page, QMessageBox::Yes);
    // The new row is figured at once from the inventory already read: one computer has version
    // 15.0, and the defaults give 1 × 500.
    EXPECT_EQ(complianceOf(tracked).value(2), u"1 Yes 500.0000");

    // PC6 has both Office versions, one of them spelt in lower case, to be counted with the rest.
    inventory.execute("INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
                      " ('PC6', 'office', '16.0'), ('PC6', 'Office', '15.0');");
    EXPECT_EQ(complianceOf(tracked).value(0), u"3 Yes 270.0000"); // read once, until its Refresh
    page->inventory->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    // Now 4 computers against 3 licences and 2 against 1, so both Office rows lose their cover.
    // The costs stay, since nothing was bought.
    EXPECT_EQ(complianceOf(tracked), (QStringList{"4 No 270.0000", "2 No 10.0000", "2 No 500.0000"}));

    // The computed columns sort like the others.
    tracked->view()->sortByColumn(columnOf(tracked, "Installed"), Qt::DescendingOrder);
    // Office 16.0 leads with 4 installations, ahead of the two rows with 2.
    EXPECT_EQ(cell(tracked, 0, "Software").data().toString(), u"Office");
    EXPECT_EQ(cell(tracked, 0, "Version").data().toString(), u"16.0");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Each row of a licence sheet's position as it shows it: item, installed, bought, short, spare,
// bought for, price used, shortfall cost.
QStringList positionOf(const pages::LicencePosition* position)
{
    // Reads the view's own model, so the rows come in the order the user has sorted them. The last
    // column is left out of the result.
    const QAbstractItemModel* shown = position->view->model();
    QStringList rows;
    for (int row = 0; row < shown->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < shown->columnCount() - 1; ++column)
            cells << shown->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

pages::LicencePosition* positionOn(const PickAndAdd* page)
{
    return page->findChild<pages::LicencePosition*>();
}

// Split purchases of one item add up; a shortfall is costed at the item's highest price, exact to
// the last of four decimals; the summary adds every item up.
TEST_F(Licences, PositionAddsUpSplitPurchasesAndCostsTheShortfall)
{
    // The index has to go first, or it would refuse the second purchase of Office 16.0. The
    // recursive query adds computers PX1 to PX17, which with PC1 to PC3 makes 20 installations.
    inventory.execute("DROP INDEX tblLicenses_item;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 17)"
                      " INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion)"
                      " SELECT 'PX' || i, 'Office', '16.0' FROM n;"
                      "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                      " ('Office', '16.0', 10, 12.3456), ('Viewer', '1.2', 1, 0.0001), ('OFFICE', '16.0', 5, 12.3456),"
                      " ('Viewer', '1.2', 0, 2.5), ('Office', '15.0', NULL, NULL), ('Zip', '9', 3, 1),"
                      " ('Retired', '1', 1, NULL);");
    PickAndAdd* page = pickAndAdd("pgsoftwarelicenses", "softwareview");
    const pages::LicencePosition* position = positionOn(page);
    ASSERT_TRUE(position);
    // Office 16.0: 10 + 5 = 15 bought for 15 × 12.3456 = 185.1840, 5 short at 12.3456 = 61.7280.
    // Viewer paid 1 × 0.0001 + 0 × 2.5, but its missing licence is costed at 2.5, the higher
    // price. Office 15.0 bought none, so it paid 0.0000, while its shortfall has no price to be
    // costed at. Retired bought one at an unknown price, so there the amount paid is blank.
    EXPECT_EQ(positionOf(position), (QStringList{
                                        "Office|16.0|20|15|5|0|185.1840|12.3456|61.7280",
                                        "Viewer|1.2|2|1|1|0|0.0001|2.5000|2.5000",
                                        "Office|15.0|1|0|1|0|0.0000||",
                                        "Zip|9|1|3|0|2|3.0000|1.0000|0.0000",
                                        "Retired|1|0|1|0|1|||0.0000",
                                    }));
    // Short are 5 + 1 + 1 = 7 licences. The cost is 61.7280 + 2.5000 = 64.2280; the one Office
    // 15.0 licence has no price and is named apart.
    EXPECT_EQ(position->summary->text(),
              u"3 of 5 items short by 7 licences; the shortfall would cost 64.2280, each at the highest price "
              u"recorded for it (1 short without a price, left out of the cost).");

    // A purchase typed into the list moves the position as it is written; nothing else changes.
    const QString before = inventory.scalar("SELECT group_concat(LicenseidID || ' ' || ifnull(Nrlicenses, '-') || ' ' "
                                            "|| ifnull(Priceperlicense, '-'), ',') FROM tblLicenses");
    // Tracked rows 2 and 4 are the purchases with identities 3 and 5. Opening an editor in row 4
    // leaves row 2, which writes it; the post below then writes row 4.
    type(openEditor(page->tracked, 2, "# Purchased"), "12");
    type(openEditor(page->tracked, 4, "# Price"), "0.1234");
    page->tracked->post();
    // The expected text is the earlier snapshot with just those two purchases replaced, so a
    // change to another row, or to another value of these two, would show.
    EXPECT_EQ(inventory.scalar("SELECT group_concat(LicenseidID || ' ' || ifnull(Nrlicenses, '-') || ' ' "
                               "|| ifnull(Priceperlicense, '-'), ',') FROM tblLicenses"),
              QString(before)
                  .replace(QStringLiteral("3 5 12.3456"), QStringLiteral("3 12 12.3456"))
                  .replace(QStringLiteral("5 - -"), QStringLiteral("5 - 0.1234")));
    // Office 16.0 now has 10 + 12 = 22 for 20 installations, 2 spare, bought for 22 × 12.3456 =
    // 271.6032. Office 15.0 is still one short, but now has a price to cost it at.
    EXPECT_EQ(positionOf(position).mid(0, 3),
              (QStringList{"Office|16.0|20|22|0|2|271.6032|12.3456|0.0000", "Viewer|1.2|2|1|1|0|0.0001|2.5000|2.5000",
                           "Office|15.0|1|0|1|0|0.0000|0.1234|0.1234"}));
    // 2.5000 + 0.1234 = 2.6234. With every shortfall priced, the remark in brackets disappears.
    EXPECT_EQ(position->summary->text(), u"2 of 5 items short by 2 licences; the shortfall would cost 2.6234, each at "
                                         u"the highest price recorded for it.");

    // Exported as shown, in the order a click on a header sorts it.
    position->view->sortByColumn(pages::LicencePositionModel::Short + 2, Qt::DescendingOrder);
    const QString path = inventory.folder() + QStringLiteral("/position.csv");
    ASSERT_TRUE(positionOn(page)->exportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file begins with the UTF-8 byte order mark. Lines end in CR LF, and splitting at the
    // line feed leaves the carriage return on each line.
    EXPECT_EQ(lines.value(0), "\xEF\xBB\xBFSoftware,Version,Installed,Bought,Short,Spare,Bought for,Price used,"
                              "Shortfall cost\r");
    // Viewer and Office 15.0 are both short by 1; Viewer stays ahead, as it was before sorting.
    EXPECT_EQ(lines.value(1), "Viewer,1.2,2,1,1,0,0.0001,2.5000,2.5000\r");
    EXPECT_EQ(lines.size(), 7); // a header, five items and the end of the last line
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// One column names an operating system; the position follows the inventory's Refresh and the
// tracked rows' deletion.
TEST_F(Licences, OperatingSystemPositionFollowsRefreshAndDeletion)
{
    inventory.execute("DROP INDEX tblOsLicenses_item;"
                      "INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES"
                      " ('windows 10 pro', 1, 80), ('Windows 10 Pro', 0, 99.9999), ('Windows 7', 4, 10);");
    PickAndAdd* page = pickAndAdd("pgoslicenses", "OSgridview");
    const pages::LicencePosition* position = positionOn(page);
    ASSERT_TRUE(position);
    // The two spellings make one item, shown as the first purchase has it: 1 + 0 bought for 2
    // computers. It paid 1 × 80, but the shortfall is costed at 99.9999, although no licence was
    // bought at that price.
    EXPECT_EQ(positionOf(position), (QStringList{"windows 10 pro|2|1|1|0|80.0000|99.9999|99.9999",
                                                 "Windows 7|1|4|0|3|40.0000|10.0000|0.0000"}));
    // Column 6 is the price used: an operating system takes one naming column where software takes
    // two, so the figures start one column earlier.
    EXPECT_EQ(position->view->model()->index(0, 6).data(Qt::ToolTipRole).toString(),
              u"The highest of 2 prices recorded for this item");

    inventory.execute("INSERT INTO tblOperatingsystem (Computername, Caption) VALUES ('PC6', 'Windows 7'),"
                      " ('PC7', 'Windows 7'), ('PC8', 'Windows 7'), ('PC9', 'Windows 7'), ('PCA', 'Windows 7');");
    page->inventory->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    // Windows 7 goes from 1 to 6 installations against 4 licences: the 3 spare become 2 short, at
    // 10 each.
    EXPECT_EQ(positionOf(position).value(1), u"Windows 7|6|4|2|0|40.0000|10.0000|20.0000");

    // These are the two Windows 10 Pro purchases. With both gone the item leaves the position
    // although two computers still run it: the position lists tracked items, not everything
    // installed.
    selectRows(page->tracked, {0, 1});
    {
        const testing::NextQuestion yes(Qt::Key_Y);
        page->tracked->button(NavigatorButton::Delete)->click();
    }
    EXPECT_EQ(inventory.scalar("SELECT group_concat(OS) FROM tblOsLicenses"), u"Windows 7");
    EXPECT_EQ(positionOf(position), (QStringList{"Windows 7|6|4|2|0|40.0000|10.0000|20.0000"}));
    EXPECT_EQ(position->summary->text(), u"1 of 1 items short by 2 licences; the shortfall would cost 20.0000, each at "
                                         u"the highest price recorded for it.");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

#ifdef ORV_TDS_WIRE
// Over SQL Server's protocol, with a server that does not run the inventory lists' queries: each
// sheet says why its inventory is empty and still shows what is tracked.
class TrackedListsOverTheWire : public Sheets {
protected:
    TrackedListsOverTheWire() : Sheets(testing::Engine::SqlServer)
    {
        inventory.execute(
            "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense)"
            " VALUES ('Office', '16.0', 3, 100);"
            "INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES ('Windows 10 Pro', 2, 50);"
            "INSERT INTO tblApprovedSoftware (Software) VALUES ('Viewer');");
        // Without its rules the server has no answer for the lists of what was found, and the
        // console reports that as "Unexpected statement".
        inventory.server()->clearRules();
    }
};

TEST_F(TrackedListsOverTheWire, AreReadThoughTheInventoryBesideThemFails)
{
    const struct {
        const char* sheet;
        const char* inventoryGrid;
        const char* trackedGrid;
        const char* tracked; // the first column of the tracked rows
    } sheets[] = {{"pgsoftwarelicenses", "softwareview", "dssoftwarelicenses", "Office"},
                  {"pgoslicenses", "OSgridview", "dsoslicenses", "Windows 10 Pro"},
                  {"pgallowedsoftware", "safelistview", "dssafesoftware", "Viewer"}};
    for (const auto& expected : sheets) {
        SCOPED_TRACE(expected.sheet);
        // Cleared for each sheet, so that the single message expected below belongs to the sheet
        // just shown.
        messages.clear();
        DataGrid* tracked = show(expected.sheet, expected.trackedGrid);
        ASSERT_EQ(tracked->model().rowCount(), 1) << inventory.server()->describeRequests();
        EXPECT_EQ(tracked->model().index(0, 0).data().toString(), QString::fromLatin1(expected.tracked));
        EXPECT_EQ(testing::gridNamed(*window, QString::fromLatin1(expected.inventoryGrid))->model().rowCount(), 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(u"Unexpected statement")) << messages[0].toStdString();
    }
    // Not known while the inventory is unread: neither installed nowhere nor covered.
    const DataGrid* licences = show("pgsoftwarelicenses", "dssoftwarelicenses");
    QStringList shown;
    for (const char* caption : {"Installed", "Covered", "Total cost"})
        shown << cell(licences, 0, caption).data(Qt::EditRole).toString();
    // The total cost needs only the purchase, 3 × 100, so it is known even while the two columns
    // that depend on the inventory are blank.
    EXPECT_EQ(shown, (QStringList{"", "", "300.0000"}));
    // There is a grid here and not its page, so the search starts three parents up, at a widget
    // that holds both the grid and the position.
    const auto* position =
        licences->parentWidget()->parentWidget()->parentWidget()->findChild<pages::LicencePosition*>();
    ASSERT_TRUE(position);
    // The tracked Office is not listed as installed nowhere: without the inventory there are no
    // rows at all, and the summary gives the reason.
    EXPECT_EQ(position->view->model()->rowCount(), 0);
    EXPECT_EQ(position->summary->text(),
              u"The position is worked out once the list of what is installed has been read.");
}

// Over SQL Server's protocol, money as its exact type: the split purchase of the done case.
class PositionOverTheWire : public Sheets {
protected:
    PositionOverTheWire() : Sheets(testing::Engine::SqlServer) {}
};

TEST_F(PositionOverTheWire, AddsUpSplitPurchasesToTheCent)
{
    // The server runs no grouping: the list of software found is answered as the database would.
    const QJsonObject found{
        {"text", StatementBuilder::of(Dialect::SqlServer).select(catalogue::source(catalogue::kSoftwareFound))},
        {"columns", QJsonArray{QJsonObject{{"name", "softwareName"}, {"type", "varchar(850)"}},
                               QJsonObject{{"name", "softwareVersion"}, {"type", "varchar(50)"}},
                               QJsonObject{{"name", "Total"}, {"type", "int"}}}},
        {"rows", QJsonArray{QJsonArray{"Office", "16.0", 20}, QJsonArray{"Viewer", "1.2", 3}}}};
    // The old rules are dropped before the one answer is added, so the software list can only come
    // from it. Its text is built from the same catalogue entry the rule stands for, which spares
    // the test a copy of the SQL.
    inventory.server()->clearRules();
    inventory.server()->expect(QJsonDocument(QJsonArray{found}).toJson(QJsonDocument::Compact).toStdString());
    inventory.execute("INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                      " ('Office', '16.0', 10, 33.3333), ('Office', '16.0', 5, 33.3333);");
    // The comma runs show first and discards the grid it returns; only then is the sheet looked up
    // by name.
    PickAndAdd* page = qobject_cast<PickAndAdd*>((show("pgsoftwarelicenses", "softwareview"),
                                                  testing::sheetNamed(*window, QStringLiteral("pgsoftwarelicenses"))));
    ASSERT_TRUE(page);
    const pages::LicencePosition* position = positionOn(page);
    ASSERT_TRUE(position);
    // 10 + 5 = 15 licences at 33.3333 make 499.9995, and the 5 missing ones 166.6665, with no
    // digit lost to rounding. Viewer was found on 3 computers but is not tracked, so it has no
    // row.
    EXPECT_EQ(positionOf(position), (QStringList{"Office|16.0|20|15|5|0|499.9995|33.3333|166.6665"}))
        << inventory.server()->describeRequests();
    EXPECT_EQ(position->summary->text(),
              u"1 of 1 items short by 5 licences; the shortfall would cost 166.6665, each at "
              u"the highest price recorded for it.");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}
#endif

} // namespace
} // namespace orv::console
