/*
 * Turns each database request into work for the connection's own thread, waits for it and hands
 * back its result or its failure. The methods that query or change data wrap an OdbcDatabase call
 * in a lambda for call, which refuses a lost or busy connection and tells a timeout, a lost
 * connection and an ordinary failure apart. A wait can end before its work does, so the lambdas
 * hold copies or shared pointers, never references to a caller's variables. An empty m_database
 * means the connection is lost for good, since only the constructor fills it.
 */
#include "store/odbc_engine.h"

#include "store/cell_block.h"
#include "store/failure.h"
#include "store/odbc_database.h"
#include "store/worker_thread.h"

#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>

namespace orv::console {
namespace {

const QString kLost = QStringLiteral("The connection to the server was lost.");

// How long a connection may rest before a change is preceded by proof that it still reaches the server.
constexpr std::chrono::seconds kRestBeforeCheck{1};

// A limit of 30 seconds gives a wait of 32, so that the driver's own timeout and cancel come
// first. A limit of 0 or less gives 0, without the extra seconds.
std::chrono::milliseconds limitOf(int seconds)
{
    return std::chrono::seconds(seconds > 0 ? seconds + OdbcEngine::kCancelAnswerSeconds : 0);
}

// What a call gave back, filled on the connection's thread.
template <typename Result>
struct Outcome {
    std::optional<Result> value;
    std::exception_ptr failure;
    bool lost = false;
};

// There is no std::optional<void>, so work that returns nothing needs an Outcome without a value;
// an empty failure then means success.
template <>
struct Outcome<void> {
    std::exception_ptr failure;
    bool lost = false;
};

// The failure of a call that found the connection lost, in words that say what became of it.
Failure lostFailure(std::exception_ptr failure, Failure::Outcome ifLost)
{
    QString reason;
    // ifLost holds unless the failure itself says that the connection was lost: then its own
    // outcome counts. So a write passed Unknown is still reported as NotDone when the failure that
    // ended it says so.
    Failure::Outcome outcome = ifLost;
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& thrown) {
        reason = thrown.message();
        if (thrown.connectionLost())
            outcome = thrown.outcome();
    }
    if (outcome == Failure::Outcome::Unknown)
        return Failure(QStringLiteral("The connection to the server was lost after the statement was sent, so whether "
                                      "it was carried out is not known (%1).")
                           .arg(reason),
                       outcome, true);
    return Failure(QStringLiteral("The connection to the server was lost (%1).").arg(reason), outcome, true);
}

} // namespace

OdbcEngine::OdbcEngine(const QString& odbcConnectionString, int loginTimeoutSeconds, const std::atomic_bool* cancel)
    : m_thread(std::make_unique<WorkerThread>())
{
    // Shared with the lambda, which may still be connecting when the wait ends; a connection made
    // too late is then held by this outcome alone and goes with it.
    auto outcome = std::make_shared<Outcome<std::shared_ptr<OdbcDatabase>>>();
    const bool finished = m_thread->run(
        [outcome, odbcConnectionString, loginTimeoutSeconds] {
            try {
                outcome->value.emplace(std::make_shared<OdbcDatabase>(odbcConnectionString, loginTimeoutSeconds));
            } catch (...) {
                outcome->failure = std::current_exception();
            }
        },
        limitOf(loginTimeoutSeconds), cancel);
    if (!finished) {
        if (cancel && *cancel)
            throw Failure(QStringLiteral("The logon was cancelled."));
        throw Failure(
            QStringLiteral("The server did not answer the logon within %1 seconds.").arg(loginTimeoutSeconds));
    }
    // Either failure or value is set, so the value may be taken only after this test.
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    m_database = std::move(*outcome->value);
    m_dialect = m_database->dialect();
    m_codePage = m_database->codePage();
    m_lastAnswer = std::chrono::steady_clock::now();
}

// The connection is closed on its own thread, which may still be in a call that was given up.
OdbcEngine::~OdbcEngine()
{
    // The lambda takes over the engine's reference, so the database is destroyed on the thread.
    // After a given-up call m_database is already empty, and the abandoned work lets go of its own
    // reference.
    if (m_database && !m_thread->isRunning())
        m_thread->run([database = std::move(m_database)]() mutable { database.reset(); },
                      std::chrono::seconds(kCancelAnswerSeconds));
}

