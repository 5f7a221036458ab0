// The Windows console as it meets SQL Server: under Wine, Windows' ODBC hands the console's calls
// to the host's driver manager and FreeTDS, which reach a TDS test server that the test command
// starts on the host (cmake/tds-test-server.sh) with console/store/tests/data/over_the_wire.sql.

#include "failure_of.h"
#include "qt_printing.h"

#include "store/connection_string.h"
#include "store/ddmain.h"
#include "store/failure.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

using testing::failureOf;

TEST(WindowsOverTheWire, LogsOnEditsInsertsWithItsIdentityAndShowsARefusal)
{
    QFile portFile(qEnvironmentVariable("ORV_TDS_PORT_FILE"));
    if (!portFile.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no TDS test server: ORV_TDS_PORT_FILE names no file";
    const QString server = QStringLiteral("127.0.0.1,") + QString::fromLatin1(portFile.readAll().trimmed());

    Tdmmain module(QDir::tempPath());
    module.myconnection.setConnectionString(BuildConnectionString(
        {server, QStringLiteral("orvalis"), QStringLiteral("sa"), false}, QStringLiteral("Orvalis-Test-1")));
    ASSERT_NO_THROW(module.myconnection.open());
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

} // namespace
} // namespace orv::console
