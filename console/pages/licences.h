#pragma once

#include "pages/pickandadd.h"

namespace orv::console {
class Tdmmain;
}

namespace orv::console::pages {

// The sheets that pick items from the inventory: the two of "Licenses" and "Allowed software".
// Beside each tracked licence the sheets show how many the inventory list counts (by name and
// version, or by caption, without regard to case, as the database groups them), whether the
// purchased licences cover that many, and what the licences cost; under the list, the position
// of each item over all its rows (see licence_position.h). Worked out, never stored.

PickAndAddDeclaration softwareLicenses(Tdmmain& dmmain);
PickAndAddDeclaration operatingSystemLicenses(Tdmmain& dmmain);
PickAndAddDeclaration allowedSoftware(Tdmmain& dmmain);

} // namespace orv::console::pages
