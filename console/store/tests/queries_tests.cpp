/*
 * Runs the data module's composed queries on small SQLite inventories and compares the rows they
 * give, written out as text. An inventory is filled first, the module's connection is then pointed
 * at it and opened, and opening a dataset through rowsOf() comes last, so rows added before that
 * call still count. The ComposedQueries tests share one set of rows through their fixture, while
 * SoftwareFound builds its own and runs once through each engine.
 */
#include "inventory.h"
#include "qt_printing.h"

#include "store/ddmain.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

// Opens the dataset and gives one line per row, its fields joined by "|" in the dataset's order.
// The expected lists depend on that order and on the row order, as nothing is sorted here.
QStringList rowsOf(Dataset& dataSet)
{
    dataSet.open();
    QStringList rows;
    for (int row = 0; row < dataSet.rowCount(); ++row) {
        QStringList values;
        for (int field = 0; field < dataSet.fieldCount(); ++field) {
            const QVariant value = dataSet.value(row, field);
            // A null QVariant turns into an empty string, so NULL is spelled out to keep it apart
            // from an empty text.
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

// The SQLite forms of the composed queries must give what SQL Server gives for the same rows.
class ComposedQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
    }

    // PC-A has a row in every table that describes a computer, pc-b has none besides its own, PC-C
    // has a NULL description and PC-D says it wasn't scanned. The lower case of pc-b shows whether
    // names sort without regard to case.
    testing::Inventory inventory{
        "INSERT INTO tblComputers (Computername, Domain, Lastseen) VALUES"
        " ('pc-b', 'ACME', '2024-05-01 10:00:00'), ('PC-A', 'ACME', '2024-05-02 11:30:00'),"
        " ('PC-C', 'LAB', NULL), ('PC-D', 'LAB', NULL);"
        "INSERT INTO tblOperatingsystem (Computername, Description, Caption) VALUES"
        " ('PC-A', 'Workstation', 'Windows 10 Pro'), ('PC-C', NULL, ''), ('PC-D', 'NOT SCANNED', NULL);"
        "INSERT INTO tblComputersystem (Computername, TotalPhysicalMemory) VALUES ('PC-A', 17179869184);"
        "INSERT INTO tblProcessor (Computername, DeviceID, MaxClockSpeed) VALUES"
        " ('PC-A', 'CPU0', 2400), ('PC-A', 'CPU1', 2900);"
        "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
        " ('PC-A', 'Editor', '1.0'), ('pc-b', 'Editor', '1.0'), ('PC-C', 'Editor', '2.0'),"
        " ('PC-A', '', '1.0'), ('pc-b', '', NULL), ('PC-A', NULL, '3.0');"};
    // Declared after the inventory because it is built from the inventory's folder, and so it is
    // also destroyed before it.
    Tdmmain module{inventory.folder()};
};

TEST_F(ComposedQueries, ComputerListShowsComputersNotScannedYet)
{
    // The fourth field is 1 for a computer not scanned yet: pc-b without an operating system row,
    // PC-C with a NULL description, PC-D with the words themselves. A missing description comes
    // out empty, while a missing caption stays NULL. The two processors of PC-A give their count
    // and the higher clock speed, 2900.
    EXPECT_EQ(rowsOf(*module.rstcomputers),
              (QStringList{"PC-A|Workstation|Windows 10 Pro|0|2 * 2900 Mhz|16384 KB|2024-05-02 11:30:00|ACME",
                           "pc-b||NULL|1|NULL|NULL|2024-05-01 10:00:00|ACME", "PC-C|||1|NULL|NULL|NULL|LAB",
                           "PC-D|NOT SCANNED|NULL|1|NULL|NULL|NULL|LAB"}));
}

TEST_F(ComposedQueries, SoftwareFoundLeavesOutEmptyNames)
{
    // Editor 1.0 is on PC-A and pc-b, hence 2. The three rows whose name is empty or NULL add
    // nothing.
    EXPECT_EQ(rowsOf(*module.rstGUI30software), (QStringList{"Editor|1.0|2", "Editor|2.0|1"}));
}

TEST_F(ComposedQueries, OperatingSystemsFoundLeaveOutEmptyAndMissingCaptions)
{
    EXPECT_EQ(rowsOf(*module.rstgui30OS), (QStringList{"Windows 10 Pro|1"}));
    EXPECT_EQ(module.rstgui30OS->fieldName(0), u"Operating System");
}

// As SQL Server's default collation compares texts: a name differing only in case or trailing
// blanks is the same name, and a name of blanks is empty.
TEST_F(ComposedQueries, TextsCompareWithoutRegardToCaseOrTrailingBlanks)
{
    inventory.execute("INSERT INTO tblComputers (Computername, Domain) VALUES ('PC-E', 'LAB'), ('PC-F', 'LAB');"
                      "INSERT INTO tblOperatingsystem (Computername, Description, Caption) VALUES"
                      " ('PC-E', 'not scanned  ', 'windows 10 pro '), ('PC-F', ' NOT SCANNED', '   ');"
                      "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
                      " ('PC-E', 'editor ', '1.0 '), ('PC-F', '   ', '1.0'), ('PC-E', 'Zip', '9');"
                      "INSERT INTO tblApprovedSoftware (Software) VALUES ('EDITOR  ');");
    // Any spelling in a group may stand for it, "Editor" as well as "editor ", so rows are
    // compared trimmed and case-folded.
    const auto folded = [](const QStringList& rows) {
        QStringList result;
        for (const auto& row : rows) {
            QStringList values = row.split(u'|');
            for (auto& value : values)
                value = value.trimmed().toCaseFolded();
            result << values.join(u'|');
        }
        result.sort(); // rows of equal totals come in either order
        return result;
    };
    // Not folded, since this list must show each text as stored, with its blanks.
    const QStringList computers = rowsOf(*module.rstcomputers);
    EXPECT_TRUE(computers.contains(u"PC-E|not scanned  |windows 10 pro |1|NULL|NULL|NULL|LAB"));
    EXPECT_TRUE(computers.contains(u"PC-F| NOT SCANNED|   |0|NULL|NULL|NULL|LAB")); // a leading blank counts
    // Editor 1.0 gains the "editor " of PC-E and so reaches 3, while the name of blanks on PC-F is
    // left out.
    EXPECT_EQ(folded(rowsOf(*module.rstGUI30software)), (QStringList{"editor|1.0|3", "editor|2.0|1", "zip|9|1"}));
    EXPECT_EQ(folded(rowsOf(*module.rstgui30OS)), (QStringList{"windows 10 pro|2"}));
    // The approved "EDITOR  " covers each spelling of Editor, which leaves Zip alone.
    EXPECT_EQ(folded(rowsOf(*module.rstnotapproved)), (QStringList{"zip|1"}));
}

// Software found is counted per exact name and version before names are folded: the totals must
// still take in every spelling of an item, keep a missing version apart from an empty one, and
// come as whole numbers through both ways of reading SQLite.
class SoftwareFound : public ::testing::TestWithParam<testing::Engine> {};

TEST_P(SoftwareFound, AddsUpEverySpellingOfAnItem)
{
    testing::Inventory inventory{
        "INSERT INTO tblComputers (Computername) VALUES ('PC-A'), ('PC-B');"
        "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
        " ('PC-A', 'Editor', '1.0'), ('PC-B', 'Editor', '1.0'), ('PC-A', 'EDITOR ', '1.0  '),"
        " ('PC-A', 'Viewer', NULL), ('PC-B', 'viewer', NULL), ('PC-B', 'VIEWER', ''), ('PC-A', ' ', '1'),"
        " ('PC-B', NULL, NULL);"};
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString(GetParam()));
    module.myconnection.open();
    QStringList rows;
    for (QString row : rowsOf(*module.rstGUI30software))
        rows << row.replace(u' ', QString()).toCaseFolded();
    // Two "Editor" and one "EDITOR " make 3, and the two viewers without a version stay apart from
    // the one whose version is empty. The totals differ, so the order is checked as well.
    EXPECT_EQ(rows, (QStringList{"editor|1.0|3", "viewer|null|2", "viewer||1"}));
    for (int row = 0; row < module.rstGUI30software->rowCount(); ++row) {
        // The text compared above would hide a wrong type, as a double of 3 also prints as "3".
        const int type = module.rstGUI30software->value(row, u"Total").typeId();
        EXPECT_TRUE(type == QMetaType::LongLong || type == QMetaType::Int) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SoftwareFound, ::testing::Values(testing::Engine::Embedded, testing::Engine::Odbc),
                         [](const auto& engine) { return testing::engineName(engine.param); });

} // namespace
} // namespace orv::console
