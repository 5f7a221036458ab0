#include "credentials/domain_credentials.h"

#include "base/panels.h"
#include "credentials/fmdomainpassword.h"
#include "grid/datagrid.h"
#include "store/dataset.h"

#include <QVBoxLayout>

namespace orv::console {
namespace {

const QList<NoteLine> kNotes{
    {"Alternate domain credentials:", true},
    {"By default orvalis uses the credentials of the service account, if you want to scan domains with different "
     "credentials please fill them in here."},
    {"Note that your password will be stored using reversible encryption."},
};

GridDeclaration credentialList()
{
    GridDeclaration grid;
    grid.columns = {{.field = QStringLiteral("Domain"),
                     .caption = QStringLiteral("Domain (netbiosname)"),
                     .editor = ColumnEditor::ellipsis()},
                    {.field = QStringLiteral("Username"),
                     .caption = QStringLiteral("Username (domain\\username)"),
                     .editor = ColumnEditor::ellipsis()},
                    {.field = QStringLiteral("Password"), .editor = ColumnEditor::ellipsis()}};
    grid.newItemRow = true;
    return grid;
}

} // namespace

DomainCredentialsPage::DomainCredentialsPage(DataSource& dsdomainpasswords, std::function<QString()> credentialKeyText,
                                             Confirm confirm, ShowMessage showMessage, QWidget* parent)
    : Sheet("pgdomaincredentials", "Domain credentials", {&dsdomainpasswords.dataSet()}, showMessage, parent),
      pwdgrid(new DataGrid(dsdomainpasswords, credentialList(), std::move(confirm), showMessage, this)),
      m_rstdomainpasswords(dsdomainpasswords.dataSet()), m_credentialKeyText(std::move(credentialKeyText))
{
    pwdgrid->setObjectName(QStringLiteral("pwdgrid"));
    content()->addWidget(noteBlock(kNotes));
    content()->addWidget(pwdgrid);
    connect(pwdgrid, &DataGrid::ellipsisButtonClick, this,
            [this](const QString&, int row) { cxGridDBTableView15PasswordPropertiesButtonClick(row); });
}

void DomainCredentialsPage::cxGridDBTableView15PasswordPropertiesButtonClick(int row)
{
    Tfrmdomainpassword frmdomainpassword(m_rstdomainpasswords, row, m_credentialKeyText(), showErrorBox,
                                         VerifyAccountLogon, this);
    frmdomainpassword.exec();
    if (frmdomainpassword.encryptedpassword.isEmpty()) {
        // The grid put the row in editing, a new one for its new-item row: nothing changes.
        if (row != Tfrmdomainpassword::NewRow && m_rstdomainpasswords.editingRow() == row)
            m_rstdomainpasswords.cancel();
        return;
    }
    attempt(this, showMessage(), [&] {
        if (row == Tfrmdomainpassword::NewRow)
            m_rstdomainpasswords.insert();
        else
            m_rstdomainpasswords.edit(row);
        m_rstdomainpasswords.setValue(u"Password", frmdomainpassword.encryptedpassword);
        m_rstdomainpasswords.setValue(u"Domain", frmdomainpassword.chosendomain);
        m_rstdomainpasswords.setValue(u"Username", frmdomainpassword.chosenusername);
        m_rstdomainpasswords.post();
    });
}

} // namespace orv::console
