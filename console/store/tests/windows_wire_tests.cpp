// The Windows console as it meets SQL Server: under Wine, Windows' ODBC hands the console's calls
// to the host's driver manager and FreeTDS, which reach a TDS test server that the test command
// starts on the host (cmake/tds-test-server.sh) with console/store/tests/data/over_the_wire.sql.

#include "failure_of.h"
#include "qt_printing.h"

#include "store/connection_string.h"
#include "store/ddmain.h"
#include "store/failure.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

using testing::failureOf;

// The test server the test command started; empty when there is none.
QString serverAddress()
{
    QFile portFile(qEnvironmentVariable("ORV_TDS_PORT_FILE"));
    if (!portFile.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("127.0.0.1,") + QString::fromLatin1(portFile.readAll().trimmed());
}

void logOn(Tdmmain& module, const QString& server)
{
    module.myconnection.setConnectionString(BuildConnectionString(
        {server, QStringLiteral("orvalis"), QStringLiteral("sa"), false}, QStringLiteral("Orvalis-Test-1")));
    ASSERT_NO_THROW(module.myconnection.open());
}

TEST(WindowsOverTheWire, LogsOnEditsInsertsWithItsIdentityAndShowsARefusal)
{
    const QString server = serverAddress();
    if (server.isEmpty())
        GTEST_SKIP() << "no TDS test server: ORV_TDS_PORT_FILE names no file";
    Tdmmain module(QDir::tempPath());
    logOn(module, server);
    EXPECT_EQ(module.myconnection.dialect(), Dialect::SqlServer);
    EXPECT_EQ(module.myconnection.codePage(), 1252u);

    auto* waits = module.rstwaittime;
    waits->open();
    ASSERT_EQ(waits->rowCount(), 2);
    waits->edit(0);
    waits->setValue(u"Waitdays", 3);
    EXPECT_NO_THROW(waits->post());
    waits->refresh();
    EXPECT_EQ(waits->value(0, u"Waitdays").toInt(), 3);

    auto* files = module.rstfiles;
    files->open();
    const int row = files->insert();
    files->setValue(u"Searchfile", QStringLiteral("new.exe"));
    EXPECT_NO_THROW(files->post());
    const QVariant identity = files->value(row, u"VersionID");
    EXPECT_FALSE(identity.isNull());
    files->edit(row);
    files->setValue(u"Searchfile", QStringLiteral("renamed.exe"));
    EXPECT_NO_THROW(files->post());
    files->refresh();
    ASSERT_EQ(files->rowCount(), 1);
    EXPECT_EQ(files->value(0, u"VersionID"), identity);
    EXPECT_EQ(files->value(0, u"Searchfile"), QStringLiteral("renamed.exe"));

    // A key that another program added since the list was read is refused by the server itself.
    auto* guids = module.rstapprovedguids;
    guids->open();
    module.myconnection.executeBatch(QStringLiteral("INSERT INTO tblsafeguids (guid) VALUES ('{B}')"), 30);
    guids->insert();
    guids->setValue(u"guid", QStringLiteral("{b}"));
    const QString message = failureOf([&] { guids->post(); });
    EXPECT_TRUE(message.contains(u"Violation of PRIMARY KEY constraint")) << message.toStdString();
    EXPECT_TRUE(message.contains(u"The statement has been terminated.")) << message.toStdString();
    EXPECT_EQ(guids->state(), Dataset::State::Insert);
}

// The server's rules leave every change of tsysadmins unanswered, the cancel that follows it too:
// the write gives up on the connection a moment after its limit, not at twice it.
TEST(WindowsOverTheWire, AWriteTheServerNeverAnswersEndsAtItsLimit)
{
    const QString server = serverAddress();
    if (server.isEmpty())
        GTEST_SKIP() << "no TDS test server: ORV_TDS_PORT_FILE names no file";
    Tdmmain module(QDir::tempPath());
    logOn(module, server);
    module.myconnection.setCommandTimeout(3);
    auto* admins = module.rstadmins;
    admins->open();
    ASSERT_EQ(admins->rowCount(), 1);
    admins->edit(0);
    admins->setValue(u"AdminName", QStringLiteral("bob"));
    QElapsedTimer timer;
    timer.start();
    const QString message = failureOf([&] { admins->post(); });
    EXPECT_TRUE(message.contains(u"the connection is given up")) << message.toStdString();
    EXPECT_GE(timer.elapsed(), 3000);
    EXPECT_LT(timer.elapsed(), 5900);
    EXPECT_EQ(admins->state(), Dataset::State::Edit);
    EXPECT_EQ(admins->value(0, u"AdminName"), QStringLiteral("bob"));
}

// The server restarts (a rule of its own, sent from another connection) while the console sits
// open: its next read and its next edit work on a new connection, which it says once each.
TEST(WindowsOverTheWire, AfterTheServerRestartsAReadAndAnEditWorkOnANewConnection)
{
    const QString server = serverAddress();
    if (server.isEmpty())
        GTEST_SKIP() << "no TDS test server: ORV_TDS_PORT_FILE names no file";
    Tdmmain module(QDir::tempPath());
    logOn(module, server);
    int reestablished = 0;
    QObject::connect(&module.myconnection, &Connection::reestablished, [&] { ++reestablished; });
    auto* waits = module.rstwaittime;
    waits->open();
    const auto restart = [&] {
        Tdmmain other(QDir::tempPath());
        logOn(other, server);
        failureOf([&] { other.myconnection.executeBatch(QStringLiteral("SELECT 'restart'"), 5); });
        QThread::msleep(2000);
    };

    restart();
    EXPECT_EQ(failureOf([&] { waits->refresh(); }), QString());
    EXPECT_EQ(reestablished, 1);
    restart();
    waits->edit(0);
    waits->setValue(u"Waitdays", 5);
    EXPECT_EQ(failureOf([&] { waits->post(); }), QString());
    EXPECT_EQ(reestablished, 2);
    waits->refresh();
    EXPECT_EQ(waits->value(0, u"Waitdays").toInt(), 5);
}

} // namespace
} // namespace orv::console
