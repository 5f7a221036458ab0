/*
 * Tests how the console starts: the logon dialog, the settings files it reads and writes, and the
 * main window it hands over. The code under test runs modal dialogs, so a test queues its input as
 * a zero timer first and then makes the blocking call; the timer fires inside the dialog's own
 * event loop. What is shown to the user lands in string lists, and results are judged by bytes on
 * disk, the open connection and the stored password. Under ORV_TDS_WIRE a test server stands in
 * for SQL Server. Away from Windows, the StandardUser tests run as root and start copies of this
 * program as nobody, limited to one AsTheUser test per process.
 */
#include "inventory.h"
#include "qt_printing.h"
#include "scoped_environment.h"
#include "window_parts.h"

#include "app/fmmain.h"
#include "app/startup.h"
#include "app/untpassword.h"
#include "credentials/domain_credentials.h"
#include "credentials/fmdomainpassword.h"
#include "credentials/storedpassword.h"
#include "store/ddmain.h"
#ifdef ORV_TDS_WIRE
#include "testing/tds_request_log.h"
#include "testing/tds_test_server.h"
#endif

#ifdef ORV_TDS_WIRE
#include "testing/tds_test_server.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace orv::console {
namespace {

// A file that cannot be opened reads as empty, so tests that care whether a file exists ask
// QFile::exists as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file. Without the Text flag the line endings arrive exactly as given, which
// the byte-for-byte comparisons rely on. It returns void because ASSERT_TRUE leaves the function
// with a plain return.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// What a person does to replace a box's text.
void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    // The first key typed replaces the selection. An empty text types nothing, so the old contents
    // would stay.
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Stores a domain password for ACME as a person does: the Domain credentials page, its dialog for
// a new entry, the boxes and OK.
void storeDomainPassword(Tfrmmain& window, const QString& password)
{
    // Outer page first, then the page nested in it, so that each is showing before the next is
    // chosen.
    for (const auto name : {u"tbdomains", u"pgdomaincredentials"}) {
        QWidget* sheet = testing::sheetNamed(window, name);
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent, not its parent.
        qobject_cast<QTabWidget*>(sheet->parentWidget()->parentWidget())->setCurrentWidget(sheet);
    }
    // Queued before the dialog exists: the call at the end of this function blocks in the dialog's
    // event loop, and that loop is what fires the timer. Queued after the call, it would run too
    // late to fill anything in.
    QTimer::singleShot(0, [password] {
        auto* dialog = qobject_cast<Tfrmdomainpassword*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->txtdomain, QStringLiteral("ACME"));
        QTest::keyClicks(dialog->txtusername, QStringLiteral("ACME\\scanner"));
        QTest::keyClicks(dialog->txtpassword1, password);
        QTest::keyClicks(dialog->txtpassword2, password);
        QTest::mouseClick(dialog->chkdonotauthenticate, Qt::LeftButton);
        QTest::mouseClick(dialog->okbtn, Qt::LeftButton);
    });
    window.domainCredentials->cxGridDBTableView15PasswordPropertiesButtonClick(Tfrmdomainpassword::NewRow);
}

// Reads back what storeDomainPassword saved; the domain here has to match the one it types.
constexpr char kStoredPassword[] = "SELECT Password FROM tsysDomainPasswords WHERE Domain = 'ACME'";

// Start-up with the user's part played from inside the modal dialog's own event loop.
class Login : public ::testing::Test {
protected:
    // Starts with the fixture's own module. Tests that play a second start pass a fresh Tdmmain to
    // the other overload, so nothing remembered by the first can help the second.
    std::unique_ptr<Tfrmmain> logOnAs(std::function<void(TPasswordDlg&)> user) { return logOnAs(module, user); }

    std::unique_ptr<Tfrmmain> logOnAs(Tdmmain& dmmain, std::function<void(TPasswordDlg&)> user)
    {
        // The callback is copied into the timer and runs once logOn has its dialog up. It has to
        // end with the dialog closed, by a successful logon or by Cancel, or logOn does not
        // return.
        QTimer::singleShot(0, [user] {
            auto* dialog = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            user(*dialog);
        });
        // Two separate sinks: the first callback fills messages, the second errors. The result is
        // null when no main window came of the start, which is what the tests check after Cancel.
        return logOn(
            dmmain, files, [this](QWidget*, const QString& text) { messages << text; },
            [this](QWidget*, const QString& text) { errors << text; });
    }

