// The console as it meets SQL Server: its protocol, through FreeTDS, to the TDS test server. What
// the grids do over the wire is tested with the other engines (the SqlServer engine of the input
// and random tests); here are the logon, the exact statements, the time limits, texts the code
// page lacks, and protocol versions.

#include "failure_of.h"
#include "inventory.h"
#include "qt_printing.h"

#include "odbc/odbc_link.h"
#include "odbc/odbc_support.h"
#include "store/catalogue.h"
#include "store/configuration_file.h"
#include "store/connection_string.h"
#include "store/ddmain.h"
#include "store/failure.h"
#include "store/odbc_engine.h"
#include "store/worker_thread.h"
#include "testing/tds_request_log.h"
#include "testing/tds_test_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

using orv::testing::TdsServerOptions;
using orv::testing::TdsTestServer;
using testing::Engine;
using testing::failureOf;
using testing::Inventory;

// The password the test server accepts for sa; the logon test with another one must be refused.
constexpr char kPassword[] = "Orvalis-Test-1";

// A text as a JSON string, quotes included, for the server's rules.
std::string jsonString(const QString& text)
{
    // QJsonDocument holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the brackets are cut off again: PC1 gives ["PC1"], 7 characters, of which the
    // middle 5 are kept. Backslashes come out doubled, so a regular expression survives the
    // server's JSON parsing.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2).toStdString();
}

QString connectionStringFor(const TdsTestServer& server, const char* password = kPassword)
{
    // Uses the console's own builder, so the tests log on with a string of the form the console
    // itself makes.
    return BuildConnectionString(
        {QString::fromStdString(server.address()), QStringLiteral("orvalis"), QStringLiteral("sa"), false},
        QString::fromLatin1(password));
}

// Every statement that reaches the server is one the console wrote: anything unanswered is ours.
std::vector<std::string> ourUnexpectedStatements(const TdsTestServer& server)
{
    return server.unexpectedStatements();
}

// Fixture for one inventory on the TDS test server, with the console's data module logged on to
// it. Tests act through the module's datasets and commands, look at the results through the
// inventory, and read the server's request log to see what was really sent.
class OverTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The inventory gives the connection string for its SQL Server engine; the datasets and
        // commands of the module then work over this one connection.
        module.myconnection.setConnectionString(inventory.connectionString(Engine::SqlServer));
        module.myconnection.open();
    }

    TdsTestServer& server() const { return *inventory.server(); }

    // Rows the tests count on: two wait times, BIOS 7 and SOFTWARE 1, one approved guid, two
    // computers, and two actions whose commands differ in case alone, which the server takes as
    // the same key.
    Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"
                        "INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES ('BIOS', 7), ('SOFTWARE', 1);"
                        "INSERT INTO tblsafeguids (guid) VALUES ('{A}');"
                        "INSERT INTO tblComputers (Computername) VALUES ('PC1'), ('PC2');"
                        "INSERT INTO tsysactions (Description, Action, sortorder) VALUES"
                        " ('Ping', 'ping %c', 1), ('Ping', 'PING %C', 2);"};
    // Declared after the inventory because it needs its folder; it is also destroyed first, so its
    // connection goes before the inventory does.
    Tdmmain module{inventory.folder()};
};

TEST_F(OverTheWire, LogsOnAsSqlServerAndReadsEveryListWithItsOwnStatementAndNoCursor)
{
    EXPECT_EQ(module.myconnection.dialect(), Dialect::SqlServer);
    // The code page is what the server answers to the query sent at logon; the test of texts it
    // lacks depends on its being 1252.
    EXPECT_EQ(module.myconnection.codePage(), 1252u);
    for (auto* dataSet : module.datasets()) {
        SCOPED_TRACE(dataSet->objectName().toStdString());
        ASSERT_NO_THROW(dataSet->open());
        // The expected text is built again from the dataset's own source, so a column added to the
        // catalogue needs no change here. It must appear in the log word for word.
        const QString text = StatementBuilder::of(Dialect::SqlServer).select(dataSet->source());
        EXPECT_NE(server().describeRequests().find(text.toStdString()), std::string::npos) << text.toStdString();
    }
    // A request the server had no answer for would be listed here, with the whole log printed to
    // find it.
    EXPECT_EQ(ourUnexpectedStatements(server()), std::vector<std::string>()) << server().describeRequests();
}

// The logon sends the login and the one query the console asks, nothing of a driver's own.
TEST_F(OverTheWire, TheLogonSendsOnlyTheConsolesOwnQuery)
{
    // A second connection, since the module's own logged on in SetUp, before the test could mark
    // its place in the log.
    Connection other(inventory.folder());
    other.setConnectionString(connectionStringFor(server()));
    // The log keeps growing through the test, so entries from this position on belong to the logon
    // below.
    const std::size_t before = server().requestLog().size();
    other.open();
    std::vector<std::string> requests;
    const auto log = server().requestLog();
    // Each request is reduced to its kind and text, as in "batch: SELECT ...", so that one
    // comparison covers both.
    for (std::size_t i = before; i < log.size(); ++i)
        requests.push_back(orv::testing::requestLogField(log[i], "kind") + ": "
                           + orv::testing::requestLogField(log[i], "text"));
    ASSERT_EQ(requests.size(), 2u) << server().describeRequests();
    // Just the kind is compared for the login; its text is left open.
    EXPECT_EQ(requests[0].substr(0, 6), "login:");
    // Asks for the code page of the database's collation. The text is compared whole, so changing
    // the console's query means changing it here too.
    EXPECT_EQ(requests[1], "batch: SELECT CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS "
                           "nvarchar(128)), 'CodePage') AS int)");
}

TEST_F(OverTheWire, AWrongPasswordIsRefusedInTheServersWords)
{
    Connection other(inventory.folder());
    other.setConnectionString(connectionStringFor(server(), "wrong"));
    // Looks for the server's sentence inside the message, so whatever the driver puts around it
    // does not matter.
    EXPECT_TRUE(failureOf([&] { other.open(); }).contains(u"Login failed for user 'sa'"));
}

TEST_F(OverTheWire, ANewRowsIdentityIsReadBackAndFindsTheRowForItsNextChange)
{
    auto* files = module.rstfiles;
    files->open();
    // insert() returns the new row's position in the list, which stays usable after post() for
    // reading the identity and for editing the row again.
    const int row = files->insert();
    files->setValue(u"Searchfile", QStringLiteral("new.exe"));
    files->post();
    const QString identity = files->value(row, u"VersionID").toString();
    // The inventory reads the identity by file name, independently of the dataset, so a value
    // merely made up by the console would not match.
    EXPECT_EQ(identity, inventory.scalar("SELECT VersionID FROM TsysFiles WHERE Searchfile = 'new.exe'"));

    files->edit(row);
    files->setValue(u"Searchfile", QStringLiteral("renamed.exe"));
    files->post();
    // One row, with the identity it had before: the second post changed the stored row and did not
    // add another. The fixture puts no files in this table.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT VersionID, Searchfile FROM TsysFiles")),
              QStringList{identity + QStringLiteral("|renamed.exe")});
}

