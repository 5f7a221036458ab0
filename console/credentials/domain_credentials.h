#pragma once

#include "base/sheet.h"

#include <functional>

namespace orv::console {

class DataGrid;
class DataSource;
class Dataset;

// "Domain credentials": the alternate accounts the service scans domains with. The grid's cells
// take no typing: entries are made and changed only through the credentials dialog, which the
// ellipsis button of each cell opens, so that a password is stored encrypted.
class DomainCredentialsPage : public Sheet {
    Q_OBJECT

public:
    // credentialKeyText gives the key text, the moment a password is stored.
    DomainCredentialsPage(DataSource& dsdomainpasswords, std::function<QString()> credentialKeyText, Confirm confirm,
                          ShowMessage showMessage, QWidget* parent = nullptr);

    DataGrid* pwdgrid;

    // Opens the credentials dialog for a row of rstdomainpasswords, or for
    // Tfrmdomainpassword::NewRow (the grid's row for adding an entry), and writes its result into
    // that row at once.
    void cxGridDBTableView15PasswordPropertiesButtonClick(int row);

private:
    Dataset& m_rstdomainpasswords;
    std::function<QString()> m_credentialKeyText;
};

} // namespace orv::console
