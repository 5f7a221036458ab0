/*
 * Runs the console's statements on one database at a time, SQL Server through ODBC or an SQLite
 * file, as the connection string says. Reads and writes go through withReconnection, which takes
 * the engine from usableEngine and may run an action a second time after a lost connection.
 * usableEngine first ends any reading in blocks, then opens a lost connection again. begin, commit
 * and rollback keep m_inRowTransaction, which forbids that second run. open must have succeeded
 * once before anything else works, and close returns to that first state.
 */
#include "store/connection.h"

#include "database/connection_string.h"
#include "odbc/odbc_support.h"
#include "store/failure.h"
#include "store/odbc_engine.h"
#include "store/sqlite_engine.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace orv::console {

// Without QRegularExpression: it runs on the connection's threads, and a match leaves Qt's
// thread-local PCRE2 stack behind, whose destructor MinGW's emulated TLS runs after freeing the
// variable (libgcc's emutls key is made before libstdc++'s thread-exit key, and winpthreads
// destroys keys in that order). A thread ending after a match then reads freed memory, and
// crashed when the heap had handed it out again meanwhile.
QString oneLine(QString text)
{
    QString joined;
    joined.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        if (!text[at].isSpace()) {
            joined += text[at++];
            continue;
        }
        // A run of white space becomes one blank if it holds a line break and stays as it is
        // otherwise: "a \n  b" becomes "a b", while the blanks in "a  b" remain two.
        const qsizetype start = at;
        bool lineBreak = false;
        for (; at < text.size() && text[at].isSpace(); ++at)
            lineBreak = lineBreak || text[at] == u'\r' || text[at] == u'\n';
        if (lineBreak)
            joined += u' ';
        else
            joined += QStringView(text).sliced(start, at - start);
    }
    return joined.trimmed();
}

Connection::Connection(QString baseFolder, QObject* parent) : QObject(parent), m_baseFolder(std::move(baseFolder))
{}

Connection::~Connection()
{
    close();
    // The password in it stays no longer than the session.
    m_connectionString.fill(u'\0');
}

// Where opening fails, there is no engine and m_lost is false, so later calls report a connection
// that is not open instead of trying again. The cancel flag is cleared first, or an earlier
// cancellation would still stand.
void Connection::open()
{
    close();
    m_cancelOpening = false;
    m_engine = openEngine(&m_cancelOpening);
    m_changeRecorder.reset();
}

std::unique_ptr<Engine> Connection::openEngine(const std::atomic_bool* cancel)
{
    const auto oleDb = m_connectionString.toStdString();
    const auto pairs = database::parseOleDbConnectionString(oleDb);
    if (!pairs)
        throw Failure(QStringLiteral("The connection string cannot be read."));
    QString server;
    QString catalog;
    // Where a keyword is repeated, the last value counts.
    for (const auto& pair : *pairs) {
        const auto keyword = QString::fromStdString(pair.keyword);
        if (keyword.compare(u"Data Source", Qt::CaseInsensitive) == 0)
            server = QString::fromStdString(pair.value);
        else if (keyword.compare(u"Initial Catalog", Qt::CaseInsensitive) == 0)
            catalog = QString::fromStdString(pair.value);
    }
    // For this server name the catalog is the path of a file, and no ODBC driver is needed.
    if (server.compare(u"(embedded)", Qt::CaseInsensitive) == 0)
        return openEmbedded(catalog);

    const auto [odbc, failure, message] = odbc::openingOf(oleDb);
    if (failure == odbc::OdbcOpening::Failure::Unusable)
        throw Failure(QStringLiteral("The connection string names no SQL Server provider."));
    if (failure == odbc::OdbcOpening::Failure::NoSqlServerDriver)
        throw Failure(QStringLiteral("No ODBC driver for SQL Server is installed."));
    if (failure == odbc::OdbcOpening::Failure::UnreadableValue)
        throw Failure(QString::fromStdString(message));
    return std::make_unique<OdbcEngine>(QString::fromStdString(odbc.connectionString),
                                        odbc.loginTimeoutSeconds.value_or(0), cancel);
}

std::unique_ptr<Engine> Connection::openEmbedded(const QString& path)
{
    const QFileInfo file(QDir(m_baseFolder), path);
    const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
    // Tested before the folder check, because an empty path resolves to the base folder and would
    // be reported as one.
    if (path.isEmpty())
        throw Failure(
            QStringLiteral("No database file is given: type the path of the inventory's file as the database."));
    if (file.isDir())
        throw Failure(QStringLiteral("%1 is a folder, not a database file.").arg(shown));
    // Opening would create an empty database in its place, which is never what was meant.
    if (!file.isFile())
        throw Failure(QStringLiteral("The database file %1 does not exist.").arg(shown));
    return std::make_unique<SqliteEngine>(file.absoluteFilePath());
}