TEST_F(OverTheWire, ARefusedWriteShowsEveryRecordOnOneLineAndKeepsTheRowAsTyped)
{
    auto* guids = module.rstapprovedguids;
    // The list is read while the table holds {A} alone. The {B} added next is unknown to the
    // console's own check for duplicates, so {b} gets as far as the server and the refusal is the
    // server's.
    guids->open();
    inventory.execute("INSERT INTO tblsafeguids (guid) VALUES ('{B}');"); // by another program, since read
    const int row = guids->insert();
    guids->setValue(u"guid", QStringLiteral("{b}")); // the server's keys ignore case
    // The server sends two records for this one failure, the violation and the notice that the
    // statement ended. Both must be in the message, joined without a line break.
    const QString message = failureOf([&] { guids->post(); });
    EXPECT_TRUE(message.contains(u"Violation of PRIMARY KEY constraint")) << message.toStdString();
    EXPECT_TRUE(message.contains(u"The statement has been terminated.")) << message.toStdString();
    EXPECT_FALSE(message.contains(u'\n'));
    // Still in the Insert state with the typed text, so the user can correct the guid and post
    // again, or cancel.
    EXPECT_EQ(guids->state(), Dataset::State::Insert);
    EXPECT_EQ(guids->value(row, u"guid"), QStringLiteral("{b}"));
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT guid FROM tblsafeguids ORDER BY 1")),
              (QStringList{QStringLiteral("{A}"), QStringLiteral("{B}")}));
}

// A write the server refuses leaves no record, and a record the server refuses takes its change
// back with it.
TEST_F(OverTheWire, AChangeLastsOnlyWithItsRecord)
{
    auto* guids = module.rstapprovedguids;
    guids->open();
    // Added after the list was read, so that it is the server that refuses {b} and not the
    // console's own check.
    inventory.execute("INSERT INTO tblsafeguids (guid) VALUES ('{B}');");
    guids->insert();
    guids->setValue(u"guid", QStringLiteral("{b}"));
    EXPECT_TRUE(failureOf([&] { guids->post(); }).contains(u"PRIMARY KEY"));
    // Leaves the failed insert, so that the dataset is free for the edit of row 0 further down.
    guids->cancel();
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), u"0");

    // From here on the server refuses every insert into the record table. The pattern's
    // backslashes are doubled for JSON, so the server sees \[ and \], plain brackets. The rule has
    // no "times", so it holds for the rest of the test.
    server().expect(
        R"([{"match": "^INSERT INTO \\[TsysChangeRecord\\]", "errors": [{"number": 229, "class": 14,)"
        R"( "state": 5, "message": "The INSERT permission was denied on the object 'TsysChangeRecord'."}]}])");
    // The update from {A} to {C} is accepted; it is the record after it that fails. The change
    // must then be rolled back, which is why {A} is expected below.
    guids->edit(0);
    guids->setValue(u"guid", QStringLiteral("{C}"));
    EXPECT_TRUE(failureOf([&] { guids->post(); }).contains(u"INSERT permission was denied"));
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT guid FROM tblsafeguids ORDER BY 1")),
              (QStringList{QStringLiteral("{A}"), QStringLiteral("{B}")}));
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), u"0");
}

// A configuration file's rows, and their records, reach the server in one transaction.
TEST_F(OverTheWire, AConfigurationImportIsOneTransactionWithItsRecords)
{
    // Marks the log before the import, so that the logon and the fixture's own requests stay out
    // of the steps.
    const std::size_t start = server().requestLog().size();
    // Against the fixture's rows this gives three changes: BIOS goes from 7 to 9, an update; {A}
    // is not in the file, a deletion; {B} is new, an insert. SOFTWARE is 1 on both sides and must
    // cause no statement.
    const Configuration file = parseConfiguration(
        QStringLiteral("orvalis-configuration 1\ntable TsysWaittime\ncolumns CFGname Waitdays\nrow \"BIOS\" \"9\"\n"
                       "row \"SOFTWARE\" \"1\"\ntable tblsafeguids\ncolumns guid\nrow \"{B}\"\n"));
    // The current configuration is read, compared with the file, and the differences applied, all
    // on the module's connection.
    ASSERT_NO_THROW(applyConfiguration(module.myconnection,
                                       compareConfiguration(readConfiguration(module.myconnection, false), file)))
        << server().describeRequests();
    std::vector<std::string> steps;
    const auto log = server().requestLog();
    for (std::size_t i = start; i < log.size(); ++i) {
        const std::string text = orv::testing::requestLogField(log[i], "text");
        // Reduces the log to its order of events. Transaction requests keep their text, and other
        // writes are cut to their first word. Record inserts are picked out before the general
        // test for INSERT, which would otherwise count them as rows of the configuration. Reads
        // are left out.
        if (orv::testing::requestLogField(log[i], "kind") == "transaction")
            steps.push_back(text);
        else if (text.rfind("INSERT INTO [TsysChangeRecord]", 0) == 0)
            steps.push_back("record");
        else if (text.rfind("UPDATE", 0) == 0 || text.rfind("INSERT", 0) == 0 || text.rfind("DELETE", 0) == 0)
            steps.push_back(text.substr(0, text.find(' ')));
    }
    // A single begin stands before all three writes, with each record directly after its own
    // write, and the commit comes after the last record.
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "UPDATE", "record", "DELETE", "record", "INSERT", "record",
                                               "commit, begin", "rollback"}))
        << server().describeRequests();
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT guid FROM tblsafeguids")), QStringList{u"{B}"_qs});
    // One record for each of the three changes; the unchanged SOFTWARE row has none.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), u"3");
}

