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
// installation.ini's own section; its Orvalis section holds what the program's file said.
constexpr std::string_view kInstallationSection = "Installation";

QString text(const std::optional<std::string>& value)
{
    // A missing key and an empty one look the same to the caller.
    return value ? QString::fromStdString(*value) : QString();
}

QString fullPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString installationRecordOf(const SettingsFiles& files)
{
    return QFileInfo(files.user).dir().filePath(QStringLiteral("installation.ini"));
}

// The file's text, whatever its encoding; nullopt when it cannot be read.
std::optional<IniText> readIni(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return decodedIni(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

std::optional<std::string> valueIn(const std::optional<IniText>& ini, std::string_view key)
{
    return ini ? iniValue(ini->text, kSection, key) : std::nullopt;
}

// Written beside the old file and renamed over it, so that a failed write leaves it whole.
bool writeIni(const QString& path, const IniText& ini)
{
    const std::string bytes = encodedIni(ini);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size())
           && file.commit();
}

bool sameFile(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    constexpr auto sensitivity = Qt::CaseInsensitive;
#else
    constexpr auto sensitivity = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), sensitivity)
           == 0;
}

// What the user's copy is to this program's file.
enum class UserCopy {
    Absent,
    Remembering,   // made for it, remembering what it said
    Unremembering, // written before copies remembered anything
    ForAnother,    // made for another program's file
};

struct UserSide {
    UserCopy copy = UserCopy::Absent;
    std::optional<IniText> values;
    std::optional<IniText> record;
};

UserSide userSideOf(const SettingsFiles& files)
{
    UserSide side{UserCopy::Absent, readIni(files.user), readIni(installationRecordOf(files))};
    if (!side.values)
        return side;
    if (!side.record) {
        side.copy = UserCopy::Unremembering;
        return side;
    }
    const auto madeFor = iniValue(side.record->text, kInstallationSection, "File");
    side.copy = madeFor && sameFile(QString::fromStdString(*madeFor), files.program) ? UserCopy::Remembering
                                                                                     : UserCopy::ForAnother;
    return side;
}

IniText withSettings(IniText ini, const ConnectionSettings& settings)
{
    ini.text = withIniValue(ini.text, kSection, "Database", settings.database.toStdString());
    ini.text = withIniValue(ini.text, kSection, "Server", settings.server.toStdString());
    if (!settings.integrated)
        ini.text = withIniValue(ini.text, kSection, "Username", settings.username.toStdString());
    ini.text = withIniValue(ini.text, kSection, "Integrated", settings.integrated ? "1" : "0");
    return ini;
}

// False when the file cannot be read or written; the file is then as it was.
bool savedInto(const QString& path, const ConnectionSettings& settings)
{
    IniText ini;
    if (QFile::exists(path)) {
        auto existing = readIni(path);
        if (!existing)
            return false;
        ini = std::move(*existing);
    }
    return writeIni(path, withSettings(std::move(ini), settings));
}

// The user's copy with the settings, and beside it what the program's file says of each key the
// copy holds, so that a later change of the program's file can be told from the user's choice.
bool savedIntoUsersCopy(const SettingsFiles& files, const ConnectionSettings& settings)
{
    if (!savedInto(files.user, settings))
        return false;
    const auto values = readIni(files.user);
    const auto program = readIni(files.program);
    IniText record;
    record.text = withIniValue({}, kInstallationSection, "File", fullPath(files.program).toStdString());
    for (const auto& key : iniKeys(values ? values->text : std::string(), kSection)) {
        if (const auto said = valueIn(program, key))
            record.text = withIniValue(record.text, kSection, key, *said);
    }
    return writeIni(installationRecordOf(files), record);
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
    const UserSide user = userSideOf(files);
    const auto program = readIni(files.program);
    auto chosen = valueIn(user.values, key);
    if (!chosen || user.copy == UserCopy::ForAnother)
        return valueIn(program, key);
    if (user.copy == UserCopy::Remembering && valueIn(user.record, key) != valueIn(program, key))
        return valueIn(program, key);
    return chosen;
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
        // The copy read first must not keep older settings; one made for another program's file is not this one's.
        const UserCopy copy = userSideOf(files).copy;
        if ((copy == UserCopy::Remembering || copy == UserCopy::Unremembering) && !savedIntoUsersCopy(files, settings))
            throw Failure(QStringLiteral("Unable to write to %1").arg(fullPath(files.user)));
        return;
    }
    if (!QDir().mkpath(QFileInfo(files.user).absolutePath()) || !savedIntoUsersCopy(files, settings))
        throw Failure(QStringLiteral("Unable to write to %1 or %2").arg(fullPath(files.program), fullPath(files.user)));
}

} // namespace orv::console
