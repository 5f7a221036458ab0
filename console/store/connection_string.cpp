/*
 * Assembles the text a connection is opened with, as keyword=value pieces. Each piece ends in its
 * own semicolon, so the fixed part, the logon part and the optional part join by plain appending.
 */
#include "store/connection_string.h"

#include "database/connection_string.h"

namespace orv::console {
namespace {

QString oleDbValue(const QString& value)
{
    // QString to UTF-8 and back, so names and passwords outside ASCII survive the trip.
    return QString::fromStdString(database::oleDbValue(value.toStdString()));
}

QString optionPieces(const ConnectionOptions& options)
{
    // Stays empty when every option has its default; with multiSubnetFailover alone it is
    // "MultiSubnetFailover=True;".
    QString pieces;
    if (!options.applicationName.isEmpty())
        pieces += QStringLiteral("Application Name=") + oleDbValue(options.applicationName) + u';';
    if (options.multiSubnetFailover)
        pieces += QStringLiteral("MultiSubnetFailover=True;");
    if (options.encrypt)
        pieces += QStringLiteral("Use Encryption for Data=True;Trust Server Certificate=False;");
    return pieces;
}

} // namespace

QString BuildConnectionString(const ConnectionSettings& settings, const QString& password,
                              const ConnectionOptions& options)
{
    QString connectionString = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Initial Catalog=")
                               + oleDbValue(settings.database) + u';' + QStringLiteral("Data Source=")
                               + oleDbValue(settings.server) + u';' + QStringLiteral("Connect Timeout=30;");
    // With integrated set, username and password are ignored, even if filled in; otherwise the
    // result holds the password in readable form.
    if (settings.integrated)
        connectionString += QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    else
        connectionString += QStringLiteral("Persist Security Info=True;") + QStringLiteral("Password=")
                            + oleDbValue(password) + u';' + QStringLiteral("User ID=") + oleDbValue(settings.username)
                            + u';';
    return connectionString + optionPieces(options);
}

} // namespace orv::console
