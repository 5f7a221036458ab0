#pragma once

#include "store/engine.h"

#include <memory>

struct sqlite3;

namespace orv::console {

class WorkerThread;

// The embedded engine: an inventory kept in an SQLite file, reached through SQLite's own API.
class SqliteEngine final : public Engine {
public:
    // Opens an existing inventory file; throws Failure for a file that is none.
    explicit SqliteEngine(const QString& path);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine&) = delete;
    SqliteEngine& operator=(const SqliteEngine&) = delete;

    // For tests that watch statements from inside SQLite.
    sqlite3* handle() const { return m_database; }

    Dialect dialect() const override { return Dialect::Sqlite; }
    unsigned codePage() const override { return 0; }
    TableRows readTable(const Statement& query, int timeoutSeconds) override;
    FlatRows readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds) override;
    std::unique_ptr<RowStream> streamFlat(const QString& query, int timeoutSeconds) override;
    QVariant readValue(const QString& query, int timeoutSeconds) override;
    qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity) override;
    void executeBatch(const QString& batch, int timeoutSeconds) override;
    void begin(int timeoutSeconds) override;
    void commit(int timeoutSeconds) override;
    void rollback(int timeoutSeconds) override;
    bool inTransaction(int timeoutSeconds) override;

private:
    class Call;
    class Stream;

    sqlite3* m_database = nullptr;
    bool m_inCall = false;
    std::unique_ptr<WorkerThread> m_reader; // for streams, made with the first
};

} // namespace orv::console
