#pragma once

#include "store/field.h"
#include "store/flat_rows.h"
#include "store/statements.h"

#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace orv::console {

class CellBlock;

// What a writable dataset reads: the columns as the engine describes them (name, how each keeps
// its text, the type of its values) and a value per cell.
struct TableRows {
    QList<Field> fields;
    QList<Row> rows;
};

// A query's result read a block of rows at a time. Its engine serves nothing else meanwhile: the
// stream holds the connection until it is read to its end or dropped.
class RowStream {
public:
    virtual ~RowStream() = default;
    // Known once the first block is read.
    const QStringList& columnNames() const { return m_columnNames; }
    // Reads the next rows, about rows of them, into block, each block within the time limit the
    // stream was opened with; false once the result has no more. Throws Failure.
    virtual bool read(CellBlock& block, int rows) = 0;

protected:
    QStringList m_columnNames;
};

// One open database, as the console's connection reaches it: the embedded SQLite file or a
// server through ODBC. Chosen once when the connection opens; nothing else in the console asks
// which it is. Every call waits at most its time limit (0: no limit) and throws Failure with the
// database's own words, on one line.
class Engine {
public:
    virtual ~Engine() = default;

    // Whether the engine gave up on its database (a server that stopped answering): every call
    // then fails until the connection opens again.
    virtual bool isLost() const { return false; }

    virtual Dialect dialect() const = 0;
    // The code page in which the database keeps single-byte texts; 0 where it keeps every
    // character or did not say.
    virtual unsigned codePage() const = 0;

    // Reads the whole result of a query, its values bound as a write's, each value as the
    // engine's type for its column.
    virtual TableRows readTable(const Statement& query, int timeoutSeconds) = 0;
    // Reads the whole result of a query into flat rows, the names of its columns into columnNames.
    virtual FlatRows readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds) = 0;
    // Starts reading a query's result in blocks, on a thread of the engine's own, so that the
    // window goes on while the database works.
    virtual std::unique_ptr<RowStream> streamFlat(const QString& query, int timeoutSeconds) = 0;
    // The first value of a query's first row; null when it gives none.
    virtual QVariant readValue(const QString& query, int timeoutSeconds) = 0;
    // Runs a statement that changes rows, its values bound by type and its texts as their columns
    // keep them. Returns the rows it changed; -1 where the database did not say. With identity,
    // also reads the identity the statement's insert assigned.
    virtual qint64 write(const Statement& statement, int timeoutSeconds, QVariant* identity) = 0;
    // Runs a batch of statements exactly as written, discarding what it returns.
    virtual void executeBatch(const QString& batch, int timeoutSeconds) = 0;

    // The transaction of one row's write.
    virtual void begin(int timeoutSeconds) = 0;
    virtual void commit(int timeoutSeconds) = 0;
    virtual void rollback(int timeoutSeconds) = 0;
    // Whether a transaction begun by a statement's own text is still open.
    virtual bool inTransaction(int timeoutSeconds) = 0;
};

} // namespace orv::console
