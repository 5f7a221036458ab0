#include "store/odbc_engine.h"

#include "store/odbc_database.h"

namespace orv::console {

OdbcEngine::OdbcEngine(const QString& odbcConnectionString, int loginTimeoutSeconds)
    : m_database(std::make_unique<OdbcDatabase>(odbcConnectionString, loginTimeoutSeconds))
{}

OdbcEngine::~OdbcEngine() = default;

Dialect OdbcEngine::dialect() const
{
    return m_database->dialect();
}

unsigned OdbcEngine::codePage() const
{
    return m_database->codePage();
}

TableRows OdbcEngine::readTable(const QString& query, int timeoutSeconds)
{
    return m_database->readTable(query, timeoutSeconds);
}

FlatRows OdbcEngine::readFlat(const QString& query, QStringList& columnNames, int timeoutSeconds)
{
    return m_database->readFlat(query, columnNames, timeoutSeconds);
}

QVariant OdbcEngine::readValue(const QString& query, int timeoutSeconds)
{
    return m_database->readValue(query, timeoutSeconds);
}

qint64 OdbcEngine::write(const Statement& statement, int timeoutSeconds, QVariant* identity)
{
    return m_database->write(statement, timeoutSeconds, identity);
}

void OdbcEngine::executeBatch(const QString& batch, int timeoutSeconds)
{
    m_database->executeBatch(batch, timeoutSeconds);
}

void OdbcEngine::begin(int)
{
    m_database->begin();
}

void OdbcEngine::commit(int)
{
    m_database->commit();
}

void OdbcEngine::rollback(int)
{
    m_database->rollback();
}

bool OdbcEngine::inTransaction(int timeoutSeconds)
{
    return m_database->inTransaction(timeoutSeconds);
}

} // namespace orv::console
