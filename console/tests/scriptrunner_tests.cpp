#include "inventory.h"
#include "qt_printing.h"
#include "statement_hook.h"

#include "core/script_text.h"
#include "pages/batch_output.h"
#include "pages/minutes_box.h"
#include "pages/scriptrunner.h"
#include "store/ddmain.h"
#ifdef ORV_TDS_WIRE
#include "testing/tds_request_log.h"
#include "testing/tds_test_server.h"
#endif

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orv::console {
namespace {

using namespace std::literals;

// Types the text into the editor as a person does, Return at each line break.
void typeScript(QPlainTextEdit* editor, const QString& text)
{
    editor->setFocus();
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, lines[i]);
    }
}

// One case of the table: the script's lines and the batches expected from them. The flag of a
// batch is true when a line of GO ended it and false for what is left after the last GO.
struct Cut {
    QStringList lines;
    QList<ScriptBatch> batches;
};

class BatchCutting : public ::testing::TestWithParam<Cut> {};

TEST_P(BatchCutting, CutsAtLinesOfGoAlone)
{
    EXPECT_EQ(cutIntoBatches(GetParam().lines), GetParam().batches);
}

// GO counts in any case and with blanks around it, but not with anything else on its line, so
// 'GO;' and 'GO 2' stay in the text. A line whose first character is a single quote is dropped as
// a comment; with a blank before the quote it is kept. Each line kept ends in a line feed, the
// last one too.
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

// GO and apostrophe lines count only where a line starts in code: inside a comment or quoted text
// that goes on from an earlier line they are part of it, as the server reads them.
INSTANTIATE_TEST_SUITE_P(
    Quoted, BatchCutting,
    ::testing::Values(Cut{{"A", "/*", "GO", "DELETE FROM x", "GO", "*/", "B", "GO"},
                          {{"A\n/*\nGO\nDELETE FROM x\nGO\n*/\nB\n", true}}},
                      Cut{{"/* outer /* inner */", "GO", "*/ A", "GO", "B"},
                          {{"/* outer /* inner */\nGO\n*/ A\n", true}, {"B\n", false}}},
                      Cut{{"/* x */ A", "GO", "'dropped", "B"}, {{"/* x */ A\n", true}, {"B\n", false}}},
                      Cut{{"-- /* opens nothing", "GO", "B"}, {{"-- /* opens nothing\n", true}, {"B\n", false}}},
                      Cut{{"SELECT 'it''s", "GO", "'", "GO"},
                          {{"SELECT 'it''s\nGO\n'\n", true}}}, // the apostrophe line closes
                      Cut{{"SELECT \"a", "go", "\", [b", "GO", "]", "GO"}, {{"SELECT \"a\ngo\n\", [b\nGO\n]\n", true}}},
                      Cut{{"SELECT '-- x'", "GO", "B"}, {{"SELECT '-- x'\n", true}, {"B\n", false}}},
                      Cut{{"SELECT 'unclosed", "GO", "B"}, {{"SELECT 'unclosed\nGO\nB\n", false}}}));

// The databases read a statement up to its first NUL: the batch says where that is.
INSTANTIATE_TEST_SUITE_P(Nul, BatchCutting,
                         ::testing::Values(Cut{{"A", QString::fromUtf16(u"B\0C\0", 4), "GO", "D"},
                                               {{QString::fromUtf16(u"A\nB\0C\0\n", 7), true, ScriptPlace{2, 2}},
                                                {"D\n", false}}},
                                           Cut{{"'\0 a runner comment", "A", "GO"}, {{"A\n", true}}},
                                           Cut{{"A", QString::fromUtf16(u"\0", 1)},
                                               {{QString::fromUtf16(u"A\n\0\n", 4), false, ScriptPlace{2, 1}}}}));

struct LongLines {
    QString text;
    QString shown;
};

class ShownPieces : public ::testing::TestWithParam<LongLines> {};

// Each piece but the last ends in the mark and a line break; joined, the pieces are the text again.
TEST_P(ShownPieces, CutOnlyLongLinesAndJoinAgain)
{
    bool cut = true;
    EXPECT_EQ(cutLongLines(GetParam().text, &cut), GetParam().shown);
    EXPECT_EQ(cut, GetParam().shown != GetParam().text);
    if (cut) {
        EXPECT_EQ(joinLongLines(GetParam().shown), GetParam().text);
    }
}

