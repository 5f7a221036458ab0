#pragma once

#include <QString>

namespace orv::console {

// What the login dialog remembers between runs. The password is never part of it.
struct ConnectionSettings {
    QString server;
    QString database;
    QString username;
    bool integrated = false;

    bool operator==(const ConnectionSettings&) const = default;
};

// The SQL Server OLE DB provider's connection string for these settings and, for a SQL login,
// the password: what the connection opens.
QString BuildConnectionString(const ConnectionSettings& settings, const QString& password);

} // namespace orv::console
