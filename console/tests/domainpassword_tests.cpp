/*
 * Drives the password dialog through its real widgets and checks what it refuses, what it hands
 * back and how focus moves in it. A fixture opens the credentials table of a test inventory and
 * builds the dialog on it with two callbacks, one collecting messages and one answering logon
 * checks from a fixed list. The tests fill the boxes, press OK or Cancel, then read the dialog's
 * result fields beside the two recorded lists. Connection and table have to be open before a
 * dialog is made.
 */
#include "inventory.h"
#include "qt_printing.h"

#include "credentials/fmdomainpassword.h"
#include "credentials/storedpassword.h"
#include "store/ddmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace orv::console {
namespace {

// The dialog gets this key and AcceptedInput decrypts with it, so the round trip holds only while
// both use the same text.
constexpr char kKeyText[] = "test credential key";

// An account or a logon attempt in the form the authentication callback receives it, with domain
// and name already split apart.
struct Logon {
    QString domain;
    QString name;
    QString password;
    // Compares all three fields exactly, letter case and blanks included; the account lookup in
    // open() and the check of recorded attempts rest on it.
    bool operator==(const Logon&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Logon.
void PrintTo(const Logon& logon, std::ostream* out)
{
    *out << '{' << logon.domain.toStdString() << ", " << logon.name.toStdString() << ", "
         << logon.password.toStdString() << '}';
}

// The dialog on an inventory with one entry, with a stand-in account database that knows two
// accounts, recording every message and every logon attempt.
class DomainPasswordDialog : public ::testing::Test {
protected:
    // The connection needs its string before it can open, and the dataset needs the open
    // connection.
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
        module.rstdomainpasswords->open();
    }

    // The callbacks capture this fixture, so the returned dialog must be destroyed first; the
    // tests see to that by holding it in a local variable.
    std::unique_ptr<Tfrmdomainpassword> open(int row = Tfrmdomainpassword::NewRow, QString keyText = kKeyText)
    {
        auto dialog = std::make_unique<Tfrmdomainpassword>(
            *module.rstdomainpasswords, row, std::move(keyText),
            [this](QWidget*, const QString& text) { messages << text; },
            [this](const QString& domain, const QString& name, const QString& password) {
                // The attempt is recorded before it is judged, so refused logons appear in the
                // list too.
                logons.append({domain, name, password});
                return accounts.contains(Logon{domain, name, password});
            });
        // show() returns at once where exec() would block, which lets the test go on to type and
        // click.
        dialog->show();
        return dialog;
    }

    // Fills the boxes through setText(), which moves no focus, so the automatic filling of the
    // user name does not come into play.
    static void type(Tfrmdomainpassword& dialog, const QString& domain, const QString& user, const QString& password1,
                     const QString& password2, bool donotauthenticate = false)
    {
        dialog.txtdomain->setText(domain);
        dialog.txtusername->setText(user);
        dialog.txtpassword1->setText(password1);
        dialog.txtpassword2->setText(password2);
        dialog.chkdonotauthenticate->setChecked(donotauthenticate);
    }

    // Declared before module, which takes its folder: members are destroyed in reverse order, so
    // the inventory outlives the module.
    testing::Inventory inventory{"INSERT INTO tsysDomainPasswords VALUES ('ACME', 'ACME\\scanner', 'c3RvcmVk');"};
    Tdmmain module{inventory.folder()};
    // The first password has blanks at both ends, so trimming it would make the logon fail. The
    // second name holds a backslash itself, which tells a split at the first backslash from one at
    // the last.
    QList<Logon> accounts{{"ACME", "scanner", " pass word "}, {"ACME", "ops\\scanner", "secret"}};
    QStringList messages;
    QList<Logon> logons;
};

TEST_F(DomainPasswordDialog, ShowsItsControlsAsAnEmptyNewEntry)
{
    const auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Enter password");
    // Equal limits keep the user from resizing the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    for (auto* box : {dialog->txtdomain, dialog->txtusername, dialog->txtpassword1, dialog->txtpassword2})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (auto* box : {dialog->txtpassword1, dialog->txtpassword2}) {
        QTest::keyClicks(box, QStringLiteral("pw d"));
        EXPECT_EQ(box->displayText(), u"****") << box->objectName().toStdString();
        box->clear();
    }
    EXPECT_FALSE(dialog->chkdonotauthenticate->isChecked());
    EXPECT_TRUE(dialog->okbtn->isDefault());
    EXPECT_TRUE(dialog->okbtn->font().bold());

