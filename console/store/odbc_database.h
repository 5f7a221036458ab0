#pragma once

#include "store/engine.h"

#include "odbc/odbc_link.h"

#include <memory>
#include <optional>

namespace orv::console {

class CellBlock;
class FlatRowReader;
class OdbcStatement;

// A query that ran, its result read a block at a time; what is left of it is discarded at the end.
class FlatResult {
public:
    FlatResult(void* connection, const QString& query, int timeoutSeconds);
    ~FlatResult();
    FlatResult(const FlatResult&) = delete;
    FlatResult& operator=(const FlatResult&) = delete;

    const QStringList& columnNames() const { return m_columnNames; }
    // Reads about rows rows into block; false once none remain. Throws Failure.
    bool read(CellBlock& block, int rows);

private:
    std::unique_ptr<OdbcStatement> m_statement;
    std::unique_ptr<FlatRowReader> m_reader; // until the last row is read
    QStringList m_columnNames;
};

// A database reached through an ODBC driver on a connection of the console's own: every
// statement is one the console wrote, runs as a default result set within its time limit, and
// the transaction of a row's write is the connection's own. Its calls block; OdbcEngine runs
// them where the window need not wait.
class OdbcDatabase {
public:
    // Connects; throws Failure with the driver's words.
    OdbcDatabase(const QString& odbcConnectionString, int loginTimeoutSeconds);

    Dialect dialect() const { return m_dialect; }
    unsigned codePage() const { return m_codePage; }

    TableRows readTable(const Statement& query, int timeoutSeconds);
    FlatRows readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds);
    std::unique_ptr<FlatResult> startFlat(const QString& query, int timeoutSeconds);
    QVariant readValue(const QString& query, int timeoutSeconds);
    qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity);
    void executeBatch(const QString& batch, int timeoutSeconds);
    void begin();
    void commit();
    void rollback();
    bool inTransaction(int timeoutSeconds);
    // Proves with a round trip that the connection still reaches the server; a lost one fails as
    // lost, with nothing sent that could change the database.
    void checkReachable(int timeoutSeconds);
    // Whether the driver found the connection lost (a server gone, a network cut).
    bool isDead() const;

private:
    void setAutocommit(bool on);
    // What the driver reports on the connection, on one line.
    QString failureText() const;
    [[noreturn]] void fail() const;

    orv::odbc::Link m_link;
    Dialect m_dialect = Dialect::SqlServer;
    unsigned m_codePage = 0;
};

} // namespace orv::console
