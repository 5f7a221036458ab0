#include "app/connection_settings.h"

#include "core/ini_text.h"
#include "store/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orv::console {
namespace {

constexpr std::string_view kSection = "Orvalis";

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

QString fullPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

std::optional<std::string> valueIn(const QString& path, std::string_view key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return iniValue(file.readAll().toStdString(), kSection, key);
}

// False when the file cannot be read or written; the file is then as it was.
bool savedInto(const QString& path, const ConnectionSettings& settings)
{
    std::string contents;
    if (QFile existing(path); existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        contents = existing.readAll().toStdString();
    }
    contents = withIniValue(contents, kSection, "Database", settings.database.toStdString());
    contents = withIniValue(contents, kSection, "Server", settings.server.toStdString());
    if (!settings.integrated)
        contents = withIniValue(contents, kSection, "Username", settings.username.toStdString());
    contents = withIniValue(contents, kSection, "Integrated", settings.integrated ? "1" : "0");

    // Written beside the old file and renamed over it, so that a failed write leaves the old
    // settings whole.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(contents.data(), qint64(contents.size())) == qint64(contents.size()) && file.commit();
}

} // namespace

SettingsFiles settingsFiles()
{
#ifdef Q_OS_WIN
    const QString userFile = QStringLiteral("Orvalis/orv.ini");
#else
    const QString userFile = QStringLiteral("orvalis/orv.ini");
#endif
    return SettingsFiles{
        .program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orv.ini")),
        .user = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(userFile),
    };
}

std::optional<std::string> settingValue(const SettingsFiles& files, std::string_view key)
{
    if (auto value = valueIn(files.user, key))
        return value;
    return valueIn(files.program, key);
}

ConnectionSettings LoadConnectionSettings(const SettingsFiles& files)
{
    return ConnectionSettings{
        .server = text(settingValue(files, "Server")),
        .database = text(settingValue(files, "Database")),
        .username = text(settingValue(files, "Username")),
        .integrated = settingValue(files, "Integrated") == "1",
    };
}

ConnectionOptions LoadConnectionOptions(const SettingsFiles& files)
{
    const auto on = [&files](std::string_view key) {
        const QString value = text(settingValue(files, key));
        return value.compare(u"yes", Qt::CaseInsensitive) == 0 || value.compare(u"true", Qt::CaseInsensitive) == 0
               || value == u"1";
    };
    return ConnectionOptions{
        .applicationName = QStringLiteral("Orvalis console"),
        .multiSubnetFailover = on("MultiSubnetFailover"),
        .encrypt = on("Encrypt"),
    };
}

void SaveConnectionSettings(const SettingsFiles& files, const ConnectionSettings& settings)
{
    if (savedInto(files.program, settings)) {
        if (QFile::exists(files.user) && !savedInto(files.user, settings))
            throw Failure(QStringLiteral("Unable to write to %1").arg(fullPath(files.user)));
        return;
    }
    if (!QDir().mkpath(QFileInfo(files.user).absolutePath()) || !savedInto(files.user, settings))
        throw Failure(QStringLiteral("Unable to write to %1 or %2").arg(fullPath(files.program), fullPath(files.user)));
}

} // namespace orv::console
