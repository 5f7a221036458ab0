#include "store/statements.h"

#include <QStringList>

namespace orv::console {
namespace {

// Drivers differ in how they take a Boolean; every one takes 1 and 0.
QVariant bindable(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value;
}

void appendValue(Statement& statement, const ColumnValue& value)
{
    statement.values << bindable(value.value);
    statement.storage << value.storage;
}

// "column = ?" for each term, its value appended to the statement's, or "column IS NULL".
QString condition(const QList<ColumnValue>& terms, Statement& statement)
{
    QStringList conditions;
    for (const auto& term : terms) {
        if (term.value.isNull()) {
            conditions << StatementBuilder::quoted(term.column) + QStringLiteral(" IS NULL");
        } else {
            conditions << StatementBuilder::quoted(term.column) + QStringLiteral(" = ?");
            appendValue(statement, term);
        }
    }
    return conditions.join(QStringLiteral(" AND "));
}

// SQL Server reads the new identity back in the same batch. SCOPE_IDENTITY() is the value this
// insert made, whatever triggers insert elsewhere; OUTPUT INSERTED would be refused on a table
// with a trigger and is unknown to SQL Server 2000.
class SqlServerStatements : public StatementBuilder {
public:
    QString select(const SourceDefinition& source) const override
    {
        return source.isQuery() ? source.sqlServerText : StatementBuilder::select(source);
    }

    Statement insert(const QString& table, const QList<ColumnValue>& values, const QString& identity) const override
    {
        Statement statement = plainInsert(table, values);
        if (!identity.isEmpty())
            statement.text += QStringLiteral("; SELECT SCOPE_IDENTITY()");
        return statement;
    }

    QString identityReadBack() const override { return {}; }
};

// SQLite's identities are row ids, read back right after the insert on the same connection: its
// ODBC driver returns no rows for an insert, not even with RETURNING.
class SqliteStatements : public StatementBuilder {
public:
    QString select(const SourceDefinition& source) const override
    {
        return source.isQuery() ? source.sqliteText : StatementBuilder::select(source);
    }

    Statement insert(const QString& table, const QList<ColumnValue>& values, const QString&) const override
    {
        return plainInsert(table, values);
    }

    QString identityReadBack() const override { return QStringLiteral("SELECT last_insert_rowid()"); }
};

} // namespace

const StatementBuilder& StatementBuilder::of(Dialect dialect)
{
    static const SqlServerStatements sqlServer;
    static const SqliteStatements sqlite;
    return dialect == Dialect::SqlServer ? static_cast<const StatementBuilder&>(sqlServer) : sqlite;
}

QString StatementBuilder::quoted(const QString& identifier)
{
    return u'[' + QString(identifier).replace(u']', QStringLiteral("]]")) + u']';
}

QString StatementBuilder::select(const SourceDefinition& source) const
{
    if (source.everyColumn)
        return QStringLiteral("SELECT * FROM ") + quoted(source.name);
    QStringList names;
    for (const auto& column : source.columns)
        names << quoted(column.name);
    return QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
           + quoted(source.name);
}

Statement StatementBuilder::plainInsert(const QString& table, const QList<ColumnValue>& values)
{
    QStringList names;
    Statement statement;
    for (const auto& value : values) {
        if (value.value.isNull())
            continue;
        names << quoted(value.column);
        appendValue(statement, value);
    }
    statement.text = QStringLiteral("INSERT INTO ") + quoted(table);
    if (names.isEmpty()) {
        statement.text += QStringLiteral(" DEFAULT VALUES");
    } else {
        const QStringList marks(names.size(), QStringLiteral("?"));
        statement.text += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                          + marks.join(QStringLiteral(", ")) + u')';
    }
    return statement;
}

Statement StatementBuilder::update(const QString& table, const QList<ColumnValue>& assignments,
                                   const QList<ColumnValue>& terms) const
{
    Statement statement;
    QStringList sets;
    for (const auto& assignment : assignments) {
        sets << quoted(assignment.column) + QStringLiteral(" = ?");
        appendValue(statement, assignment);
    }
    statement.text = QStringLiteral("UPDATE ") + quoted(table) + QStringLiteral(" SET ")
                     + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + condition(terms, statement);
    return statement;
}

Statement StatementBuilder::selectWhere(const SourceDefinition& table, const QList<ColumnValue>& terms) const
{
    Statement statement;
    statement.text = select(table) + QStringLiteral(" WHERE ") + condition(terms, statement);
    return statement;
}

Statement StatementBuilder::remove(const QString& table, const QList<ColumnValue>& terms) const
{
    Statement statement;
    statement.text =
        QStringLiteral("DELETE FROM ") + quoted(table) + QStringLiteral(" WHERE ") + condition(terms, statement);
    return statement;
}

} // namespace orv::console
