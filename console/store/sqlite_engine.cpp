#include "store/sqlite_engine.h"

#include "store/cell_block.h"
#include "store/failure.h"
#include "store/worker_thread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace orv::console {
namespace {

// How long a statement without a time limit waits for another program's lock on the file.
constexpr std::chrono::seconds kLockWait{5};
// How often a wait for a lock looks again, the window repainting meanwhile.
constexpr std::chrono::milliseconds kLockPoll{20};
// How many texts the engine keeps prepared; texts composed with their values in them would
// otherwise keep a statement each.
constexpr std::size_t kKeptStatements = 32;

using Prepared = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

QString timeLimitMessage(int seconds)
{
    return QStringLiteral("The command did not finish within %1 seconds and was stopped.").arg(seconds);
}

// Interrupts the statements of one connection once the deadline passes, and makes them wait for
// another program's lock until then (a statement without a limit, a few seconds), the window
// repainting meanwhile.
class Deadline {
public:
    Deadline(sqlite3* database, int seconds)
        : m_database(database), m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)),
          m_lockDeadline(seconds > 0 ? m_deadline : std::chrono::steady_clock::now() + kLockWait),
          m_repaint(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (seconds > 0)
            sqlite3_progress_handler(m_database, 1000, &Deadline::check, this);
        sqlite3_busy_handler(m_database, &Deadline::waitForLock, this);
    }
    ~Deadline()
    {
        sqlite3_progress_handler(m_database, 0, nullptr, nullptr);
        sqlite3_busy_handler(m_database, nullptr, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // The failure to report for what SQLite answered: the time limit's when it passed.
    [[noreturn]] void fail(const QString& message, int seconds) const
    {
        throw Failure(m_passed ? timeLimitMessage(seconds) : message);
    }

private:
    static int check(void* self)
    {
        auto* deadline = static_cast<Deadline*>(self);
        deadline->m_passed = std::chrono::steady_clock::now() >= deadline->m_deadline;
        return deadline->m_passed ? 1 : 0;
    }

    // Non-zero while the lock is worth waiting for.
    static int waitForLock(void* self, int)
    {
        auto* deadline = static_cast<Deadline*>(self);
        if (std::chrono::steady_clock::now() >= deadline->m_lockDeadline)
            return 0;
        if (deadline->m_repaint)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(kLockPoll);
        return 1;
    }

    sqlite3* m_database;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_lockDeadline;
    bool m_repaint;
    bool m_passed = false;
};

QString lastError(sqlite3* database)
{
    return QString::fromUtf8(sqlite3_errmsg(database));
}

Prepared prepare(sqlite3* database, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database, utf8.constData(), int(utf8.size()), &prepared, nullptr) != SQLITE_OK)
        throw Failure(lastError(database));
    return Prepared(prepared, &sqlite3_finalize);
}

// A value of the current row as a QVariant of the type its storage class gives; NULL as a null text.
QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    }
}

// The type of a column's values by its declared type, else by the storage class of its first value.
int columnType(sqlite3_stmt* statement, int column, bool hasRow)
{
    const QString declared = QString::fromUtf8(sqlite3_column_decltype(statement, column)).toLower();
    if (declared.isEmpty()) {
        switch (hasRow ? sqlite3_column_type(statement, column) : SQLITE_NULL) {
        case SQLITE_INTEGER: return QMetaType::Int;
        case SQLITE_FLOAT: return QMetaType::Double;
        case SQLITE_BLOB: return QMetaType::QByteArray;
        case SQLITE_TEXT: return QMetaType::QString;
        default: return QMetaType::UnknownType;
        }
    }
    if (declared == u"integer" || declared == u"int")
        return QMetaType::Int;
    if (declared == u"double" || declared == u"float" || declared == u"real" || declared.startsWith(u"numeric"))
        return QMetaType::Double;
    if (declared == u"blob")
        return QMetaType::QByteArray;
    if (declared == u"boolean" || declared == u"bool")
        return QMetaType::Bool;
    return QMetaType::QString;
}

