/*
 * Runs the console's data module against small inventories made for each test, and checks how its
 * datasets, commands and connection behave when things go well and when they are refused. A test
 * that reads or writes first gives myconnection a connection string and opens it, then works
 * through a dataset or command of the module. Results are often checked a second time by asking
 * the inventory directly, past the module. The fixture's tests run once for each engine, embedded
 * and ODBC; the others use the embedded engine alone, or look only at names, the catalogue or
 * texts.
 */
#include "failure_of.h"
#include "inventory.h"
#include "qt_printing.h"

#include "store/connection.h"
#include "store/connection_string.h"
#include "store/ddmain.h"
#include "store/failure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>

namespace orv::console {
namespace {

using testing::Engine;
using testing::failureOf;
using testing::Inventory;

// The engine is the test's parameter and enters only through the connection string, so every test
// of the fixture asks the same behaviour of both engines.
class DataModule : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString(GetParam()));
        module.myconnection.open();
    }

    // Laid out for the view of software not approved: Approved is on the approved list, Editor is
    // on two computers and Game on one, so the view has two rows and Editor a total of 2.
    Inventory inventory{"INSERT INTO tblsafeguids (guid) VALUES ('{A}');"
                        "INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES ('BIOS', 7), ('SOFTWARE', 1);"
                        "INSERT INTO tblApprovedSoftware (Software) VALUES ('Approved');"
                        "INSERT INTO tblComputers (Computername) VALUES ('PC1'), ('PC2');"
                        "INSERT INTO tblSoftware (ComputerName, softwareName) VALUES"
                        " ('PC1', 'Approved'), ('PC1', 'Editor'), ('PC2', 'Editor'), ('PC2', 'Game');"};
    // Built on the inventory's folder, hence declared after it.
    Tdmmain module{inventory.folder()};
};

TEST_P(DataModule, EveryDatasetOpensOnTheSchemaWithTheColumnsItDeclares)
{
    // Goes by the module's own list, so a dataset added later is covered without a change here.
    for (auto* dataSet : module.datasets()) {
        SCOPED_TRACE(dataSet->objectName().toStdString());
        // Leaves the test at the first dataset that cannot be opened, as the columns of an
        // unopened one say nothing; SCOPED_TRACE names it.
        ASSERT_NO_THROW(dataSet->open());
        for (const auto& column : dataSet->source().columns)
            EXPECT_GE(dataSet->fieldIndex(column.name), 0) << column.name.toStdString();
    }
}

// What a row just inserted into one dataset must hold before anything is typed. Columns are named
// without regard to case.
struct NewRow {
    const char* dataset;
    std::vector<std::pair<const char*, QVariant>> values; // every field not named starts empty
};

