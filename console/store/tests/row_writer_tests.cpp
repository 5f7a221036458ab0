// The row writer on the embedded engine: what it refuses before anything is sent, and that each
// statement reaches exactly the row meant.

#include "failure_of.h"
#include "inventory.h"
#include "qt_printing.h"

#include "store/connection.h"
#include "store/edit_buffer.h"
#include "store/row_writer.h"

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using testing::failureOf;
using testing::Inventory;

// Fixture for writing through a RowWriter to a fresh inventory: a test names its table with use(),
// takes a writer for it from writer(), and compares the stored rows before and after.
class RowWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.setConnectionString(m_inventory.connectionString());
        m_connection.open();
    }

    // The table's fields as the catalogue declares them, in its order.
    void use(QStringView table)
    {
        // The fields keep pointers to the column definitions inside m_table, so m_table is set
        // first and must not change while they are in use. A field's number is its column's place
        // in the catalogue: in tsysactions 0 is Description, 1 Action and 3 sortorder.
        m_table = catalogue::source(table);
        m_fields.clear();
        for (const ColumnDefinition& column : std::as_const(m_table.columns))
            m_fields.append({column.name, !column.readOnly, column.readOnly, TextStorage::Unicode,
                             QMetaType::UnknownType, &column});
    }

    // Built anew at each call, so it follows the latest use().
    RowWriter writer() { return RowWriter(m_connection, m_table, m_fields); }

    // The actions as the dataset reads them, in the order of their sort order.
    QList<Row> actions()
    {
        return m_connection.readTable(QStringLiteral("select * from tsysactions order by sortorder")).rows;
    }

    // Sort orders 1000 and 2000 make Remote desktop row 0 and Ping row 1 of actions(). The one
    // file takes VersionID 1.
    Inventory m_inventory{"INSERT INTO tsysactions (Description, Action, sortorder) VALUES"
                          " ('Remote desktop', 'mstsc /v:{computer}', 1000), ('Ping', 'ping {computer}', 2000);"
                          "INSERT INTO TsysFiles (Searchfile, Enabled) VALUES ('C:\\a.exe', 1);"};
    // Takes the inventory's folder, so it must stay declared after m_inventory.
    Connection m_connection{m_inventory.folder()};
    SourceDefinition m_table;
    QList<Field> m_fields;
};

TEST_F(RowWriterTest, RefusesWhatTheTableMustNotHoldAndSendsNothing)
{
    use(u"tsysactions");
    struct Case {
        int field;
        QVariant value;
        QString refusal;
    };
    // The first text is one character over the 300 allowed; 1e3 would be 1000 to a floating-point
    // parser but is not a whole number as typed.
    const Case cases[] = {
        {0, QString(301, u'x'),
         QStringLiteral("Field 'Description' holds at most 300 characters; the text given has 301.")},
        {3, QStringLiteral("1e3"), QStringLiteral("Field 'sortorder' holds whole numbers from")},
        // Another row's key, as the database compares it: without regard to case or trailing blanks.
        {1, QStringLiteral("PING {COMPUTER}  "), QStringLiteral("Another row of the list already holds")},
    };
    const QList<Row> before = actions();
    for (const Case& refused : cases) {
        EditBuffer row(before[0]);
        row.setValue(refused.field, refused.value);
        EXPECT_TRUE(failureOf([&] { writer().check(row, before, 0); }).startsWith(refused.refusal))
            << refused.value.toString().toStdString();
    }
    use(u"tsysActiveScanDomains");
    // A new row with field 1 filled and Domainname left null; the list it is checked against is
    // empty, so no duplicate can be the cause.
    EditBuffer domain(int(m_fields.size()), {{1, QStringLiteral("ACME")}});
    domain.setValue(1, QStringLiteral("ACME"));
    EXPECT_EQ(failureOf([&] { writer().check(domain, {}, 0); }),
              QStringLiteral("Field 'Domainname' must have a value"));
}

