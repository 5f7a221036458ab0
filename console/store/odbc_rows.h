#pragma once

#include "store/engine.h"

#include <memory>

namespace orv::console {

class CellBlock;
class OdbcStatement;

// Reads the current result of a statement that ran: every row, each value as Qt's ODBC
// conventions give it (whole numbers as int, uint or qlonglong, decimals as exact text, dates as
// QDate, QTime and QDateTime, a NULL text or decimal as an invalid value), and each column's text
// storage by its SQL type. Throws Failure.
TableRows readTableRows(OdbcStatement& statement);

// Reads the current result into flat rows, fetched in blocks into bound columns: whole numbers
// as above, texts, decimals and dates as text (dates as yyyy-MM-dd hh:mm:ss, with milliseconds
// where they are not 0), binary values as bytes. Throws Failure.
FlatRows readFlatRows(OdbcStatement& statement, QStringList& columnNames);

// The current result read into flat rows as readFlatRows reads it, a block at a time. The
// statement outlives it. Throws Failure.
class FlatRowReader {
public:
    explicit FlatRowReader(OdbcStatement& statement);
    ~FlatRowReader();
    FlatRowReader(const FlatRowReader&) = delete;
    FlatRowReader& operator=(const FlatRowReader&) = delete;

    const QStringList& columnNames() const { return m_columnNames; }
    // Reads about rows rows into block; false once none remain.
    bool read(CellBlock& block, int rows);
    void readAll(FlatRows::Builder& rows);

private:
    struct State;
    std::unique_ptr<State> m_state;
    QStringList m_columnNames;
};

} // namespace orv::console
