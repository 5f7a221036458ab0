#include "store/command.h"

#include "store/connection.h"
#include "store/failure.h"

namespace orv::console {

Command::Command(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_timeout(connection.commandTimeout())
{}

int Command::execute(const QVariantList& parameters)
{
    // The console's own commands compare with single-byte columns (a computer's name): their texts
    // go as the database's code page, so that the column's index still finds the row.
    const QList<TextStorage> storage(parameters.size(), TextStorage::CodePage);
    return int(m_connection.write({m_text, parameters, storage}, m_timeout));
}

int Command::execute(const QVariantList& parameters, const ChangeRecord& change)
{
    int changed = 0;
    m_connection.changeRecorder().run([&]() -> std::optional<ChangeRecord> {
        changed = execute(parameters);
        if (changed == 0)
            return std::nullopt;
        return change;
    });
    return changed;
}

QVariant Command::selectValue()
{
    return m_connection.readValue(m_text, m_timeout);
}

void Command::executeBatch()
{
    m_connection.executeBatch(m_text, m_timeout);
}

} // namespace orv::console
