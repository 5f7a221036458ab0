#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orv::testing {
class TdsTestServer;
}

namespace orv::console::testing {

// The embedded engine; SQLite's ODBC driver standing in for SQL Server's: the ODBC path is the
// one administrators use, with its own ways of reporting identities, decimals and errors; and,
// on POSIX hosts, SQL Server itself as the console meets it: its protocol, through FreeTDS, to
// a test server that keeps the schema's tables in memory.
enum class Engine { Embedded, Odbc, SqlServer };

// The engines this platform can test on.
QList<Engine> engines();
// The engine's name, for test names.
const char* engineName(Engine engine);

// An empty inventory database made from the schema, in a folder of its own, plus whatever
// statements a test adds. On the SqlServer engine the test server takes over when the console
// is first given its connection string, with every statement run until then, and runs the later
// ones; the three composed queries and the view then answer with no rows.
class Inventory {
public:
    explicit Inventory(const char* statements = "");

    const QString& path() const { return m_path; }
    QString folder() const { return m_folder.path(); }
    // What the console connects with to reach this inventory on the engine.
    QString connectionString(Engine engine = Engine::Embedded);
    // The test server, once it has taken over; nullptr before.
    orv::testing::TdsTestServer* server() const { return m_server.get(); }
    // Runs statements through a connection of the test's own.
    void execute(const char* statements) const;
    // The first column of the first row, as text.
    QString scalar(const char* query) const;
    // Every row of the query, each as its values joined by '|', numbers in their shortest form
    // and NULL as "-", in the order read.
    QStringList rows(const QString& query) const;

private:
    QStringList serverRows(const QString& query) const;

    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_statements;
    struct ServerDeleter {
        void operator()(orv::testing::TdsTestServer* server) const;
    };
    std::unique_ptr<orv::testing::TdsTestServer, ServerDeleter> m_server;
};

// The test server's rule answering the Computers list with these computers, each in the domain
// ALPHA and scanned, in the columns SQL Server gives: its text, columns and rows.
QJsonObject computerListRule(const QStringList& computers);

} // namespace orv::console::testing
