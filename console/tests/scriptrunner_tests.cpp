#include "inventory.h"
#include "qt_printing.h"
#include "statement_hook.h"

#include "core/script_text.h"
#include "pages/batch_output.h"
#include "pages/minutes_box.h"
#include "pages/scriptrunner.h"
#include "store/ddmain.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orv::console {
namespace {

struct Cut {
    QStringList lines;
    QList<ScriptBatch> batches;
};

class BatchCutting : public ::testing::TestWithParam<Cut> {};

TEST_P(BatchCutting, CutsAtLinesOfGoAlone)
{
    EXPECT_EQ(cutIntoBatches(GetParam().lines), GetParam().batches);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchCutting,
    ::testing::Values(Cut{{"SELECT 1", "SELECT 2"}, {{"SELECT 1\nSELECT 2\n", false}}}, // no GO: one final batch
                      Cut{{"A", "GO"}, {{"A\n", true}}},                                // ending in GO: no final batch
                      Cut{{"A", " go\t", "B", "Go", "C"}, {{"A\n", true}, {"B\n", true}, {"C\n", false}}},
                      Cut{{"GO", "A", "GO", "GO"}, {{"", true}, {"A\n", true}, {"", true}}}, // empty batches are sent
                      Cut{{"A", "GO;", "GO 2", "GOTO x", "B"}, {{"A\nGO;\nGO 2\nGOTO x\nB\n", false}}},
                      Cut{{"'comment GO", "A", " 'not a comment"}, {{"A\n 'not a comment\n", false}}},
                      Cut{{"-- only this line", "SELECT 1"}, {{"-- only this line\nSELECT 1\n", false}}},
                      Cut{{"A", "", "  ", "GO", "", " "}, {{"A\n\n  \n", true}}})); // trailing blanks: no batch

TEST(ScriptFile, IsDecodedByItsByteOrderMark)
{
    EXPECT_EQ(decodeScriptFile("\xEF\xBB\xBFSELECT '\xC3\xBC'"), QString::fromUtf8("SELECT '\xC3\xBC'"));
    EXPECT_EQ(decodeScriptFile(QByteArray("\xFF\xFES\0\xFC\0", 6)), QString::fromUtf8("S\xC3\xBC"));
    EXPECT_EQ(decodeScriptFile(QByteArray("\xFE\xFF\0S\0\xFC", 6)), QString::fromUtf8("S\xC3\xBC"));
}

TEST(ScriptFile, WithoutAByteOrderMarkIsUtf8WhereValidElseTheAnsiCodePage)
{
#ifdef Q_OS_WIN
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252; this system's is " << GetACP();
#endif
    // As today's editors save it, Windows' Notepad among them.
    EXPECT_EQ(decodeScriptFile("INSERT VALUES ('M\xC3\xBCller caf\xC3\xA9 \xE2\x82\xAC')"),
              QString::fromUtf8("INSERT VALUES ('M\xC3\xBCller caf\xC3\xA9 \xE2\x82\xAC')"));
    // As older editors saved it, in the code page.
    EXPECT_EQ(decodeScriptFile("SELECT '\xFC \x80'"), QString::fromUtf8("SELECT '\xC3\xBC \xE2\x82\xAC'"));
    EXPECT_EQ(decodeScriptFile("SELECT 'M\xFCller \xC3'"), QString::fromUtf8("SELECT 'M\xC3\xBCller \xC3\x83'"));
}

// The page over a real embedded inventory, answering its questions as told.
class ScriptsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
    }

    QString run(const QString& script)
    {
        page.txtscript->setPlainText(script);
        page.JvXPButton2Click();
        return page.txtscriptoutput->toPlainText();
    }

    testing::Inventory inventory;
    Tdmmain module{inventory.folder()};
    bool answer = true;
    bool rollBack = true; // the answer to the question about a transaction left open
    QStringList questions;
    QString chosenFile;
    ScriptRunner page{module.sqlscript,
                      [this](QWidget*, const QString& question, DefaultAnswer) {
                          questions << question;
                          return question.startsWith(u"The script has left a transaction open") ? rollBack : answer;
                      },
                      [this](QFileDialog&) { return chosenFile; }};
};

