// The grid's model over a dataset, without a widget: the new-item row through the dataset's edit
// sessions, Qt's model tester on both models, failures kept from Qt's calls, and who may change what.

#include "inventory.h"
#include "model_faults.h"
#include "qt_printing.h"

#include "grid/gridmodel.h"
#include "store/catalogue.h"
#include "store/connection.h"
#include "store/dataset.h"
#include "store/failure.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace orv::console {
namespace {

const StatePictures kNoPictures{[](const QVariant&) { return QIcon(); }, [] { return QIcon(); }};

// A grid's model over one table of a small inventory, the dataset's and the grid's changes
// written down as they come.
class OneModel : public ::testing::Test {
protected:
    OneModel()
        : inventory("INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB1');"
                    "INSERT INTO TsysFiles (Searchfile, Enabled) VALUES ('c:\\boot.ini', 1);"
                    "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'CORP\\a', 'x');")
    {
        connection.setConnectionString(inventory.connectionString());
        connection.open();
    }

    GridModel& show(QStringView table, GridDeclaration declaration, bool readOnly = false)
    {
        read(table);
        return showRead(declaration, readOnly);
    }

    void read(QStringView table)
    {
        model.reset();
        source.reset();
        dataSet = std::make_unique<Dataset>(connection, catalogue::source(table));
        dataSet->open();
    }

    GridModel& showRead(const GridDeclaration& declaration, bool readOnly = false)
    {
        source = std::make_unique<DataSource>(*dataSet, readOnly);
        model = std::make_unique<GridModel>(*source, declaration, kNoPictures);
        return *model;
    }

    // The do-not-scan list with its new-item row, every change of the dataset and of the grid
    // written down: the grid's row 0 with the text it then shows.
    GridModel& showRecorded()
    {
        // The dataset's signals written down before the grid takes them.
        read(u"TsysDonotscan");
        QObject::connect(dataSet.get(), &Dataset::rowStarted, [this](int row, bool isNew) {
            events << QStringLiteral("started %1%2").arg(row).arg(isNew ? " new" : "");
        });
        QObject::connect(dataSet.get(), &Dataset::rowPosted,
                         [this](int row) { events << QStringLiteral("posted %1").arg(row); });
        QObject::connect(dataSet.get(), &Dataset::rowDropped,
                         [this](int row) { events << QStringLiteral("dropped %1").arg(row); });
        QObject::connect(dataSet.get(), &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first) { events << QStringLiteral("list +%1").arg(first); });
        QObject::connect(dataSet.get(), &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first) { events << QStringLiteral("list -%1").arg(first); });
        GridDeclaration declaration;
        declaration.newItemRow = true;
        GridModel& shown = showRead(declaration);
        QObject::connect(&shown, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first) { events << QStringLiteral("grid +%1").arg(first); });
        QObject::connect(&shown, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first) { events << QStringLiteral("grid -%1").arg(first); });
        QObject::connect(&shown, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                             events << QStringLiteral("grid %1 to %2").arg(first).arg(to);
                         });
        QObject::connect(&shown, &QAbstractItemModel::dataChanged, [this, &shown](const QModelIndex& topLeft) {
            if (topLeft.row() == 0)
                events << QStringLiteral("grid 0: ") + shown.index(0, 0).data().toString();
        });
        return shown;
    }

    QStringList shownRows() const
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    QStringList takeEvents() { return std::exchange(events, {}); }

    testing::Inventory inventory;
    Connection connection{inventory.folder()};
    std::unique_ptr<Dataset> dataSet;
    std::unique_ptr<DataSource> source;
    std::unique_ptr<GridModel> model;
    QStringList events;
};

const QString kPrompt = QStringLiteral("Click here to add a new row");

TEST_F(OneModel, TheNewItemRowFollowsTheDatasetsEditSessions)
{
    GridModel& grid = showRecorded();
    ASSERT_EQ(shownRows(), (QStringList{kPrompt, "PC1", "LAB1"}));

    // Started: the dataset's new row shows at the end for a moment, then in the new-item row.
    grid.startNewItem();
    EXPECT_EQ(takeEvents(), (QStringList{"list +2", "started 2 new", "grid +3", "grid -3", "grid 0: "}));
    ASSERT_TRUE(grid.setData(grid.index(0, 0), QStringLiteral("PC9")));
    EXPECT_EQ(takeEvents(), QStringList{"grid 0: PC9"});

    // Refused: nothing moves, the row stays in the new-item row as typed.
    ASSERT_TRUE(grid.setData(grid.index(0, 0), QStringLiteral("pc1")));
    takeEvents();
    EXPECT_THROW(dataSet->post(), Failure);
    EXPECT_EQ(takeEvents(), QStringList{});
    EXPECT_EQ(shownRows(), (QStringList{"pc1", "PC1", "LAB1"}));

    // Posted: the prompt comes back before the row joins the others, right under it.
    ASSERT_TRUE(grid.setData(grid.index(0, 0), QStringLiteral("PC9")));
    takeEvents();
    dataSet->post();
    EXPECT_EQ(takeEvents(), (QStringList{"grid 0: PC9", "posted 2", "grid 0: " + kPrompt, "grid +1"}));
    EXPECT_EQ(shownRows(), (QStringList{kPrompt, "PC9", "PC1", "LAB1"}));

    // Dropped: the prompt comes back before the dataset removes the row.
    grid.startNewItem();
    takeEvents();
    dataSet->cancel();
    EXPECT_EQ(takeEvents(), (QStringList{"dropped 3", "grid 0: " + kPrompt, "list -3"}));

    // Inserted before a row: shown at the end, then moved up to its place.
    grid.insertAt(2);
    EXPECT_EQ(takeEvents(), (QStringList{"list +3", "started 3 new", "grid +4", "grid 4 to 2"}));
    EXPECT_EQ(grid.dataSetRow(2), 3);
    dataSet->cancel();
    EXPECT_EQ(takeEvents(), (QStringList{"dropped 3", "list -3", "grid -2"}));

    // An edit of a row shown among the others starts and ends without moving it.
    dataSet->edit(grid.dataSetRow(2));
    dataSet->setValue(0, QStringLiteral("PC1-renamed"));
    dataSet->post();
    EXPECT_EQ(takeEvents(), (QStringList{"started 0", "posted 0"}));
    EXPECT_EQ(shownRows(), (QStringList{kPrompt, "PC9", "PC1-renamed", "LAB1"}));
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan ORDER BY 1")),
              (QStringList{"LAB1", "PC1-renamed", "PC9"}));
}

