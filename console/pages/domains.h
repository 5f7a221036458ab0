#pragma once

#include "grid/declaration.h"

namespace orv::console::pages {

// The lists of "Domains": what active scanning covers, and where product keys are found.

GridDeclaration domainScanning();
GridDeclaration ouFiltering();
GridDeclaration productKeys();

} // namespace orv::console::pages