    // Declared first because files and module are both built from inventory.folder(), and members
    // are constructed in the order of declaration.
    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"};
    // The program's file comes first, the user's second. The user's folder is not created here, so
    // a test can tell whether a copy was written.
    SettingsFiles files{inventory.folder() + QStringLiteral("/orv.ini"),
                        inventory.folder() + QStringLiteral("/user/orv.ini")};
    Tdmmain module{inventory.folder()};
    // Grows over all the logons of one test; a test that logs on repeatedly clears it or counts on
    // the earlier entries.
    QStringList messages;
    QStringList errors; // the main window's
};

TEST_F(Login, FirstStartShowsAnEmptySqlLogin)
{
    logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Orvalis configuration utility");
        EXPECT_EQ(dialog.size(), QSize(343, 229));
        EXPECT_TRUE(dialog.server->text().isEmpty());
        EXPECT_FALSE(dialog.useintegrated->isChecked());
        EXPECT_TRUE(dialog.username->isVisible());
        EXPECT_TRUE(dialog.password->isVisible());
        // Four characters, the space among them, must show as four asterisks.
        QTest::keyClicks(dialog.password, QStringLiteral("pw d"));
        EXPECT_EQ(dialog.password->displayText(), u"****");
        EXPECT_TRUE(dialog.btnlogin->isDefault());
        // The boxes must vanish as soon as the option changes, without a new start of the dialog.
        dialog.useintegrated->setChecked(true);
        EXPECT_FALSE(dialog.username->isVisible());
        EXPECT_FALSE(dialog.lblpassword->isVisible());
        dialog.btnclose->click();
    });
}

TEST_F(Login, TypingGoesToTheFirstBoxStillEmpty)
{
    QFile file(files.program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Server, database and user name are filled and no password is ever in the file, so the
    // password is the first box left empty.
    file.write("[Orvalis]\r\nServer=db01\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=0\r\n");
    file.close();
    logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.password);
        dialog.btnclose->click();
    });
    // With the file gone the second start has no settings at all, which makes the server box the
    // first empty one.
    QFile::remove(files.program);
    logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.server);
        dialog.btnclose->click();
    });
}

TEST_F(Login, FailedAttemptThenCorrectedOneSavesOnceAndShowsTheMainWindow)
{
    const auto window = logOnAs([this](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.database->setText(QStringLiteral("wrong.db"));
        dialog.username->setText(QStringLiteral("admin"));
        // A semicolon separates the entries of a connection string, so this password also shows
        // that such a character does not spoil the logon.
        dialog.password->setText(QStringLiteral("s3cret;pass"));
        // The click returns only when the attempt is over, so its message and its effect on disk
        // can be checked on the next lines.
        dialog.btnlogin->click();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.value(0).contains(u"does not exist"));
        EXPECT_TRUE(dialog.isVisible());
        // Settings are saved only after a logon that worked; the wrong database name must not
        // reach the file.
        EXPECT_FALSE(QFile::exists(files.program));

        dialog.database->setText(QStringLiteral("inventory.db"));
        dialog.btnlogin->click();
    });
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(module.myconnection.isOpen());
    // The password is absent. A new file gets its keys in this order with CRLF endings, and
    // Integrated is written although the user never touched it.
    EXPECT_EQ(readFile(files.program),
              "[Orvalis]\r\nDatabase=inventory.db\r\nServer=(embedded)\r\nUsername=admin\r\nIntegrated=0\r\n");
    // Still the one message from the failed attempt: the corrected one added none.
    EXPECT_EQ(messages.size(), 1);
}

