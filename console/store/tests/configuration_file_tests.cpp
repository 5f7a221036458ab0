// The configuration as a file: written from one inventory, read into another, compared before
// anything is written, and refused with its line named when it is not what it should be.

#include "failure_of.h"
#include "inventory.h"
#include "qt_printing.h"

#include "store/configuration_file.h"
#include "store/connection.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using testing::failureOf;
using testing::Inventory;

// A row in every configuration table, and texts a line-based file must carry whole.
const char kConfigured[] =
    "INSERT INTO TsysConfig (Config, Listenport, ConcurrentThreads, activescanning) VALUES ('ORV', 9600, 4, 1);"
    "INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES ('BIOS', 7), ('SOFTWARE', 1);"
    "INSERT INTO TsysDonotscan (Computername) VALUES ('PC1'), ('LAB\"2\"');"
    "INSERT INTO TsysScanSchedule (Computername, Domain, ScaneveryXdays) VALUES ('PC3', NULL, 2), ('PC4', '', 3);"
    "INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES"
    " ('Ping', 'ping %c', 'ping.gif', 2, 1, 0), ('Two lines', 'cmd /c \"a\"' || char(10) || 'b\\\\c' || char(9), NULL, 1, 0, 1);"
    "INSERT INTO TsysFiles (Searchfile, Enabled) VALUES ('C:\\a.exe', 1), ('C:\\a.exe', 1);"
    "INSERT INTO TsysRegistry (Rootkey, RegPath, Regvalue, Enabled) VALUES ('HKEY_USERS', 'x', 'v', 0);"
    "INSERT INTO tsysadmins (Domain, AdminName) VALUES ('CORP', 'ann');"
    "INSERT INTO tblApprovedSoftware (Software) VALUES ('Éditeur ✓');"
    "INSERT INTO tblsafeguids (guid) VALUES ('{A}');"
    "INSERT INTO tsysassetlinks (Vendor, Assetlink) VALUES ('Acme', 'https://acme.example/?a=1&b=2');"
    "INSERT INTO TsysSerials (Product, Regkey, Enabled) VALUES ('Office', 'HKLM\\x', 1);"
    "INSERT INTO tsysActiveScanDomains (Domainname, Netbiosname) VALUES ('corp.example', 'CORP');"
    "INSERT INTO tsysActiveScanOU (OU) VALUES ('OU=Sales,DC=corp');"
    "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'scan', 'c2VjcmV0');"
    "INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES ('Disks', 'q_disk');"
    "INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES"
    " ('q_disk', 10, 1, 1, 0);"
    "INSERT INTO tsysreportsoftware (HomepageQuery, Sortorder, Priority) VALUES ('q_sw', 1, 2);"
    "INSERT INTO tsysreporthardware (HomepageQuery, Sortorder, Priority) VALUES ('q_hw', 1, 2);"
    "INSERT INTO tsysreportserver (HomepageQuery, Sortorder, Priority) VALUES ('q_srv', 1, 2);"
    "INSERT INTO tsysreportgeneral (HomepageQuery, Sortorder, Priority) VALUES ('q_gen', 1, 2);"
    "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES ('Editor', '2', 10, 12.3456);"
    "INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES ('Windows 11 Pro', 5, 99.99);";

// A snapshot of every configuration table, passwords included, one text a row in the form
// table:values. Equal rows are all kept, so the two identical TsysFiles rows count as two. Two
// inventories hold the same configuration when their snapshots are equal.
QStringList everyTable(const Inventory& inventory)
{
    QStringList rows;
    for (const SourceDefinition* table : configurationTables(true)) {
        // Only the columns the file carries are read, so values outside the configuration cannot
        // make two snapshots differ.
        const QString columns = configurationColumns(*table).join(QStringLiteral(", "));
        QStringList tableRows = inventory.rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table->name));
        // The query has no ORDER BY, so the rows may come in another order from each inventory;
        // sorting within the table makes the comparison independent of it.
        tableRows.sort();
        for (const QString& row : std::as_const(tableRows))
            rows << table->name + u':' + row;
    }
    return rows;
}

// Two inventories with an open connection each: source is filled from kConfigured and target
// starts without configuration. Tests export from the one and import into the other, or import
// into source to see what happens to rows already there.
class ConfigurationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.setConnectionString(configured.connectionString());
        source.open();
        target.setConnectionString(empty.connectionString());
        target.open();
    }

    // The inventories stand before the connections, which are built with their folders; reversing
    // the order would read a folder from an inventory not yet made.
    Inventory configured{kConfigured};
    Inventory empty;
    Connection source{configured.folder()};
    Connection target{empty.folder()};
};