bool OdbcEngine::needsReachableCheck() const
{
    // With the last answer 5 seconds ago a change gets the check, after 300 milliseconds it does
    // not. Within a transaction it is left out, as write reports a loss there as NotDone anyway.
    return !m_inTransaction && std::chrono::steady_clock::now() - m_lastAnswer >= kRestBeforeCheck;
}

template <typename Work>
auto OdbcEngine::call(int limitSeconds, Failure::Outcome ifLost, Work work)
{
    using Result = std::invoke_result_t<Work, OdbcDatabase&>;
    if (!m_database)
        throw Failure(kLost);
    // A call from within another's wait (a timer the window handled meanwhile) would find the
    // connection in the middle of a statement.
    if (m_thread->isRunning())
        throw Failure(QStringLiteral("The connection is busy with another statement."));
    auto outcome = std::make_shared<Outcome<Result>>();
    const bool finished = m_thread->run(
        [outcome, database = m_database, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work(*database);
                else
                    outcome->value.emplace(work(*database));
            } catch (...) {
                outcome->failure = std::current_exception();
                outcome->lost = database->isDead();
            }
        },
        limitOf(limitSeconds));
    if (!finished) {
        // Dropping the engine's reference makes later calls fail at once, while the work's copy
        // keeps the object alive until the driver returns. The thread may still write the outcome,
        // so it is not read on this path.
        m_database.reset();
        throw Failure(QStringLiteral("The server did not answer within %1 seconds, nor the cancel that followed: the "
                                     "connection is given up.")
                          .arg(limitSeconds),
                      ifLost);
    }
    // Tested before the plain failure, since a lost connection sets both and must empty m_database
    // first.
    if (outcome->lost) {
        m_database.reset();
        throw lostFailure(outcome->failure, ifLost);
    }
    // An ordinary failure leaves the connection in use but does not renew m_lastAnswer.
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    m_lastAnswer = std::chrono::steady_clock::now();
    if constexpr (!std::is_void_v<Result>)
        return std::move(*outcome->value);
}

TableRows OdbcEngine::readTable(const Statement& query, int timeoutSeconds)
{
    return call(timeoutSeconds, Failure::Outcome::NotDone,
                [query, timeoutSeconds](OdbcDatabase& database) { return database.readTable(query, timeoutSeconds); });
}

FlatRows OdbcEngine::readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds)
{
    // The names are gathered in the lambda's own list, as the caller's may be gone when abandoned
    // work writes them. They are then appended to columnNames, which is not cleared.
    auto read = call(timeoutSeconds, Failure::Outcome::NotDone, [query, timeoutSeconds](OdbcDatabase& database) {
        QStringList names;
        FlatRows rows = database.readFlat(query, names, timeoutSeconds);
        return std::pair(std::move(rows), std::move(names));
    });
    columnNames << read.second;
    return std::move(read.first);
}

