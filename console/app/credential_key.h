#pragma once

#include "app/connection_settings.h"

#include <QString>

namespace orv::console {

// The fixed part of the key of every stored domain password, shared with the scanning service:
// the environment variable ORV_CREDENTIAL_KEY, else key CredentialKeyText of section Orvalis of
// the settings (the program's file, unless the user's copy sets one of its own). Empty when
// neither is set; never a constant of the program.
QString CredentialKeyText(const SettingsFiles& files);

} // namespace orv::console
