#pragma once

#include "base/messages.h"
#include "credentials/accountlogon.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orv::console {

class Dataset;

// How the dialog verifies an account with its password: VerifyAccountLogon, or a stand-in.
using AccountCheck = std::function<bool(const QString& logonDomain, const QString& logonName, const QString& password)>;

// "Enter password": the domain, the account to scan it with (domain\username) and the account's
// password for one entry of tsysDomainPasswords. Accepted only with checked input and, unless told
// not to, a verified account; the result is then in encryptedpassword, chosendomain and
// chosenusername. The password itself never leaves the dialog.
class Tfrmdomainpassword : public QDialog {
    Q_OBJECT

public:
    // The row the dialog is opened for, when it is the grid's row for adding an entry.
    static constexpr int NewRow = -1;

    // An empty credentialKeyText is the missing setting: OK is then refused.
    Tfrmdomainpassword(const Dataset& rstdomainpasswords, int row, QString credentialKeyText,
                       ShowMessage showMessage = showErrorBox, AccountCheck accountCheck = VerifyAccountLogon,
                       QWidget* parent = nullptr);

    QLineEdit* txtdomain;
    QLineEdit* txtusername;
    QLineEdit* txtpassword1;
    QLineEdit* txtpassword2;
    QCheckBox* chkdonotauthenticate;
    QPushButton* okbtn;
    QPushButton* cancelbtn;

    // The stored password text; empty when the dialog gave no result.
    QString encryptedpassword;
    QString chosendomain;
    QString chosenusername;

    void txtdomainExit();
    void OKBtnClick();
    void CancelBtnClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const Dataset& rstdomainpasswords, int row);
    void refuse(const QString& text);

    QString m_credentialKeyText;
    ShowMessage m_showMessage;
    AccountCheck m_accountCheck;
};

} // namespace orv::console
