#pragma once

#include "core/scan_request.h"

namespace orv::trigger {

// Gathers computer name, domain, user domain, user name and directory site from Windows.
// COM is initialised for this call only and released before it returns.
ScanFacts gatherWindowsScanFacts();

} // namespace orv::trigger
