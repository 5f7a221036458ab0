#include "store/command.h"

#include "store/connection.h"
#include "store/failure.h"

#include <QSqlError>
#include <QSqlQuery>

namespace orv::console {

Command::Command(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_timeout(connection.commandTimeout())
{}

int Command::execute(const QVariantList& parameters)
{
    return run(parameters).numRowsAffected();
}

QVariant Command::selectValue()
{
    QSqlQuery query = run({});
    return query.next() ? query.value(0) : QVariant();
}

QSqlQuery Command::run(const QVariantList& parameters)
{
    if (!m_connection.isOpen())
        throw Failure(QStringLiteral("The database connection is not open."));
    QSqlQuery query(m_connection.database());
    // A scrollable query would be served through a server cursor, which loses the row count.
    query.setForwardOnly(true);
    if (!query.prepare(m_text))
        throw Failure(errorText(query.lastError()));
    for (const auto& parameter : parameters)
        query.addBindValue(parameter);
    m_connection.execute(query, m_timeout);
    return query;
}

void Command::executeBatch()
{
    m_connection.executeBatch(m_text, m_timeout);
}

} // namespace orv::console
