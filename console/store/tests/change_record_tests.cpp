// The record of the console's changes on the embedded engine: the table made where an older
// inventory lacks it, and what a record says.

#include "inventory.h"
#include "qt_printing.h"

#include "store/ddmain.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using testing::Inventory;

// Sorted by cid, the position of a column in its table, so comparing two readings compares the
// order of the columns too. The name notnull is quoted because SQLite also knows it as a keyword.
const QString kColumns =
    QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('TsysChangeRecord') ORDER BY cid");
// Sorted by RecordID, so that the expected records can be listed in the order of the writes that
// made them.
const QString kRecords =
    QStringLiteral("SELECT Action, Tablename, Rowkey, Changes FROM TsysChangeRecord ORDER BY RecordID");

class ChangeRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
    }

    // Declared before module, which is built on this inventory's folder: members are initialised
    // in the order of their declaration.
    Inventory inventory{"INSERT INTO TsysScanSchedule (Computername, Domain, ScaneveryXdays) VALUES ('PC1', 'CORP', 7);"
                        "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 'scan', 'b2xk');"
                        "INSERT INTO tblComputers (Computername) VALUES ('PC1');"};
    Tdmmain module{inventory.folder()};
};

TEST_F(ChangeRecordTest, AnInventoryWithoutTheTableGetsItAsTheSchemaMakesIt)
{
    // Read before the table is dropped, as the measure for the one the console makes in its place.
    const QStringList schemaColumns = inventory.rows(kColumns);
    ASSERT_EQ(schemaColumns.size(), 8);
    inventory.execute("DROP TABLE TsysChangeRecord;");
    // SetUp opened the connection while the table was still there, so it is opened again to meet
    // the inventory without it.
    module.myconnection.open();
    bool said = false;
    // Stays false only if the connection never reports that changes go unrecorded; the post below
    // must both write the row and leave its record.
    QObject::connect(&module.myconnection, &Connection::changesNotRecorded, [&] { said = true; });

    auto* schedule = module.rstschedule;
    schedule->open();
    schedule->edit(0);
    schedule->setValue(u"ScaneveryXdays", 3);
    ASSERT_NO_THROW(schedule->post());
    EXPECT_EQ(inventory.rows(kColumns), schemaColumns);
    EXPECT_EQ(inventory.rows(kRecords).size(), 1);
    EXPECT_FALSE(said);
}

// Each record as the database held the row: every value of a row added or deleted, the columns
// changed with their values before and after, NULL told from an empty text.
TEST_F(ChangeRecordTest, SaysEachRowsValuesBeforeAndAfterAndOfAPasswordOnlyThatItChanged)
{
    // One row is added, changed and deleted, which gives the first three records. The row number
    // from insert() serves for the later edit and removal.
    auto* schedule = module.rstschedule;
    schedule->open();
    const int added = schedule->insert();
    schedule->setValue(u"Computername", QStringLiteral("PC \"2\""));
    // Domain gets an empty text while ScaneveryXdays is never set. The first record therefore
    // shows Domain as "" and has no line for ScaneveryXdays, and the second shows it going from
    // NULL to "14".
    schedule->setValue(u"Domain", QString());
    ASSERT_NO_THROW(schedule->post());
    schedule->edit(added);
    schedule->setValue(u"Domain", QStringLiteral("CORP"));
    schedule->setValue(u"ScaneveryXdays", 14);
    ASSERT_NO_THROW(schedule->post());
    ASSERT_NO_THROW(schedule->remove(added));

    auto* passwords = module.rstdomainpasswords;
    passwords->open();
    passwords->edit(0);
    // Set before Username, yet the record names Username first: the lines follow the order of the
    // columns, not of the calls.
    passwords->setValue(u"Password", QStringLiteral("bmV3"));
    passwords->setValue(u"Username", QStringLiteral("scanner"));
    ASSERT_NO_THROW(passwords->post());
    ASSERT_NO_THROW(passwords->remove(0));

    module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
    EXPECT_EQ(module.delcommand.execute({QStringLiteral("PC1")}, change_text::computerDeleted(QStringLiteral("PC1"))),
              1);
    // A computer already gone is no change.
    EXPECT_EQ(module.delcommand.execute({QStringLiteral("PC9")}, change_text::computerDeleted(QStringLiteral("PC9"))),
              0);

    const QStringList records = inventory.rows(kRecords);
    const QStringList expected{
        u"Added|TsysScanSchedule|Computername = \"PC \"\"2\"\"\"|Computername: → \"PC \"\"2\"\"\"\nDomain: → \"\""_qs,
        u"Changed|TsysScanSchedule|Computername = \"PC \"\"2\"\"\"|Domain: \"\" → \"CORP\"\nScaneveryXdays: NULL → \"14\""_qs,
        u"Deleted|TsysScanSchedule|Computername = \"PC \"\"2\"\"\"|Computername: \"PC \"\"2\"\"\"\nDomain: \"CORP\"\n"
        u"ScaneveryXdays: \"14\""_qs,
        u"Changed|tsysDomainPasswords|Domain = \"CORP\"|Username: \"scan\" → \"scanner\"\nPassword: changed"_qs,
        u"Deleted|tsysDomainPasswords|Domain = \"CORP\"|Domain: \"CORP\"\nUsername: \"scanner\"\nPassword: removed"_qs,
        u"Computer deleted|tblComputers|Computername = \"PC1\"|"_qs,
    };
    // Six records for seven writes: the run for PC9 found no row and left none.
    EXPECT_EQ(records, expected);
    // Neither the password stored at first nor its replacement may appear, whichever action wrote
    // the record.
    for (const QString& record : records) {
        EXPECT_FALSE(record.contains(u"b2xk") || record.contains(u"bmV3")) << record.toStdString();
    }
}

} // namespace
} // namespace orv::console
