#pragma once

#include <QObject>
#include <QString>

#include "store/change_record.h"
#include "store/engine.h"

#include <atomic>
#include <functional>
#include <memory>

namespace orv::console {

// The time a command may take unless it is given its own: half an hour.
inline constexpr int kDefaultCommandSeconds = 1800;
// The time reading a table or query may take before its first answer unless told otherwise: OLE
// DB's own default.
inline constexpr int kReadSeconds = 30;

// The console's one database connection. It takes the SQL Server OLE DB provider's connection
// string and opens it through an ODBC driver for SQL Server, or, when the data source is
// "(embedded)", opens the SQLite file the catalog names. A string that names an ODBC driver or
// data source itself (Driver=, DSN=) is handed to ODBC as it is. What it runs goes to the engine
// chosen as it opened. A connection the server lost (a restart, a failover, a network cut) is
// opened again by the next action, with the same settings: a read, and a change found lost before
// it was sent, are then run again; a change that may have reached the server fails with an
// outcome not known. The connection string, with the password, is kept here alone, for the
// session, and wiped when the connection is destroyed.
class Connection : public QObject {
    Q_OBJECT

public:
    // Relative paths of embedded databases resolve against baseFolder, the settings file's.
    explicit Connection(QString baseFolder, QObject* parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString& connectionString) { m_connectionString = connectionString; }
    const QString& connectionString() const { return m_connectionString; }

    // For commands run through the connection; 0 means no limit.
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int commandTimeout() const { return m_commandTimeout; }
    // For reading a table or query, until the database's first answer.
    void setReadTimeout(int seconds) { m_readTimeout = seconds; }
    int readTimeout() const { return m_readTimeout; }

    // Throws Failure with the driver's text, or with the console's when the string cannot be used.
    // A logon to a server waits at most its login time-out; meanwhile the window handles its
    // events, the user's input among them, so that cancelOpening() can end the attempt.
    void open();
    // Ends the logon that open() waits for at once; it then fails saying so.
    void cancelOpening() { m_cancelOpening = true; }
    void close();
    // Also while lost and not yet opened again.
    bool isOpen() const { return m_engine || m_lost; }

    // The engine the connection opened; nullptr while closed.
    Engine* engine() const { return m_engine.get(); }
    Dialect dialect() const { return m_engine ? m_engine->dialect() : Dialect::SqlServer; }
    // The code page in which the database keeps single-byte texts; 0 where it keeps every
    // character (SQLite) or did not say.
    unsigned codePage() const { return m_engine ? m_engine->codePage() : 0; }

    // Each of these throws Failure; the reads wait at most the read time-out.
    // Reads a table or query whole, a value per cell, with how each column keeps its text.
    TableRows readTable(const QString& query);
    // The same with values bound to the query's placeholders.
    TableRows readTable(const Statement& query);
    // Reads a query whole into flat rows, the names of its columns into columnNames.
    FlatRows readAll(const QString& query, QStringList& columnNames);
    // Starts reading a query's result in blocks, each within the read time-out. The stream holds
    // the connection until its reader calls readingEnded(): meanwhile every other call first asks
    // finish(false) to read it to its end, and closing the connection asks finish(true) to drop it.
    std::unique_ptr<RowStream> readInBlocks(const QString& query, std::function<void(bool drop)> finish);
    void readingEnded() { m_finishReading = nullptr; }
    // The first value of the query's first row; null when it gives none.
    QVariant readValue(const QString& query, int timeoutSeconds);
    // Runs a statement that changes rows, its values bound by type and its texts as their columns
    // keep them, within timeoutSeconds (0: no limit). Returns the rows it changed; -1 where the
    // database did not say. With identity, also reads the identity the statement's insert assigned.
    qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity = nullptr);
    // Runs a batch of statements exactly as written (no placeholders), discarding what it
    // returns, under the same time limit.
    void executeBatch(const QString& batch, int timeoutSeconds);
    // The transaction of one row's write, each step within the command time-out. A change made
    // in it that the lost connection took along was never committed, and may be made again on
    // the next connection; a commit lost on its way fails with an outcome not known.
    void begin();
    void commit();
    void rollback();
    // Whether a transaction begun by a statement's own text is still open.
    bool inTransaction();
    // Commits such a transaction, every level of it, or rolls it back.
    void endTransaction(bool commit);

    // Records the changes made through the connection, each in the change's own transaction.
    ChangeRecorder& changeRecorder() { return m_changeRecorder; }

Q_SIGNALS:
    // The connection was lost and has been opened again, during the action under way.
    void reestablished();
    // Changes go unrecorded on this database: said once.
    void changesNotRecorded(const QString& message);

private:
    // cancel ends a logon at once; without it, the window takes no input while it waits.
    std::unique_ptr<Engine> openEngine(const std::atomic_bool* cancel);
    std::unique_ptr<Engine> openEmbedded(const QString& path);
    // The open engine, a list being read in blocks first read to its end; a lost one is first
    // replaced by a new connection. Throws Failure.
    Engine& usableEngine();
    // Has the list being read in blocks read to its end, or dropped.
    void finishReading(bool drop);
    // Runs action(engine), once more on a new connection when the first found the connection lost
    // before anything that could change the database was done.
    template <typename Action>
    auto withReconnection(Action action);

    QString m_baseFolder;
    QString m_connectionString;
    int m_commandTimeout = kDefaultCommandSeconds;
    int m_readTimeout = kReadSeconds;
    std::unique_ptr<Engine> m_engine;
    std::function<void(bool drop)> m_finishReading; // while a stream holds the connection
    std::atomic_bool m_cancelOpening = false;
    bool m_inRowTransaction = false;
    // Lost, and not yet opened again: the next action opens it.
    bool m_lost = false;
    ChangeRecorder m_changeRecorder{*this, [this](const QString& message) { Q_EMIT changesNotRecorded(message); }};
};

// The lines of a message joined on one: a failure often comes as several records (SQL Server's
// error, then "The statement has been terminated."), which a log or an output line holds all.
QString oneLine(QString text);

} // namespace orv::console