// SQLite would open either file, the empty one as an empty database; neither is an inventory.
TEST_F(Login, AFileThatIsNoInventoryIsRefusedLikeAMissingOne)
{
    for (const QByteArray& content : {QByteArray("[Orvalis]\nServer=(embedded)\n"), QByteArray()}) {
        QFile file(inventory.folder() + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Both rounds share the fixture, so the first round's message would otherwise break the
        // exact comparison in the second.
        messages.clear();
        const auto window = logOnAs([&](TPasswordDlg& dialog) {
            QTest::keyClicks(dialog.server, QStringLiteral("(embedded)"));
            // A bare file name is looked up in the inventory's folder, as the full path in the
            // expected message shows.
            QTest::keyClicks(dialog.database, QStringLiteral("notes.txt"));
            dialog.useintegrated->setChecked(true);
            QTest::mouseClick(dialog.btnlogin, Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            dialog.btnclose->click();
        });
        EXPECT_FALSE(window);
        EXPECT_EQ(messages, QStringList{QStringLiteral("The file %1 is not an inventory database.")
                                            .arg(QDir::toNativeSeparators(file.fileName()))});
        EXPECT_FALSE(QFile::exists(files.program));
        EXPECT_FALSE(module.myconnection.isOpen());
        EXPECT_EQ(readFile(file.fileName()), content); // nothing written into it either
    }
}

TEST_F(Login, CancelAfterAFailureWritesNothingAndShowsNoWindow)
{
    // The database box stays empty, which is enough to make the attempt fail.
    const auto window = logOnAs([](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.btnlogin->click();
        dialog.btnclose->click();
    });
    EXPECT_FALSE(window);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFile::exists(files.program));
    EXPECT_FALSE(QFile::exists(files.user));
    EXPECT_FALSE(module.myconnection.isOpen());
}

#ifdef ORV_TDS_WIRE
// A server that accepts the connection and never answers: during the logon the dialog takes only
// Cancel, which ends the attempt at once and says so; the dialog stays for another attempt.
TEST_F(Login, CancelEndsALogonTheServerNeverAnswers)
{
    orv::testing::TdsServerOptions options;
    options.silent = true;
    const orv::testing::TdsTestServer server(options);
    // Stays at -1 if the callback never gets to the click, and then the lower bound below fails.
    qint64 waited = -1;
    const auto window = logOnAs([&](TPasswordDlg& dialog) {
        QTest::keyClicks(dialog.server, QString::fromStdString(server.address()));
        QTest::keyClicks(dialog.database, QStringLiteral("orvalis"));
        QTest::keyClicks(dialog.username, QStringLiteral("sa"));
        QTest::keyClicks(dialog.password, QStringLiteral("pw"));
        // Starts as true so that the check fails if the timer never fires during the logon.
        bool inputDuringTheLogon = true;
        // Fires while the click on the login button is still waiting, which works only if the
        // logon keeps handling events. The locals captured by reference are alive then because
        // that click has not returned. The dialog as context drops the timer if the dialog goes
        // first.
        QTimer::singleShot(300, &dialog, [&] {
            inputDuringTheLogon = dialog.server->isEnabled() || dialog.btnlogin->isEnabled();
            QTest::mouseClick(dialog.btnclose, Qt::LeftButton);
        });
        QElapsedTimer timer;
        timer.start();
        // Blocks for the whole attempt, so the time measured around it is how long the logon
        // lasted until Cancel ended it.
        QTest::mouseClick(dialog.btnlogin, Qt::LeftButton);
        waited = timer.elapsed();
        EXPECT_FALSE(inputDuringTheLogon);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.server->isEnabled());
        EXPECT_EQ(dialog.focusWidget(), dialog.btnlogin);
        // The same button as in the timer, but with no attempt running it now closes the dialog.
        dialog.btnclose->click();
    });
    EXPECT_FALSE(window);
    EXPECT_EQ(messages, QStringList{QStringLiteral("The logon was cancelled.")});
    // At least 300 ms shows that the attempt was still pending when Cancel came; under 3000 ms
    // shows that Cancel ended it and the test did not sit through a long timeout.
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 3000);
    EXPECT_FALSE(QFile::exists(files.program));
}
#endif

