#pragma once

#include "app/connection_settings.h"
#include "base/messages.h"

#include <memory>

namespace orv::console {

class Tdmmain;
class Tfrmmain;

// Start-up once the data module exists: the login dialog, modal, telling of a failed attempt
// through showMessage; on a successful login the main window, shown maximised, reporting its
// errors through showError. nullptr when the user cancelled: the program then ends at once.
std::unique_ptr<Tfrmmain> logOn(Tdmmain& dmmain, const SettingsFiles& settingsFiles, const ShowMessage& showMessage,
                                const ShowMessage& showError);

} // namespace orv::console