const QString kPiece(kShownPieceLength, u'a');
const QString kContinued = QString(kContinuedMark) + u'\n';
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two code units

INSTANTIATE_TEST_SUITE_P(Table, ShownPieces,
                         ::testing::Values(LongLines{"SELECT 1\nGO\n", "SELECT 1\nGO\n"}, LongLines{kPiece, kPiece},
                                           LongLines{kPiece + "b", kPiece + kContinued + "b"},
                                           LongLines{"x\r\n" + kPiece + kPiece + "\r" + kPiece,
                                                     "x\r\n" + kPiece + kContinued + kPiece + "\r" + kPiece},
                                           LongLines{kPiece.left(kShownPieceLength - 1) + kEmoji + "c",
                                                     kPiece.left(kShownPieceLength - 1) + kContinued + kEmoji + "c"},
                                           // Its own marks would be taken for the pieces' marks: shown as it is.
                                           LongLines{kPiece + kContinued + "b", kPiece + kContinued + "b"}));

TEST(ScriptFile, IsDecodedByItsByteOrderMark)
{
    EXPECT_EQ(decodeScriptFile("\xEF\xBB\xBFSELECT '\xC3\xBC'"), QString::fromUtf8("SELECT '\xC3\xBC'"));
    // The length is given because the text holds zero bytes, at which a plain C string would end:
    // FF FE, then 53 00 and FC 00, low byte first.
    EXPECT_EQ(decodeScriptFile(QByteArray("\xFF\xFES\0\xFC\0", 6)), QString::fromUtf8("S\xC3\xBC"));
    EXPECT_EQ(decodeScriptFile(QByteArray("\xFE\xFF\0S\0\xFC", 6)), QString::fromUtf8("S\xC3\xBC"));
}

TEST(ScriptFile, WithoutAByteOrderMarkIsUtf8WhereValidElseTheAnsiCodePage)
{
#ifdef Q_OS_WIN
    // Bytes such as 80 stand for other characters in other code pages, so the expected texts below
    // would not hold there.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252; this system's is " << GetACP();
#endif
    // As today's editors save it, Windows' Notepad among them.
    EXPECT_EQ(decodeScriptFile("INSERT VALUES ('M\xC3\xBCller caf\xC3\xA9 \xE2\x82\xAC')"),
              QString::fromUtf8("INSERT VALUES ('M\xC3\xBCller caf\xC3\xA9 \xE2\x82\xAC')"));
    // As older editors saved it, in the code page.
    EXPECT_EQ(decodeScriptFile("SELECT '\xFC \x80'"), QString::fromUtf8("SELECT '\xC3\xBC \xE2\x82\xAC'"));
    // One invalid sequence puts the whole file into the code page: the lone C3 is read as a
    // character of its own, not replaced or dropped.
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

    // Calls the click handler directly and reads the output right after it, so the run has to be
    // over when the handler returns.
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
    // Three batches: two ended by GO in different case and a final one without it. The second
    // fails, and its message takes the place of its success line.
    const QString output = run("CREATE TABLE t (v INTEGER);\nINSERT INTO t VALUES (1);\nGO\n"
                               "INSERT INTO missing VALUES (1)\ngo\n"
                               "INSERT INTO t VALUES (2)");
    EXPECT_EQ(output, "Command completed successfully\nno such table: missing\nCommand completed successfully");
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM t"), "2"); // both statements of the first batch ran
    EXPECT_EQ(module.sqlscript.commandTimeout(), 1800);         // the final batch
}

// A commented-out statement between GO lines stays a comment: a run sends the comment whole and
// the table keeps its rows.
TEST_F(ScriptsPage, AGoLineInACommentOrQuotedTextDoesNotCutTheScript)
{
    inventory.execute("INSERT INTO TsysDonotscan (Computername) VALUES ('PC1')");
    page.show();
    typeScript(page.txtscript, "/* not now:\nGO\nDELETE FROM TsysDonotscan;\nGO\n*/\n"
                               "INSERT INTO TsysDonotscan (Computername) VALUES ('PC2\nGO\n')\nGO\n");
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Command completed successfully");
    EXPECT_EQ(inventory.rows("SELECT Computername FROM TsysDonotscan ORDER BY 1"), (QStringList{"PC1", "PC2\nGO\n"}));
}