// An inventory without the table, on a login that may not create it: the changes are made
// unrecorded, and that is said once.
TEST_F(OverTheWire, ChangesGoOnUnrecordedWhereTheTableCannotBeCreatedSaidOnce)
{
    // The first rule makes the console's probe for the record table fail as if the table were not
    // there, the second refuses its creation. The table does exist in the test database, which is
    // why the count at the end can still be read.
    server().expect(
        R"([{"text": "SELECT RecordID FROM TsysChangeRecord WHERE RecordID = 0", "errors": [{"number": 208, "class": 16,)"
        R"( "state": 1, "message": "Invalid object name 'TsysChangeRecord'."}]},)"
        R"( {"match": "^CREATE TABLE dbo.TsysChangeRecord", "errors": [{"number": 262, "class": 14, "state": 1,)"
        R"( "message": "CREATE TABLE permission denied in database 'orvalis'."}]}])");
    // Collects each message the connection signals, so that the number of times it was said can be
    // checked.
    QStringList said;
    QObject::connect(&module.myconnection, &Connection::changesNotRecorded,
                     [&](const QString& message) { said << message; });
    auto* waitTimes = module.rstwaittime;
    waitTimes->open();
    // Two posts on the same connection: the first meets the missing table and says so, the second
    // must go through in silence.
    for (const char* days : {"3", "4"}) {
        waitTimes->edit(0);
        waitTimes->setValue(u"Waitdays", QString::fromLatin1(days));
        ASSERT_NO_THROW(waitTimes->post());
    }
    module.myconnection.open(); // as after a logon again
    waitTimes->edit(0);
    waitTimes->setValue(u"Waitdays", QStringLiteral("5"));
    ASSERT_NO_THROW(waitTimes->post());
    EXPECT_EQ(inventory.scalar("SELECT Waitdays FROM TsysWaittime WHERE CFGname = 'BIOS'"), u"5");
    // Three changes and one reopening of the connection, yet a single message.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(u"Changes are not being recorded")) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(u"CREATE TABLE permission denied")) << said.first().toStdString();
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysChangeRecord"), u"0");
}

// The server finds both commands equal, ignoring case: the change reaching both is undone, and
// made again on the row found by every value it was read with.
TEST_F(OverTheWire, AChangeToRowsSharingTheirKeyFindsItsRowByEveryValue)
{
    auto* actions = module.rstactions;
    actions->open();
    // Finds the row with sort order 1 wherever the list has put it, so the test does not depend on
    // the order of two rows with equal keys.
    const int first = actions->value(0, u"sortorder").toInt() == 1 ? 0 : 1;
    actions->edit(first);
    actions->setValue(u"Description", QStringLiteral("Changed"));
    EXPECT_EQ(failureOf([&] { actions->post(); }), QString());
    // Just the row with sort order 1 has the new description; the other, whose command is the same
    // to the server, keeps Ping.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Description FROM tsysactions ORDER BY sortorder")),
              (QStringList{QStringLiteral("Changed"), QStringLiteral("Ping")}));
    // The statements of the second attempt, with all the values in the condition, must also be
    // ones the server can answer.
    EXPECT_TRUE(ourUnexpectedStatements(server()).empty());
}

TEST_F(OverTheWire, MoneyFlagsAndDatesAreShownAndWrittenExactly)
{
    auto* licences = module.rstlicense;
    licences->open();
    // The same digits go into a text column and a money column, so the text can serve as the
    // expected value. The second price is the largest a money column holds: its 19 digits are more
    // than a double can carry, so a detour through floating point would change it.
    for (const char* price : {"12.3456", "922337203685477.5807"}) {
        licences->insert();
        licences->setValue(u"softwareName", QString::fromLatin1(price));
        licences->setValue(u"Priceperlicense", QString::fromLatin1(price));
        licences->post();
    }
    // Reads the rows from the server again, so the comparison is with what was stored and not with
    // what was typed.
    licences->refresh();
    for (int row = 0; row < licences->rowCount(); ++row)
        EXPECT_EQ(licences->value(row, u"Priceperlicense").toString(),
                  licences->value(row, u"softwareName").toString());

    auto* files = module.rstfiles;
    files->open();
    files->insert();
    files->setValue(u"Searchfile", QStringLiteral("a.exe"));
    // Set to false on purpose: the stored 0 shows that the flag is written as given and neither
    // left out nor turned into a null.
    files->setValue(u"Enabled", false);
    files->post();
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Enabled FROM TsysFiles")), QStringList{QStringLiteral("0")});

    // Gives the computer list a prepared answer with a single row. The rule must match the
    // statement exactly, so its text comes from the same builder the dataset uses, made into a
    // JSON string.
    server().expect(
        R"json([{"text": )json"
        + jsonString(StatementBuilder::of(Dialect::SqlServer).select(catalogue::source(catalogue::kComputerList)))
        + R"json(, "columns": [{"name": "Computername", "type": "varchar(300)"}, )json"
          R"json({"name": "Lastseen", "type": "datetime"}], "rows": [["PC1", "2026-12-01 08:30:15.123"]]}])json");
    module.rstcomputers->open();
    // The milliseconds must arrive too. SQL Server's datetime counts in steps of 1/300 second, and
    // .123 is one of the values it can show: 37 steps are 123.33 milliseconds.
    EXPECT_EQ(module.rstcomputers->value(0, u"Lastseen").toDateTime(),
              QDateTime(QDate(2026, 12, 1), QTime(8, 30, 15, 123)));
}

TEST_F(OverTheWire, TextTheCodePageLacksIsRefusedInASingleByteColumnAndKeptInAWideOne)
{
    // Six Cyrillic letters, none of them in code page 1252.
    const QString cyrillic = QStringLiteral("\u0421\u0435\u0440\u0432\u0435\u0440");
    auto* actions = module.rstactions;
    actions->open();
    actions->edit(0);
    actions->setValue(u"Description", cyrillic);
    const QString message = failureOf([&] { actions->post(); });
    // The message names the first character that does not fit, both as itself and by its code
    // point, and gives the reason.
    EXPECT_EQ(message, QStringLiteral("Field 'Description' cannot hold the character \"\u0421\" (U+0421): the "
                                      "database keeps its text in code page 1252."));
    // The refusal leaves the edit open with the typed text; cancel() ends it, so that the refresh
    // at the end starts from a list at rest.
    EXPECT_EQ(actions->state(), Dataset::State::Edit);
    actions->cancel();

    // Mixes Cyrillic, an emoji that takes two UTF-16 units, and an accented letter, to show that a
    // wide column keeps them all.
    const QString wide = cyrillic + QStringLiteral(" \U0001F600 caf\u00e9");
    auto* approved = module.Rstapprovedsoftware;
    approved->open();
    approved->insert();
    approved->setValue(u"Software", wide);
    approved->post();
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Software FROM tblApprovedSoftware")), QStringList{wide});
    // The connection is as good as before.
    EXPECT_NO_THROW(actions->refresh());
}

// One list as its sheet writes it: a new row with these texts, then a change of the first column,
// then its deletion; lists of fixed rows only change their first row.
struct SheetWrite {
    // The object name of the dataset in the module. It is looked up by this text, and the case of
    // its letters counts.
    const char* dataset;
    std::vector<std::pair<const char*, const char*>> values; // the changed column first
    bool fixedRows = false;
};

