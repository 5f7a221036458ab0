#pragma once

#include "store/connection_string.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace orv::console {

// Where the settings are kept. The file beside the program is the one the installer or an
// administrator writes. A user who cannot write the program's folder (Program Files, for anyone
// not elevated) keeps a copy of their own, which holds only what they saved: every other key,
// such as the credential key, still comes from the program's file. Beside the copy,
// installation.ini remembers which program's file it was made for and what that file said of
// each of the copy's keys when the copy was written.
struct SettingsFiles {
    QString program;
    QString user;
};

// orv.ini beside the executable, and the user's copy: %LOCALAPPDATA%\Orvalis\orv.ini on
// Windows, $XDG_CONFIG_HOME/orvalis/orv.ini (~/.config by default) elsewhere.
SettingsFiles settingsFiles();

// The value of key in section Orvalis: the user's copy's while the program's file still says of
// it what it said when the copy was written, else the program's file's; nullopt when neither has
// it. A copy made for another program's file counts for nothing; one written before copies
// remembered anything counts key by key, as it did then.
std::optional<std::string> settingValue(const SettingsFiles& files, std::string_view key);

// Reads the four keys; a missing file or key gives empty texts and SQL-login mode. Never fails.
ConnectionSettings LoadConnectionSettings(const SettingsFiles& files);

// What orv.ini asks of the connection beyond the four keys: MultiSubnetFailover and Encrypt, each
// on for Yes, True or 1 in any case and off otherwise; the application name is always the console's.
ConnectionOptions LoadConnectionOptions(const SettingsFiles& files);

// Writes Database, Server, then Integrated "1", or Username and Integrated "0", leaving every
// other line of the file as it was: into the program's file when it can be written, and into the
// user's copy too when there is one, since that copy is read first; otherwise into the user's
// copy alone, created with its folder. Throws Failure "Unable to write to <full path>", naming
// both files when neither could be written.
void SaveConnectionSettings(const SettingsFiles& files, const ConnectionSettings& settings);

} // namespace orv::console
