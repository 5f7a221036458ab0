/*
 * Drives the main window's credential and scanning pages as a user would and checks the outcome by
 * querying the inventory's tables directly. The fixture opens the data module's connection, shows
 * the window and collects its messages in a list, which a successful action leaves empty. A
 * credential test arranges what the user will do in the modal dialog, then opens that dialog and
 * reads the table once it has closed. The scanning tests compare the tick box with the stored
 * value in both directions, and the last ones make a write fail to see what is reported.
 */
#include "grid_input.h"
#include "inventory.h"
#include "qt_printing.h"
#include "scoped_environment.h"
#include "window_parts.h"

#include "app/fmmain.h"
#include "credentials/domain_credentials.h"
#include "credentials/fmdomainpassword.h"
#include "credentials/storedpassword.h"
#include "grid/datagrid.h"
#include "grid/gridmodel.h"
#include "pages/active_scanning.h"
#include "store/ddmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

// The same text goes into the environment and into the tests' own decryption, so a password the
// dialog wrote can be read back and compared.
constexpr char kKeyText[] = "pages credential key";

// The main window on an inventory with one credential entry, showing the "Domains" tab.
class DomainPages : public ::testing::Test {
protected:
    // The connection is opened before the window is made, because the window starts reading
    // through the module as it is built. The callback collects messages in a list; an error box
    // would be modal and hold up the test.
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
        window = std::make_unique<Tfrmmain>(module, [this](QWidget*, const QString& text) { messages << text; });
        window->show();
        select("tbdomains");
    }

    // Selects a sheet's tab in its own page control, as a click on it does.
    void select(const char* name)
    {
        // A failed assertion here leaves this function, not the calling test, which carries on
        // with the former page still selected.
        QWidget* page = testing::sheetNamed(*window, QString::fromLatin1(name));
        ASSERT_TRUE(page) << name;
        // QTabWidget keeps its pages in an inner stacked widget, so the page's parent is that
        // stack and the tab widget is one level further up.
        auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
        tabs->setCurrentWidget(page);
    }

    // Opens the credentials dialog for row and plays the user's part inside it.
    void openCredentials(int row, std::function<void(Tfrmdomainpassword&)> user)
    {
        // The call that opens the dialog does not return until the dialog closes, so the user's
        // part has to be queued first; the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [user] {
            auto* dialog = qobject_cast<Tfrmdomainpassword*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            user(*dialog);
            // If the user's part left the dialog open, for example because OK was not accepted, it
            // is dismissed here; otherwise its event loop would keep the test waiting.
            if (dialog->isVisible())
                dialog->reject();
        });
        // The row is counted in the dataset, without the grid's new-item row: dataset row 0 is
        // grid row 1.
        window->domainCredentials->cxGridDBTableView15PasswordPropertiesButtonClick(row);
    }

    // Fills in both password fields alike and presses OK, so it replaces whatever the dialog
    // showed on opening.
    static void enter(Tfrmdomainpassword& dialog, const QString& domain, const QString& user, const QString& password)
    {
        dialog.txtdomain->setText(domain);
        dialog.txtusername->setText(user);
        dialog.txtpassword1->setText(password);
        dialog.txtpassword2->setText(password);
        dialog.chkdonotauthenticate->setChecked(true);
        dialog.okbtn->click();
    }

    // Returns a null string when nothing is stored for the domain, without trying to decrypt. The
    // domain goes into the statement unescaped, so it must not contain a quote.
    QString storedPassword(const char* domain) const
    {
        const QString stored = inventory.scalar(
            QStringLiteral("SELECT Password FROM tsysDomainPasswords WHERE Domain = '%1'").arg(domain).toUtf8());
        return stored.isEmpty() ? QString() : DecryptDomainPassword(stored, QString::fromLatin1(kKeyText));
    }

    // The order of these members matters: the key is set before the module and the window exist,
    // and the inventory comes before the module that takes its folder. Destruction runs the other
    // way, so the window goes first, while the message list its callback writes to is still alive.
    testing::ScopedEnvironmentVariable key{"ORV_CREDENTIAL_KEY", kKeyText};
    // The seeded password is compared as plain column text in these tests; it is not passed
    // through decryption.
    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"
                                 "INSERT INTO tsysDomainPasswords VALUES ('ACME', 'ACME\\old', 'c3RvcmVk');"};
    Tdmmain module{inventory.folder()};
    QStringList messages;
    std::unique_ptr<Tfrmmain> window;
};