int bind(sqlite3_stmt* statement, int number, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, number);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort: return sqlite3_bind_int(statement, number, value.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return sqlite3_bind_int64(statement, number, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(statement, number, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, number, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString text =
            value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs) : value.toString();
        return sqlite3_bind_text16(statement, number, text.utf16(), int(text.size() * sizeof(char16_t)),
                                   SQLITE_TRANSIENT);
    }
    }
}

} // namespace

// A statement that the window's events, handled while it waits for a lock, must not interrupt
// with another on the same connection.
class SqliteEngine::Call {
public:
    explicit Call(SqliteEngine& engine) : m_engine(engine)
    {
        if (m_engine.m_inCall)
            throw Failure(QStringLiteral("The database is busy with another statement."));
        m_engine.m_inCall = true;
    }
    ~Call() { m_engine.m_inCall = false; }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

private:
    SqliteEngine& m_engine;
};

// A kept statement for one run: reset, its values let go, when the run ends, so that it holds no
// lock or transaction of its own until it runs again.
class SqliteEngine::Kept {
public:
    explicit Kept(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Kept()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement;
};

SqliteEngine::Kept SqliteEngine::keep(const QString& text)
{
    auto found = m_kept.find(text);
    if (found == m_kept.end()) {
        Prepared prepared = prepare(m_database, text);
        if (m_kept.size() >= kKeptStatements)
            m_kept.clear();
        found = m_kept.emplace(text, std::move(prepared)).first;
    }
    return Kept(found->second.get());
}

SqliteEngine::SqliteEngine(const QString& path)
{
    // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database.
    const int status = sqlite3_open_v2(QDir::toNativeSeparators(path).toUtf8().constData(), &m_database,
                                       SQLITE_OPEN_READWRITE, nullptr);
    if (status != SQLITE_OK) {
        const QString message = m_database ? lastError(m_database) : QString::fromUtf8(sqlite3_errstr(status));
        sqlite3_close(m_database);
        throw Failure(message);
    }
    // SQLite opens any file and takes an empty one for an empty database: only its tables tell an
    // inventory, and without this check every page would show the engine's complaint instead.
    bool inventory = false;
    try {
        inventory = readValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'TsysConfig'"
                                             " COLLATE NOCASE"),
                              0)
                        .isValid();
    } catch (const Failure&) {
    }
    if (!inventory) {
        m_kept.clear();
        sqlite3_close(m_database);
        throw Failure(QStringLiteral("The file %1 is not an inventory database.").arg(QDir::toNativeSeparators(path)));
    }
}

SqliteEngine::~SqliteEngine()
{
    m_reader.reset();
    // SQLite closes no connection that still has statements.
    m_kept.clear();
    sqlite3_close(m_database);
}

