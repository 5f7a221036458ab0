#pragma once

#include "grid/declaration.h"

namespace orv::console {

// The grid of the change record: every change the console made, newest first. Nothing in it can
// be edited, added or deleted; it filters and exports like every grid.
GridDeclaration changeRecordGrid();

} // namespace orv::console