TEST_F(DomainPages, CredentialCellsTakeNoTypingAndShowTheStoredText)
{
    select("pgdomaincredentials");
    QTableView* view = testing::gridNamed(*window, u"pwdgrid")->view();
    const QAbstractItemModel* model = view->model();
    ASSERT_EQ(model->columnCount(), 3);
    // Row 0 is the new-item row. Each cell opens only for its ellipsis button: its text is read-only.
    for (int column = 0; column < 3; ++column) {
        view->edit(model->index(1, column));
        auto* text = view->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(text) << column;
        EXPECT_TRUE(text->isReadOnly()) << column;
        // Closes this cell's editor before the next column opens its own.
        QTest::keyClick(text, Qt::Key_Escape);
    }
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"Domain (netbiosname)");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"Username (domain\\username)");
    // The cell shows the column's text exactly as stored, not a decrypted password.
    EXPECT_EQ(model->index(1, 2).data().toString(), u"c3RvcmVk");
}

TEST_F(DomainPages, NewEntryIsWrittenAtOnce)
{
    select("pgdomaincredentials");
    openCredentials(Tfrmdomainpassword::NewRow, [](Tfrmdomainpassword& dialog) {
        EXPECT_TRUE(dialog.txtdomain->text().isEmpty());
        EXPECT_TRUE(dialog.txtusername->text().isEmpty());
        // The spaces around the name are deliberate: the checks below look for BRANCH without
        // them, so the name must be trimmed before it is written.
        enter(dialog, QStringLiteral(" BRANCH "), QStringLiteral("ACME\\scanner"), QStringLiteral("new secret"));
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Back in browse state, the dataset holds no half-edited row, so the entry was posted without
    // a further step by the user.
    EXPECT_EQ(module.rstdomainpasswords->state(), Dataset::State::Browse);
    EXPECT_EQ(inventory.scalar("SELECT Username FROM tsysDomainPasswords WHERE Domain = 'BRANCH'"), u"ACME\\scanner");
    EXPECT_EQ(storedPassword("BRANCH"), u"new secret");
}

TEST_F(DomainPages, OpenedOnAnEntryReplacesAllThreeColumnsOfThatEntry)
{
    select("pgdomaincredentials");
    openCredentials(0, [](Tfrmdomainpassword& dialog) {
        EXPECT_EQ(dialog.txtdomain->text(), u"ACME");
        EXPECT_EQ(dialog.txtusername->text(), u"ACME\\old");
        // An existing entry's password is not filled in, so the user has to type a new one.
        EXPECT_TRUE(dialog.txtpassword1->text().isEmpty());
        enter(dialog, QStringLiteral("ACME2"), QStringLiteral("ACME2\\new"), QStringLiteral("replaced"));
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // A count of one after the domain name itself changed shows that the entry was updated, not
    // added beside the old one.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tsysDomainPasswords"), u"1");
    EXPECT_EQ(inventory.scalar("SELECT Username FROM tsysDomainPasswords WHERE Domain = 'ACME2'"), u"ACME2\\new");
    EXPECT_EQ(storedPassword("ACME2"), u"replaced");
}

// The cells' "..." button takes no focus, so that Tab goes from cell to cell: F4 or Ctrl+Enter
// presses it, on a cell or in its open editor, and its tool tip names the keys.
TEST_F(DomainPages, TheKeyboardOpensTheDialogFromEveryCell)
{
    select("pgdomaincredentials");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    DataGrid* pwdgrid = testing::gridNamed(*window, u"pwdgrid");
    QTableView* view = pwdgrid->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier); // the new-item row's first cell

    // A new entry, typed as a person types it into the dialog.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<Tfrmdomainpassword*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->txtdomain->text().isEmpty());
        QTest::keyClicks(dialog->txtdomain, QStringLiteral("BRANCH"));
        QTest::keyClicks(dialog->txtusername, QStringLiteral("BRANCH\\scanner"));
        QTest::keyClicks(dialog->txtpassword1, QStringLiteral("pw"));
        QTest::keyClicks(dialog->txtpassword2, QStringLiteral("pw"));
        QTest::keyClick(dialog->chkdonotauthenticate, Qt::Key_Space);
        QTest::keyClick(dialog->txtpassword2, Qt::Key_Return); // the dialog's default button, OK
    });
    // Returns after the dialog has closed, so the checks below see the finished write.
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(inventory.scalar("SELECT Username FROM tsysDomainPasswords WHERE Domain = 'BRANCH'"), u"BRANCH\\scanner");
    EXPECT_EQ(storedPassword("BRANCH"), u"pw");

    // An entry, from its cell and from the cell's open editor, both Enter keys; Escape leaves it.
    const int acme = testing::GridInput::rowOf(pwdgrid, "Domain (netbiosname)", "ACME");
    // Row 0 is the new-item row and a missing entry gives -1, so a real entry must be above 0.
    ASSERT_GT(acme, 0);
    const QModelIndex user = view->model()->index(acme, 1);
    for (const bool editorOpen : {false, true}) {
        // Together the two loops open the dialog four times: on the cell and in its editor, with
        // the main Enter key and with the keypad's.
        for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(editorOpen ? "editor open" : "on the cell");
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            view->setFocus();
            // Starts one column to the left, so that the click or the Right key really has to move
            // to the user name cell.
            view->setCurrentIndex(user.siblingAtColumn(0));
            QWidget* target = view;
            if (editorOpen) {
                // A click shows the cell's editor with its button.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(user).center());
                // With an editor open, keys go to the focused widget inside the cell, so the
                // shortcut has to work from there and not just from the view.
                target = QApplication::focusWidget();
                ASSERT_TRUE(view->isAncestorOf(target));
            } else {
                QTest::keyClick(view, Qt::Key_Right);
            }
            ASSERT_EQ(view->currentIndex(), user);
            // Stays empty if no dialog opens, which makes the comparison below fail. Capturing it
            // by reference is sound because the key press returns after the dialog has closed.
            QString shown;
            QTimer::singleShot(0, [&shown, view, user] {
                auto* dialog = qobject_cast<Tfrmdomainpassword*>(QApplication::activeModalWidget());
                ASSERT_TRUE(dialog);
                // For a cell with an open editor, indexWidget returns that editor, so null means
                // it was closed before the dialog appeared.
                EXPECT_FALSE(view->indexWidget(user)) << "the cell's editor is left open";
                shown = dialog->txtdomain->text() + u' ' + dialog->txtusername->text();
                QTest::keyClick(dialog, Qt::Key_Escape);
            });
            // The keypad's Enter arrives with the keypad modifier as well as Ctrl, so a shortcut
            // that compares modifiers exactly would miss it.
            QTest::keyClick(target, enter,
                            enter == Qt::Key_Enter ? Qt::ControlModifier | Qt::KeypadModifier : Qt::ControlModifier);
            EXPECT_EQ(shown, u"ACME ACME\\old");
        }
    }
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Domain, Username FROM tsysDomainPasswords ORDER BY 1")),
              (QStringList{"ACME|ACME\\old", "BRANCH|BRANCH\\scanner"}));
    EXPECT_EQ(module.rstdomainpasswords->state(), Dataset::State::Browse);

    // The button exists while a cell's editor is open, so F2 opens one to read the tool tip.
    QTest::keyClick(view, Qt::Key_F2);
    auto* button = view->viewport()->findChild<QToolButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), u"Edit (F4 or Ctrl+Enter)");
}