// Sent, such a batch runs up to the NUL only and is reported as completed; it is refused instead,
// and the run goes on.
TEST_F(ScriptsPage, ABatchHoldingANulIsNotSentAndSaysWhere)
{
    for (const auto engine : testing::engines()) {
        SCOPED_TRACE(testing::engineName(engine));
        testing::Inventory own;
        Tdmmain ownModule{own.folder()};
        ownModule.myconnection.setConnectionString(own.connectionString(engine));
        ownModule.myconnection.open();
        ScriptRunner ownPage{ownModule.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                             [](QFileDialog&) { return QString(); }};
        const std::u16string_view script = u"INSERT INTO TsysDonotscan (Computername) VALUES ('PC1');\n"
                                           u"  \0DELETE FROM TsysDonotscan WHERE Computername = 'PC1'\n"
                                           u"GO\nINSERT INTO TsysDonotscan (Computername) VALUES ('PC2')"sv;
        ownPage.txtscript->setPlainText(QString::fromUtf16(script.data(), qsizetype(script.size())));
        QTest::mouseClick(ownPage.JvXPButton2, Qt::LeftButton);
        EXPECT_EQ(ownPage.txtscriptoutput->toPlainText(),
                  "Not sent: line 2 of the script holds a NUL character (column 3), at which the database would stop "
                  "reading the batch\nCommand completed successfully");
        EXPECT_EQ(own.rows("SELECT Computername FROM TsysDonotscan"), QStringList{"PC2"});
    }
}

#ifdef ORV_TDS_WIRE
TEST(ScriptsPageOverTheWire, TheServerNeverReceivesACommentedOutStatement)
{
    testing::Inventory inventory{"INSERT INTO TsysDonotscan (Computername) VALUES ('PC1');"};
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString(testing::Engine::SqlServer));
    module.myconnection.open();
    ScriptRunner page{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                      [](QFileDialog&) { return QString(); }};
    const QString comment = "/* not now:\nGO\nDELETE FROM TsysDonotscan WHERE Computername = 'PC1'\nGO\n*/\n";
    const QString insert = "INSERT INTO TsysDonotscan (Computername) VALUES ('PC2')";
    page.txtscript->setPlainText(comment + "GO\n" + insert);
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);

    QStringList sent;
    for (const auto& line : inventory.server()->requestLog()) {
        const auto text = QString::fromStdString(orv::testing::requestLogField(line, "text"));
        if (text.contains(u"TsysDonotscan") && !text.startsWith(u"SELECT"))
            sent << text;
    }
    EXPECT_EQ(sent, (QStringList{comment, insert + "\n"})) << inventory.server()->describeRequests();
    EXPECT_EQ(inventory.rows("SELECT Computername FROM TsysDonotscan ORDER BY Computername"),
              (QStringList{"PC1", "PC2"}));
}
#endif