// Steps the statement on the engine's reader thread, a block at a time, each block under the
// time limit. The next block is read there while the caller takes the one before, and waited for
// by the next read, the window repainting meanwhile; until then the engine serves nothing else.
class SqliteEngine::Stream final : public RowStream {
public:
    Stream(SqliteEngine& engine, Prepared statement, int timeoutSeconds)
        : m_engine(engine), m_statement(std::move(statement)), m_timeoutSeconds(timeoutSeconds)
    {
        for (int i = 0; i < sqlite3_column_count(m_statement.get()); ++i)
            m_columnNames << QString::fromUtf8(sqlite3_column_name(m_statement.get(), i));
    }
    ~Stream() override
    {
        if (m_ahead)
            finish();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool read(CellBlock& block, int rows) override
    {
        if (!m_ahead) {
            if (m_engine.m_inCall)
                throw Failure(QStringLiteral("The database is busy with another statement."));
            readAhead(rows);
        }
        Block read = finish();
        if (read.failure)
            std::rethrow_exception(read.failure);
        block = std::move(read.cells);
        if (read.more)
            readAhead(rows);
        return read.more;
    }

private:
    struct Block {
        CellBlock cells;
        bool more = false;
        std::exception_ptr failure;
    };

    void readAhead(int rows)
    {
        m_engine.m_inCall = true;
        m_ahead = true;
        m_engine.m_reader->start([this, rows] {
            try {
                m_block.more = step(m_block.cells, rows);
            } catch (...) {
                m_block.failure = std::current_exception();
            }
        });
    }

    // Without a limit of its own the wait ends only with the block, which the deadline bounds.
    Block finish()
    {
        m_engine.m_reader->wait(std::chrono::milliseconds(0));
        m_ahead = false;
        m_engine.m_inCall = false;
        return std::exchange(m_block, {});
    }

    bool step(CellBlock& block, int rows)
    {
        sqlite3_stmt* const prepared = m_statement.get();
        const Deadline deadline(m_engine.m_database, m_timeoutSeconds);
        const int count = sqlite3_column_count(prepared);
        for (int row = 0; row < rows; ++row) {
            const int status = sqlite3_step(prepared);
            if (status == SQLITE_DONE)
                return false;
            if (status != SQLITE_ROW)
                deadline.fail(lastError(m_engine.m_database), m_timeoutSeconds);
            for (int i = 0; i < count; ++i) {
                switch (sqlite3_column_type(prepared, i)) {
                case SQLITE_NULL: block.appendNull(); break;
                case SQLITE_INTEGER: block.appendInteger(sqlite3_column_int64(prepared, i)); break;
                case SQLITE_FLOAT: block.append(sqlite3_column_double(prepared, i)); break;
                case SQLITE_BLOB:
                    block.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(prepared, i)),
                                            sqlite3_column_bytes(prepared, i)));
                    break;
                default:
                    block.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, i)),
                                     sqlite3_column_bytes(prepared, i));
                }
            }
        }
        return true;
    }

    SqliteEngine& m_engine;
    Prepared m_statement;
    int m_timeoutSeconds;
    bool m_ahead = false; // a block is being read on the reader thread
    Block m_block;        // what it read: the reader thread's until it is waited for
};

std::unique_ptr<RowStream> SqliteEngine::streamFlat(const QString& query, int timeoutSeconds)
{
    const Call call(*this);
    if (!m_reader)
        m_reader = std::make_unique<WorkerThread>();
    return std::make_unique<Stream>(*this, prepare(m_database, query), timeoutSeconds);
}

TableRows SqliteEngine::readTable(const Statement& query, int timeoutSeconds)
{
    const Call call(*this);
    const Deadline deadline(m_database, timeoutSeconds);
    const Kept statement = keep(query.text);
    for (qsizetype i = 0; i < query.values.size(); ++i) {
        if (bind(statement.get(), int(i + 1), query.values[i]) != SQLITE_OK)
            throw Failure(lastError(m_database));
    }
    const int count = sqlite3_column_count(statement.get());
    TableRows table;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (table.fields.isEmpty() && count > 0) {
            for (int i = 0; i < count; ++i)
                table.fields.append({QString::fromUtf8(sqlite3_column_name(statement.get(), i)), true, false,
                                     TextStorage::Unicode, columnType(statement.get(), i, true), nullptr});
        }
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(columnValue(statement.get(), i));
        table.rows.append(std::move(row));
    }
    if (status != SQLITE_DONE)
        deadline.fail(lastError(m_database), timeoutSeconds);
    if (table.fields.isEmpty()) {
        for (int i = 0; i < count; ++i)
            table.fields.append({QString::fromUtf8(sqlite3_column_name(statement.get(), i)), true, false,
                                 TextStorage::Unicode, columnType(statement.get(), i, false), nullptr});
    }
    return table;
}

