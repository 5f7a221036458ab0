#pragma once

#include <QList>
#include <QString>

#include <limits>

namespace orv::console {

// What the console expects a column to hold. DatabaseDefined: whatever the database reports.
enum class ColumnType { DatabaseDefined, Text, WideText, Number, Money, Boolean, Integer, DateTime };

// The decimals of a money column: SQL Server's money keeps ten-thousandths.
inline constexpr int kMoneyDecimals = 4;

struct ColumnDefinition {
    QString name;
    ColumnType type = ColumnType::DatabaseDefined;
    int size = 0;              // characters of a text, digits of a number
    bool readOnly = false;     // never written; in a table, the identity the database assigns
    bool required = false;     // a row without a value is refused before anything is written
    bool hidden = false;       // not shown in the grid
    bool lockedInGrid = false; // shown but not editable in the grid
    bool secret = false;       // a stored password: the record of a change says only that it changed
    // The whole numbers that make sense for the column, within what its type holds: a port, a
    // count. Others are refused before anything is written.
    qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 maximum = std::numeric_limits<qint64>::max();

    // The characters a text column holds; 0 where there is no such limit.
    int textLimit() const { return type == ColumnType::Text || type == ColumnType::WideText ? size : 0; }
};

// A table, view or composed query the console reads, as one catalogue entry.
struct SourceDefinition {
    enum class Kind { Table, View, Query };

    QString name; // the table's or view's name as the console spells it; a query's own name
    Kind kind = Kind::Table;
    // The columns the console declares. When everyColumn is set the dataset holds every
    // column the database reports, and these only add what the console knows about some.
    QList<ColumnDefinition> columns;
    bool everyColumn = false;
    QString gridKey;
    bool rowsFixed = false; // rows are neither added nor deleted by the console
    QString sqlServerText;  // queries only: the text sent to SQL Server, exactly
    QString sqliteText;     // queries only: the same columns and rows on SQLite

    const ColumnDefinition* column(QStringView columnName) const;
    bool isQuery() const { return kind == Kind::Query; }
};

// The catalogue: every table, view and composed query of the console, in one place.
namespace catalogue {

inline constexpr char16_t kComputerList[] = u"Computer list";
inline constexpr char16_t kSoftwareFound[] = u"Software found";
inline constexpr char16_t kOperatingSystemsFound[] = u"Operating systems found";

// The active-scanning switch of TsysConfig, read and written only through these statements. The
// writes have no condition: the table holds one row.
inline constexpr char16_t kActiveScanningRead[] = u"select activescanning from TsysConfig where config = 'ORV'";
inline constexpr char16_t kActiveScanningOn[] = u"update Tsysconfig set activescanning = 1";
inline constexpr char16_t kActiveScanningOff[] = u"update Tsysconfig set activescanning = 0";

// Removes one computer, the name passed as the parameter; what the database holds about it
// elsewhere is the database's own affair.
inline constexpr char16_t kDeleteComputer[] = u"delete from tblComputers where Computername = ?";

const QList<SourceDefinition>& sources();

// The entry of that name, matched without regard to case, as SQL Server matches names.
const SourceDefinition& source(QStringView name);

} // namespace catalogue
} // namespace orv::console