// Each block is a call on the connection's thread, within the read's limit, the first running the
// query; what is left of the result is let go of there too.
class OdbcEngine::Stream final : public RowStream {
public:
    // The engine is held by reference and must outlive the stream.
    Stream(OdbcEngine& engine, QString query, int timeoutSeconds)
        : m_engine(engine), m_query(std::move(query)), m_timeoutSeconds(timeoutSeconds)
    {}
    ~Stream() override
    {
        if (m_result && m_engine.m_database && !m_engine.m_thread->isRunning())
            m_engine.m_thread->run([result = std::move(m_result)]() mutable { result.reset(); },
                                   std::chrono::seconds(kCancelAnswerSeconds));
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool read(CellBlock& block, int rows) override
    {
        // On the first read m_result is empty, which makes the lambda start the query; the result
        // comes back in the tuple and is kept for the next read. The cells go into a block of the
        // lambda's own for the same reason as the names in readFlat.
        auto read = m_engine.call(m_timeoutSeconds, Failure::Outcome::NotDone,
                                  [result = m_result, query = m_query, timeoutSeconds = m_timeoutSeconds,
                                   rows](OdbcDatabase& database) mutable {
                                      if (!result)
                                          result = database.startFlat(query, timeoutSeconds);
                                      CellBlock cells;
                                      const bool more = result->read(cells, rows);
                                      return std::tuple(more, std::move(cells), std::move(result));
                                  });
        // The column names are known only from here on, once a first read has succeeded.
        if (!m_result) {
            m_result = std::move(std::get<2>(read));
            m_columnNames = m_result->columnNames();
        }
        block = std::move(std::get<1>(read));
        return std::get<0>(read);
    }

private:
    OdbcEngine& m_engine;
    QString m_query;
    int m_timeoutSeconds;
    std::shared_ptr<FlatResult> m_result; // once the query ran
};

std::unique_ptr<RowStream> OdbcEngine::streamFlat(const QString& query, int timeoutSeconds)
{
    // Only a lost connection is reported here; errors of the query itself surface with the first
    // read.
    if (!m_database)
        throw Failure(kLost);
    return std::make_unique<Stream>(*this, query, timeoutSeconds);
}

QVariant OdbcEngine::readValue(const QString& query, int timeoutSeconds)
{
    return call(timeoutSeconds, Failure::Outcome::NotDone,
                [query, timeoutSeconds](OdbcDatabase& database) { return database.readValue(query, timeoutSeconds); });
}

qint64 OdbcEngine::write(const Statement& statement, int timeoutSeconds, QVariant* identity)
{
    // The thread learns whether an identity is wanted but never gets the pointer; *identity is set
    // after success and stays untouched when the call throws.
    const bool wanted = identity;
    const bool check = needsReachableCheck();
    // Within a row's transaction, a change the lost connection took with it was never committed.
    const auto ifLost = m_inTransaction ? Failure::Outcome::NotDone : Failure::Outcome::Unknown;
    const auto written =
        call(timeoutSeconds, ifLost, [statement, timeoutSeconds, wanted, check](OdbcDatabase& database) {
            if (check)
                database.checkReachable(timeoutSeconds);
            QVariant assigned;
            const qint64 rows = database.write(statement, timeoutSeconds, wanted ? &assigned : nullptr);
            return std::pair(rows, assigned);
        });
    if (identity)
        *identity = written.second;
    return written.first;
}

void OdbcEngine::executeBatch(const QString& batch, int timeoutSeconds)
{
    const bool check = needsReachableCheck();
    // Unlike in write, a loss counts as Unknown within a transaction too.
    call(timeoutSeconds, Failure::Outcome::Unknown, [batch, timeoutSeconds, check](OdbcDatabase& database) {
        if (check)
            database.checkReachable(timeoutSeconds);
        database.executeBatch(batch, timeoutSeconds);
    });
}

void OdbcEngine::begin(int timeoutSeconds)
{
    // The flag is set after the call, so a begin that throws leaves it false.
    call(timeoutSeconds, Failure::Outcome::NotDone, [](OdbcDatabase& database) { database.begin(); });
    m_inTransaction = true;
}

void OdbcEngine::commit(int timeoutSeconds)
{
    // Cleared first, so that a commit that throws does not leave later writes treated as part of a
    // transaction. A loss is Unknown because the server may have committed before its answer was
    // lost.
    m_inTransaction = false;
    call(timeoutSeconds, Failure::Outcome::Unknown, [](OdbcDatabase& database) { database.commit(); });
}

// A server that lost the connection rolls its transaction back by itself.
void OdbcEngine::rollback(int timeoutSeconds)
{
    m_inTransaction = false;
    call(timeoutSeconds, Failure::Outcome::NotDone, [](OdbcDatabase& database) { database.rollback(); });
}

bool OdbcEngine::inTransaction(int timeoutSeconds)
{
    // Asks the database rather than m_inTransaction, which follows just this engine's begin,
    // commit and rollback and misses a transaction opened by a batch's own text.
    return call(timeoutSeconds, Failure::Outcome::NotDone,
                [timeoutSeconds](OdbcDatabase& database) { return database.inTransaction(timeoutSeconds); });
}

} // namespace orv::console