TEST_F(Login, IntegratedSettingsLogOnWithEnterAndKeepTheUsername)
{
    QFile file(files.program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bare line feeds and Server before Database, unlike what a new file gets, so that any
    // rewriting of the file would show.
    file.write("[Orvalis]\nServer=(embedded)\nDatabase=inventory.db\nUsername=admin\nIntegrated=1\n");
    file.close();

    const auto window = logOnAs([](TPasswordDlg& dialog) {
        EXPECT_TRUE(dialog.useintegrated->isChecked());
        EXPECT_FALSE(dialog.password->isVisible());
        EXPECT_EQ(dialog.username->text(), u"admin");
        // The box is hidden and cannot be typed into, so the text is set directly, to prove below
        // that it does not reach the file.
        dialog.password->setText(QStringLiteral("never-stored"));
        // A line edit passes Return on to its dialog, which then presses its default button, the
        // login button.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.server, &enter);
    });
    ASSERT_TRUE(window);
    // Unchanged settings leave the file byte for byte as it was, with its own key order and line
    // endings. The user name is kept although an integrated logon does not ask for it.
    EXPECT_EQ(readFile(files.program),
              "[Orvalis]\nServer=(embedded)\nDatabase=inventory.db\nUsername=admin\nIntegrated=1\n");
    EXPECT_FALSE(readFile(files.program).contains("never-stored"));
}

TEST_F(Login, UnwritableSettingsKeepTheDialogOpen)
{
    // Neither the program's folder nor the user's (where a file stands) can take the settings.
    files = {inventory.folder() + QStringLiteral("/missing/orv.ini"), inventory.path() + QStringLiteral("/orv.ini")};
    const auto window = logOnAs([this](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.database->setText(inventory.path());
        dialog.useintegrated->setChecked(true);
        dialog.btnlogin->click();
        // This being the only message, the logon itself raised no complaint; saving is what
        // failed. The program's path is named first, then the user's.
        EXPECT_EQ(messages,
                  QStringList{QStringLiteral("Unable to write to %1 or %2")
                                  .arg(QDir::toNativeSeparators(files.program), QDir::toNativeSeparators(files.user))});
        // The dialog stays open with its entries, so saving has to come before the dialog is
        // accepted.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.database->text(), inventory.path());
        dialog.btnclose->click();
    });
    EXPECT_FALSE(window);
}

// What the installer leaves beside the program.
constexpr char kAdministratorsSettings[] = "; written by setup\r\n[Orvalis]\r\nServer=SQL01\r\nDatabase=Orvalis\r\n"
                                           "Integrated=1\r\nCredentialKeyText=installed key\r\n";

// A standard user cannot write Program Files; here the program's file is read-only, which Windows
// (and Wine) refuse to everyone. The user's settings go to a copy of their own, which the next
// start shows; the program's file stays as it was, and its credential key still serves.
TEST_F(Login, SettingsTheProgramsFileRefusesGoToTheUsersCopy)
{
    // Without the variable, the key has to come from CredentialKeyText in the program's file,
    // which the decryption at the end of the test depends on.
    testing::ScopedEnvironmentVariable unset("ORV_CREDENTIAL_KEY", nullptr);
    writeFile(files.program, kAdministratorsSettings);
    ASSERT_TRUE(QFile::setPermissions(files.program, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    // Root may write despite the permission bits, and the program's file would then take the
    // settings, leaving nothing to test.
    if (QFileInfo(files.program).isWritable())
        GTEST_SKIP() << "this user writes read-only files (root): StandardUser.* plays an unprivileged user";

    // The window returned is a temporary and is destroyed at the end of this statement, so the
    // first start is over before the files are read.
    EXPECT_TRUE(logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), u"SQL01");
        retype(dialog.server, QStringLiteral("(embedded)"));
        retype(dialog.database, QStringLiteral("inventory.db"));
        QTest::keyClick(dialog.database, Qt::Key_Return);
    }));
    EXPECT_EQ(readFile(files.program), kAdministratorsSettings);
    // The copy holds the connection settings only: no CredentialKeyText, no comment line from the
    // setup, and no Username because none was given.
    EXPECT_EQ(readFile(files.user), "[Orvalis]\r\nDatabase=inventory.db\r\nServer=(embedded)\r\nIntegrated=1\r\n");

    // A new module reads everything afresh, as a restarted program would.
    Tdmmain nextStart{inventory.folder()};
    const auto window = logOnAs(nextStart, [](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), u"(embedded)");
        EXPECT_EQ(dialog.database->text(), u"inventory.db");
        EXPECT_TRUE(dialog.useintegrated->isChecked());
        QTest::keyClick(dialog.server, Qt::Key_Return);
    });
    ASSERT_TRUE(window);
    storeDomainPassword(*window, QStringLiteral("scanner secret"));
    // The password opens with the key from the program's file although the connection settings
    // came from the user's copy, so the two files must be read together.
    EXPECT_EQ(DecryptDomainPassword(inventory.scalar(kStoredPassword), QStringLiteral("installed key")),
              u"scanner secret");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// What the administrator changes in the program's file after a user's copy was written wins at