FlatRows SqliteEngine::readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds)
{
    const Call call(*this);
    const Deadline deadline(m_database, timeoutSeconds);
    const Kept statement = keep(query);
    sqlite3_stmt* const prepared = statement.get();
    const int count = sqlite3_column_count(prepared);
    for (int i = 0; i < count; ++i)
        columnNames << QString::fromUtf8(sqlite3_column_name(prepared, i));
    FlatRows::Builder rows(count);
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            switch (sqlite3_column_type(prepared, i)) {
            case SQLITE_NULL: rows.appendNull(); break;
            case SQLITE_INTEGER: rows.appendInteger(sqlite3_column_int64(prepared, i)); break;
            case SQLITE_FLOAT: rows.append(sqlite3_column_double(prepared, i)); break;
            case SQLITE_BLOB:
                rows.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(prepared, i)),
                                       sqlite3_column_bytes(prepared, i)));
                break;
            default:
                rows.appendUtf8(reinterpret_cast<const char*>(sqlite3_column_text(prepared, i)),
                                sqlite3_column_bytes(prepared, i));
            }
        }
    }
    if (status != SQLITE_DONE)
        deadline.fail(lastError(m_database), timeoutSeconds);
    return rows.finish();
}

QVariant SqliteEngine::readValue(const QString& query, int timeoutSeconds)
{
    const Call call(*this);
    const Deadline deadline(m_database, timeoutSeconds);
    const Kept statement = keep(query);
    const int status = sqlite3_step(statement.get());
    if (status == SQLITE_ROW)
        return columnValue(statement.get(), 0);
    if (status != SQLITE_DONE)
        deadline.fail(lastError(m_database), timeoutSeconds);
    return {};
}

qint64 SqliteEngine::write(const Statement& statement, int timeoutSeconds, QVariant* identity)
{
    runStatement(statement.text, statement.values, timeoutSeconds);
    const qint64 rows = sqlite3_changes(m_database);
    if (identity)
        *identity = readValue(StatementBuilder::of(Dialect::Sqlite).identityReadBack(), timeoutSeconds);
    return rows;
}

void SqliteEngine::runStatement(const QString& text, const QVariantList& values, int timeoutSeconds)
{
    const Call call(*this);
    const Deadline deadline(m_database, timeoutSeconds);
    const Kept prepared = keep(text);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (bind(prepared.get(), int(i + 1), values[i]) != SQLITE_OK)
            throw Failure(lastError(m_database));
    }
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(prepared.get())) == SQLITE_ROW) {
    }
    if (status != SQLITE_DONE)
        deadline.fail(lastError(m_database), timeoutSeconds);
}

void SqliteEngine::executeBatch(const QString& batch, int timeoutSeconds)
{
    // sqlite3_exec runs every statement of the batch, where a prepared statement is the first only.
    const Call call(*this);
    // A batch may change the schema: SQLite would prepare a kept statement again when it next
    // runs, but one of a dropped table would be kept for nothing.
    m_kept.clear();
    const Deadline deadline(m_database, timeoutSeconds);
    char* error = nullptr;
    const int status = sqlite3_exec(m_database, batch.toUtf8().constData(), nullptr, nullptr, &error);
    if (status == SQLITE_OK)
        return;
    const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(status));
    sqlite3_free(error);
    deadline.fail(message, timeoutSeconds);
}

void SqliteEngine::begin(int timeoutSeconds)
{
    runStatement(QStringLiteral("BEGIN"), {}, timeoutSeconds);
}

void SqliteEngine::commit(int timeoutSeconds)
{
    runStatement(QStringLiteral("COMMIT"), {}, timeoutSeconds);
}

void SqliteEngine::rollback(int timeoutSeconds)
{
    runStatement(QStringLiteral("ROLLBACK"), {}, timeoutSeconds);
}

bool SqliteEngine::inTransaction(int)
{
    return sqlite3_get_autocommit(m_database) == 0;
}

} // namespace orv::console
