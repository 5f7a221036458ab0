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

// How the connection is made, beyond where to and as whom; by default as SQL Server's OLE DB
// provider made it.
struct ConnectionOptions {
    QString applicationName;          // the program the server shows for the session; empty: the driver's own
    bool multiSubnetFailover = false; // an availability group's listener: try all its addresses at once
    bool encrypt = false;             // always encrypted, the server's certificate checked

    bool operator==(const ConnectionOptions&) const = default;
};

// The SQL Server OLE DB provider's connection string for these settings and, for a SQL login,
// the password: what the connection opens. The options add their keywords after the rest.
QString BuildConnectionString(const ConnectionSettings& settings, const QString& password,
                              const ConnectionOptions& options = {});

} // namespace orv::console