TEST_F(RowWriterTest, AKeyLeftAsReadIsNotCheckedSoThatCopiesCanBeRepaired)
{
    use(u"tsysactions");
    QList<Row> copies = actions();
    // The copy exists in this list alone, not in the database. The buffer changes Description and
    // leaves the shared Action as read, so check() lets it pass; failureOf gives an empty text
    // when nothing is thrown.
    copies[1][1] = copies[0][1];
    EditBuffer row(copies[1]);
    row.setValue(0, QStringLiteral("Another description"));
    EXPECT_EQ(failureOf([&] { writer().check(row, copies, 1); }), QString());
}

TEST_F(RowWriterTest, AnInsertSetsTheIdentityTheDatabaseAssigned)
{
    use(u"TsysFiles");
    EditBuffer row(int(m_fields.size()), {{2, true}});
    row.setValue(1, QStringLiteral("C:\\b.exe"));
    ASSERT_TRUE(writer().insert(row));
    // The inventory's own file has VersionID 1, so the new row gets 2, and insert() puts it into
    // field 0 of the buffer.
    EXPECT_EQ(row.value(0).toInt(), 2);
    EXPECT_EQ(m_inventory.rows(QStringLiteral("select * from TsysFiles where VersionID = 2")),
              QStringList{QStringLiteral("2|C:\\b.exe|1")});
}

TEST_F(RowWriterTest, AnUpdateWritesTheChangedFieldsToTheRowAsReadOnly)
{
    use(u"tsysactions");
    const QList<Row> before = actions();
    EditBuffer row(before[1]);
    row.setValue(0, QStringLiteral("Ping the computer"));
    row.setValue(3, before[1][3]); // set, but to what it was
    writer().update(row);
    QList<Row> expected = before;
    expected[1][0] = QStringLiteral("Ping the computer");
    EXPECT_EQ(actions(), expected);

    // Read before another program changed the row: not found, nothing overwritten.
    m_connection.executeBatch(QStringLiteral("update tsysactions set Description = 'Theirs' where sortorder = 2000"),
                              0);
    // Its Description is still Ping as first read, while the table now has Theirs, so no row
    // matches the values read.
    EditBuffer stale(before[1]);
    stale.setValue(0, QStringLiteral("Mine"));
    EXPECT_TRUE(failureOf([&] { writer().update(stale); }).startsWith(QStringLiteral("The row could not be found")));
    EXPECT_EQ(actions()[1][0], QStringLiteral("Theirs"));
}

TEST_F(RowWriterTest, RowsAlikeInEveryValueAreNeitherChangedNorDeleted)
{
    use(u"tsysactions");
    m_connection.executeBatch(
        QStringLiteral("insert into tsysactions select * from tsysactions where sortorder = 2000"), 0);
    // Rows 1 and 2 are now equal in every column, so no condition could single out one of them.
    const QList<Row> before = actions();
    EditBuffer row(before[1]);
    row.setValue(0, QStringLiteral("Changed"));
    const QString refusal = QStringLiteral("Nothing was changed: the table holds 2 rows alike in every value");
    EXPECT_TRUE(failureOf([&] { writer().update(row); }).startsWith(refusal));
    EXPECT_TRUE(failureOf([&] { writer().remove(before[1]); }).startsWith(refusal));
    EXPECT_EQ(actions(), before);

    // Row 0 has no copy, so it can be deleted, and both Ping rows stay.
    writer().remove(before[0]);
    EXPECT_EQ(actions(), before.mid(1));
}

TEST(EditBuffer, ANewRowHoldsItsDefaultsAsNoChange)
{
    EditBuffer row(3, {{2, true}});
    EXPECT_TRUE(row.isNew());
    EXPECT_FALSE(row.isChanged());
    EXPECT_EQ(row.values(), (Row{QVariant(), QVariant(), true}));
    // Setting the default again marks the row as changed, though field 2 itself still counts as
    // unchanged.
    row.setValue(2, true);
    EXPECT_TRUE(row.isChanged());
    EXPECT_FALSE(row.isChanged(2)); // still its default
    row.setValue(0, QStringLiteral("typed"));
    EXPECT_TRUE(row.isChanged(0));
}

} // namespace
} // namespace orv::console
