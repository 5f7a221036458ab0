#include "app/untpassword.h"

#include "app/banner.h"
#include "app/file_version.h"
#include "base/password_box.h"
#include "base/placed.h"
#include "store/ddmain.h"
#include "store/schema_version.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv::console {

TPasswordDlg::TPasswordDlg(Tdmmain& dmmain, SettingsFiles settingsFiles, ShowMessage showMessage, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      banner(new Banner(this)),
      lblserver(placed(new QLabel(QStringLiteral("Server:"), this), "lblserver", {16, 72, 80, 21})),
      server(placed(new QLineEdit(this), "server", {104, 72, 223, 21})),
      lbldatabase(placed(new QLabel(QStringLiteral("Database:"), this), "lbldatabase", {16, 98, 80, 21})),
      database(placed(new QLineEdit(this), "database", {104, 98, 223, 21})),
      useintegrated(placed(new QCheckBox(QStringLiteral("Use integrated authentication"), this), "useintegrated",
                           {104, 124, 223, 21})),
      lblusername(placed(new QLabel(QStringLiteral("Username:"), this), "lblusername", {16, 150, 80, 21})),
      username(placed(new QLineEdit(this), "username", {104, 150, 223, 21})),
      lblpassword(placed(new QLabel(QStringLiteral("Password:"), this), "lblpassword", {16, 176, 80, 21})),
      password(placed(new QLineEdit(this), "password", {104, 176, 223, 21})),
      btnlogin(placed(new QPushButton(QStringLiteral("Log in"), this), "btnlogin", {171, 202, 75, 23})),
      btnclose(placed(new QPushButton(QStringLiteral("Cancel"), this), "btnclose", {252, 202, 75, 23})),
      m_dmmain(dmmain), m_settingsFiles(std::move(settingsFiles)), m_showMessage(std::move(showMessage))
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Orvalis configuration utility"));
    setFixedSize(343, 229);
    banner->setGeometry(0, 0, 343, 57);
    showAsPassword(password);
    btnlogin->setDefault(true);
    setTabOrder(server, database);
    setTabOrder(database, useintegrated);
    setTabOrder(useintegrated, username);
    setTabOrder(username, password);
    setTabOrder(password, btnlogin);
    setTabOrder(btnlogin, btnclose);

    connect(useintegrated, &QCheckBox::toggled, this, &TPasswordDlg::useintegratedPropertiesChange);
    connect(btnlogin, &QPushButton::clicked, this, &TPasswordDlg::btnloginClick);
    connect(btnclose, &QPushButton::clicked, this, &TPasswordDlg::btncloseClick);
    FormCreate();
}

void TPasswordDlg::FormCreate()
{
    banner->lblversion->setText(FileVersionText());
    const ConnectionSettings settings = LoadConnectionSettings(m_settingsFiles);
    database->setText(settings.database);
    server->setText(settings.server);
    username->setText(settings.username);
    useintegrated->setChecked(settings.integrated);
    useintegratedPropertiesChange();
    // The first box still to fill takes the keys, so that a remembered logon needs only its password.
    for (QLineEdit* box : {server, database, username, password}) {
        if (box->isVisibleTo(this) && box->text().isEmpty()) {
            box->setFocus();
            break;
        }
    }
}

void TPasswordDlg::useintegratedPropertiesChange()
{
    const bool sqlLogin = !useintegrated->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(username), static_cast<QWidget*>(password),
                            static_cast<QWidget*>(lblusername), static_cast<QWidget*>(lblpassword)})
        widget->setVisible(sqlLogin);
}

void TPasswordDlg::btnloginClick()
{
    if (m_dmmain.myconnection.isOpen())
        m_dmmain.myconnection.close();
    const ConnectionSettings settings{server->text(), database->text(), username->text(), useintegrated->isChecked()};
    m_dmmain.myconnection.setConnectionString(
        BuildConnectionString(settings, password->text(), LoadConnectionOptions(m_settingsFiles)));
    m_dmmain.myconnection.setCommandTimeout(kDefaultCommandSeconds);
    setLoggingOn(true);
    const bool loggedOn = attempt(this, m_showMessage, [&] {
        struct Done {
            TPasswordDlg& dialog;
            ~Done() { dialog.setLoggingOn(false); }
        } const done{*this};
        m_dmmain.myconnection.open();
        refuseNewerSchema(m_dmmain.myconnection);
        SaveConnectionSettings(m_settingsFiles, settings);
    });
    if (loggedOn)
        accept();
}

void TPasswordDlg::setLoggingOn(bool loggingOn)
{
    // The focus goes back where it was, so that Enter tries again rather than reaching Cancel.
    if (loggingOn)
        m_focusBeforeLogon = focusWidget();
    m_loggingOn = loggingOn;
    for (QWidget* input :
         std::initializer_list<QWidget*>{server, database, useintegrated, username, password, btnlogin})
        input->setEnabled(!loggingOn);
    if (!loggingOn && m_focusBeforeLogon)
        m_focusBeforeLogon->setFocus();
}

void TPasswordDlg::btncloseClick()
{
    reject();
}

void TPasswordDlg::reject()
{
    if (m_loggingOn)
        return m_dmmain.myconnection.cancelOpening();
    m_dmmain.myconnection.close();
    QDialog::reject();
}

} // namespace orv::console