// that user's next start; what the user chose and the administrator left alone stays theirs. The
// copy serves the installation it was made for only.
TEST_F(Login, AnAdministratorsLaterChangeReachesTheUserWhoseCopyServesItsInstallationOnly)
{
    writeFile(files.program, kAdministratorsSettings);
    const auto readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(files.program, readOnly));
    if (QFileInfo(files.program).isWritable())
        GTEST_SKIP() << "this user writes read-only files (root): StandardUser.* plays an unprivileged user";
    // Makes the user's copy, with both server and database differing from the program's file.
    EXPECT_TRUE(logOnAs([](TPasswordDlg& dialog) {
        retype(dialog.server, QStringLiteral("(embedded)"));
        retype(dialog.database, QStringLiteral("inventory.db"));
        QTest::keyClick(dialog.database, Qt::Key_Return);
    }));

    // writeFile needs the file writable for a moment; it is closed again so that the next start
    // still meets a file it cannot change.
    ASSERT_TRUE(QFile::setPermissions(files.program, readOnly | QFile::WriteOwner | QFile::WriteUser));
    // Only Database differs from before: Orvalis became Moved, so Moved beats the user's
    // inventory.db. Server is still SQL01, so the user's (embedded) stands.
    writeFile(files.program, "[Orvalis]\r\nServer=SQL01\r\nDatabase=Moved\r\nIntegrated=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(files.program, readOnly));
    Tdmmain nextStart{inventory.folder()};
    EXPECT_FALSE(logOnAs(nextStart, [](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), u"(embedded)");
        EXPECT_EQ(dialog.database->text(), u"Moved");
        EXPECT_TRUE(dialog.useintegrated->isChecked());
        QTest::mouseClick(dialog.btnclose, Qt::LeftButton);
    }));

    // The same user's file paired with a different program's file: nothing from the copy may show.
    // The missing Integrated key reads as false and the missing Username as empty.
    const SettingsFiles another{inventory.folder() + QStringLiteral("/another.ini"), files.user};
    writeFile(another.program, "[Orvalis]\r\nServer=ELSEWHERE\r\nDatabase=Other\r\n");
    EXPECT_EQ(LoadConnectionSettings(another), (ConnectionSettings{"ELSEWHERE", "Other", "", false}));
}

#ifdef ORV_TDS_WIRE
// What orv.ini says reaches SQL Server's login as values, the console named as the program; a
// value that would end early is refused before anything is sent.
TEST_F(Login, OverTheWireTheServerSeesTheConsoleAndNoKeywordOfTheFile)
{
    // Takes what stands between "Data Source=" and the next semicolon: "Data Source=host,99;X=y"
    // gives "host,99".
    const QString address = inventory.connectionString(testing::Engine::SqlServer)
                                .section(QStringLiteral("Data Source="), 1)
                                .section(u';', 0, 0);
    // Collects one field from every login in the server's log, oldest first. The log covers the
    // whole test, so later logons are found at the end of the list.
    const auto loginsNamed = [this](const char* field) {
        QStringList values;
        for (const auto& line : inventory.server()->requestLog()) {
            if (orv::testing::requestLogField(line, "kind") == "login")
                values << QString::fromStdString(orv::testing::requestLogField(line, field));
        }
        return values;
    };
    // Each call writes the settings anew and starts with a fresh module. It tells only whether a
    // main window came up; the window itself is gone when the call's statement ends.
    const auto logOnWith = [&](const QByteArray& database) {
        writeFile(files.program, "[Orvalis]\r\nServer=" + address.toUtf8() + "\r\nDatabase=" + database
                                     + "\r\nUsername=sa\r\nIntegrated=0\r\nMultiSubnetFailover=Yes\r\n");
        Tdmmain dmmain{inventory.folder()};
        return logOnAs(dmmain,
                       [](TPasswordDlg& dialog) {
                           QTest::keyClicks(dialog.password, QStringLiteral("Orvalis-Test-1"));
                           QTest::keyClick(dialog.password, Qt::Key_Return);
                           // After a successful logon the dialog is no longer the active modal
                           // one. If it still is, the logon was refused, and closing it lets logOn
                           // return.
                           if (QApplication::activeModalWidget() == &dialog)
                               dialog.reject(); // refused: the message has been shown
                       })
               != nullptr;
    };

    EXPECT_TRUE(logOnWith("orvalis"));
    EXPECT_EQ(loginsNamed("app"), QStringList{u"Orvalis console"_qs});

    // ODBC wraps such values in braces, and a lone closing brace ends the value. Wrapped as it
    // stands, this would read {orvalis}, then APP=INJECTED as an entry of its own. Doubling the
    // brace keeps it one value.
    const bool loggedOn = logOnWith("orvalis};APP=INJECTED;X={");
    EXPECT_FALSE(loginsNamed("app").contains(u"INJECTED"));
    if (loggedOn) // a driver that doubles closing braces takes the name whole
        EXPECT_EQ(loginsNamed("database").last(), u"orvalis};APP=INJECTED;X={");
    else
        EXPECT_TRUE(messages.join(u'\n').contains(u"The database name cannot be given to the ODBC driver FreeTDS"))
            << messages.join(u'\n').toStdString();
}
#endif