TEST_P(DataModule, NewRowsStartWithTheirDefaults)
{
    const QVariant kEmpty;
    // Carries only values: the five report lists in the table below share them, so its own dataset
    // name is left blank.
    const NewRow reportList{"",
                            {{"Sortorder", 1000}, {"Priority", 3}, {"Showcolor", false}, {"Showpercentage", false}}};
    // The last two entries have no values on purpose: they show that a list without defaults
    // starts with every field empty.
    const std::vector<NewRow> table{
        {"rstactions",
         {{"sortorder", 1000}, {"Icon", QStringLiteral("action.gif")}, {"enabled", true}, {"confirmation", true}}},
        {"rstfiles", {{"Enabled", true}}},
        {"rstregistry", {{"Enabled", true}}},
        {"rstdigitaldashboard", reportList.values},
        {"rstsoftwarereports", reportList.values},
        {"rsthardwarereports", reportList.values},
        {"rstserverreports", reportList.values},
        {"rstgeneralreports", reportList.values},
        {"rstlicense", {{"Nrlicenses", 1}, {"Priceperlicense", 500}}},
        {"rstoslicenses", {{"Nrlicenses", 1}, {"Priceperlicense", 500}}},
        {"rstadmins", {}},
        {"rstactivescandomains", {}},
    };
    for (const auto& [name, values] : table) {
        SCOPED_TRACE(name);
        // The names in the table are object names and must match exactly, case included, as
        // findChild gives null for a name it does not find.
        auto* dataSet = module.findChild<Dataset*>(QString::fromLatin1(name));
        dataSet->open();
        const int row = dataSet->insert();
        // Goes through every field, not just those named above: a field without an entry is
        // expected to be an invalid QVariant, so a default nobody listed fails as well.
        for (int field = 0; field < dataSet->fieldCount(); ++field) {
            QVariant expected;
            for (const auto& [column, value] : values) {
                if (dataSet->fieldName(field).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    expected = value;
            }
            EXPECT_EQ(dataSet->value(row, field), expected) << dataSet->fieldName(field).toStdString();
        }
        // Drops the new row unposted, so nothing is written to the inventory.
        dataSet->cancel();
    }
}

TEST_P(DataModule, RequiredColumnIsRefusedBeforeAnythingIsWritten)
{
    auto* domains = module.rstactivescandomains;
    domains->open();
    const int row = domains->insert();
    // Only one of the two required columns is set, so the post must name the other.
    domains->setValue(u"Domainname", QStringLiteral("acme.local"));
    EXPECT_EQ(failureOf([&] { domains->post(); }), QStringLiteral("Field 'Netbiosname' must have a value"));
    // The dataset stays in Insert with the typed value kept, so the user can complete the row
    // instead of typing it again.
    EXPECT_EQ(domains->state(), Dataset::State::Insert);
    EXPECT_EQ(domains->value(row, u"Domainname"), QStringLiteral("acme.local"));
    // Asked of the inventory directly, because the dataset still shows the unposted row.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tsysActiveScanDomains"), u"0");

    // The same row is completed and posted without another insert().
    domains->setValue(u"Netbiosname", QStringLiteral("ACME"));
    domains->post();
    EXPECT_EQ(inventory.scalar("SELECT Netbiosname FROM tsysActiveScanDomains"), u"ACME");
}

// What the schema holds NOT NULL the catalogue requires, so that no engine is the first to refuse
// a missing value in words of its own; the identities, which the database assigns, aside.
TEST(Catalogue, RequiresEveryColumnThatTheSchemaHoldsNotNull)
{
    const Inventory inventory;
    for (const SourceDefinition& source : catalogue::sources()) {
        // Only tables have a schema of their own to compare with; the other sources are read
        // through queries.
        if (source.kind != SourceDefinition::Kind::Table)
            continue;
        SCOPED_TRACE(source.name.toStdString());
        QStringList required;
        // Names are put in lower case on both sides, since SQL takes them without regard to case
        // and the catalogue may spell them differently.
        for (const ColumnDefinition& column : source.columns) {
            if (column.required)
                required << column.name.toLower();
        }
        // An INTEGER primary key is the identity and is left out; a key of another type stays in,
        // because its value has to be typed.
        QStringList notNull = inventory.rows(QStringLiteral("SELECT lower(name) FROM pragma_table_info('%1') "
                                                            "WHERE \"notnull\" AND NOT (pk AND type = 'INTEGER')")
                                                 .arg(source.name));
        // The catalogue and the schema may list columns in different orders, and only which
        // columns they are matters here.
        required.sort();
        notNull.sort();
        EXPECT_EQ(required, notNull);
    }
}

// The names the lists are known by, to the pages and to whatever finds the module's objects by
// name: each dataset, what it reads, the data source grids see it through and whether they may edit
// through it. A list added later needs no line here.
TEST(DataModule, EveryListKeepsItsNamesWhatItReadsAndItsBinding)
{
    const Inventory inventory;
    // The connection is never opened: names and bindings must stand as soon as the module is
    // built.
    const Tdmmain module(inventory.folder());
    QStringList lists;
    for (const Dataset* dataSet : module.datasets()) {
        // One line a dataset: its name, what it reads, then each data source bound to it, with
        // read-only behind one that may not edit. A dataset without a data source ends after what
        // it reads, as rstnotapproved does.
        QString line = dataSet->objectName() + u' ' + dataSet->source().name;
        // Only the module's own data sources are meant, not any nested deeper in other objects.
        for (const auto* source : module.findChildren<DataSource*>(Qt::FindDirectChildrenOnly)) {
            if (&source->dataSet() == dataSet)
                line += u' ' + source->objectName() + (source->isReadOnly() ? QStringLiteral(" read-only") : QString());
        }
        lists << line;
    }
    const char* const kLists[] = {"rstcomputers Computer list dscomputers read-only",
                                  "rstwaittime TsysWaittime dsrstwaittime",
                                  "rstactions tsysactions DSactions",
                                  "rstfiles TsysFiles dsfiles",
                                  "rstregistry TsysRegistry dsregistry",
                                  "rstadmins tsysadmins dsadmins",
                                  "rstschedule TsysScanSchedule dsschedule",
                                  "rstoslicenses tblOsLicenses dsoslicenses",
                                  "rstlicense tblLicenses dssoftwarelicenses",
                                  "rstGUI30software Software found DSsoftwareselection read-only",
                                  "rstgui30OS Operating systems found DSOSselection read-only",
                                  "rstallreports tsysreports dsallreports",
                                  "rstdigitaldashboard Tsysreporthomepage dsdigitaldashboard",
                                  "rstsoftwarereports tsysreportsoftware dssoftwarereports",
                                  "rsthardwarereports tsysreporthardware dshardwarereports",
                                  "rstserverreports tsysreportserver dsserverreports",
                                  "rstgeneralreports tsysreportgeneral dsgeneralreports",
                                  "rstapprovedguids tblsafeguids dsapprovedguids",
                                  "rstserials TsysSerials dsserials",
                                  "rstdomainpasswords tsysDomainPasswords dsdomainpasswords",
                                  "rstactivescanOU tsysActiveScanOU dsactivescanou",
                                  "rstconfig TsysConfig dsconfig",
                                  "rstactivescandomains tsysActiveScanDomains Dsactivescandomains",
                                  "rstguiassetlinks tsysassetlinks dsassetlinks",
                                  "Rstapprovedsoftware tblApprovedSoftware dssafesoftware",
                                  "rstnotapproved GUI30notapproved",
                                  "clientnotapproved GUI30notapproved DSnotApproved",
                                  "rstdonotscan TsysDonotscan DSDonotscan"};
    // Whole lines are compared, so a second data source or a changed read-only mark fails too.
    // Lines not listed are allowed, which is why a new list needs no entry.
    for (const char* list : kLists)
        EXPECT_TRUE(lists.contains(QLatin1String(list))) << list << "\n" << lists.join(u'\n').toStdString();
    const auto* provider = module.findChild<DatasetProvider*>(QStringLiteral("provider1"));
    ASSERT_TRUE(provider);
    // Compared by address: the provider must serve this very dataset, not another that reads the
    // same view.
    EXPECT_EQ(&provider->dataSet(), module.rstnotapproved);

    QStringList names;
    for (const QObject* part : module.children())
        names << part->objectName();
    // Objects are looked up by name, so two with one name would hide each other; a set smaller
    // than the list shows a duplicate.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(u' ').toStdString();
    // An object without a name could not be found by name at all.
    EXPECT_FALSE(names.contains(QString()));
}

// A catalogue entry that no list reads is one whose list was left out of the module's table.
TEST(DataModule, EveryCatalogueEntryIsReadByAList)
{
    const Inventory inventory;
    const Tdmmain module(inventory.folder());
    for (const SourceDefinition& source : catalogue::sources()) {
        // Matched by the name of the source, so several datasets may read one entry, as
        // rstnotapproved and clientnotapproved do.
        EXPECT_TRUE(std::ranges::any_of(module.datasets(), [&](const Dataset* dataSet) {
            return dataSet->source().name == source.name;
        })) << source.name.toStdString();
    }
}

TEST_P(DataModule, InsertedRowShowsTheIdentityTheDatabaseAssigned)
{
    // Puts the highest number at 41, so the next one the database assigns is 42 and cannot be
    // mistaken for a row count or position.
    inventory.execute("INSERT INTO TsysFiles (VersionID, Searchfile) VALUES (41, 'old.exe');");
    auto* files = module.rstfiles;
    files->open();
    const int row = files->insert();
    files->setValue(u"Searchfile", QStringLiteral("new.exe"));
    files->post();
    // The number must appear in the row right after post(), without a refresh. It is compared as
    // text, so the number type an engine hands back does not matter.
    EXPECT_EQ(files->value(row, u"VersionID").toString(), u"42");
    // Enabled was never set here: the 1 comes from the default a new row starts with.
    EXPECT_EQ(inventory.scalar("SELECT Enabled FROM TsysFiles WHERE VersionID = 42"), u"1");
}

TEST_P(DataModule, MoneyKeepsEveryDigit)
{
    auto* licences = module.rstlicense;
    licences->open();
    // Each price is also stored as the name of its licence, so every row carries its own expected
    // value and the check does not depend on the order of the rows. A price that went through a
    // rounded binary number could come back with other digits.
    for (const char* price : {"0.1", "19.99", "1234.5678", "922337203.6854"}) {
        licences->insert();
        licences->setValue(u"softwareName", QString::fromLatin1(price));
        licences->setValue(u"Priceperlicense", QString::fromLatin1(price));
        licences->post();
    }
    // Reads the rows from the database again; without it the loop would compare the values typed
    // with themselves.
    licences->refresh();
    for (int row = 0; row < licences->rowCount(); ++row) {
        EXPECT_EQ(licences->value(row, u"Priceperlicense").toString(),
                  licences->value(row, u"softwareName").toString());
        EXPECT_EQ(licences->value(row, u"Nrlicenses").toString(), u"1");
    }
}

TEST_P(DataModule, RefusedWriteKeepsTheRowInEditing)
{
    auto* guids = module.rstapprovedguids;
    guids->open();
    // The dataset was read before this row came, so it cannot know of the duplicate and only the
    // database can refuse it.
    inventory.execute("INSERT INTO tblsafeguids (guid) VALUES ('{C}');"); // by another program, since read
    const int row = guids->insert();
    guids->setValue(u"guid", QStringLiteral("{C}"));
    const QString message = failureOf([&] { guids->post(); });
    // The two engines may word the refusal differently, so only the word they share is looked for,
    // in any case.
    EXPECT_TRUE(message.contains(u"UNIQUE", Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_EQ(guids->state(), Dataset::State::Insert);
    EXPECT_EQ(guids->value(row, u"guid"), QStringLiteral("{C}"));

    // The refused row is still being edited, so a new value and a second post() are enough.
    guids->setValue(u"guid", QStringLiteral("{B}"));
    guids->post();
    // {A} from the start, {C} from the other program and {B} from here.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tblsafeguids"), u"3");
}

TEST_P(DataModule, ChangedRowIsWrittenUnlessAnotherProgramChangedItMeanwhile)
{
    auto* waits = module.rstwaittime;
    waits->open();
    // Row 0 is BIOS and row 1 SOFTWARE, as the checks against the inventory confirm.
    waits->edit(0);
    waits->setValue(u"Waitdays", 3);
    waits->post();
    EXPECT_EQ(inventory.scalar("SELECT Waitdays FROM TsysWaittime WHERE CFGname = 'BIOS'"), u"3");

    // Changes the row behind the dataset's back: the database now holds 5 while the dataset still
    // shows the 1 it read.
    inventory.execute("UPDATE TsysWaittime SET Waitdays = 5 WHERE CFGname = 'SOFTWARE';");
    waits->edit(1);
    waits->setValue(u"Waitdays", 2);
    // The update finds a row by the values it was read with, so it meets none here and the post is
    // refused instead of overwriting the 5.
    EXPECT_TRUE(failureOf([&] { waits->post(); }).contains(u"another program"));
    // The row stays in editing, so the user's 2 is not lost with the refusal.
    EXPECT_EQ(waits->state(), Dataset::State::Edit);
    EXPECT_EQ(inventory.scalar("SELECT Waitdays FROM TsysWaittime WHERE CFGname = 'SOFTWARE'"), u"5");
}

TEST_P(DataModule, DeletingRemovesExactlyThatRow)
{
    auto* guids = module.rstapprovedguids;
    guids->open();
    const int row = guids->insert();
    guids->setValue(u"guid", QStringLiteral("{B}"));
    guids->post();
    // Removes {A}, the row read at first, while {B} was added in the same session and never read
    // back; the deletion must keep the two apart.
    guids->remove(0);
    EXPECT_EQ(guids->rowCount(), 1);
    // With group_concat one value shows both how many rows are left and which one.
    EXPECT_EQ(inventory.scalar("SELECT group_concat(guid) FROM tblsafeguids"), u"{B}");
    // A new row goes behind those already read, so it got number 1 next to {A} at 0.
    EXPECT_EQ(row, 1);
}

TEST_P(DataModule, NotApprovedCopyHoldsTheViewAndCannotBeChanged)
{
    module.rstnotapproved->open();
    module.clientnotapproved->open();
    // Approved is on the list and left out, which leaves Editor and Game. An assertion, because
    // the values read next need these rows to exist.
    ASSERT_EQ(module.clientnotapproved->rowCount(), 2);
    EXPECT_EQ(module.clientnotapproved->value(0, u"softwareName"), QStringLiteral("Editor"));
    EXPECT_EQ(module.clientnotapproved->value(0, u"Total").toInt(), 2);
    // The copy is for looking only: starting a new row is refused at once, not when it is posted.
    EXPECT_FALSE(failureOf([&] { module.clientnotapproved->insert(); }).isEmpty());
    EXPECT_FALSE(failureOf([&] {
                     module.rstcomputers->open();
                     module.rstcomputers->edit(0);
                 }).isEmpty());
}

// Runs every test of the fixture twice, once an engine. A further engine is added to the values
// here and needs a name of its own below.
INSTANTIATE_TEST_SUITE_P(Engines, DataModule, ::testing::Values(Engine::Embedded, Engine::Odbc),
                         [](const ::testing::TestParamInfo<Engine>& engine) {
                             // Becomes the last part of the test's name, so a failure says which
                             // engine it came from; names must differ between the parameters.
                             return engine.param == Engine::Embedded ? "Embedded" : "Odbc";
                         });

TEST(EmbeddedEngine, AMissingFileAFolderOrNoNameIsAnErrorThatSaysWhichAndCreatesNothing)
{
    const Inventory inventory;
    // Gives the second case a folder to meet where a file is expected.
    ASSERT_TRUE(QDir(inventory.folder()).mkdir(QStringLiteral("archive")));
    // The messages show paths in the platform's own notation, so the expected ones are built the
    // same way.
    const auto inFolder = [&](const char* name) {
        return QDir::toNativeSeparators(inventory.folder() + u'/' + QLatin1String(name));
    };
    const std::pair<const char*, QString> cases[] = {
        {"absent.db", QStringLiteral("The database file %1 does not exist.").arg(inFolder("absent.db"))},
        {"archive", QStringLiteral("%1 is a folder, not a database file.").arg(inFolder("archive"))},
        {"", QStringLiteral("No database file is given: type the path of the inventory's file as the database.")},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // A new module for each case, so that no failed attempt can influence the next.
        Tdmmain module(inventory.folder());
        module.myconnection.setConnectionString(
            BuildConnectionString({QStringLiteral("(Embedded)"), QString::fromLatin1(name), {}, true}, {}));
        try {
            module.myconnection.open();
            // Notes the failure and goes on, unlike FAIL(), so the checks after it and the
            // remaining cases still run.
            ADD_FAILURE() << "opened";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), message);
        }
        // A refused open must leave the connection closed, not half open.
        EXPECT_FALSE(module.myconnection.isOpen());
    }
    // SQLite makes a missing file by default when it opens one, and an empty database would then
    // pass for an inventory; the refusal must leave nothing behind.
    EXPECT_FALSE(QFile::exists(inventory.folder() + QStringLiteral("/absent.db")));
}

TEST(EmbeddedEngine, RelativePathResolvesAgainstTheSettingsFolder)
{
    const Inventory inventory("INSERT INTO TsysConfig (Config) VALUES ('ORV');");
    Tdmmain module(inventory.folder());
    // The engine's name is written in capitals, as case does not matter in it. A user and a
    // password are given as well, and must not keep the file from opening.
    module.myconnection.setConnectionString(BuildConnectionString(
        {QStringLiteral("(EMBEDDED)"), QStringLiteral("inventory.db"), QStringLiteral("sa"), false},
        QStringLiteral("ignored")));
    module.myconnection.open();
    module.rstconfig->open();
    // The row was inserted with Config alone, so 9524 is the schema's default; reading it shows
    // that the file in the folder was really the one opened.
    EXPECT_EQ(module.rstconfig->value(0, u"Listenport").toInt(), 9524);
}

TEST(EmbeddedEngine, CommandStopsOnceItsTimeIsUp)
{
    const Inventory inventory;
    Tdmmain module(inventory.folder());
    module.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=inventory.db"));
    module.myconnection.open();
    // In seconds, so half an hour, which leaves room for long deletions.
    EXPECT_EQ(module.delcommand.commandTimeout(), 1800);
    module.delcommand.setCommandTimeout(1);
    // The recursion has no end condition, so the statement can never finish by itself and only the
    // time limit ends it.
    module.delcommand.setCommandText(QStringLiteral(
        "WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter) SELECT COUNT(*) FROM counter"));
    try {
        module.delcommand.execute();
        FAIL() << "finished";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("The command did not finish within 1 seconds and was stopped."));
    }
    // The same command must work again after being stopped: neither the interruption nor the old
    // text may carry over.
    module.delcommand.setCommandText(QStringLiteral("DELETE FROM tblComputers WHERE Computername = ?"));
    // The apostrophe would end a text written into the SQL; as the value of a placeholder it is
    // plain data and simply finds no computer.
    EXPECT_EQ(module.delcommand.execute({QStringLiteral("O'Brien-PC")}), 0);
}

