#pragma once

#include <string>

namespace orv::win {

// Whether this is an NT-family system (platform identifier 2).
bool isNtPlatform();

// The LAN group of this workstation: its domain or, outside a domain, its workgroup. NETAPI32
// is bound at run time, since older systems may lack it; empty when it can't be had.
std::wstring workstationLanGroup();

} // namespace orv::win
