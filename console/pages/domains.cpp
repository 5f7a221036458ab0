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

GridDeclaration domainCredentials()
{
    return editableList({column("Domain", "Domain (netbiosname)", ColumnEditor::ellipsis()),
                         column("Username", "Username (domain\\username)", ColumnEditor::ellipsis()),
                         column("Password", "", ColumnEditor::ellipsis())});
}

GridDeclaration productKeys()
{
    return editableList({column("Product"), column("Regkey"), column("Enabled")});
}

} // namespace orv::console::pages
