#include "credentials/fmdomainpassword.h"

#include "base/busy_cursor.h"
#include "base/password_box.h"
#include "base/placed.h"
#include "core/trimmed.h"
#include "credentials/storedpassword.h"
#include "store/dataset.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace orv::console {
namespace {

// The Password column holds 500 characters: the stored text of 44 UTF-16 code units is 484
// long, that of 45 already 504.
constexpr qsizetype kLongestStoredPassword = 44;

QLabel* note(const char* text, const char* name, QRect geometry, QWidget* parent)
{
    auto* label = placed(new QLabel(QString::fromLatin1(text), parent), name, geometry);
    label->setEnabled(false); // greyed: an explanation, not a caption
    label->setWordWrap(true); // room for two lines: a larger font must not cut it off
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

Tfrmdomainpassword::Tfrmdomainpassword(const Dataset& rstdomainpasswords, int row, QString credentialKeyText,
                                       ShowMessage showMessage, AccountCheck accountCheck, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      txtdomain(placed(new QLineEdit(this), "txtdomain", {88, 16, 316, 21})),
      txtusername(placed(new QLineEdit(this), "txtusername", {88, 72, 316, 21})),
      txtpassword1(placed(new QLineEdit(this), "txtpassword1", {88, 128, 316, 21})),
      txtpassword2(placed(new QLineEdit(this), "txtpassword2", {88, 154, 316, 21})),
      chkdonotauthenticate(placed(new QCheckBox(QStringLiteral("Don't try to authenticate username\\password"), this),
                                  "chkdonotauthenticate", {88, 182, 316, 21})),
      okbtn(placed(new QPushButton(QStringLiteral("OK"), this), "okbtn", {248, 214, 75, 25})),
      cancelbtn(placed(new QPushButton(QStringLiteral("Cancel"), this), "cancelbtn", {329, 214, 75, 25})),
      m_credentialKeyText(std::move(credentialKeyText)), m_showMessage(std::move(showMessage)),
      m_accountCheck(std::move(accountCheck))
{
    setObjectName(QStringLiteral("frmdomainpassword"));
    setWindowTitle(QStringLiteral("Enter password"));
    setFixedSize(420, 251);
    placed(new QLabel(QStringLiteral("Domain:"), this), "lbldomain", {16, 16, 68, 21});
    note("Domain for which you want to use alternate credentials", "lbldomainnote", {88, 38, 316, 30}, this);
    placed(new QLabel(QStringLiteral("User:"), this), "lblusername", {16, 72, 68, 21});
    note("User to scan the domain (domain\\username)", "lblusernamenote", {88, 94, 316, 30}, this);
    placed(new QLabel(QStringLiteral("Password:"), this), "lblpassword", {16, 128, 68, 21});

    showAsPassword(txtpassword1);
    showAsPassword(txtpassword2);
    QFont bold = okbtn->font();
    bold.setBold(true);
    okbtn->setFont(bold);
    okbtn->setDefault(true);
    cancelbtn->setFocusPolicy(Qt::ClickFocus); // the Tab key passes it by
    setTabOrder(txtdomain, txtusername);
    setTabOrder(txtusername, txtpassword1);
    setTabOrder(txtpassword1, txtpassword2);
    setTabOrder(txtpassword2, chkdonotauthenticate);
    setTabOrder(chkdonotauthenticate, okbtn);

    txtdomain->installEventFilter(this);
    connect(okbtn, &QPushButton::clicked, this, &Tfrmdomainpassword::OKBtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &Tfrmdomainpassword::CancelBtnClick);
    move(screen()->availableGeometry().center() - rect().center());
    FormCreate(rstdomainpasswords, row);
}

// A stored password is never shown: only the entry's domain and user are.
void Tfrmdomainpassword::FormCreate(const Dataset& rstdomainpasswords, int row)
{
    if (row == NewRow)
        return;
    txtdomain->setText(rstdomainpasswords.value(row, u"Domain").toString());
    txtusername->setText(rstdomainpasswords.value(row, u"Username").toString());
}

bool Tfrmdomainpassword::eventFilter(QObject* watched, QEvent* event)
{
    // Only when the focus moves on to another control of the dialog: not when the window loses
    // it, nor when a message box takes it, which would change what a refused entry holds.
    if (watched == txtdomain && event->type() == QEvent::FocusOut) {
        const QWidget* next = QApplication::focusWidget();
        if (next && next != txtdomain && isAncestorOf(next))
            txtdomainExit();
    }
    return QDialog::eventFilter(watched, event);
}

// Saves typing: the account is most often one of the domain it is for.
void Tfrmdomainpassword::txtdomainExit()
{
    if (!txtdomain->text().isEmpty() && txtusername->text().isEmpty()) {
        txtusername->setText(txtdomain->text() + u'\\');
        // Once the box has taken the focus, which selects its text, the account name typed next
        // goes after the backslash instead of over it.
        QTimer::singleShot(0, txtusername, [this] { txtusername->end(false); });
    }
}

void Tfrmdomainpassword::OKBtnClick()
{
    encryptedpassword.clear();
    const QString domain = trimmedOfControls(txtdomain->text());
    if (domain.isEmpty())
        return refuse(QStringLiteral("Please enter a domain name"));
    const QString user = trimmedOfControls(txtusername->text());
    if (user.isEmpty())
        return refuse(QStringLiteral("Please enter a user name"));
    const qsizetype backslash = user.indexOf(u'\\');
    if (backslash < 0)
        return refuse(QStringLiteral("Please enter a username in the format domain\\username"));
    const QString logonDomain = user.left(backslash);
    const QString logonName = user.mid(backslash + 1);
    // Used exactly as typed: blanks may belong to a password.
    const QString password = txtpassword1->text();
    if (password.isEmpty())
        return refuse(QStringLiteral("Your password cannot be blank"));
    if (password != txtpassword2->text())
        return refuse(QStringLiteral("Your passwords do not match"));
    if (password.size() > kLongestStoredPassword)
        return refuse(QStringLiteral("Your password is too long to be stored: it can have at most %1 characters")
                          .arg(kLongestStoredPassword));
    if (m_credentialKeyText.isEmpty())
        return refuse(QStringLiteral("The credential key is not set, so the password cannot be stored. Set "
                                     "CredentialKeyText in section [Orvalis] of orv.ini (or the environment "
                                     "variable ORV_CREDENTIAL_KEY) to the key text of the scanning service."));
    if (!chkdonotauthenticate->isChecked()) {
        BusyCursor busy;
        if (!m_accountCheck(logonDomain, logonName, password)) {
            busy.restore();
            return refuse(QStringLiteral("Cannot verify logon, wrong username or password"));
        }
    }
    encryptedpassword = EncryptDomainPassword(password, m_credentialKeyText);
    chosenusername = user;
    chosendomain = domain;
    accept();
}

void Tfrmdomainpassword::CancelBtnClick()
{
    encryptedpassword.clear();
    reject();
}

// The typed password goes as soon as the dialog has ended, however it ended.
void Tfrmdomainpassword::done(int result)
{
    txtpassword1->clear();
    txtpassword2->clear();
    QDialog::done(result);
}

void Tfrmdomainpassword::refuse(const QString& text)
{
    m_showMessage(this, text);
}

} // namespace orv::console
