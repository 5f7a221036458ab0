/*
 * Declares three plain editable lists through editableList, built anew on each call; a column
 * given no caption here passes an empty one on.
 */
#include "pages/domains.h"

#include "pages/declare.h"

namespace orv::console::pages {

GridDeclaration domainScanning()
{
    return editableList({column("Domainname", "Domain DNS name"), column("Netbiosname", "Domain NetbiosName")});
}

GridDeclaration ouFiltering()
{
    return editableList({column("OU", "Only scan these Active Directory paths")});
}

GridDeclaration productKeys()
{
    return editableList({column("Product"), column("Regkey"), column("Enabled")});
}

} // namespace orv::console::pages