// Both models under Qt's model tester through what the grid does to them.
TEST_F(OneModel, BothModelsHoldTogetherThroughEveryChange)
{
    testing::ModelFaults faults;
    GridDeclaration declaration;
    declaration.newItemRow = true;
    GridModel& grid = show(u"TsysDonotscan", declaration);
    faults.watch(*dataSet);
    faults.watch(grid);

    grid.startNewItem();
    grid.setData(grid.index(0, 0), QStringLiteral("NEW"));
    dataSet->post();
    grid.insertAt(1);
    dataSet->setValue(0, QStringLiteral("lab1"));
    EXPECT_THROW(dataSet->post(), Failure);
    dataSet->cancel();
    grid.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(shownRows(), (QStringList{kPrompt, "PC1", "NEW", "LAB1"}));
    grid.setFilter(0, QStringLiteral("e"));
    EXPECT_EQ(shownRows(), (QStringList{kPrompt, "NEW"}));
    grid.setFilter(0, {});
    dataSet->remove(grid.dataSetRow(1));
    grid.startNewItem();
    dataSet->refresh();

    EXPECT_EQ(shownRows(), (QStringList{kPrompt, "NEW", "LAB1"}));
    EXPECT_TRUE(testing::ModelFaults::found().isEmpty()) << testing::ModelFaults::found().join(u'\n').toStdString();
}

// A computed column that fails shows empty cells, sorts and filters without throwing through
// Qt, and says why once, after the call, until the list is read again.
TEST_F(OneModel, AComputedColumnsFailureIsKeptAndSaidOnce)
{
    GridDeclaration declaration;
    declaration.columns = {{.field = QStringLiteral("Computername")},
                           {.caption = QStringLiteral("Broken"), .readOnly = true, .compute = [this](int row) {
                                return dataSet->value(row, u"NoSuchField");
                            }}};
    GridModel& grid = show(u"TsysDonotscan", declaration);
    int said = 0;
    QObject::connect(&grid, &GridModel::failed, [&said] { ++said; });

    QVariant shown = QStringLiteral("not asked");
    EXPECT_NO_THROW(shown = grid.index(0, 1).data());
    EXPECT_TRUE(shown.toString().isEmpty());
    EXPECT_NO_THROW(grid.sort(1, Qt::AscendingOrder));
    EXPECT_NO_THROW(grid.setFilter(1, QStringLiteral("x")));
    EXPECT_EQ(said, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(grid.lastFailure().contains(u"field 'NoSuchField' not found")) << grid.lastFailure().toStdString();

    grid.setFilter(1, {});
    grid.index(1, 1).data();
    QCoreApplication::processEvents();
    EXPECT_EQ(said, 1);
    dataSet->refresh();
    grid.index(0, 1).data();
    QCoreApplication::processEvents();
    EXPECT_EQ(said, 2);
}

// The grid asks the dataset's answer for the field and adds its own: the source's, the column's,
// the button's. Its editors and Qt's flags follow.
TEST_F(OneModel, WhoMayChangeACellIsOneAnswer)
{
    using Change = GridModel::Change;
    const struct {
        const char* table;
        const char* field;
        ColumnEditor editor;
        bool readOnlyColumn;
        bool readOnlySource;
        Change change;
    } cases[] = {
        {"TsysFiles", "Searchfile", {}, false, false, Change::ByTyping},
        {"TsysFiles", "VersionID", {}, false, false, Change::None}, // assigned by the database
        {"TsysFiles", "Searchfile", {}, true, false, Change::None},
        {"TsysFiles", "Searchfile", {}, false, true, Change::None},
        {"tsysDomainPasswords", "Username", {}, false, false, Change::None}, // locked in grids
        {"tsysDomainPasswords", "Username", ColumnEditor::ellipsis(), false, false, Change::ByButton},
        {"tsysDomainPasswords", "Username", ColumnEditor::ellipsis(), false, true, Change::None},
    };
    for (const auto& asked : cases) {
        GridDeclaration declaration;
        declaration.columns = {
            {.field = QString::fromLatin1(asked.field), .editor = asked.editor, .readOnly = asked.readOnlyColumn}};
        const GridModel& grid = show(QString::fromLatin1(asked.table), declaration, asked.readOnlySource);
        const std::string what = std::string(asked.table) + '.' + asked.field;
        EXPECT_EQ(grid.change(0), asked.change) << what;
        const int field = dataSet->fieldIndex(QString::fromLatin1(asked.field));
        EXPECT_EQ(bool(dataSet->flags(dataSet->index(0, field)) & Qt::ItemIsEditable),
                  dataSet->fieldChange(field) == FieldChange::ByTyping)
            << what;
        EXPECT_EQ(bool(grid.flags(grid.index(0, 0)) & Qt::ItemIsEditable), asked.change != Change::None) << what;
    }
}

} // namespace
} // namespace orv::console