// Adds a list as the parameter to the wire fixture, with helpers to look at the stored column and
// at the transactions sent.
class EveryEditableList : public OverTheWire, public ::testing::WithParamInterface<SheetWrite> {
protected:
    QStringList stored(const Dataset& dataSet, const char* column) const
    {
        // Reads the table through the inventory and not through the dataset, so it shows what is
        // stored. The brackets keep names that are SQL words from being misread.
        return inventory.rows(
            QStringLiteral("SELECT [%1] FROM [%2]").arg(QLatin1String(column), dataSet.source().name));
    }

    // The transaction requests since the log had count lines, in order.
    std::string transactionsSince(std::size_t count) const
    {
        // Joins the texts with semicolons, so one post gives "begin; commit, begin; rollback" and
        // a missing or extra request shows in the comparison.
        std::string requests;
        const auto log = server().requestLog();
        for (std::size_t i = count; i < log.size(); ++i) {
            if (orv::testing::requestLogField(log[i], "kind") == "transaction")
                requests += (requests.empty() ? "" : "; ") + orv::testing::requestLogField(log[i], "text");
        }
        return requests;
    }
};

TEST_P(EveryEditableList, InsertsChangesAndDeletesEachInItsTransaction)
{
    const SheetWrite& sheet = GetParam();
    auto* dataSet = module.findChild<Dataset*>(QString::fromLatin1(sheet.dataset));
    // A misspelt or renamed dataset gives null here, which ends the test before it is used.
    ASSERT_TRUE(dataSet);
    dataSet->open();
    const char* column = sheet.values.front().first;
    const QString inserted = QString::fromLatin1(sheet.values.front().second);
    // Lists of fixed rows are edited at their first row; for the others this becomes the position
    // of the inserted row.
    int row = 0;
    if (!sheet.fixedRows) {
        row = dataSet->insert();
        for (const auto& [name, value] : sheet.values)
            dataSet->setValue(QString::fromLatin1(name), QString::fromLatin1(value));
        ASSERT_NO_THROW(dataSet->post()) << server().describeRequests();
        EXPECT_TRUE(stored(*dataSet, column).contains(inserted));
        // Columns the catalogue marks as read-only are filled by the database, so after post() the
        // dataset must have fetched their values. Fields without a column definition in the source
        // are passed over.
        for (int field = 0; field < dataSet->fieldCount(); ++field) {
            const auto* definition = dataSet->source().column(dataSet->fieldName(field));
            if (definition && definition->readOnly) {
                EXPECT_FALSE(dataSet->value(row, field).isNull()) << "identity " << definition->name.toStdString();
            }
        }
    }

    // Taken after the insert, so that the transactions counted below belong to the edit alone.
    const std::size_t before = server().requestLog().size();
    dataSet->edit(row);
    // 6 is valid in a text column as well as in a number column, and it differs from the first
    // value of every case, so the edit is a real change in each list.
    dataSet->setValue(QString::fromLatin1(column), QStringLiteral("6"));
    ASSERT_NO_THROW(dataSet->post()) << server().describeRequests();
    EXPECT_TRUE(stored(*dataSet, column).contains(u"6"));
    // FreeTDS commits with a request that also begins the next transaction, which going back to
    // autocommit then rolls back: nothing was in it.
    EXPECT_EQ(transactionsSince(before), "begin; commit, begin; rollback") << server().describeRequests();
    // A list of fixed rows has nothing to delete, so its test ends here.
    if (sheet.fixedRows)
        return;

    // Counted after the edit: the deletion must take away exactly one row, and that row is the one
    // holding 6.
    const std::size_t count = stored(*dataSet, column).size();
    const std::size_t beforeDelete = server().requestLog().size();
    ASSERT_NO_THROW(dataSet->remove(row)) << server().describeRequests();
    EXPECT_EQ(stored(*dataSet, column).size(), count - 1);
    EXPECT_FALSE(stored(*dataSet, column).contains(u"6"));
    EXPECT_EQ(transactionsSince(beforeDelete), "begin; commit, begin; rollback");
}

// Each write's record reaches the server after its statement and before its commit, in the same
// transaction; the record holds the values before and after, and never a stored password.
TEST_P(EveryEditableList, RecordsEachWriteInsideItsTransaction)
{
    const SheetWrite& sheet = GetParam();
    auto* dataSet = module.findChild<Dataset*>(QString::fromLatin1(sheet.dataset));
    ASSERT_TRUE(dataSet);
    dataSet->open();
    const QString table = dataSet->source().name;
    // Turns the log from the given position into steps. The record insert is tested first, since
    // its text could name the table as well and would then pass for the write itself. A SELECT on
    // the table, such as reading a row back, is no step.
    const auto recordedSince = [&](std::size_t count) {
        std::vector<std::string> steps;
        const auto log = server().requestLog();
        for (std::size_t i = count; i < log.size(); ++i) {
            const std::string text = orv::testing::requestLogField(log[i], "text");
            if (orv::testing::requestLogField(log[i], "kind") == "transaction")
                steps.push_back(text);
            else if (text.rfind("INSERT INTO [TsysChangeRecord]", 0) == 0)
                steps.push_back("record");
            else if (text.find(table.toStdString()) != std::string::npos && text.rfind("SELECT", 0) != 0)
                steps.push_back("write");
        }
        return steps;
    };
    // What each insert, edit and deletion must look like: the write, then its record, both between
    // begin and commit.
    const std::vector<std::string> inTransaction{"begin", "write", "record", "commit, begin", "rollback"};
    const char* column = sheet.values.front().first;
    int row = 0;
    // The value the edit replaces, needed for the record's text. Fixed rows are asked for theirs;
    // for a new row it is the value inserted below.
    QString before = sheet.fixedRows ? dataSet->value(row, QString::fromLatin1(column)).toString() : QString();
    if (!sheet.fixedRows) {
        const std::size_t start = server().requestLog().size();
        row = dataSet->insert();
        for (const auto& [name, value] : sheet.values)
            dataSet->setValue(QString::fromLatin1(name), QString::fromLatin1(value));
        ASSERT_NO_THROW(dataSet->post()) << server().describeRequests();
        EXPECT_EQ(recordedSince(start), inTransaction) << server().describeRequests();
        before = QString::fromLatin1(sheet.values.front().second);
    }
    // A new mark before the edit, so the insert's steps are not counted twice.
    const std::size_t start = server().requestLog().size();
    dataSet->edit(row);
    dataSet->setValue(QString::fromLatin1(column), QStringLiteral("6"));
    ASSERT_NO_THROW(dataSet->post()) << server().describeRequests();
    EXPECT_EQ(recordedSince(start), inTransaction) << server().describeRequests();
    if (!sheet.fixedRows) {
        const std::size_t beforeDelete = server().requestLog().size();
        ASSERT_NO_THROW(dataSet->remove(row));
        EXPECT_EQ(recordedSince(beforeDelete), inTransaction) << server().describeRequests();
    }

    const QStringList records =
        inventory.rows(QStringLiteral("SELECT Action, Tablename, Changes FROM TsysChangeRecord ORDER BY RecordID"));
    // The actions expected in the order of the records: a fixed list has just its change, the
    // others their whole life from insert to deletion.
    const QStringList actions =
        sheet.fixedRows ? QStringList{u"Changed"_qs} : QStringList{u"Added"_qs, u"Changed"_qs, u"Deleted"_qs};
    // Ends the test when the number differs, since the loop below uses the same position in both
    // lists.
    ASSERT_EQ(records.size(), actions.size()) << records.join(u'\n').toStdString();
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_TRUE(records[i].startsWith(actions[i] + u'|' + table + u'|')) << records[i].toStdString();
    const QString changed = records[actions.indexOf(u"Changed"_qs)];
    // The record shows the column with its old and new value, as in guid: "{B}" → "6". For a
    // password it says just that it changed.
    const QString shown = QString::fromLatin1(column) == u"Password" ? QStringLiteral("%1: changed")
                                                                     : QStringLiteral("%1: \"%2\" → \"6\"");
    EXPECT_TRUE(changed.contains(shown.arg(QString::fromLatin1(column), before))) << changed.toStdString();
    // Looks through all the records, the insert's and the deletion's too, for the password that
    // the rstdomainpasswords case stores.
    EXPECT_FALSE(records.join(u'\n').contains(u"c3RvcmVk")) << "a stored password in the record";
}

