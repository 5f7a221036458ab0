#pragma once

#include "store/engine.h"

#include <QString>

#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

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
    class Kept;

    // The statement of that text, prepared once and kept for the next run of the same text.
    Kept keep(const QString& text);
    void runStatement(const QString& text, const QVariantList& values, int timeoutSeconds);

    sqlite3* m_database = nullptr;
    // Statements run again and again (a deletion's, the change record's, the transaction's)
    // kept prepared: preparing one again was about a fifteenth of a deletion's cost.
    std::unordered_map<QString, std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>> m_kept;
    bool m_inCall = false;
    std::unique_ptr<WorkerThread> m_reader; // for streams, made with the first
};

} // namespace orv::console