TEST_F(ScriptsPage, ReportsOneLinePerBatchAndGoesOnAfterAFailure)
{
    const QString output = run("CREATE TABLE t (v INTEGER);\nINSERT INTO t VALUES (1);\nGO\n"
                               "INSERT INTO missing VALUES (1)\ngo\n"
                               "INSERT INTO t VALUES (2)");
    EXPECT_EQ(output, "Command completed successfully\nno such table: missing\nCommand completed successfully");
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM t"), "2"); // both statements of the first batch ran
    EXPECT_EQ(module.sqlscript.commandTimeout(), 1800);         // the final batch
}

TEST_F(ScriptsPage, AsksFirstAndKeepsACommentToItsLine)
{
    answer = false;
    page.txtscriptoutput->setPlainText("earlier");
    EXPECT_EQ(run("CREATE TABLE never (v INTEGER)"), "earlier");
    answer = true;
    run("CREATE TABLE kept (v INTEGER) -- the table for the test\n;INSERT INTO kept VALUES (7)");
    EXPECT_EQ(inventory.scalar("SELECT v FROM kept"), "7");
}

// Everything but Stop waits while the run lasts; Stop ends it before the next batch.
TEST_F(ScriptsPage, StopEndsTheRunBetweenTwoBatches)
{
    page.show();
    QStringList progress;
    std::function<void()> look = [&] {
        progress << page.lblprogress->text();
        EXPECT_TRUE(page.btnstop->isVisible());
        for (QWidget* held : {static_cast<QWidget*>(page.JvXPButton3), static_cast<QWidget*>(page.JvXPButton2),
                              static_cast<QWidget*>(page.txttimeoutscript), static_cast<QWidget*>(page.txtscript)})
            EXPECT_FALSE(held->isEnabled()) << held->objectName().toStdString();
        if (progress.size() == 2)
            testing::clickAfterThisStatement(*page.btnstop);
        else
            testing::lastLongerThanAPause();
    };
    testing::lookFromStatements(module.myconnection, look);
    page.txtscript->setPlainText("SELECT look()\nGO\nSELECT look()\nGO\n"
                                 "INSERT INTO tblComputers (Computername) VALUES ('PC1')\nGO\n"
                                 "INSERT INTO tblComputers (Computername) VALUES ('PC2')");
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);

    EXPECT_EQ(progress, (QStringList{"batch 1 of 4", "batch 2 of 4"}));
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Command completed successfully\nCommand completed successfully\n"
                                                   "Stopped by the user after batch 2 of 4");
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tblComputers"), "0");
    EXPECT_FALSE(page.btnstop->isVisible());
    for (QWidget* held : {static_cast<QWidget*>(page.JvXPButton3), static_cast<QWidget*>(page.JvXPButton2),
                          static_cast<QWidget*>(page.txttimeoutscript), static_cast<QWidget*>(page.txtscript)})
        EXPECT_TRUE(held->isEnabled()) << held->objectName().toStdString();
}

// A transaction the script leaves open, stopped or never committed, is ended as the user answers,
// so that the connection is not left holding it.
TEST_F(ScriptsPage, ATransactionLeftOpenIsRolledBackOrCommittedAsTheUserAnswers)
{
    const QString script =
        QStringLiteral("BEGIN TRANSACTION\nGO\nINSERT INTO TsysDonotscan (Computername) VALUES ('PC1')\n"
                       "GO\nINSERT INTO TsysDonotscan (Computername) VALUES ('PC2')\nGO\n");
    rollBack = true;
    EXPECT_TRUE(run(script).endsWith(u"Command completed successfully\nThe open transaction was rolled back."));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysDonotscan"), "0");

    rollBack = false;
    EXPECT_TRUE(run(script).endsWith(u"\nThe open transaction was committed."));
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM TsysDonotscan"), "2");
    EXPECT_FALSE(module.myconnection.inTransaction());

    questions.clear();
    run(QStringLiteral("BEGIN TRANSACTION\nGO\nDELETE FROM TsysDonotscan\nGO\nCOMMIT\nGO"));
    EXPECT_EQ(questions.size(), 1); // nothing left open: no second question
    EXPECT_EQ(page.txtscriptoutput->numbered(), 3);
}