#ifndef Q_OS_WIN
// Played by StandardUser below as the unprivileged user nobody, from a copy of this program in a
// folder closed to that user, with the real settings files; ORV_AS_THE_USER names the inventory.
class AsTheUser : public Login {
protected:
    // Runs after the fixture's members are built, so it can replace the temporary paths with the
    // real ones. A skip here keeps the test body from running, which is what happens in an
    // ordinary run without the variable.
    void SetUp() override
    {
        if (theirInventory.isEmpty())
            GTEST_SKIP() << "played by StandardUser.*, as an unprivileged user";
        files = settingsFiles();
    }

    const QString theirInventory = qEnvironmentVariable("ORV_AS_THE_USER");
};

TEST_F(AsTheUser, LogsOnToTheirInventory)
{
    EXPECT_TRUE(logOnAs([this](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), u"SQL01");
        retype(dialog.server, QStringLiteral("(embedded)"));
        // A full path, because the inventory does not lie in the folder of the program being run.
        retype(dialog.database, theirInventory);
        QTest::keyClick(dialog.database, Qt::Key_Return);
    }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Needs the copy left in the home folder by LogsOnToTheirInventory, run before it in a process of
// its own.
TEST_F(AsTheUser, FindsTheirSettingsAtTheNextStart)
{
    const auto window = logOnAs([this](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), u"(embedded)");
        EXPECT_EQ(dialog.database->text(), theirInventory);
        EXPECT_TRUE(dialog.useintegrated->isChecked());
        QTest::keyClick(dialog.server, Qt::Key_Return);
    });
    ASSERT_TRUE(window);
    storeDomainPassword(*window, QStringLiteral("scanner secret"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(AsTheUser, StartsWithTheSettingsExpected)
{
    // "(embedded)|Moved" splits into two parts. An unset or empty variable splits into one empty
    // part, so the test is skipped.
    const QStringList expected = qEnvironmentVariable("ORV_EXPECTED_SETTINGS").split(u'|');
    if (expected.size() != 2)
        GTEST_SKIP() << "played by StandardUser.*, which names the server and database expected";
    // Cancel ends the start, so this test only looks and can be run again and again against the
    // same settings.
    EXPECT_FALSE(logOnAs([&expected](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.server->text(), expected[0]);
        EXPECT_EQ(dialog.database->text(), expected[1]);
        QTest::mouseClick(dialog.btnclose, Qt::LeftButton);
    }));
}

// The program in a folder of root's, its settings file root's too, as a standard user meets an
// installation in Program Files.
TEST(StandardUser, KeepsTheirSettingsWhereTheProgramsFolderIsClosedToThem)
{
    // Both chown to another user and runuser need root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the console as the unprivileged user nobody";
    // The entry belongs to the C library and is not to be freed.
    const passwd* nobody = getpwnam("nobody");
    ASSERT_TRUE(nobody);
    // Owner reads, writes and enters; everyone else reads and enters but cannot create or change
    // files.
    const QFile::Permissions openToRead = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QTemporaryDir base;
    const QString program = base.filePath(QStringLiteral("program"));
    const QString home = base.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(program) && QDir().mkdir(home));
    // QTemporaryDir makes its folder for the owner alone, so without opening base as well nobody
    // could not reach the program inside it. The home folder is handed over below instead.
    ASSERT_TRUE(QFile::setPermissions(base.path(), openToRead) && QFile::setPermissions(program, openToRead));
    const QString console = program + QStringLiteral("/console_tests");
    // The copy runs beside its own orv.ini, and QFile::copy carries the permissions over, so it
    // stays executable.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), console));
    writeFile(program + QStringLiteral("/orv.ini"), kAdministratorsSettings);

    // The user's home and inventory are their own.
    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"};
    // The folder is handed over along with the file because SQLite creates its journal beside the
    // database.
    for (const QString& path : {home, inventory.folder(), inventory.path()})
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0) << path.toStdString();

    const auto runAsTheUser = [&](const char* test) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Dropping XDG_CONFIG_HOME makes the settings fall under HOME/.config, where the test
        // looks for them; dropping ORV_CREDENTIAL_KEY leaves the key to the program's file.
        process.start(QStringLiteral("/usr/sbin/runuser"),
                      {"-u", "nobody", "--", "/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "ORV_CREDENTIAL_KEY",
                       "HOME=" + home, "ORV_AS_THE_USER=" + inventory.path(), console,
                       QStringLiteral("--gtest_filter=AsTheUser.") + test});
        // Also false if the process could not be started. The limit is two minutes, as a whole
        // console starts in there.
        ASSERT_TRUE(process.waitForFinished(120'000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    };
    runAsTheUser("LogsOnToTheirInventory");
    EXPECT_EQ(readFile(program + QStringLiteral("/orv.ini")), kAdministratorsSettings);
    // Nothing may be left in the program's folder, hidden files included, beyond the two put
    // there.
    EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"console_tests", "orv.ini"}));
    EXPECT_EQ(readFile(home + QStringLiteral("/.config/orvalis/orv.ini")),
              "[Orvalis]\r\nDatabase=" + inventory.path().toUtf8() + "\r\nServer=(embedded)\r\nIntegrated=1\r\n");

    // A second process is a true next start: only what the first one left on disk carries over.
    runAsTheUser("FindsTheirSettingsAtTheNextStart");
    EXPECT_EQ(DecryptDomainPassword(inventory.scalar(kStoredPassword), QStringLiteral("installed key")),
              u"scanner secret");
    EXPECT_EQ(readFile(program + QStringLiteral("/orv.ini")), kAdministratorsSettings);
}
// Two installations in folders of root's; the user's copy is made for the first one.
TEST(StandardUser, SeesTheAdministratorsLaterChangeAndNoOtherInstallationsCopy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the console as the unprivileged user nobody";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_TRUE(nobody);
    const QFile::Permissions openToRead = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QTemporaryDir base;
    const QString home = base.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home) && QFile::setPermissions(base.path(), openToRead));
    // Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
    const auto install = [&](const char* folder, const QByteArray& settings) {
        const QString program = base.filePath(QString::fromLatin1(folder));
        EXPECT_TRUE(QDir().mkdir(program) && QFile::setPermissions(program, openToRead));
        EXPECT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program + QStringLiteral("/console_tests")));
        writeFile(program + QStringLiteral("/orv.ini"), settings);
        return program;
    };
    const QString first = install("first", kAdministratorsSettings);
    const QString second = install("second", "[Orvalis]\r\nServer=ELSEWHERE\r\nDatabase=Other\r\nIntegrated=1\r\n");
    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"};
    for (const QString& path : {home, inventory.folder(), inventory.path()})
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0) << path.toStdString();

    // Leaving out expected passes an empty ORV_EXPECTED_SETTINGS, which suits
    // LogsOnToTheirInventory, as it does not read the variable.
    const auto runAsTheUser = [&](const QString& program, const char* test, const QString& expected = {}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("/usr/sbin/runuser"),
                      {"-u", "nobody", "--", "/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "ORV_CREDENTIAL_KEY",
                       "HOME=" + home, "ORV_AS_THE_USER=" + inventory.path(), "ORV_EXPECTED_SETTINGS=" + expected,
                       program + QStringLiteral("/console_tests"), QStringLiteral("--gtest_filter=AsTheUser.") + test});
        ASSERT_TRUE(process.waitForFinished(120'000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    };
    runAsTheUser(first, "LogsOnToTheirInventory");
    // Before the administrator's change both values come from the user's copy.
    runAsTheUser(first, "StartsWithTheSettingsExpected", "(embedded)|" + inventory.path());

    // Orvalis becomes Moved while Server keeps SQL01, so the next start shows the user's server
    // with the administrator's database.
    writeFile(first + QStringLiteral("/orv.ini"), "[Orvalis]\r\nServer=SQL01\r\nDatabase=Moved\r\nIntegrated=1\r\n");
    runAsTheUser(first, "StartsWithTheSettingsExpected", QStringLiteral("(embedded)|Moved"));
    // The same home, with the copy still in it, but a different program folder: the second
    // installation must show its own file's values.
    runAsTheUser(second, "StartsWithTheSettingsExpected", QStringLiteral("ELSEWHERE|Other"));
}
#endif

} // namespace
} // namespace orv::console