// One entry for each list, with the column that is changed to 6 at the front. New rows use keys
// the fixture does not hold, such as {B} beside its {A}, so that the inserts are not refused as
// duplicates. A new editable list is covered by adding its entry here.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryEditableList,
    ::testing::Values(SheetWrite{"rstwaittime", {{"Waitdays", "3"}}, true},
                      SheetWrite{"rstconfig", {{"Listenport", "9525"}}, true},
                      SheetWrite{"rstactions", {{"sortorder", "5"}, {"Action", "notepad %c"}}},
                      SheetWrite{"rstfiles", {{"Searchfile", "a.exe"}}},
                      SheetWrite{"rstregistry", {{"Regvalue", "v"}, {"Rootkey", "HKLM"}}},
                      SheetWrite{"rstadmins", {{"AdminName", "ann"}, {"Domain", "CORP"}}},
                      SheetWrite{"rstschedule", {{"ScaneveryXdays", "2"}, {"Computername", "PC9"}}},
                      SheetWrite{"rstoslicenses", {{"Nrlicenses", "4"}, {"OS", "Windows 11 Pro"}}},
                      SheetWrite{"rstlicense", {{"Nrlicenses", "4"}, {"softwareName", "Editor"}}},
                      SheetWrite{"rstallreports", {{"Reporttitle", "Disks"}, {"Reportquery", "q_disk"}}},
                      SheetWrite{"rstdigitaldashboard", {{"Priority", "2"}, {"HomepageQuery", "q_disk"}}},
                      SheetWrite{"rstsoftwarereports", {{"Priority", "2"}, {"HomepageQuery", "q_sw"}}},
                      SheetWrite{"rsthardwarereports", {{"Priority", "2"}, {"HomepageQuery", "q_hw"}}},
                      SheetWrite{"rstserverreports", {{"Priority", "2"}, {"HomepageQuery", "q_srv"}}},
                      SheetWrite{"rstgeneralreports", {{"Priority", "2"}, {"HomepageQuery", "q_gen"}}},
                      SheetWrite{"rstapprovedguids", {{"guid", "{B}"}}},
                      SheetWrite{"rstserials", {{"Regkey", "HKLM\\x"}, {"Product", "Office"}}},
                      SheetWrite{"rstdomainpasswords",
                                 {{"Username", "ACME\\scanner"}, {"Domain", "ACME"}, {"Password", "c3RvcmVk"}}},
                      SheetWrite{"rstactivescanOU", {{"OU", "OU=Sales"}}},
                      SheetWrite{"rstactivescandomains", {{"Netbiosname", "CORP"}, {"Domainname", "corp.example"}}},
                      SheetWrite{"rstguiassetlinks", {{"Assetlink", "https://example.com"}, {"Vendor", "Acme"}}},
                      SheetWrite{"Rstapprovedsoftware", {{"Software", "Editor"}}},
                      SheetWrite{"rstdonotscan", {{"Computername", "PC9"}}}),
    [](const auto& param) { return std::string(param.param.dataset); });

struct SilentCase {
    const char* name;
    const char* statement; // a regular expression for the one statement that gets no answer
    // The action that sends the statement; it runs after the rule is set and is expected to fail.
    std::function<void(Tdmmain& module)> act;
};