#ifdef ORV_TDS_WIRE
// The connection cut once a batch reached the server: that batch's outcome is not known, the run
// goes on on a new connection, and a transaction the script had open is said to be gone with the
// old one, once, instead of being offered to roll back.
TEST(ScriptsPageOverTheWire, ACutBatchIsOfUnknownOutcomeAndATransactionItTookIsSaidGone)
{
    const QString gone = "The connection to the database was lost during the run, and with it the transaction the "
                         "script had open: the server rolled back what the script had changed in it.";
    const struct {
        const char* name;
        QString script;
        QStringList rows;
        QString ending;
    } cases[] = {
        {"open", "BEGIN TRANSACTION\nGO\nINSERT INTO TsysDonotscan (Computername) VALUES ('PC1')\nGO\n", {"PC3"}, gone},
        {"committed",
         "BEGIN TRANSACTION\nGO\nINSERT INTO TsysDonotscan (Computername) VALUES ('PC1')\nGO\nCOMMIT\nGO\n",
         {"PC1", "PC3"},
         QString()},
        {"none", "INSERT INTO TsysDonotscan (Computername) VALUES ('PC1')\nGO\n", {"PC1", "PC3"}, QString()},
    };
    for (const auto& [name, script, rows, ending] : cases) {
        SCOPED_TRACE(name);
        testing::Inventory inventory;
        Tdmmain module{inventory.folder()};
        module.myconnection.setConnectionString(inventory.connectionString(testing::Engine::SqlServer));
        module.myconnection.open();
        inventory.server()->expect(R"([{"match": "'PC2'", "drop": true}])");
        QStringList questions;
        ScriptRunner page{module.sqlscript,
                          [&](QWidget*, const QString& question, DefaultAnswer) {
                              questions << question;
                              return true;
                          },
                          [](QFileDialog&) { return QString(); }};
        page.txtscript->setPlainText(script
                                     + "INSERT INTO TsysDonotscan (Computername) VALUES ('PC2')\nGO\n"
                                       "INSERT INTO TsysDonotscan (Computername) VALUES ('PC3')");
        QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);

        QStringList lines = page.txtscriptoutput->toPlainText().split(u'\n');
        const int batches = int(script.count(u"GO")) + 2;
        ASSERT_EQ(lines.size(), batches + (ending.isEmpty() ? 0 : 1)) << lines.join(u'\n').toStdString();
        EXPECT_EQ(page.txtscriptoutput->numbered(), batches);
        EXPECT_TRUE(lines[batches - 2].contains(u"whether it was carried out is not known"))
            << lines[batches - 2].toStdString();
        EXPECT_EQ(lines[batches - 1], "Command completed successfully");
        EXPECT_EQ(lines.mid(batches).join(u'\n'), ending);
        EXPECT_EQ(questions.size(), 1); // none about an open transaction
        EXPECT_EQ(inventory.rows("SELECT Computername FROM TsysDonotscan ORDER BY Computername"), rows);
    }
}

// A run that ends with the server still away says the script's transaction went with the
// connection, never that one is open or could not be ended.
TEST(ScriptsPageOverTheWire, ARunEndingWhileTheServerIsAwayClaimsNoOpenTransaction)
{
    testing::Inventory inventory;
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString(testing::Engine::SqlServer));
    module.myconnection.open();
    inventory.server()->expect(R"([{"text": "SELECT 'restart'", "restart": 3}])");
    ScriptRunner page{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                      [](QFileDialog&) { return QString(); }};
    page.txtscript->setPlainText("BEGIN TRANSACTION\nGO\nSELECT 'restart'");
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);
    const QStringList lines = page.txtscriptoutput->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[1].contains(u"whether it was carried out is not known")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"The connection to the database was lost during the run, and with it the "
                                    u"transaction the script had open"))
        << lines[2].toStdString();
}
#endif

TEST_F(ScriptsPage, AsksFirstAndKeepsACommentToItsLine)
{
    answer = false;
    page.txtscriptoutput->setPlainText("earlier");
    // The old output still standing shows that a refused run leaves the page as it was.
    EXPECT_EQ(run("CREATE TABLE never (v INTEGER)"), "earlier");
    answer = true;
    // Were the line break lost on the way to the database, the comment would swallow the INSERT
    // and the table would stay empty.
    run("CREATE TABLE kept (v INTEGER) -- the table for the test\n;INSERT INTO kept VALUES (7)");
    EXPECT_EQ(inventory.scalar("SELECT v FROM kept"), "7");
}

