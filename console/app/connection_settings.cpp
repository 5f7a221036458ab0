/*
 * Moves the logon settings between an INI text file and a ConnectionSettings value, and turns that
 * value into an OLE DB connection string. The whole file is read into one string, on which
 * iniValue looks up keys and withIniValue gives back a changed text, so saving is a read, a few
 * edits and one replacement of the file. Loading answers a file it can't open with defaults,
 * whereas saving throws.
 */
#include "app/connection_settings.h"

#include "core/ini_text.h"
#include "database/connection_string.h"
#include "store/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orv::console {
namespace {

constexpr std::string_view kSection = "Orvalis";

QString text(const std::optional<std::string>& value)
{
    // A missing key and an empty one look the same to the caller.
    return value ? QString::fromStdString(*value) : QString();
}

QString oleDbValue(const QString& value)
{
    return QString::fromStdString(database::oleDbValue(value.toStdString()));
}

Failure unableToWrite(const QString& path)
{
    return Failure(
        QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

} // namespace

QString settingsFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orv.ini"));
}

ConnectionSettings LoadConnectionSettings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string contents = file.readAll().toStdString();
    // Integrated is on only for the exact text 1; a missing key compares unequal and so gives
    // false.
    return ConnectionSettings{
        .server = text(iniValue(contents, kSection, "Server")),
        .database = text(iniValue(contents, kSection, "Database")),
        .username = text(iniValue(contents, kSection, "Username")),
        .integrated = iniValue(contents, kSection, "Integrated") == "1",
    };
}

void SaveConnectionSettings(const QString& path, const ConnectionSettings& settings)
{
    std::string contents;
    // A file that doesn't exist yet starts from empty text, but one that exists and can't be read
    // stops the save: going on would replace its other lines with these keys alone.
    if (QFile existing(path); existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw unableToWrite(path);
        contents = existing.readAll().toStdString();
    }
    contents = withIniValue(contents, kSection, "Database", settings.database.toStdString());
    contents = withIniValue(contents, kSection, "Server", settings.server.toStdString());
    // With integrated logon a Username line already in the file stays, ready for a return to SQL
    // login.
    if (!settings.integrated)
        contents = withIniValue(contents, kSection, "Username", settings.username.toStdString());
    contents = withIniValue(contents, kSection, "Integrated", settings.integrated ? "1" : "0");

    // Written beside the old file and renamed over it, so that a failed write leaves the old
    // settings whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(contents.data(), qint64(contents.size())) != qint64(contents.size()) || !file.commit())
        throw unableToWrite(path);
}

QString BuildConnectionString(const ConnectionSettings& settings, const QString& password)
{
    // The typed texts pass through oleDbValue instead of going in raw, because a semicolon
    // separates the pairs of the string.
    QString connectionString = QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Initial Catalog=")
                               + oleDbValue(settings.database) + u';' + QStringLiteral("Data Source=")
                               + oleDbValue(settings.server) + u';' + QStringLiteral("Connect Timeout=30;");
    if (settings.integrated)
        return connectionString + QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;");
    return connectionString + QStringLiteral("Persist Security Info=True;") + QStringLiteral("Password=")
           + oleDbValue(password) + u';' + QStringLiteral("User ID=") + oleDbValue(settings.username) + u';';
}

} // namespace orv::console
