#pragma once

#include "store/catalogue.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace orv::console {

// Which SQL the database at the other end speaks.
enum class Dialect { SqlServer, Sqlite };

// How a column keeps text: every character (UTF-16, or SQLite's UTF-8), or one byte a character
// in the database's code page. Text travels to the database as its column keeps it.
enum class TextStorage { Unicode, CodePage };

// A statement's text and the values of its placeholders, in order, with how the column of each
// value keeps text.
struct Statement {
    QString text;
    QVariantList values;
    QList<TextStorage> storage;
};

// A column and a value: one assignment of an update, or one term of the condition that finds a
// row, where a NULL value finds the column's NULLs.
struct ColumnValue {
    QString column;
    QVariant value;
    TextStorage storage = TextStorage::Unicode;
};

// Composes what the console sends to read and write its tables, for one dialect: the whole
// read of a table or query, and the insert, update and delete of one row. Pure text: values go
// in as placeholders, identifiers in brackets.
class StatementBuilder {
public:
    virtual ~StatementBuilder() = default;

    // The builder of the dialect; the one place where the dialect chooses.
    static const StatementBuilder& of(Dialect dialect);

    static QString quoted(const QString& identifier);

    virtual QString select(const SourceDefinition& source) const;
    // Leaves out the columns whose value is NULL, so that they get the table's defaults. Where
    // identity names a column, the statement also reads back the value the database gave it,
    // or identityReadBack() does right after it.
    virtual Statement insert(const QString& table, const QList<ColumnValue>& values, const QString& identity) const = 0;
    // The query that reads back the identity of the last insert; empty where insert() does.
    virtual QString identityReadBack() const = 0;
    Statement update(const QString& table, const QList<ColumnValue>& assignments,
                     const QList<ColumnValue>& condition) const;
    Statement remove(const QString& table, const QList<ColumnValue>& condition) const;
    // The whole read of a table, narrowed to the rows the condition finds.
    Statement selectWhere(const SourceDefinition& table, const QList<ColumnValue>& condition) const;

protected:
    static Statement plainInsert(const QString& table, const QList<ColumnValue>& values);
};

} // namespace orv::console
