/*
 * Drives logOn against a fresh inventory folder and checks what the login dialog, the reported
 * messages, the settings file and the database connection look like afterwards. Each scenario is a
 * callback that logOnAs queues before logOn blocks in the modal dialog, so the callback runs while
 * the dialog is open. It has to end the dialog, by closing it or by a successful login, before
 * logOn can return. The returned window is null when no login succeeded, and the remaining state
 * is read from the fixture.
 */
#include "inventory.h"
#include "qt_printing.h"

#include "app/fmmain.h"
#include "app/startup.h"
#include "app/untpassword.h"
#include "store/ddmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

// Reads bytes without text translation, so CRLF and LF stay distinguishable in the comparisons. A
// file that cannot be opened gives the same empty array as an empty one, so absence has to be
// checked with QFile::exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Start-up with the user's part played from inside the modal dialog's own event loop.
class Login : public ::testing::Test {
protected:
    // The timer is queued before logOn because logOn does not return while the dialog is open; the
    // zero-delay shot fires once the dialog's loop runs.
    std::unique_ptr<Tfrmmain> logOnAs(std::function<void(TPasswordDlg&)> user)
    {
        QTimer::singleShot(0, [user] {
            auto* dialog = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            user(*dialog);
        });
        // Both callbacks capture the fixture. A returned window is a local of the test body, so it
        // is destroyed before the lists they append to.
        return logOn(
            module, settingsPath, [this](QWidget*, const QString& text) { messages << text; },
            [this](QWidget*, const QString& text) { errors << text; });
    }

    // Must stay the first member: settingsPath and module are initialised from its folder, and
    // members are built in declaration order and destroyed in reverse.
    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"};
    QString settingsPath = inventory.folder() + QStringLiteral("/orv.ini");
    Tdmmain module{inventory.folder()};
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
        // Four typed characters, the blank included, show as four asterisks.
        QTest::keyClicks(dialog.password, QStringLiteral("pw d"));
        EXPECT_EQ(dialog.password->displayText(), u"****");
        EXPECT_TRUE(dialog.btnlogin->isDefault());
        dialog.useintegrated->setChecked(true);
        EXPECT_FALSE(dialog.username->isVisible());
        EXPECT_FALSE(dialog.lblpassword->isVisible());
        dialog.btnclose->click();
    });
}

// Server, database and username come from the file, but no password does, so the password box is
// the first empty one. With the file gone, the server box is.
TEST_F(Login, TypingGoesToTheFirstBoxStillEmpty)
{
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Orvalis]\r\nServer=db01\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=0\r\n");
    file.close();
    logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.password);
        dialog.btnclose->click();
    });
    // The second logOnAs reads the settings anew, so removing the file is enough to get an empty
    // dialog within the same fixture.
    QFile::remove(settingsPath);
    logOnAs([](TPasswordDlg& dialog) {
        EXPECT_EQ(dialog.focusWidget(), dialog.server);
        dialog.btnclose->click();
    });
}