    // Tab runs through every box and OK, and passes Cancel by.
    QApplication::setActiveWindow(dialog.get());
    // QApplication::focusWidget() reports a widget only in the active window, hence the activation
    // before this.
    dialog->txtdomain->setFocus();
    QStringList visited;
    // Each round notes the focused widget before pressing Tab, so six rounds list six stops and
    // the sixth Tab must wrap round to the first box.
    for (int i = 0; i < 6; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{"txtdomain", "txtusername", "txtpassword1", "txtpassword2", "chkdonotauthenticate",
                                    "okbtn"}));
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtdomain);
}

TEST_F(DomainPasswordDialog, OpenedOnAnEntryShowsItsDomainAndUserButNeverItsPassword)
{
    const auto dialog = open(0);
    EXPECT_EQ(dialog->txtdomain->text(), u"ACME");
    EXPECT_EQ(dialog->txtusername->text(), u"ACME\\scanner");
    // The entry does have a stored password, so the empty boxes show that it is withheld, not that
    // it is absent.
    EXPECT_TRUE(dialog->txtpassword1->text().isEmpty());
    EXPECT_TRUE(dialog->txtpassword2->text().isEmpty());
}

TEST_F(DomainPasswordDialog, LeavingTheDomainFillsAnEmptyUserWithTheDomainAndABackslash)
{
    const auto dialog = open();
    QApplication::setActiveWindow(dialog.get());
    dialog->txtdomain->setFocus();
    QTest::keyClicks(dialog->txtdomain, QStringLiteral("ACME"));
    QTest::keyClick(dialog->txtdomain, Qt::Key_Tab);
    EXPECT_EQ(dialog->txtusername->text(), u"ACME\\");
    // The account name typed next goes after the backslash rather than over the filled text.
    QApplication::processEvents();
    // Were the filled text still selected, the first key would replace it and the box would end up
    // holding scanner alone.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("scanner"));
    EXPECT_EQ(dialog->txtusername->text(), u"ACME\\scanner");

    // A user name already present is kept, even though its domain differs from the one typed. The
    // handler is called directly, as no focus moves here.
    dialog->txtusername->setText(QStringLiteral("OTHER\\scanner"));
    dialog->txtdomain->setText(QStringLiteral("ACME2"));
    dialog->txtdomainExit();
    EXPECT_EQ(dialog->txtusername->text(), u"OTHER\\scanner");

    // With no domain there is nothing to put in front, and a lone backslash must not appear.
    dialog->txtdomain->clear();
    dialog->txtusername->clear();
    dialog->txtdomainExit();
    EXPECT_TRUE(dialog->txtusername->text().isEmpty());
}

// A message box or another window taking the focus is not leaving the box for the next one.
TEST_F(DomainPasswordDialog, OnlyMovingOnWithinTheDialogFillsTheUser)
{
    // This and the pointer below come before the dialog and so outlive it; when the dialog deletes
    // its message box, the QPointer turns null instead of dangling.
    QWidget elsewhere;
    QPointer<QMessageBox> box; // the dialog's, as a real one is
    Tfrmdomainpassword dialog(
        *module.rstdomainpasswords, Tfrmdomainpassword::NewRow, kKeyText,
        [&](QWidget* parent, const QString& text) {
            messages << text;
            box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent);
            // Shown without exec(), the box can take the focus while control returns to the test.
            box->show();
            QApplication::setActiveWindow(box);
        },
        [](const QString&, const QString&, const QString&) { return true; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.txtdomain->setFocus();
    QTest::keyClicks(dialog.txtdomain, QStringLiteral("ACME"));

    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    EXPECT_TRUE(dialog.txtusername->text().isEmpty());
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::focusWidget(), dialog.txtdomain);

    // Return presses the default button, OK. The domain passes and the still empty user is
    // refused, so the message box appears while the domain box has the focus.
    QTest::keyClick(dialog.txtdomain, Qt::Key_Return);
    EXPECT_EQ(messages, QStringList{"Please enter a user name"});
    EXPECT_TRUE(dialog.txtusername->text().isEmpty());
    ASSERT_TRUE(box);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.txtdomain);
    EXPECT_TRUE(dialog.txtusername->text().isEmpty());

    // The click skips the user box, yet the name is filled: any move within the dialog counts, not
    // just the one to the next box.
    QTest::mouseClick(dialog.txtpassword1, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), dialog.txtpassword1);
    EXPECT_EQ(dialog.txtusername->text(), u"ACME\\");
}