// The margin holds the largest number, and narrows again once a new run or a load clears the output.
TEST(BatchOutputMargin, FitsTheLargestNumberAndNarrowsWhenCleared)
{
    BatchOutput output;
    output.addLines({"a", "b"}, true);
    const int narrow = output.viewport()->x();
    output.addLines(QStringList(998, "c"), true);
    EXPECT_GT(output.viewport()->x(), narrow);
    output.addLines({"Stopped"}, false);
    EXPECT_EQ(output.numbered(), 1000);

    output.clear();
    EXPECT_EQ(output.viewport()->x(), narrow);
    output.addLines({"d"}, true);
    EXPECT_EQ(output.viewport()->x(), narrow);
    EXPECT_EQ(output.numbered(), 1);

    QFont larger = output.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    output.setFont(larger);
    EXPECT_GT(output.viewport()->x(), narrow);
}

TEST(ScriptsPageOverOdbc, ReportsTheDriversWordsForAFailedBatch)
{
    // SQLite's ODBC driver stands in for SQL Server's: the same statement-level path.
    testing::Inventory inventory;
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString(testing::Engine::Odbc));
    module.myconnection.open();
    ScriptRunner page{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                      [](QFileDialog&) { return QString(); }};
    page.txtscript->setPlainText("CREATE TABLE t (v INTEGER)\nGO\nINSERT INTO nowhere VALUES (1)\nGO\n"
                                 "INSERT INTO t VALUES (3)\nGO\n");
    page.JvXPButton2Click();
    const QStringList lines = page.txtscriptoutput->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Command completed successfully");
    EXPECT_TRUE(lines[1].contains("no such table: nowhere")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Command completed successfully");
    EXPECT_EQ(inventory.scalar("SELECT v FROM t"), "3");
}

TEST_F(ScriptsPage, LoadsAFileOrShowsWhyItCouldNot)
{
    QTemporaryDir folder;
    chosenFile = folder.filePath("script.sql");
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT 1\r\nGO\rSELECT 2\n");
    file.close();
    page.JvXPButton3Click();
    EXPECT_EQ(page.txtscript->toPlainText(), "SELECT 1\nGO\nSELECT 2\n");
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Script loaded successfully ");

    chosenFile = folder.filePath("missing.sql");
    page.JvXPButton3Click();
    EXPECT_EQ(page.txtscript->toPlainText(), "SELECT 1\nGO\nSELECT 2\n");
    EXPECT_FALSE(page.txtscriptoutput->toPlainText().isEmpty());
    EXPECT_NE(page.txtscriptoutput->toPlainText(), "Script loaded successfully ");

    chosenFile.clear(); // no file chosen: nothing changes
    page.txtscriptoutput->setPlainText("kept");
    page.JvXPButton3Click();
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "kept");
}

// Each opening shows the dialog anew: the name of the file loaded before is not offered again.
TEST_F(ScriptsPage, TheLoadDialogOpensWithAnEmptyFileName)
{
    QTemporaryDir folder;
    const QString script = folder.filePath("script.sql");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT 1\n");
    file.close();
    QStringList offered;
    ScriptRunner loader{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                        [&](QFileDialog& dialog) {
                            dialog.setOption(QFileDialog::DontUseNativeDialog);
                            dialog.show();
                            EXPECT_EQ(dialog.windowTitle(), u"Open sql script");
                            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            offered << name->text();
                            dialog.setDirectory(folder.path());
                            name->setCompleter(nullptr); // typed as it is, not as completed
                            QTest::keyClicks(name, QStringLiteral("script.sql"));
                            QTest::keyClick(name, Qt::Key_Return);
                            return dialog.result() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
                        }};
    loader.JvXPButton3Click();
    loader.txtscript->clear();
    loader.JvXPButton3Click();
    EXPECT_EQ(offered, (QStringList{"", ""}));
    EXPECT_EQ(loader.txtscript->toPlainText(), "SELECT 1\n");
}

} // namespace
} // namespace orv::console
