#pragma once

#include "store/engine.h"

#include <memory>

namespace orv::console {

class OdbcDatabase;

// SQL Server (and, in tests, SQLite's ODBC driver standing in for it) through ODBC, on a
// connection of the console's own.
class OdbcEngine final : public Engine {
public:
    // Connects; throws Failure with the driver's words.
    OdbcEngine(const QString& odbcConnectionString, int loginTimeoutSeconds);
    ~OdbcEngine() override;

    Dialect dialect() const override;
    unsigned codePage() const override;
    TableRows readTable(const QString& query, int timeoutSeconds) override;
    FlatRows readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds) override;
    QVariant readValue(const QString& query, int timeoutSeconds) override;
    qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity) override;
    void executeBatch(const QString& batch, int timeoutSeconds) override;
    void begin(int timeoutSeconds) override;
    void commit(int timeoutSeconds) override;
    void rollback(int timeoutSeconds) override;
    bool inTransaction(int timeoutSeconds) override;

private:
    std::unique_ptr<OdbcDatabase> m_database;
};

} // namespace orv::console
