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

// orv.ini beside the executable.
QString settingsFilePath();

// Reads section Orvalis of the settings file; a missing file or key gives empty texts and SQL-login
// mode. Never fails.
ConnectionSettings LoadConnectionSettings(const QString& path);

// Writes Database, Server, then Integrated "1", or Username and Integrated "0", leaving every
// other line of the file as it was. Throws Failure "Unable to write to <full path>".
void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings);

// The SQL Server OLE DB provider's connection string for these settings and, for a SQL login,
// the password.
QString BuildConnectionString(const ConnectionSettings& settings, const QString& password);

} // namespace orv::console