// A command run again and again keeps its statement prepared: each run binds its own values,
// one that fails (and its transaction rolled back) leaves the next sound, and a batch that
// changes the schema is seen by the next run.
TEST(EmbeddedEngine, CommandRunAgainGivesEachRunsOwnResult)
{
    // The trigger refuses PC2 alone, so one run fails between others that succeed with the same
    // statement.
    Inventory inventory("INSERT INTO tblComputers (Computername) VALUES ('PC1'), ('PC2'), ('PC3'), ('PC4');"
                        "CREATE TRIGGER kept_refusal BEFORE DELETE ON tblComputers WHEN old.Computername = 'PC2'"
                        " BEGIN SELECT RAISE(ABORT, 'PC2 is kept'); END;");
    Tdmmain module(inventory.folder());
    module.myconnection.setConnectionString(inventory.connectionString());
    module.myconnection.open();
    Command& command = module.delcommand;
    command.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
    // Each run binds its name and hands over the text of its change, so the records at the end
    // tell which runs counted.
    const auto run = [&](const QString& name) { return command.execute({name}, change_text::computerDeleted(name)); };

    EXPECT_EQ(run(QStringLiteral("PC1")), 1);
    // The same value again finds nothing: the result must be this run's count, not the 1 left from
    // the run before.
    EXPECT_EQ(run(QStringLiteral("PC1")), 0);
    // The trigger's own message arrives unchanged, with nothing put around it.
    EXPECT_EQ(failureOf([&] { run(QStringLiteral("PC2")); }), u"PC2 is kept");
    // A transaction left open would hold the file and draw the following runs into it.
    EXPECT_FALSE(module.myconnection.inTransaction());
    // No value of the failed run stays bound.
    EXPECT_EQ(command.execute(), 0);
    // A run with a proper value after the failed one and the one without values shows that the
    // statement is still usable.
    EXPECT_EQ(run(QStringLiteral("PC3")), 1);
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers ORDER BY 1")),
              (QStringList{"PC2", "PC4"}));

    // Changes the schema through the module's own connection; the statement prepared earlier must
    // then run without the trigger.
    module.sqlscript.setCommandText(QStringLiteral("DROP TRIGGER kept_refusal"));
    module.sqlscript.executeBatch();
    EXPECT_EQ(run(QStringLiteral("PC2")), 1);
    // This time the trigger comes through the inventory, outside the module's connection, and
    // holds for every computer.
    inventory.execute("CREATE TRIGGER kept_refusal BEFORE DELETE ON tblComputers"
                      " BEGIN SELECT RAISE(ABORT, 'all are kept'); END;");
    // Another program's change of the schema too.
    EXPECT_EQ(failureOf([&] { run(QStringLiteral("PC4")); }), u"all are kept");
    // Records stand only for runs that deleted a row, in the order they ran: PC1, PC3, then PC2
    // once its trigger was gone. The runs that found nothing and the refused ones left none.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Rowkey FROM TsysChangeRecord ORDER BY RecordID")),
              (QStringList{"Computername = \"PC1\"", "Computername = \"PC3\"", "Computername = \"PC2\""}));

    // A value read from the first of several rows leaves the file to other programs.
    module.sqlscript.setCommandText(QStringLiteral("SELECT Computername FROM tblComputers UNION ALL SELECT 'PC5'"));
    // Only PC4 is left in the table, so the query has two rows, PC4 and PC5, and the second is
    // never fetched.
    EXPECT_EQ(module.sqlscript.selectValue(), QStringLiteral("PC4"));
    // Changing the schema needs the file to itself; a read still standing at its first row would
    // keep its lock and make this fail.
    inventory.execute("DROP TRIGGER kept_refusal;");
    EXPECT_EQ(run(QStringLiteral("PC4")), 1);
}