TEST_F(DomainPages, RowInsertedWithTheGridIsTheOneWritten)
{
    select("pgdomaincredentials");
    testing::gridNamed(*window, u"pwdgrid")->button(NavigatorButton::Insert)->click();
    const int inserted = module.rstdomainpasswords->editingRow();
    // The seeded entry is dataset row 0, so the row being inserted is row 1.
    ASSERT_EQ(inserted, 1);
    openCredentials(inserted, [](Tfrmdomainpassword& dialog) {
        enter(dialog, QStringLiteral("BRANCH"), QStringLiteral("BRANCH\\scanner"), QStringLiteral("pw"));
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // Two rows, not three: the dialog filled the row already in editing instead of inserting
    // another.
    EXPECT_EQ(module.rstdomainpasswords->rowCount(), 2);
    EXPECT_EQ(storedPassword("BRANCH"), u"pw");
}

TEST_F(DomainPages, CancelOrARefusedWriteLeavesTheTableAsItWas)
{
    select("pgdomaincredentials");
    openCredentials(0, [](Tfrmdomainpassword& dialog) {
        dialog.txtdomain->setText(QStringLiteral("OTHER"));
        dialog.cancelbtn->click();
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(module.rstdomainpasswords->state(), Dataset::State::Browse);

    // A second entry for a domain that has one already.
    openCredentials(Tfrmdomainpassword::NewRow, [](Tfrmdomainpassword& dialog) {
        // Differs from the seeded ACME in case alone, so the refusal also shows that domain names
        // are compared without regard to case.
        enter(dialog, QStringLiteral("acme"), QStringLiteral("ACME\\other"), QStringLiteral("pw"));
    });
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tsysDomainPasswords"), u"1");
    // With one entry left, this is the original's password, untouched by the refused write.
    EXPECT_EQ(inventory.scalar("SELECT Password FROM tsysDomainPasswords"), u"c3RvcmVk");
}

TEST_F(DomainPages, DeletingAnEntryRemovesItsStoredPassword)
{
    select("pgdomaincredentials");
    DataGrid* pwdgrid = testing::gridNamed(*window, u"pwdgrid");
    pwdgrid->view()->setCurrentIndex(pwdgrid->view()->model()->index(1, 0)); // under the new-item row
    // The answer is arranged before the click, since deleting asks for confirmation first.
    const testing::NextQuestion yes(Qt::Key_Y);
    pwdgrid->button(NavigatorButton::Delete)->click();
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tsysDomainPasswords"), u"0");
}

TEST_F(DomainPages, ActiveScanningSwitchIsStoredAtOnceOnEveryClick)
{
    // Selecting the Domains tab in the setup is enough to bring up this page.
    ASSERT_TRUE(window->activeScanning->cbactivescanning->isVisible());
    EXPECT_FALSE(window->activeScanning->cbactivescanning->isChecked());
    window->activeScanning->cbactivescanning->click();
    EXPECT_EQ(inventory.scalar("SELECT activescanning FROM TsysConfig"), u"1");
    window->activeScanning->cbactivescanning->click();
    EXPECT_EQ(inventory.scalar("SELECT activescanning FROM TsysConfig"), u"0");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(DomainPages, ActiveScanningSwitchShowsWhatIsStoredOnEveryDisplay)
{
    // Another console switches it while this one shows another sheet or page.
    inventory.execute("UPDATE TsysConfig SET activescanning = 1;");
    // Selecting the page already shown would change nothing, so the test goes to a neighbouring
    // page and back to cause a new display.
    select("pgproductkeys");
    select("pgactivescanning");
    EXPECT_TRUE(window->activeScanning->cbactivescanning->isChecked());

    inventory.execute("UPDATE TsysConfig SET activescanning = 0;");
    // This time the outer tab changes while the inner page stays selected, so the switch must be
    // read again on that path too.
    select("tbcomputers");
    select("tbdomains");
    EXPECT_FALSE(window->activeScanning->cbactivescanning->isChecked());

    // A database that allows no value: shown unticked.
    inventory.execute("UPDATE TsysConfig SET activescanning = 1;");
    select("pgproductkeys");
    // Replaced while another page is displayed, so the return to the switch's page is what meets
    // the NULL.
    inventory.execute("DROP TABLE TsysConfig;"
                      "CREATE TABLE TsysConfig (Config VARCHAR(3), activescanning BIT);"
                      "INSERT INTO TsysConfig VALUES ('ORV', NULL);");
    select("pgactivescanning");
    EXPECT_FALSE(window->activeScanning->cbactivescanning->isChecked());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(DomainPages, ActiveScanningSwitchThatCannotBeWrittenShowsTheDatabaseError)
{
    // Dropped after the window has displayed the switch, so the write made by the click is what
    // fails.
    inventory.execute("DROP TABLE TsysConfig;");
    window->activeScanning->cbactivescanning->click();
    ASSERT_EQ(messages.size(), 1);
    // Case is ignored because the error may spell the table name differently from the statement
    // that created it.
    EXPECT_TRUE(messages[0].contains(u"Tsysconfig", Qt::CaseInsensitive)) << messages[0].toStdString();
}

TEST_F(DomainPages, DomainWithoutNetbiosNameIsNotWritten)
{
    select("pgdomainscanning");
    DataGrid* domains = testing::gridNamed(*window, u"Dsactivescandomains");
    domains->button(NavigatorButton::Insert)->click();
    QAbstractItemModel* model = domains->view()->model();
    // Turns the dataset's row number into the grid's, which also counts the new-item row.
    const int inserted = domains->model().gridRow(module.rstactivescandomains->editingRow());
    ASSERT_TRUE(model->setData(model->index(inserted, domains->model().columnOfField(u"Domainname")),
                               QStringLiteral("company.com")));
    EXPECT_FALSE(domains->post());
    // Comparing the whole list also shows that the refusal was reported once and nothing else was.
    EXPECT_EQ(messages, QStringList{"Field 'Netbiosname' must have a value"});
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tsysActiveScanDomains"), u"0");
}

} // namespace
} // namespace orv::console
