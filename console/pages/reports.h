#pragma once

#include "grid/declaration.h"

namespace orv::console::pages {

// "All available reports": the report catalogue's titles, read-only.
GridDeclaration allReports();
// The dashboard and the four report sections: reports chosen by title from the catalogue.
GridDeclaration reportList(Dataset& reportCatalogue);

} // namespace orv::console::pages