// Everything but Stop waits while the run lasts; Stop ends it before the next batch.
TEST_F(ScriptsPage, StopEndsTheRunBetweenTwoBatches)
{
    // Needed for the checks of btnstop: a child of a window not shown never counts as visible.
    page.show();
    QStringList progress;
    // Called from within the SELECT look() statements, so it sees the page in the middle of a
    // batch. It adds its progress line first, which makes the size 2 during the second batch; that
    // is when Stop is clicked.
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
    // Batches 3 and 4 would each have added a computer, so a count of 0 proves that neither ran.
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

// A message of several lines is one line of the output: the numbers stay those of the batches.
TEST(BatchOutputMargin, AMessageOfSeveralLinesKeepsOneNumber)
{
    BatchOutput output;
    output.addLines({"first", "near \"x\":\r\nsyntax error\nat line 2", "carriage\rreturn", "last"}, true);
    output.addLines({"Stopped"}, false);
    EXPECT_EQ(output.numbered(), 4);
    ASSERT_EQ(output.blockCount(), 5);
    EXPECT_EQ(output.document()->findBlockByNumber(3).text(), "last");
    EXPECT_EQ(output.toPlainText(), "first\nnear \"x\":\nsyntax error\nat line 2\ncarriage\nreturn\nlast\nStopped");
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
    // Holds all three kinds of line ending, CR LF, CR alone and LF, and the page shows each as one
    // line feed.
    file.write("SELECT 1\r\nGO\rSELECT 2\n");
    file.close();
    page.JvXPButton3Click();
    EXPECT_EQ(page.txtscript->toPlainText(), "SELECT 1\nGO\nSELECT 2\n");
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Script loaded successfully ");

    chosenFile = folder.filePath("missing.sql");
    page.JvXPButton3Click();
    // A failed load keeps the script already in the editor; only the output changes.
    EXPECT_EQ(page.txtscript->toPlainText(), "SELECT 1\nGO\nSELECT 2\n");
    EXPECT_FALSE(page.txtscriptoutput->toPlainText().isEmpty());
    EXPECT_NE(page.txtscriptoutput->toPlainText(), "Script loaded successfully ");

    chosenFile.clear(); // no file chosen: nothing changes
    page.txtscriptoutput->setPlainText("kept");
    page.JvXPButton3Click();
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "kept");
}

// Laid out whole, a line of a megabyte without a blank held the window for half a minute: it is
// shown in pieces, edited and copied as a person does, and runs whole.
TEST_F(ScriptsPage, ALineOfAMegabyteIsShownInPiecesAndRunsWhole)
{
    QTemporaryDir folder;
    chosenFile = folder.filePath("blob.sql");
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray blob = QByteArray(500'000, '\x5A').toHex();
    const QByteArray script = "CREATE TABLE blob (v BLOB)\r\nGO\r\nINSERT INTO blob VALUES (X'" + blob + "')";
    file.write(script);
    file.close();
    page.show();
    QTest::mouseClick(page.JvXPButton3, Qt::LeftButton);
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Script loaded successfully ");
    int longest = 0;
    for (QTextBlock block = page.txtscript->document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, int(block.length()));
    EXPECT_LE(longest, kShownPieceLength + 2);

    page.txtscript->setFocus();
    QTest::keyClick(page.txtscript, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page.txtscript, Qt::Key_Return);
    QTest::keyClicks(page.txtscript, "GO");
    const QString typed = QString::fromLatin1(script).replace("\r\n", "\n") + "\nGO";
    EXPECT_EQ(page.txtscript->script(), typed);
    QTest::keyClick(page.txtscript, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page.txtscript, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), typed);
    QTest::keyClick(page.txtscript, Qt::Key_Delete);
    QTest::keyClick(page.txtscript, Qt::Key_V, Qt::ControlModifier); // pasted, it is shown in pieces too
    EXPECT_EQ(page.txtscript->script(), typed);
    EXPECT_GT(page.txtscript->blockCount(), int(blob.size()) / kShownPieceLength);

    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);
    EXPECT_EQ(page.txtscriptoutput->toPlainText(), "Command completed successfully\nCommand completed successfully");
    EXPECT_EQ(inventory.scalar("SELECT length(v) FROM blob"), "500000");
}

// Text holding the mark itself is pasted as it is: the pieces shown are joined first, so that the
// pasted marks stay in the script.
TEST(ScriptEditorPieces, TextWithTheMarkIsPastedAsItIs)
{
    ScriptEditor editor;
    editor.setScript(QString(kShownPieceLength + 10, u'a') + "\nGO");
    editor.show();
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i) // to the end of the long line, before "\nGO"
        QTest::keyClick(&editor, Qt::Key_Left);
    const QString marked = QString("b") + kContinuedMark + "\nc";
    QGuiApplication::clipboard()->setText(marked);
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor.script(), QString(kShownPieceLength + 10, u'a') + marked + "\nGO");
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