class SilentServer : public OverTheWire, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(SilentServer, EndsAtTheTimeLimitWithTheDriversMessageAndTheConnectionStaysUsable)
{
    // Both limits are set, as some cases read and others write.
    module.myconnection.setCommandTimeout(2);
    module.myconnection.setReadTimeout(2);
    // Opened before the rule is set: the write needs a row to edit, and the same list is read
    // again at the end.
    module.rstwaittime->open();
    // The pattern goes through jsonString so that its backslashes stay valid in JSON. The rule
    // holds for one request; after that the server answers as usual.
    server().expect(std::string(R"([{"match": )") + jsonString(QString::fromLatin1(GetParam().statement))
                    + R"(, "silent": true, "times": 1}])");
    QElapsedTimer timer;
    timer.start();
    const QString message = failureOf([&] { GetParam().act(module); });
    EXPECT_TRUE(message.contains(u"timeout", Qt::CaseInsensitive)) << message.toStdString();
    // Well above the limit of 2 seconds, to leave room on a slow machine, but enough to show that
    // the wait ends.
    EXPECT_LT(timer.elapsed(), 15000);
    // The server did answer the cancel, so the connection can go on, and both wait times of the
    // fixture are read.
    ASSERT_NO_THROW(module.rstwaittime->refresh());
    EXPECT_EQ(module.rstwaittime->rowCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, SilentServer,
                         ::testing::Values(SilentCase{"Write", "^UPDATE \\[TsysWaittime\\]",
                                                      [](Tdmmain& module) {
                                                          module.rstwaittime->edit(0);
                                                          module.rstwaittime->setValue(u"Waitdays", 3);
                                                          module.rstwaittime->post();
                                                      }},
                                           SilentCase{"Read", "FROM \\[tblsafeguids\\]",
                                                      [](Tdmmain& module) { module.rstapprovedguids->open(); }},
                                           SilentCase{"ComputerDeletion", "delete from tblComputers",
                                                      [](Tdmmain& module) {
                                                          module.delcommand.setCommandText(
                                                              QString::fromUtf16(catalogue::kDeleteComputer));
                                                          // Commands have a time limit of their own to set,
                                                          // beside those of the connection.
                                                          module.delcommand.setCommandTimeout(2);
                                                          module.delcommand.execute({QStringLiteral("PC1")});
                                                      }},
                                           SilentCase{"ScriptBatch", "Listenport = 1",
                                                      [](Tdmmain& module) {
                                                          // The text contains "Listenport = 1", which the
                                                          // pattern of this case looks for.
                                                          module.sqlscript.setCommandText(
                                                              QStringLiteral("UPDATE TsysConfig SET Listenport = 1"));
                                                          module.sqlscript.setCommandTimeout(2);
                                                          module.sqlscript.executeBatch();
                                                      }}),
                         [](const auto& param) { return std::string(param.param.name); });

// A server that answers neither the statement nor the cancel the driver sends at the limit (which
// FreeTDS would wait the limit again for), or a transaction request, which FreeTDS would wait for
// without end: the connection is given up a moment after the limit, and the next action opens
// another.
struct UnansweredCase {
    const char* name;
    // A whole rule as JSON, not just a pattern, since the cases differ in how the server fails to
    // answer: deaf ignores the cancel as well, silent leaves the request itself unanswered.
    const char* rule;
    // Also gets the inventory, so that a case can alter the database behind the module's back.
    std::function<void(Tdmmain& module, Inventory& inventory)> act;
};

class UnansweredServer : public OverTheWire, public ::testing::WithParamInterface<UnansweredCase> {};

// One edit sends a begin, the update, its record and a commit, so the same action serves for the
// cases that leave any one of these requests unanswered.
void changeAWaitTime(Tdmmain& module, Inventory&)
{
    module.rstwaittime->edit(0);
    module.rstwaittime->setValue(u"Waitdays", 3);
    module.rstwaittime->post();
}

TEST_P(UnansweredServer, GivesUpOnTheConnectionAtTheLimitNotAtTwiceIt)
{
    // The commands in the table below set the same 4 seconds by hand; the measured times hold only
    // while the two agree.
    constexpr int kLimit = 4;
    module.myconnection.setCommandTimeout(kLimit);
    module.myconnection.setReadTimeout(kLimit);
    // Read before the rule is set, so the edits have a row to start from.
    module.rstwaittime->open();
    server().expect(std::string("[") + GetParam().rule + "]");
    QElapsedTimer timer;
    timer.start();
    const QString message = failureOf([&] { GetParam().act(module, inventory); });
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(message.contains(u"the connection is given up")) << message.toStdString();
    // The lower bound shows that the limit was granted in full. The upper one adds the time
    // allowed for an answer to the cancel and one second to spare.
    EXPECT_GE(elapsed, kLimit * 1000);
    EXPECT_LT(elapsed, (kLimit + OdbcEngine::kCancelAnswerSeconds + 1) * 1000);
    // The given-up connection, still open, may hold its transaction's locks: a query of no table.
    int reestablished = 0;
    // Connected after the failure, so it counts just the reconnection made for the next request.
    QObject::connect(&module.myconnection, &Connection::reestablished, [&] { ++reestablished; });
    EXPECT_EQ(module.myconnection.readValue(QStringLiteral("SELECT 1"), kLimit).toInt(), 1);
    EXPECT_EQ(reestablished, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnansweredServer,
    ::testing::Values(
        UnansweredCase{"Read", R"({"match": "FROM \\[tblsafeguids\\]", "deaf": true})",
                       [](Tdmmain& module, Inventory&) { module.rstapprovedguids->open(); }},
        UnansweredCase{"Write", R"({"match": "^UPDATE \\[TsysWaittime\\]", "deaf": true})", changeAWaitTime},
        UnansweredCase{"ComputerDeletion", R"({"match": "delete from tblComputers", "deaf": true})",
                       [](Tdmmain& module, Inventory&) {
                           module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
                           // Has to equal kLimit, against which the time is measured.
                           module.delcommand.setCommandTimeout(4);
                           module.delcommand.execute({QStringLiteral("PC1")});
                       }},
        UnansweredCase{"ScriptBatch", R"({"match": "Listenport = 1", "deaf": true})",
                       [](Tdmmain& module, Inventory&) {
                           module.sqlscript.setCommandText(QStringLiteral("UPDATE TsysConfig SET Listenport = 1"));
                           module.sqlscript.setCommandTimeout(4);
                           module.sqlscript.executeBatch();
                       }},
        UnansweredCase{"Begin", R"({"text": "begin", "silent": true})", changeAWaitTime},
        UnansweredCase{"Commit", R"({"text": "commit, begin", "silent": true})", changeAWaitTime},
        // The row is gone, so the change is rolled back.
        UnansweredCase{"Rollback", R"({"match": "^rollback", "silent": true})",
                       [](Tdmmain& module, Inventory& inventory) {
                           // Emptied after the list was read, so the update finds no row to
                           // change.
                           inventory.execute("DELETE FROM TsysWaittime");
                           changeAWaitTime(module, inventory);
                       }}),
    [](const auto& param) { return std::string(param.param.name); });

// The window keeps handling its events while it waits (its repaints among them), with the busy
// pointer shown, and a quick answer shows no busy pointer at all.
TEST_F(OverTheWire, TheWindowHandlesItsEventsAndShowsTheBusyPointerWhileItWaits)
{
    QStringList shown;
    // Called with true when the busy pointer is to appear and with false when it goes, so a wait
    // that is shown leaves "busy" and then "done".
    WorkerThread::setWaitShown([&](bool waiting) { shown << QString::fromUtf16(waiting ? u"busy" : u"done"); });
    module.rstwaittime->open();
    // An answered read is too quick for the pointer, so nothing has been noted yet.
    EXPECT_EQ(shown, QStringList());

    // Two seconds of silence: long enough for the pointer to appear and for the timer below to
    // fire in the middle.
    module.myconnection.setReadTimeout(2);
    server().expect(R"([{"match": "FROM \\[tblsafeguids\\]", "silent": true, "times": 1}])");
    bool handled = false;
    // Fires half a second in, and can do so only if events are handled while open() is still
    // waiting, as the test runs no event loop itself.
    QTimer::singleShot(500, [&] { handled = true; });
    EXPECT_FALSE(failureOf([&] { module.rstapprovedguids->open(); }).isEmpty());
    // The function refers to this test's local list and would outlive it, since it is set for the
    // class and not for one connection.
    WorkerThread::setWaitShown({});
    EXPECT_TRUE(handled);
    EXPECT_EQ(shown, (QStringList{"busy", "done"}));
}

// SQL Server restarting (for patches, a failover) while the console sits open: every connection
// ends, the server is back a second later, and the console only finds out at its next request.
class ServerRestart : public OverTheWire {
protected:
    void SetUp() override
    {
        // Comes first because the rule and the signal need the server and the open connection it
        // prepares.
        OverTheWire::SetUp();
        QObject::connect(&module.myconnection, &Connection::reestablished, [this] { ++reestablished; });
        // Any connection that sends this text makes the server go away for one second.
        server().expect(R"([{"text": "SELECT 'restart'", "restart": 1}])");
    }

    // Restarts the server from a connection of another program, and waits until it is back.
    void restart()
    {
        orv::odbc::Link other;
        // A true result stands for an error here. ASSERT_FALSE leaves just this function, so a
        // test goes on after a failed connection.
        ASSERT_FALSE(other.connect(QString::fromStdString(server().odbcConnectionString()).toStdU16String(), 5));
        orv::odbc::executeBatch(other.handle(), u"SELECT 'restart'", 5);
        // Half a second more than the server is away, so the next action finds it back.
        QThread::msleep(1500);
    }

    int reestablished = 0;
};

TEST_F(ServerRestart, AReadAnEditAScriptAndADeletionWorkAfterwardsOnANewConnection)
{
    // The list is read before the first restart, so the refresh and the edit start from rows that
    // came over a connection since lost.
    module.rstwaittime->open();
    // Each action gets a restart of its own, because the first one to run opens a new connection
    // and would spare the others the loss.
    const std::vector<std::pair<const char*, std::function<void()>>> actions{
        {"refresh", [&] { module.rstwaittime->refresh(); }},
        {"edit",
         [&] {
             module.rstwaittime->edit(0);
             module.rstwaittime->setValue(u"Waitdays", 3);
             module.rstwaittime->post();
         }},
        {"script",
         [&] {
             module.sqlscript.setCommandText(QStringLiteral("UPDATE TsysConfig SET Listenport = 9600"));
             module.sqlscript.executeBatch();
         }},
        {"deletion",
         [&] {
             module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
             // One row deleted: the statement ran on the new connection and its count came back
             // from there.
             EXPECT_EQ(module.delcommand.execute({QStringLiteral("PC1")}), 1);
         }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        restart();
        // Set back after the restart, so that exactly one reconnection must come from the action
        // itself.
        reestablished = 0;
        // No error reaches the caller, although the connection the action began with was already
        // gone.
        EXPECT_EQ(failureOf(action), QString()) << server().describeRequests();
        EXPECT_EQ(reestablished, 1);
    }
    // All the actions took effect in the database, and the deletion took PC1 alone.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Waitdays FROM TsysWaittime WHERE CFGname = 'BIOS'")),
              QStringList{"3"});
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Listenport FROM TsysConfig")), QStringList{"9600"});
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers")), QStringList{"PC2"});
}

// A server that is still restarting refuses the new connection: the action fails saying so, and
// the next one, once the server is back, opens it.
TEST_F(ServerRestart, AnActionWhileTheServerIsStillAwayFailsAndTheNextOneOpensTheConnection)
{
    // Three seconds away in place of the one set in SetUp; the test relies on the later rule being
    // used.
    server().expect(R"([{"text": "SELECT 'restart'", "restart": 3}])");
    orv::odbc::Link other;
    ASSERT_FALSE(other.connect(QString::fromStdString(server().odbcConnectionString()).toStdU16String(), 5));
    orv::odbc::executeBatch(other.handle(), u"SELECT 'restart'", 5);
    // Asked at once, without the wait that restart() has, so the server is still away when the
    // console tries to connect again.
    const QString message = failureOf([&] { module.myconnection.readValue(QStringLiteral("SELECT 1"), 5); });
    EXPECT_TRUE(message.startsWith(u"The connection to the server was lost and could not be made again"))
        << message.toStdString();
    // The connection still counts as open although the link is lost, so the user need not log on
    // again: the next request makes the new link.
    EXPECT_TRUE(module.myconnection.isOpen());
    EXPECT_EQ(reestablished, 0);
    // Half a second more than the server's three.
    QThread::msleep(3500);
    module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
    EXPECT_EQ(failureOf([&] { EXPECT_EQ(module.delcommand.execute({QStringLiteral("PC1")}), 1); }), QString());
    EXPECT_EQ(reestablished, 1);
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers")), QStringList{"PC2"});
}

// The connection cut once the request reached the server: a deletion, a script's batch and a
// row's commit are reported as of unknown outcome, never as not done; the typed row stays, and
// the next action works on a new connection.
TEST_F(OverTheWire, ACutAfterTheStatementReachedTheServerLeavesItsOutcomeUnknown)
{
    // Three cuts, one for each way of writing. Each rule works once, so a later request with the
    // same text would be answered.
    server().expect(R"([{"match": "^delete from tblComputers", "drop": true, "times": 1},)"
                    R"( {"text": "UPDATE TsysConfig SET Listenport = 9600", "drop": true, "times": 1},)"
                    R"( {"text": "commit, begin", "drop": true, "times": 1}])");
    // failureOf gives just the message, so the outcome is taken from the exception itself. When
    // nothing is thrown the test is marked as failed, and NotDone is returned to have a value that
    // the comparisons with Unknown also refuse.
    const auto outcomeOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Failure& failure) {
            EXPECT_TRUE(failure.message().contains(u"whether it was carried out is not known"))
                << failure.message().toStdString();
            return failure.outcome();
        }
        ADD_FAILURE() << "no failure";
        return Failure::Outcome::NotDone;
    };
    module.delcommand.setCommandText(QString::fromUtf16(catalogue::kDeleteComputer));
    EXPECT_EQ(outcomeOf([&] { module.delcommand.execute({QStringLiteral("PC1")}); }), Failure::Outcome::Unknown);
    module.sqlscript.setCommandText(QStringLiteral("UPDATE TsysConfig SET Listenport = 9600"));
    EXPECT_EQ(outcomeOf([&] { module.sqlscript.executeBatch(); }), Failure::Outcome::Unknown);
    auto* waits = module.rstwaittime;
    // The connection was cut by the script just before, so this also shows that a list can be
    // opened after an unknown outcome.
    waits->open();
    waits->edit(0);
    waits->setValue(u"Waitdays", 3);
    const QString message = failureOf([&] { waits->post(); });
    EXPECT_TRUE(message.contains(u"whether it was carried out is not known")) << message.toStdString();
    // The server dropped the commit, so the transaction went with the connection.
    EXPECT_TRUE(message.endsWith(u"The database now holds the row as it was read, without the change."))
        << message.toStdString();
    // The row stays in edit with the typed 3, so the user can post it again once the message has
    // been read.
    EXPECT_EQ(waits->state(), Dataset::State::Edit);
    EXPECT_EQ(waits->value(0, u"Waitdays"), 3);
    waits->cancel();
    EXPECT_NO_THROW(waits->refresh());
}

