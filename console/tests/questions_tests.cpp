// What the console asks before it deletes, adds, runs or drops something, answered with the keys
// on the real boxes, and what it says when it refuses a row.

#include "qt_printing.h"
#include "sheets.h"
#include "whole_lists.h"
#include "window_parts.h"

#include "pages/computers.h"
#include "pages/pickandadd.h"
#include "pages/scriptrunner.h"
#include "store/dataset.h"

#ifdef ORV_TDS_WIRE
#include "testing/tds_test_server.h"
#endif

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;

// Gives the window back the focus that its last box took, as a window manager does, and the
// widget the focus within it.
void focusAgain(QWidget& window, QWidget* widget)
{
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    widget->setFocus();
}

// Computers, a tracked licence beside the software found, and the window's own rows.
class Questions : public Sheets {
protected:
    Questions()
    {
        inventory.execute("INSERT INTO tblComputers (Computername, Domain) VALUES ('PC1', 'ALPHA'), ('PC2', 'BETA');"
                          "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES"
                          " ('PC1', 'Office', '16.0'), ('PC2', 'Zip', '9');"
                          "INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                          " ('Office', '16.0', 5, 10), ('Viewer', '1.2', 2, 1);");
    }

    // What the questions stand guard over.
    QString stored() const
    {
        return QStringList{inventory.scalar("SELECT group_concat(Computername) FROM tblComputers"),
                           inventory.scalar("SELECT group_concat(Computername) FROM TsysDonotscan"),
                           inventory.scalar("SELECT group_concat(softwareName) FROM tblLicenses")}
            .join(u';');
    }

    PickAndAdd* softwareLicences()
    {
        show("pgsoftwarelicenses", "softwareview");
        return qobject_cast<PickAndAdd*>(testing::sheetNamed(*window, u"pgsoftwarelicenses"));
    }

    ScriptRunner* scripts(const char* script)
    {
        window->mainpage->setCurrentWidget(testing::sheetNamed(*window, u"tbscripts"));
        window->scriptRunner->txtscript->setPlainText(QString::fromLatin1(script));
        return window->scriptRunner;
    }
};

// Enter takes the default button, which is No wherever Yes deletes, adds or runs something.
TEST_F(Questions, EnterOnAnAreYouSureQuestionChangesNothing)
{
    struct Case {
        const char* action;
        const char* question;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"deleting computers", "Are you sure you want to permanently delete the selected computers?",
         [this] {
             DataGrid* computers = show("tbcomputers", "computerview");
             computers->button(NavigatorButton::Refresh)->click(); // the computers came after the first read
             testing::readWhole(module);
             focusAgain(*window, computers->view());
             QTest::keyClick(computers->view(), Qt::Key_A, Qt::ControlModifier);
             QTest::mouseClick(window->computersPage->btndeletecomputers, Qt::LeftButton);
         }},
        {"adding licences", "Are you sure you want to add the selected items?",
         [this] {
             PickAndAdd* page = softwareLicences();
             page->inventory->view()->selectAll();
             QTest::mouseClick(page->addButton, Qt::LeftButton);
         }},
        {"deleting tracked licences", "Are you sure you want to delete 2 rows?",
         [this] {
             PickAndAdd* page = softwareLicences();
             focusAgain(*window, page->tracked->view());
             QTest::keyClick(page->tracked->view(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(page->tracked->view(), Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"running a script", "Are you sure you want to execute this script?",
         [this] { QTest::mouseClick(scripts("DELETE FROM TsysDonotscan")->JvXPButton2, Qt::LeftButton); }},
    };
    const QString before = stored();
    for (const Case& step : cases) {
        SCOPED_TRACE(step.action);
        const testing::NextQuestion question(Qt::Key_Return);
        step.act();
        EXPECT_TRUE(question.text().startsWith(QString::fromLatin1(step.question))) << question.text().toStdString();
        EXPECT_EQ(stored(), before);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The one question whose Yes is the safe way: a transaction the script left open is rolled back.
TEST_F(Questions, EnterOnTheOpenTransactionQuestionRollsItBack)
{
    const QString before = stored();
    std::optional<testing::NextQuestion> question; // the one after "Are you sure you want to execute this script?"
    QTimer::singleShot(0, [&question] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        question.emplace(Qt::Key_Return);
    });
    ScriptRunner* page = scripts("BEGIN TRANSACTION\nGO\nDELETE FROM TsysDonotscan\n");
    QTest::mouseClick(page->JvXPButton2, Qt::LeftButton);
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->text().startsWith(u"The script has left a transaction open"))
        << question->text().toStdString();
    EXPECT_TRUE(page->txtscriptoutput->toPlainText().endsWith(u"The open transaction was rolled back."))
        << page->txtscriptoutput->toPlainText().toStdString();
    EXPECT_EQ(stored(), before);
}

class OnEveryEngine : public Sheets, public ::testing::WithParamInterface<Engine> {
protected:
    OnEveryEngine() : Sheets(GetParam()) { messages.clear(); }
};

// After another program changed the row, Refresh shows the list as stored once the user agrees to
// drop what was typed; until then the typed row stays, as Escape and Enter on the question leave it.
TEST_P(OnEveryEngine, RefreshAfterAConflictAsksBeforeItDropsTheChange)
{
    const QString actions = QStringLiteral("SELECT Description, Action FROM tsysactions ORDER BY Description");
    DataGrid* grid = show("pgactions", "DSactions");
    type(openEditor(grid, rowOf(grid, "Description", "Ping"), "Description"), "Mine", Qt::Key_Tab);
    inventory.execute("UPDATE tsysactions SET Description = 'Theirs' WHERE Action = 'ping %c';");
    click(grid, rowOf(grid, "Description", "Remote desktop"), "Icon");
    QApplication::processEvents(); // back to the refused row
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(u"The row could not be found in the table")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(u"Refresh (F5)") && messages[0].contains(u"Escape")) << messages[0].toStdString();

    for (const Qt::Key answer : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_N}) {
        const testing::NextQuestion question(answer);
        focusAgain(*window, grid->view());
        QTest::keyClick(grid->view(), Qt::Key_F5);
        EXPECT_TRUE(question.text().startsWith(
            u"Are you sure you want to drop your changes to this row and read the list again?"))
            << question.text().toStdString();
        EXPECT_TRUE(question.text().contains(messages[0])) << question.text().toStdString();
        EXPECT_EQ(module.rstactions->state(), Dataset::State::Edit) << answer;
        EXPECT_GE(rowOf(grid, "Description", "Mine"), 0) << answer;
        EXPECT_EQ(grid->view()->currentIndex().row(), rowOf(grid, "Description", "Mine")) << answer;
    }
    const testing::NextQuestion yes(Qt::Key_Y);
    focusAgain(*window, grid->view());
    QTest::keyClick(grid->view(), Qt::Key_F5);
    EXPECT_EQ(module.rstactions->state(), Dataset::State::Browse);
    EXPECT_EQ(rowOf(grid, "Description", "Mine"), -1);
    EXPECT_GE(rowOf(grid, "Description", "Theirs"), 0);
    EXPECT_EQ(inventory.rows(actions), (QStringList{"Remote desktop|mstsc /v:%c", "Theirs|ping %c"}));
    EXPECT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();

    // With nothing refused, Refresh reads the list again without asking.
    inventory.execute("UPDATE tsysactions SET Description = 'Theirs again' WHERE Action = 'ping %c';");
    focusAgain(*window, grid->view());
    QTest::keyClick(grid->view(), Qt::Key_F5);
    EXPECT_GE(rowOf(grid, "Description", "Theirs again"), 0);
}

// A required column left empty is refused before anything is sent, in the words every sheet uses,
// rather than in the words of the engine's NOT NULL constraint.
TEST_P(OnEveryEngine, ANewActionWithoutACommandIsRefusedInTheSheetsOwnWords)
{
    DataGrid* grid = show("pgactions", "DSactions");
    type(openEditor(grid, 0, "Description"), "No command yet", Qt::Key_Tab);
    click(grid, rowOf(grid, "Description", "Ping"), "Icon");
    QApplication::processEvents();
    EXPECT_EQ(messages, QStringList{"Field 'Action' must have a value"});
    EXPECT_EQ(module.rstactions->state(), Dataset::State::Insert);
    EXPECT_EQ(inventory.scalar("SELECT count(*) FROM tsysactions"), u"2");
#ifdef ORV_TDS_WIRE
    if (GetParam() == Engine::SqlServer) {
        for (const std::string& request : inventory.server()->requestLog())
            EXPECT_EQ(request.find("INSERT INTO [tsysactions]"), std::string::npos) << request;
    }
#endif

    // Given its command, the row goes in.
    type(openEditor(grid, 0, "Action"), "ping -t %c", Qt::Key_Enter);
    EXPECT_TRUE(grid->post());
    EXPECT_EQ(inventory.scalar("SELECT Description FROM tsysactions WHERE Action = 'ping -t %c'"), u"No command yet");
    EXPECT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, OnEveryEngine, ::testing::ValuesIn(testing::engines()),
                         [](const auto& param) { return testing::engineName(param.param); });

} // namespace
} // namespace orv::console