// The notes beside the boxes show whole, in the dialog's own font.
TEST_F(DomainPasswordDialog, NotesShowTheirWholeText)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Qt's offscreen platform on Windows measures with a stand-in font, not the system's";
#endif
    const auto dialog = open();
    for (const char* name : {"lbldomainnote", "lblusernamenote"}) {
        const auto* note = dialog->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(note) << name;
        const QRect room = note->contentsRect();
        // The multiplication yields the wrap flag or 0. The returned rectangle may run past the
        // room it was given, which is how a text that would be cut off shows up below.
        const QRect needed = note->fontMetrics().boundingRect(
            room, int(note->alignment()) | Qt::TextWordWrap * note->wordWrap(), note->text());
        EXPECT_LE(needed.width(), room.width()) << name;
        EXPECT_LE(needed.height(), room.height()) << name;
    }
}

struct Refused {
    // Becomes part of the test's name, so it has to be unique within its table and made of
    // letters, digits or underscores.
    const char* what;
    const char* domain;
    const char* user;
    QString password1;
    QString password2;
    bool donotauthenticate;
    const char* message;
};

class RefusedInput : public DomainPasswordDialog, public ::testing::WithParamInterface<Refused> {};

// Each case also breaks every later rule, so that the message shows which check comes first.
TEST_P(RefusedInput, ShowsItsMessageAndKeepsTheDialogOpenAsTyped)
{
    const Refused& input = GetParam();
    const auto dialog = open();
    type(*dialog, QString::fromUtf8(input.domain), QString::fromUtf8(input.user), input.password1, input.password2,
         input.donotauthenticate);
    dialog->okbtn->click();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(input.message)});
    EXPECT_TRUE(dialog->isVisible());
    // A QDialog's result is 0 before it closes and also after a rejection, so it is the visibility
    // check that shows the dialog still open.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(dialog->encryptedpassword.isEmpty());
    EXPECT_TRUE(dialog->chosendomain.isEmpty());
    EXPECT_EQ(dialog->txtdomain->text(), QString::fromUtf8(input.domain));
    EXPECT_EQ(dialog->txtusername->text(), QString::fromUtf8(input.user));
    EXPECT_EQ(dialog->txtpassword1->text(), input.password1);
    EXPECT_EQ(dialog->txtpassword2->text(), input.password2);
}

// The emoji is a surrogate pair in UTF-16: 43 + 2 = 45, one over the limit. Counting code points
// would give 44 and let it through.
const QString kPassword45 = QString(43, u'p') + QStringLiteral(u"\U0001F511"); // 45 code units