// A new row's insert cut as its transaction was committed, once the commit reached the server: the
// row stays as typed, and the message says whether the database holds it, found by the values it
// was given beside the rows already listed.
TEST_F(OverTheWire, ANewRowWhoseInsertWasCutIsLookedForAgain)
{
    // The order matters: the second case leaves its new.exe in the table, where the first one
    // would find it.
    const struct {
        const char* name;
        bool addedMeanwhile; // by another program, as the lost statement might have
        const char* held;
    } cases[] = {
        {"absent", false, "The database does not hold the new row: move off it again to add it."},
        {"present", true,
         "The database now holds the new row: press Escape, then Refresh (F5) to see it as stored, since adding it "
         "again would make a second one."},
    };
    auto* files = module.rstfiles;
    files->open();
    for (const auto& [name, addedMeanwhile, held] : cases) {
        SCOPED_TRACE(name);
        // Set anew for each case, since it is used up by one commit.
        server().expect(R"([{"text": "commit, begin", "drop": true, "times": 1}])");
        // Stored after the list was opened, so it is not among the rows the dataset knows and is
        // taken for the one that was being added.
        if (addedMeanwhile)
            inventory.execute("INSERT INTO TsysFiles (Searchfile, Enabled) VALUES ('new.exe', 1);");
        const int row = files->insert();
        files->setValue(u"Searchfile", QStringLiteral("new.exe"));
        const QString message = failureOf([&] { files->post(); });
        EXPECT_TRUE(message.contains(u"whether it was carried out is not known")) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(held))) << message.toStdString();
        EXPECT_EQ(files->state(), Dataset::State::Insert);
        EXPECT_EQ(files->value(row, u"Searchfile"), "new.exe");
        files->cancel();
    }
    // The single row is the one the other program added; neither of the cut inserts lasted.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Searchfile FROM TsysFiles")), QStringList{"new.exe"});
}

