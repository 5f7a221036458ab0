#pragma once

#include "store/statements.h"

#include <QVariant>

namespace orv::console {

// One statement run over an ODBC connection on a handle of its own: as a default result set,
// never through a server cursor (FreeTDS serves anything scrollable through one, and then loses
// row counts and the results that follow), within a time limit, with its values bound by type and
// its texts as their columns keep them. Qt's ODBC driver binds every text as 8-bit for FreeTDS,
// which then cannot carry what the database's code page lacks, not even into a Unicode column.
class OdbcStatement {
public:
    // connection is the driver's SQLHDBC. Throws Failure when it gives no statement handle.
    explicit OdbcStatement(void* connection);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // Runs it; returns the rows it changed, -1 where the driver cannot tell. Throws Failure with
    // the driver's words, on one line.
    qint64 execute(const Statement& statement, int timeoutSeconds);
    // Whether the current result has columns, rather than only a count.
    bool hasColumns() const;
    // Moves on to the next result of the batch; false when there is none. Throws Failure.
    bool nextResult();
    // Reads past every result still to come, so that the driver need not cancel them when the
    // statement ends. Throws Failure with what a later result reports.
    void discardResults();
    // The first value of the current result's first row: a whole number where the column holds
    // one, else text; null when there is no row.
    QVariant firstValue();

    // For reading the current result (OdbcRows).
    void* handle() const { return m_handle; }
    // Throws Failure with what the driver reports on the statement.
    [[noreturn]] void fail() const;

private:
    void* m_handle = nullptr;
};

} // namespace orv::console
