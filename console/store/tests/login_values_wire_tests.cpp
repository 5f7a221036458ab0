// What the logon's values become on SQL Server's side, through FreeTDS: every value arrives as
// typed or is refused before anything is sent, and none can add a keyword of its own.

#include "failure_of.h"
#include "qt_printing.h"

#include "odbc/odbc_support.h"
#include "store/connection.h"
#include "store/connection_string.h"
#include "testing/tds_request_log.h"
#include "testing/tds_test_server.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

using orv::testing::requestLogField;
using orv::testing::TdsServerOptions;
using orv::testing::TdsTestServer;
using testing::failureOf;

// The server's record of each login that reached it.
std::vector<std::string> logins(const TdsTestServer& server)
{
    std::vector<std::string> lines;
    for (const auto& line : server.requestLog()) {
        if (requestLogField(line, "kind") == "login")
            lines.push_back(line);
    }
    return lines;
}

// One row of the table. The texts are UTF-8 bytes: the server options take them as they are and
// the connection settings through QString::fromUtf8, so a row may hold characters beyond ASCII.
struct LogonValues {
    const char* login;
    const char* password;
    const char* database;
};

class LogonValuesOverTheWire : public ::testing::TestWithParam<LogonValues> {};

// A row doesn't say whether its values arrive or are refused, since that depends on how the
// installed FreeTDS reads braces. The test works it out from the driver's own reading and then
// checks that one outcome.
TEST_P(LogonValuesOverTheWire, ArriveAsTypedOrAreRefusedBeforeAnythingIsSent)
{
    // The checks below read the login, the database and the application name from the log, but not
    // the password. A password changed on its way can therefore show only in open() failing.
    TdsServerOptions options;
    options.login = GetParam().login;
    options.password = GetParam().password;
    const TdsTestServer server(options);
    const ConnectionSettings settings{QString::fromStdString(server.address()), QString::fromUtf8(GetParam().database),
                                      QString::fromUtf8(GetParam().login), false};
    Connection connection(QDir::tempPath());
    connection.setConnectionString(BuildConnectionString(settings, QString::fromUtf8(GetParam().password),
                                                         {QStringLiteral("Orvalis console"), false, false}));
    // An empty text means that open() went through, which the comparison with QString() below
    // relies on.
    const QString failure = failureOf([&] { connection.open(); });

    const auto reading = odbc::braceReadingOf("FreeTDS");
    // One value that can't be written for this reading is enough to have the whole logon refused.
    const bool givable = database::odbcValue(GetParam().login, reading)
                         && database::odbcValue(GetParam().password, reading)
                         && database::odbcValue(GetParam().database, reading);
    if (!givable) {
        EXPECT_TRUE(failure.contains(u"cannot be given to the ODBC driver FreeTDS")) << failure.toStdString();
        EXPECT_EQ(logins(server), std::vector<std::string>());
        return;
    }
    EXPECT_EQ(failure, QString()) << server.describeRequests();
    const auto records = logins(server);
    // It stops here on any other count, because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u) << server.describeRequests();
    EXPECT_EQ(requestLogField(records[0], "text"), GetParam().login);
    EXPECT_EQ(requestLogField(records[0], "database"), GetParam().database);
    // This name comes from the console and not from the row. A value such as "};APP=INJECTED;X={"
    // that got out of its braces would show up here.
    EXPECT_EQ(requestLogField(records[0], "app"), "Orvalis console");
}

// When braced, a value ending in a brace, such as "pw}", puts it right against the closing one,
// and " padded " must keep the blanks at both ends.
INSTANTIATE_TEST_SUITE_P(Table, LogonValuesOverTheWire,
                         ::testing::Values(LogonValues{"sa", "Pa}ss;w=rd", "Inv}entory"},
                                           LogonValues{"o}brien", "pw}", "{Orvalis}"},
                                           LogonValues{"sa", "x=1;{y}", " padded "},
                                           // Each would set APP, or log on elsewhere, if it ended its value early.
                                           LogonValues{"sa", "};APP=INJECTED;X={", "orvalis"},
                                           LogonValues{"sa", "pw", "x};APP=INJECTED;Database={y"},
                                           LogonValues{"sa", "}};Server=127.0.0.1,1;X={", "orvalis"}));

// Either known reading passes, so the test holds with older and newer releases of the driver.
TEST(FreeTdsBraceReading, IsLearntFromTheDriverItself)
{
    // Debian 12's FreeTDS (1.3) reads up to "};"; 1.4 and later double the closing brace.
    EXPECT_NE(odbc::braceReadingOf("FreeTDS"), database::BraceReading::Unknown);
    EXPECT_EQ(odbc::braceReadingOf("ODBC Driver 18 for SQL Server"), database::BraceReading::Doubled);
}

TEST(EncryptionAskedFor, IsNeverDroppedForAServerThatCannotEncrypt)
{
    const TdsTestServer server;
    Connection connection(QDir::tempPath());
    connection.setConnectionString(BuildConnectionString(
        {QString::fromStdString(server.address()), QStringLiteral("orvalis"), QStringLiteral("sa"), false},
        QString::fromStdString(TdsServerOptions().password), {{}, false, true}));
    EXPECT_FALSE(failureOf([&] { connection.open(); }).isEmpty());
    // No login at all passes too. One that was recorded must carry something other than "null" as
    // its error.
    for (const auto& line : logins(server))
        EXPECT_NE(requestLogField(line, "error"), "null") << "a login went unencrypted: " << line;
}

} // namespace
} // namespace orv::console
