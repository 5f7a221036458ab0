#pragma once

#include "app/connection_settings.h"
#include "base/messages.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::console {

class Banner;
class Tdmmain;

// The login dialog: fills itself from the settings, opens the data module's connection with
// what the user typed, and saves the settings once the connection is open. Accepted means the
// connection is open; rejected means nothing was written and the connection is closed.
class TPasswordDlg : public QDialog {
    Q_OBJECT

public:
    TPasswordDlg(Tdmmain& dmmain, SettingsFiles settingsFiles, ShowMessage showMessage = showMessageBox,
                 QWidget* parent = nullptr);

    Banner* banner;
    QLabel* lblserver;
    QLineEdit* server;
    QLabel* lbldatabase;
    QLineEdit* database;
    QCheckBox* useintegrated;
    QLabel* lblusername;
    QLineEdit* username;
    QLabel* lblpassword;
    QLineEdit* password;
    QPushButton* btnlogin;
    QPushButton* btnclose;

    // Cancel, Escape and closing the window: a connection left open by an attempt whose settings
    // could not be saved is closed too. During a logon they end the attempt instead, and the
    // dialog stays.
    void reject() override;

private:
    void FormCreate();
    void useintegratedPropertiesChange();
    void btnloginClick();
    void btncloseClick();
    // While a logon is waited for, only Cancel takes input.
    void setLoggingOn(bool loggingOn);

    Tdmmain& m_dmmain;
    SettingsFiles m_settingsFiles;
    ShowMessage m_showMessage;
    bool m_loggingOn = false;
    QPointer<QWidget> m_focusBeforeLogon;
};

} // namespace orv::console