// The full round trip: read, write as text, parse, compare with the target, apply. The texts in
// kConfigured hold quotes, a line break, a backslash, a tab, NULL beside an empty text, and
// characters outside ASCII, so a slip in quoting shows up as a row that differs.
TEST_F(ConfigurationFile, ExportedAndImportedIntoAnEmptyInventoryReproducesEveryTableRowForRow)
{
    const QString text = configurationText(readConfiguration(source, true));
    // The first argument is what the database holds now and the second what it should hold;
    // exchanging them would turn additions into removals.
    const auto changes = compareConfiguration(readConfiguration(target, true), parseConfiguration(text));
    ASSERT_NO_THROW(applyConfiguration(target, changes));
    EXPECT_EQ(everyTable(empty), everyTable(configured));
    // Written again, the same text: nothing left to change.
    EXPECT_EQ(configurationText(readConfiguration(target, true)), text);
    // Comparing equal configurations must describe no change, which also shows that every row is
    // found again by its key or its values.
    EXPECT_TRUE(
        describeChanges(compareConfiguration(readConfiguration(target, true), parseConfiguration(text))).isEmpty());
    // The target was empty, so each imported row is one addition with one record: the number of
    // records equals the number of rows in the snapshot.
    EXPECT_EQ(empty.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), QString::number(everyTable(configured).size()));
}

TEST_F(ConfigurationFile, LeavesStoredPasswordsOutUnlessAsked)
{
    const QString text = configurationText(readConfiguration(source, false));
    // Without passwords the whole table is left out, not just its values. An import of such a file
    // therefore leaves the target's passwords alone, as it does with any table the file does not
    // name.
    EXPECT_FALSE(text.contains(u"tsysDomainPasswords")) << text.toStdString();
    EXPECT_FALSE(text.contains(u"c2VjcmV0"));
    // With passwords asked for, the value stands in the file exactly as the database stores it.
    EXPECT_TRUE(configurationText(readConfiguration(source, true)).contains(u"row \"CORP\" \"scan\" \"c2VjcmV0\""));
    // Imported, the passwords are recorded only as having been set.
    applyConfiguration(target,
                       compareConfiguration(readConfiguration(target, true),
                                            parseConfiguration(configurationText(readConfiguration(source, true)))));
    // Every record of the import is searched, key and changes alike, because the password must not
    // slip in through either.
    EXPECT_FALSE(
        empty.rows(QStringLiteral("SELECT Rowkey, Changes FROM TsysChangeRecord")).join(u'\n').contains(u"c2VjcmV0"));
}

// Rows are found by their key, case and trailing blanks aside, where the table has one; else by
// every value. Tables the file leaves out stay as they are.
TEST_F(ConfigurationFile, ShowsWhatWouldChangeTableByTable)
{
    // The source holds PC1 and LAB"2": "pc1 " finds PC1 and changes its text, PC9 is new, and
    // LAB"2" is missing from the file and goes. BIOS goes from 7 to 14 while SOFTWARE stays at 1.
    // The admin ann is not found under bob, so that is one removal and one addition, not a change.
    const QString file =
        QStringLiteral("orvalis-configuration 1\n"
                       "table TsysDonotscan\ncolumns Computername\nrow \"pc1 \"\nrow \"PC9\"\n"
                       "table TsysWaittime\ncolumns CFGname Waitdays\nrow \"BIOS\" \"14\"\nrow \"SOFTWARE\" \"1\"\n"
                       "table tsysadmins\ncolumns Domain AdminName\nrow \"CORP\" \"bob\"\n");
    const auto changes = compareConfiguration(readConfiguration(source, false), parseConfiguration(file));
    EXPECT_EQ(describeChanges(changes), (QStringList{u"TsysDonotscan: 1 added, 1 changed, 1 removed"_qs,
                                                     u"TsysWaittime: 0 added, 1 changed, 0 removed"_qs,
                                                     u"tsysadmins: 1 added, 0 changed, 1 removed"_qs}));
    ASSERT_NO_THROW(applyConfiguration(source, changes));
    // The key itself is rewritten as the file has it, trailing blank and lower case included,
    // although the row was found without regard to them.
    EXPECT_EQ(configured.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan ORDER BY 1")),
              (QStringList{u"pc1 "_qs, u"PC9"_qs}));
    EXPECT_EQ(configured.rows(QStringLiteral("SELECT Domain, AdminName FROM tsysadmins")), QStringList{u"CORP|bob"_qs});
    // The file does not name tblsafeguids, so its one row survives; a table named with no rows
    // would instead lose its own.
    EXPECT_EQ(configured.scalar("SELECT COUNT(*) FROM tblsafeguids"), u"1");
    // Only BIOS has a record: the SOFTWARE row equals the stored one and is not written.
    EXPECT_EQ(configured.rows(QStringLiteral("SELECT Action, Tablename, Changes FROM TsysChangeRecord "
                                             "WHERE Tablename = 'TsysWaittime'")),
              QStringList{u"Changed|TsysWaittime|Waitdays: \"7\" → \"14\""_qs});
}