TEST_F(Login, FailedAttemptThenCorrectedOneSavesOnceAndShowsTheMainWindow)
{
    // click() runs the whole attempt before it returns, so the message and the still open dialog
    // can be checked on the next line. The second click succeeds and ends the dialog without a
    // close.
    const auto window = logOnAs([this](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.database->setText(QStringLiteral("wrong.db"));
        dialog.username->setText(QStringLiteral("admin"));
        dialog.password->setText(QStringLiteral("s3cret;pass"));
        dialog.btnlogin->click();
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.value(0).contains(u"does not exist"));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(QFile::exists(settingsPath));

        dialog.database->setText(QStringLiteral("inventory.db"));
        dialog.btnlogin->click();
    });
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(module.myconnection.isOpen());
    // Comparing the whole file also proves that the password is not saved. A newly created file
    // has CRLF line ends and Database before Server.
    EXPECT_EQ(readFile(settingsPath),
              "[Orvalis]\r\nDatabase=inventory.db\r\nServer=(embedded)\r\nUsername=admin\r\nIntegrated=0\r\n");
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
        // The fixture lives through both rounds, and the list is compared whole below, so the
        // first round's message has to go.
        messages.clear();
        const auto window = logOnAs([&](TPasswordDlg& dialog) {
            QTest::keyClicks(dialog.server, QStringLiteral("(embedded)"));
            QTest::keyClicks(dialog.database, QStringLiteral("notes.txt"));
            dialog.useintegrated->setChecked(true);
            QTest::mouseClick(dialog.btnlogin, Qt::LeftButton);
            EXPECT_TRUE(dialog.isVisible());
            dialog.btnclose->click();
        });
        EXPECT_FALSE(window);
        // Only "notes.txt" was typed, yet the message names the full path: a bare file name is
        // resolved against the inventory folder.
        EXPECT_EQ(messages, QStringList{QStringLiteral("The file %1 is not an inventory database.")
                                            .arg(QDir::toNativeSeparators(file.fileName()))});
        EXPECT_FALSE(QFile::exists(settingsPath));
        EXPECT_FALSE(module.myconnection.isOpen());
        EXPECT_EQ(readFile(file.fileName()), content); // nothing written into it either
    }
}

// The database box stays empty, so the attempt fails with one message, and closing adds none.
TEST_F(Login, CancelAfterAFailureWritesNothingAndShowsNoWindow)
{
    const auto window = logOnAs([](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.btnlogin->click();
        dialog.btnclose->click();
    });
    EXPECT_FALSE(window);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(QFile::exists(settingsPath));
    EXPECT_FALSE(module.myconnection.isOpen());
}

TEST_F(Login, IntegratedSettingsLogOnWithEnterAndKeepTheUsername)
{
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Orvalis]\nServer=(embedded)\nDatabase=inventory.db\nUsername=admin\nIntegrated=1\n");
    file.close();

    const auto window = logOnAs([](TPasswordDlg& dialog) {
        EXPECT_TRUE(dialog.useintegrated->isChecked());
        EXPECT_FALSE(dialog.password->isVisible());
        EXPECT_EQ(dialog.username->text(), u"admin");
        // The box is hidden but still holds text; the checks at the end show that it does not
        // reach the file.
        dialog.password->setText(QStringLiteral("never-stored"));
        // Sent straight to the line edit, so the test does not depend on which window is active.
        // Qt passes the unused Return up to the dialog, where the default button takes it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(dialog.server, &enter);
    });
    ASSERT_TRUE(window);
    // An existing file keeps its LF line ends and its key order, unlike the newly created one, and
    // the username survives an integrated login.
    EXPECT_EQ(readFile(settingsPath),
              "[Orvalis]\nServer=(embedded)\nDatabase=inventory.db\nUsername=admin\nIntegrated=1\n");
    EXPECT_FALSE(readFile(settingsPath).contains("never-stored"));
}

TEST_F(Login, UnwritableSettingsKeepTheDialogOpen)
{
    // The folder "missing" does not exist, so the file cannot be created. The path must change
    // before logOnAs, which passes it on to logOn.
    settingsPath = inventory.folder() + QStringLiteral("/missing/orv.ini");
    const auto window = logOnAs([this](TPasswordDlg& dialog) {
        dialog.server->setText(QStringLiteral("(embedded)"));
        dialog.database->setText(inventory.path());
        dialog.useintegrated->setChecked(true);
        dialog.btnlogin->click();
        // The one message concerns the settings file, so the database itself was accepted; a
        // failed save alone keeps the login from completing.
        EXPECT_EQ(messages,
                  QStringList{QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(settingsPath)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.database->text(), inventory.path());
        dialog.btnclose->click();
    });
    EXPECT_FALSE(window);
}

} // namespace
} // namespace orv::console
