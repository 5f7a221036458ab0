#pragma once

#include "grid/declaration.h"

namespace orv::console::pages {

// The sheets of "Domains": what active scanning covers, the alternate credentials and the
// product-key locations.

GridDeclaration domainScanning();
GridDeclaration ouFiltering();
// Its three cells take no typing: each ellipsis button opens the credentials dialog.
GridDeclaration domainCredentials();
GridDeclaration productKeys();

} // namespace orv::console::pages