TEST_F(ConfigurationFile, ABadFileNamesItsLineAndChangesNothing)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "The configuration file is empty. Nothing was changed."},
        {"table TsysDonotscan\n", "Line 1 of the configuration file: the file does not start with"},
        {"orvalis-configuration 1\n\n# kept\ntable tblComputers\n",
         "Line 4 of the configuration file: \"tblComputers\" is not a configuration table"},
        {"orvalis-configuration 1\ntable TsysChangeRecord\n",
         "Line 2 of the configuration file: \"TsysChangeRecord\" is not"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\ntable tsysdonotscan\n",
         "Line 4 of the configuration file: table TsysDonotscan stands in the file twice"},
        {"orvalis-configuration 1\ntable tsysadmins\ncolumns ID Domain AdminName\n",
         "Line 3 of the configuration file: table tsysadmins has the columns Domain AdminName"},
        {"orvalis-configuration 1\ntable TsysDonotscan\nrow \"PC1\"\n",
         "Line 3 of the configuration file: a row must follow"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"PC1\"\nrow \"PC2\" \"x\"\n",
         "Line 5 of the configuration file: the row has 2 values; table TsysDonotscan has 1 columns"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"PC1\nrow \"PC2\"\n",
         "Line 4 of the configuration file: a text is not closed"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow PC1\n",
         "Line 4 of the configuration file: a value must be NULL or a text in double quotes (column 5)"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"a\\x\"\n",
         "Line 4 of the configuration file: \\x stands for nothing"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"a\"\"b\"\n",
         "Line 4 of the configuration file: values must be separated by a blank"},
        {"orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrows \"a\"\n",
         "Line 4 of the configuration file: a line starts with table, columns or row"},
        {"orvalis-configuration 1\ntable TsysDonotscan\n",
         "Table TsysDonotscan of the configuration file has no columns line"},
    };
    // Taken once before all the cases and compared once after them, so a single case that wrote
    // anything fails the test.
    const QStringList before = everyTable(configured);
    for (const auto& [text, message] : cases) {
        const QString file = QString::fromUtf8(text);
        // Reading, parsing, comparing and applying all run inside the call, so the refusal may
        // come from any of them as long as its words are right.
        const QString refusal = failureOf([&] {
            applyConfiguration(source, compareConfiguration(readConfiguration(source, true), parseConfiguration(file)));
        });
        EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(message))) << text << "\n" << refusal.toStdString();
    }
    EXPECT_EQ(everyTable(configured), before);
}

// A change the database refuses midway takes back every change before it, with their records.
TEST_F(ConfigurationFile, AnImportTheDatabaseRefusesMidwayChangesNothing)
{
    // The first table has changes that would succeed: PC7 added and LAB"2" removed. The second
    // keeps {A} and then adds a NULL guid, which the file format allows and the database refuses.
    const QString file = QStringLiteral("orvalis-configuration 1\n"
                                        "table TsysDonotscan\ncolumns Computername\nrow \"PC1\"\nrow \"PC7\"\n"
                                        "table tblsafeguids\ncolumns guid\nrow \"{A}\"\nrow NULL\n");
    const QStringList before = everyTable(configured);
    const QString refusal = failureOf([&] {
        applyConfiguration(source, compareConfiguration(readConfiguration(source, false), parseConfiguration(file)));
    });
    // Only that there is a message is checked, since its wording is the database's own.
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(everyTable(configured), before);
    // The records of the changes already made are written within the same transaction, so they
    // vanish together with them.
    EXPECT_EQ(configured.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), u"0");
}

} // namespace
} // namespace orv::console