// The reader is told to drop the rest while the engine still exists. Clearing m_lost keeps
// usableEngine from opening again a connection that was closed on purpose.
void Connection::close()
{
    finishReading(true);
    m_engine.reset();
    m_inRowTransaction = false;
    m_lost = false;
}

void Connection::finishReading(bool drop)
{
    // The callback is taken out before it is called, so it runs once even if it comes back into
    // the connection.
    if (const auto finish = std::exchange(m_finishReading, nullptr))
        finish(drop);
}

Engine& Connection::usableEngine()
{
    finishReading(false);
    // The server's transaction went with the connection, so its flag goes too. m_lost stays set
    // until a new engine is there, which lets each later call try again.
    if (m_engine && m_engine->isLost()) {
        m_engine.reset();
        m_inRowTransaction = false;
        m_lost = true;
    }
    if (!m_engine && !m_lost)
        throw Failure(QStringLiteral("The database connection is not open."));
    if (!m_engine) {
        // A server still restarting refuses the logon: the next action tries again.
        try {
            m_engine = openEngine(nullptr);
        } catch (const Failure& failure) {
            throw Failure(QStringLiteral("The connection to the server was lost and could not be made again (%1).")
                              .arg(failure.message()));
        }
        m_lost = false;
        // Sent only when the engine and m_lost are in order, so a receiver may already use the
        // connection.
        Q_EMIT reestablished();
    }
    return *m_engine;
}

template <typename Action>
auto Connection::withReconnection(Action action)
{
    try {
        return action(usableEngine());
    } catch (const Failure& failure) {
        // Repeated only if the connection was lost and the action is known not to have been done;
        // otherwise a write could happen twice. Within a row transaction the earlier statements
        // are gone with the connection, and this one alone must not be kept.
        if (!failure.connectionLost() || failure.outcome() != Failure::Outcome::NotDone || m_inRowTransaction)
            throw;
    }
    return action(usableEngine());
}

TableRows Connection::readTable(const QString& query)
{
    return readTable(Statement{query, {}, {}});
}

TableRows Connection::readTable(const Statement& query)
{
    return withReconnection([&](Engine& engine) { return engine.readTable(query, m_readTimeout); });
}

FlatRows Connection::readAll(const QString& query, QStringList& columnNames)
{
    return withReconnection([&](Engine& engine) {
        QStringList names;
        FlatRows rows = engine.readFlat(query, names, m_readTimeout);
        // Added only once the read has succeeded, so a repeated attempt does not list the names
        // twice.
        columnNames << names;
        return rows;
    });
}

std::unique_ptr<RowStream> Connection::readInBlocks(const QString& query, std::function<void(bool drop)> finish)
{
    auto stream = withReconnection([&](Engine& engine) { return engine.streamFlat(query, m_readTimeout); });
    // Stored after the stream has started: usableEngine calls whatever callback is stored, and
    // would otherwise end this reading before it began.
    m_finishReading = std::move(finish);
    return stream;
}

QVariant Connection::readValue(const QString& query, int timeoutSeconds)
{
    return withReconnection([&](Engine& engine) { return engine.readValue(query, timeoutSeconds); });
}

qint64 Connection::write(const Statement& statement, int timeoutSeconds, QVariant* identity)
{
    return withReconnection([&](Engine& engine) { return engine.write(statement, timeoutSeconds, identity); });
}

void Connection::executeBatch(const QString& batch, int timeoutSeconds)
{
    withReconnection([&](Engine& engine) { engine.executeBatch(batch, timeoutSeconds); });
}

void Connection::begin()
{
    withReconnection([&](Engine& engine) { engine.begin(m_commandTimeout); });
    // Set only after begin has worked, so a connection found lost at that point can still be made
    // again and begin repeated.
    m_inRowTransaction = true;
}

// Does not go through withReconnection: a failed commit is not repeated, as a new connection would
// have nothing to commit.
void Connection::commit()
{
    m_inRowTransaction = false;
    usableEngine().commit(m_commandTimeout);
}

void Connection::rollback()
{
    m_inRowTransaction = false;
    // A server that lost the connection has rolled its transaction back itself.
    if (m_lost || (m_engine && m_engine->isLost()))
        return;
    usableEngine().rollback(m_commandTimeout);
}

// Asks the engine and not m_inRowTransaction, which knows only of transactions started by begin
// and not of those a batch has opened.
bool Connection::inTransaction()
{
    return withReconnection([&](Engine& engine) { return engine.inTransaction(m_readTimeout); });
}

void Connection::endTransaction(bool commit)
{
    // SQL Server commits one level of nested transactions at a time; a rollback ends them all.
    while (inTransaction()) {
        // With three levels open, a commit takes three rounds, the level being asked for anew
        // before each; a rollback returns after one.
        executeBatch(commit ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("ROLLBACK TRANSACTION"),
                     m_commandTimeout);
        if (!commit)
            return;
    }
}

} // namespace orv::console
