#pragma once

#include <QString>

namespace orv::console {

// The fixed part of the key of every stored domain password, shared with the scanning service:
// the environment variable ORV_CREDENTIAL_KEY, else key CredentialKeyText of section Orvalis of
// the settings file. Empty when neither is set; never a constant of the program.
QString CredentialKeyText(const QString& settingsPath);

} // namespace orv::console
