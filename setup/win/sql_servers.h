#pragma once

#include <string>

namespace orv::setup {

// This computer's NetBIOS name; throws when the system can't tell it.
std::string GetLocalComputerName();

// The SQL Server instances installed here, then those announced on the network, one per
// line (see ServerList). Never fails: what can't be read is left out.
std::string listAvailableSqlServers();

} // namespace orv::setup