TEST(ClosedConnection, RefusesStatementsAndBatchesWithTheSameWords)
{
    const Inventory inventory;
    Tdmmain module(inventory.folder());
    const QString notOpen = QStringLiteral("The database connection is not open.");
    module.sqlscript.setCommandText(QStringLiteral("SELECT 1"));
    // At this point the connection has never been opened; after the close below the words must be
    // the same.
    EXPECT_EQ(failureOf([&] { module.sqlscript.executeBatch(); }), notOpen);
    EXPECT_EQ(failureOf([&] { module.sqlscript.execute(); }), notOpen);
    module.myconnection.setConnectionString(QStringLiteral("Data Source=(embedded);Initial Catalog=inventory.db"));
    module.myconnection.open();
    module.myconnection.close();
    // A connection closed again must refuse like one never opened, not fall back on what it had
    // before.
    EXPECT_EQ(failureOf([&] { module.sqlscript.executeBatch(); }), notOpen);
}

// Another program holding the embedded inventory locked: a deletion waits for the lock as long
// as its own time limit (not SQLite's usual few seconds), the window handling its events meanwhile,
// and then gives up in SQLite's words.
TEST(EmbeddedLock, ADeletionWaitsForTheLockWithinItsTimeLimit)
{
    const Inventory inventory("INSERT INTO tblComputers (Computername) VALUES ('PC1'), ('PC2');");
    Tdmmain module(inventory.folder());
    module.myconnection.setConnectionString(
        BuildConnectionString({QStringLiteral("(embedded)"), inventory.path(), {}, true}, {}));
    module.myconnection.open();
    sqlite3* other = nullptr;
    // A plain SQLite handle plays the other program, since locks count between connections even
    // within one process.
    ASSERT_EQ(sqlite3_open(inventory.path().toUtf8().constData(), &other), SQLITE_OK);
    // Closes the handle however the test ends, a failed assertion included; closing also rolls
    // back a transaction still open.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closed(other, &sqlite3_close);
    // Takes the lock at once, without waiting for a first write, and keeps it until the COMMIT
    // below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));

    module.delcommand.setCommandTimeout(1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(failureOf([&] { module.delcommand.execute({QStringLiteral("PC1")}); }), u"database is locked");
    // At least the full second shows that the deletion waited for the lock; less than three shows
    // that its own limit ended the wait.
    EXPECT_GE(timer.elapsed(), 1000);
    EXPECT_LT(timer.elapsed(), 3000);

    // Released after longer than SQLite's usual wait, within the limit.
    module.delcommand.setCommandTimeout(60);
    // The timer fires on this same thread, so the COMMIT can run only if execute() handles events
    // while it waits. If it did not, the lock would stay and the deletion would fail at its limit.
    QTimer::singleShot(6000, Qt::PreciseTimer, [other] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); });
    timer.restart();
    EXPECT_EQ(module.delcommand.execute({QStringLiteral("PC1")}), 1);
    // Somewhat less than 6000, because the timer was set before the clock was restarted and the
    // two may differ a little.
    EXPECT_GE(timer.elapsed(), 5500);
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers")), QStringList{"PC2"});
}

// Drivers hand over an error as several records, one a line: a log line or output line holds all.
TEST(ErrorText, JoinsTheRecordsOfAnErrorOnOneLine)
{
    // A carriage return with its line feed becomes a single blank, and the break at the end leaves
    // none behind.
    EXPECT_EQ(
        oneLine(QStringLiteral("Violation of PRIMARY KEY constraint 'PK_x'.\r\nThe statement has been terminated.\n")),
        u"Violation of PRIMARY KEY constraint 'PK_x'. The statement has been terminated.");
    EXPECT_EQ(oneLine(QStringLiteral("only the driver's\nwords")), u"only the driver's words");
    // Blanks around a line go, and a line of blanks alone disappears instead of leaving a second
    // blank. The tab and blanks between kept and apart stand inside a line and stay as they are.
    EXPECT_EQ(oneLine(QStringLiteral("  kept\t  apart \r\n \n\tjoined\n")), u"kept\t  apart joined");
}

} // namespace
} // namespace orv::console
