#pragma once

#include "store/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv::console {

class Connection;

// The configuration as a text file an administrator can keep, compare and put under version
// control: every configuration table the console edits, its rows in the order of their key, one
// line each. Not the inventory, not the change record, and stored passwords only when asked
// (as stored, encrypted). The database's own numbering of rows is left out: another inventory
// numbers them itself.
//
//     orvalis-configuration 1
//     table TsysWaittime
//     columns CFGname Waitdays
//     row "BIOS" "7"
//
// A value is NULL or a quoted text in which \" \\ \n \r \t stand for themselves; blank lines and
// lines starting with # are skipped.
using ConfigurationValue = std::optional<QString>;
using ConfigurationRow = QList<ConfigurationValue>;

struct ConfigurationTable {
    QString name; // as the catalogue spells it
    QStringList columns;
    QList<ConfigurationRow> rows;
};

using Configuration = QList<ConfigurationTable>;

// The catalogue's tables that make up the configuration, in the catalogue's order.
QList<const SourceDefinition*> configurationTables(bool withPasswords);
// The columns of a table the file holds: those the console writes.
QStringList configurationColumns(const SourceDefinition& table);

Configuration readConfiguration(Connection& connection, bool withPasswords);
QString configurationText(const Configuration& configuration);
// Throws Failure naming the line and what is wrong with it.
Configuration parseConfiguration(const QString& text);

// What importing a file would do to one table.
struct TableChanges {
    QString table;
    QList<ConfigurationRow> added;
    QList<std::pair<ConfigurationRow, ConfigurationRow>> changed; // as stored, as in the file
    QList<ConfigurationRow> removed;

    bool isEmpty() const { return added.isEmpty() && changed.isEmpty() && removed.isEmpty(); }
};

// Rows are matched by the table's key where it has one of its own, else by all their values.
// Tables the file does not hold are left as they are.
QList<TableChanges> compareConfiguration(const Configuration& stored, const Configuration& file);
// "TsysDonotscan: 2 added, 1 changed, 0 removed", a line per table that changes.
QStringList describeChanges(const QList<TableChanges>& changes);
// Writes every change with its record in one transaction; any failure leaves the database as it
// was. Throws Failure.
void applyConfiguration(Connection& connection, const QList<TableChanges>& changes);

} // namespace orv::console