// Some cases set the flag that skips the logon, which shows that it does not waive the blank and
// mismatch checks. WrongPassword offers the known password without its outer blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInput,
    ::testing::Values(Refused{"NoDomain", " \t\r\n", "", "", "x", false, "Please enter a domain name"},
                      Refused{"NoUser", "ACME", " \t", "", "x", false, "Please enter a user name"},
                      Refused{"UserWithoutBackslash", "ACME", "scanner", "", "x", false,
                              "Please enter a username in the format domain\\username"},
                      Refused{"BlankPassword", "ACME", "ACME\\scanner", "", "x", true, "Your password cannot be blank"},
                      Refused{"PasswordsDiffer", "ACME", "ACME\\scanner", "Secret", "secret", true,
                              "Your passwords do not match"},
                      Refused{"PasswordTooLongToStore", "ACME", "ACME\\scanner", kPassword45, kPassword45, false,
                              "Your password is too long to be stored: it can have at most 44 characters"},
                      Refused{"WrongPassword", "ACME", "ACME\\scanner", "pass word", "pass word", false,
                              "Cannot verify logon, wrong username or password"},
                      Refused{"TrailingBackslashGivesNoAccount", "ACME", "ACME\\", "secret", "secret", false,
                              "Cannot verify logon, wrong username or password"}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

struct Accepted {
    const char* what;
    const char* domain;
    const char* user;
    QString password;
    bool donotauthenticate;
    const char* chosendomain;
    const char* chosenusername;
    // Empty when no attempt is expected, as in the cases that skip the logon.
    std::optional<Logon> logon;
};

class AcceptedInput : public DomainPasswordDialog, public ::testing::WithParamInterface<Accepted> {};

TEST_P(AcceptedInput, GivesTheTrimmedEntryAndThePasswordAsTypedInItsStoredForm)
{
    const Accepted& input = GetParam();
    const auto dialog = open();
    type(*dialog, QString::fromUtf8(input.domain), QString::fromUtf8(input.user), input.password, input.password,
         input.donotauthenticate);
    dialog->okbtn->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->chosendomain, QString::fromUtf8(input.chosendomain));
    EXPECT_EQ(dialog->chosenusername, QString::fromUtf8(input.chosenusername));
    // One attempt at most, carrying the password with its blanks.
    EXPECT_EQ(logons, input.logon ? QList<Logon>{*input.logon} : QList<Logon>{});
    EXPECT_EQ(DecryptDomainPassword(dialog->encryptedpassword, QString::fromLatin1(kKeyText)), input.password);
    EXPECT_TRUE(dialog->txtpassword1->text().isEmpty()) << "the typed password outlived the dialog";
}

// 42 + 2 = 44 code units, the longest password still accepted.
const QString kPassword44 = QString(42, u'p') + QStringLiteral(u"\U0001F511");

// The logon takes its domain from the user box, not from the domain box: BRANCH with
// ACME\ops\scanner asks for ops\scanner in ACME. With the logon skipped, a name with nothing
// before or after its backslash is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedInput,
    ::testing::Values(
        Accepted{"BlanksAndControlsTrimmedButNotFromThePassword", " \tACME\x1f ", "\x01 ACME\\scanner \r\n",
                 " pass word ", false, "ACME", "ACME\\scanner", Logon{"ACME", "scanner", " pass word "}},
        Accepted{"SplitAtTheFirstBackslash", "ACME", "ACME\\ops\\scanner", "secret", false, "ACME",
                 "ACME\\ops\\scanner", Logon{"ACME", "ops\\scanner", "secret"}},
        Accepted{"AccountOfAnotherDomain", "BRANCH", "ACME\\ops\\scanner", "secret", false, "BRANCH",
                 "ACME\\ops\\scanner", Logon{"ACME", "ops\\scanner", "secret"}},
        Accepted{"TrailingBackslashUnchecked", "ACME", "ACME\\", "secret", true, "ACME", "ACME\\", std::nullopt},
        Accepted{"LongestStorablePassword", "ACME", "\\scanner", kPassword44, true, "ACME", "\\scanner", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

TEST_F(DomainPasswordDialog, StoredTextFitsThePasswordColumn)
{
    const auto dialog = open();
    // The logon is skipped because no known account has this password.
    type(*dialog, "ACME", "ACME\\", kPassword44, kPassword44, true);
    dialog->okbtn->click();
    EXPECT_EQ(dialog->encryptedpassword.size(), 484);
}

TEST_F(DomainPasswordDialog, MissingKeySettingRefusesOkBeforeAnyLogon)
{
    const auto dialog = open(Tfrmdomainpassword::NewRow, QString());
    // The account is known and the password right, so the missing key alone can cause the refusal.
    type(*dialog, "ACME", "ACME\\scanner", " pass word ", " pass word ");
    dialog->okbtn->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"CredentialKeyText")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(u"ORV_CREDENTIAL_KEY")) << messages[0].toStdString();
    EXPECT_TRUE(logons.isEmpty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->encryptedpassword.isEmpty());
}

TEST_F(DomainPasswordDialog, CancelAfterARefusalEndsWithoutAResult)
{
    const auto dialog = open(0);
    // A refusal leaves the typed password in its box, so finding the box empty at the end shows
    // that Cancel clears it.
    type(*dialog, "ACME", "ACME\\scanner", "wrong", "wrong");
    dialog->okbtn->click();
    ASSERT_EQ(messages.size(), 1);
    dialog->cancelbtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->encryptedpassword.isEmpty());
    EXPECT_TRUE(dialog->txtpassword1->text().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

} // namespace
} // namespace orv::console
