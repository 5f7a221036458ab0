#include "store/connection_string.h"

#include "database/connection_string.h"

namespace orv::console {
namespace {

QString oleDbValue(const QString& value)
{
    return QString::fromStdString(database::oleDbValue(value.toStdString()));
}

} // namespace

QString BuildConnectionString(const ConnectionSettings& settings, const QString& password)
{
    QString connectionString = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Initial Catalog=")
                               + oleDbValue(settings.database) + u';' + QStringLiteral("Data Source=")
                               + oleDbValue(settings.server) + u';' + QStringLiteral("Connect Timeout=30;");
    if (settings.integrated)
        return connectionString + QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    return connectionString + QStringLiteral("Persist Security Info=True;") + QStringLiteral("Password=")
           + oleDbValue(password) + u';' + QStringLiteral("User ID=") + oleDbValue(settings.username) + u';';
}

} // namespace orv::console
