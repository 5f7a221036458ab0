#pragma once

namespace orv::console {

class Connection;

// Refuses an inventory whose tables are newer than this console knows: it would read and write
// them by rules that no longer hold. An inventory older than the version view records no
// version and is taken as it is. Throws Failure naming both versions.
void refuseNewerSchema(Connection& connection);

} // namespace orv::console
