#pragma once

#include "store/engine.h"
#include "store/failure.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace orv::console {

class OdbcDatabase;
class WorkerThread;

// SQL Server (and, in tests, SQLite's ODBC driver standing in for it) through ODBC, on a
// connection of the console's own. Every call runs on a thread of the connection's, so that the
// window repaints while it waits; it waits at most the call's limit and a moment for the
// server's answer to the cancel the driver then sends. A server that answers neither is given
// up: the connection is lost, and its thread is left to end when the driver returns.
class OdbcEngine final : public Engine {
public:
    // How long past a limit the server's answer to the cancel is waited for.
    static constexpr int kCancelAnswerSeconds = 2;

    // Connects within loginTimeoutSeconds (0: the driver's own limit), or until cancel is set;
    // throws Failure with the driver's words, or saying which of the two ended the attempt.
    OdbcEngine(const QString& odbcConnectionString, int loginTimeoutSeconds, const std::atomic_bool* cancel = nullptr);
    ~OdbcEngine() override;

    bool isLost() const override { return !m_database; }
    Dialect dialect() const override { return m_dialect; }
    unsigned codePage() const override { return m_codePage; }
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
    class Stream;

    // Runs work(database) on the thread within limitSeconds; gives what it gives or throws what it
    // throws. A connection the driver then finds lost is so no more; the failure says so, with
    // ifLost as what became of the call.
    template <typename Work>
    auto call(int limitSeconds, Failure::Outcome ifLost, Work work);
    // Whether a statement that may change the database is to be preceded by a round trip that
    // proves the connection: after a pause, since a server restarted meanwhile is found lost only
    // by the next request, and a lost statement's outcome is not known.
    bool needsReachableCheck() const;

    std::unique_ptr<WorkerThread> m_thread;
    std::shared_ptr<OdbcDatabase> m_database;
    std::chrono::steady_clock::time_point m_lastAnswer;
    bool m_inTransaction = false; // a row's write: begun and neither committed nor rolled back
    Dialect m_dialect = Dialect::SqlServer;
    unsigned m_codePage = 0;
};

} // namespace orv::console