TEST_F(OverTheWire, ATransactionAScriptLeavesOpenIsSeenAndEnded)
{
    Connection& connection = module.myconnection;
    EXPECT_FALSE(connection.inTransaction());
    // The rollback goes first: it brings PC1 back, so the second pass has a row to delete and
    // commit.
    for (const bool commit : {false, true}) {
        // Begun twice because SQL Server counts nested transactions: one COMMIT would lower the
        // count from 2 to 1 and leave the transaction open, while a ROLLBACK ends all levels.
        // endTransaction must get to the end in both cases.
        connection.executeBatch(QStringLiteral("BEGIN TRANSACTION"), 60);
        connection.executeBatch(QStringLiteral("BEGIN TRANSACTION"), 60);
        connection.executeBatch(QStringLiteral("DELETE FROM tblComputers WHERE Computername = 'PC1'"), 60);
        EXPECT_TRUE(connection.inTransaction());
        connection.endTransaction(commit);
        EXPECT_FALSE(connection.inTransaction());
        // After the rollback both computers are there; after the commit PC1 is gone.
        EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers ORDER BY 1")),
                  commit ? QStringList{"PC2"} : (QStringList{"PC1", "PC2"}));
    }
}

TEST_F(OverTheWire, TheActiveScanningSwitchAndAStoredCredentialAreWritten)
{
    Command update(module.myconnection);
    update.setCommandText(QString::fromUtf16(catalogue::kActiveScanningOn));
    // One row changed, so the switch is a row the schema already provides.
    EXPECT_EQ(update.execute(), 1);
    // A second command reads the switch back with the console's own query, so the two catalogue
    // statements are tested together.
    Command read(module.myconnection);
    read.setCommandText(QString::fromUtf16(catalogue::kActiveScanningRead));
    EXPECT_TRUE(read.selectValue().toBool());

    auto* passwords = module.rstdomainpasswords;
    passwords->open();
    passwords->insert();
    passwords->setValue(u"Domain", QStringLiteral("ACME"));
    passwords->setValue(u"Username", QStringLiteral("ACME\\scanner"));
    passwords->setValue(u"Password", QStringLiteral("c3DwjpOnHNIrlRD="));
    passwords->post();
    // The password text reaches the table exactly as the dataset was given it.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Domain, Username, Password FROM tsysDomainPasswords")),
              QStringList{QStringLiteral("ACME|ACME\\scanner|c3DwjpOnHNIrlRD=")});
}

// Older servers answer with their own protocol version, which the named version must not prevent.
class ServerGeneration : public ::testing::TestWithParam<const char*> {};

TEST_P(ServerGeneration, LogsOnAndWritesWithTheProtocolItSpeaks)
{
    // Starts a server of its own in place of the fixture's, as the protocol version has to be set
    // before it runs.
    TdsServerOptions options;
    options.tdsVersion = GetParam();
    // The tables the module works with come from this file, as no inventory fills this server.
    options.schemaFile = ORV_SQLSERVER_SCHEMA;
    // Declared before the module, so that the module and its connection are destroyed while the
    // server still runs.
    TdsTestServer server(options);
    Tdmmain module(QDir::tempPath());
    module.myconnection.setConnectionString(connectionStringFor(server));
    ASSERT_NO_THROW(module.myconnection.open()) << server.describeRequests();
    auto* files = module.rstfiles;
    files->open();
    const int row = files->insert();
    files->setValue(u"Searchfile", QStringLiteral("a.exe"));
    ASSERT_NO_THROW(files->post()) << server.describeRequests();
    // The identity comes back under this protocol too, and the edit that follows needs it to find
    // its row.
    EXPECT_FALSE(files->value(row, u"VersionID").isNull());
    files->edit(row);
    files->setValue(u"Searchfile", QStringLiteral("b.exe"));
    EXPECT_NO_THROW(files->post()) << server.describeRequests();
}

// The test's name takes the digits on either side of the dot, so 7.1 becomes Tds71; a dot is not
// allowed in it.
INSTANTIATE_TEST_SUITE_P(Table, ServerGeneration, ::testing::Values("7.1", "7.2", "7.4"),
                         [](const auto& param) { return std::string("Tds") + (param.param[0]) + param.param[2]; });

TEST(SilentListener, TheLoginGivesUpAtItsTimeOut)
{
    TdsServerOptions options;
    // The server takes the connection but does not answer the login.
    options.silent = true;
    const TdsTestServer server(options);
    Connection connection(QDir::tempPath());
    // Written out here and not taken from connectionStringFor, to give the login a limit of 3
    // seconds. The password does not matter, since no answer comes.
    connection.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;Initial Catalog=orvalis;Data Source=%1;"
                                                  "Connect Timeout=3;Persist Security Info=True;Password=x;User ID=sa;")
                                       .arg(QString::fromStdString(server.address())));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(failureOf([&] { connection.open(); }).isEmpty());
    // Far more than the 3 seconds, so a slow machine passes, while a login that waits without end
    // would not.
    EXPECT_LT(timer.elapsed(), 20000);
}

} // namespace
} // namespace orv::console
