/*
 * Drives the computers page over a small SQLite inventory, and in the last test over a test
 * server, by clicks, keys and selections. The fixture opens the module's connection and the list
 * before a test starts, and replaces the page's question and message boxes with functions that
 * note their texts. A test then selects rows, starts the deletion and compares the question, the
 * log, the grid and the tables, which it reads through a connection of its own. Tests that look
 * into a running deletion hang a callback on the DELETE statement itself. Others compare painted
 * pixels or put rows into the inventory that the page has to read again.
 */
#include "inventory.h"
#include "qt_printing.h"
#include "sheets.h"
#include "statement_hook.h"
#include "whole_lists.h"

#include "grid/datagrid.h"
#include "grid/filterbar.h"
#include "grid/gridmodel.h"
#include "pages/computers.h"
#include "pages/minutes_box.h"
#include "store/catalogue.h"
#include "store/ddmain.h"
#include "store/statements.h"
#ifdef ORV_TDS_WIRE
#include "testing/tds_test_server.h"
#endif

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

using testing::Engine;

// Tests give just the part that varies, the count and the names; the fixed sentence and the empty
// line after it are added here.
QString question(const char* selected)
{
    return QStringLiteral("Are you sure you want to permanently delete the selected computers?\n\n")
           + QString::fromUtf8(selected);
}

// The page alone over a small inventory, its list read, answering its question as told.
class Computers : public ::testing::Test {
protected:
    explicit Computers(Engine engine = Engine::Embedded)
    {
        module.myconnection.setConnectionString(inventory.connectionString(engine));
        module.myconnection.open();
        module.rstcomputers->open();
        // Connected after the list was first opened, so reads starts at 0 and counts only the
        // times the list is read again.
        QObject::connect(module.rstcomputers, &Dataset::opened, [this] { ++reads; });
        page.resize(900, 600);
        page.show();
    }

    const GridModel& grid() const { return page.gdrcomp->model(); }

    // Looks through the rows the grid shows now, so the answer changes with sorting and a filtered
    // row is not found. A missing name fails the test but does not end it: the caller goes on with
    // -1, which gives an invalid index.
    int rowOf(const char* name) const
    {
        for (int row = 0; row < grid().rowCount(); ++row) {
            if (grid().index(row, 1).data() == QString::fromLatin1(name))
                return row;
        }
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    // Adds to what is selected already instead of replacing it. The Rows flag widens the index in
    // column 0 to the whole row.
    void select(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            page.gdrcomp->view()->selectionModel()->select(grid().index(rowOf(name), 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Asks the database and not the grid, so it shows what was really deleted. The names come in
    // SQLite's binary order, capitals before small letters, whatever the grid's sorting.
    QString remaining() const
    {
        return inventory.scalar(
            "SELECT group_concat(Computername, ',') FROM (SELECT Computername FROM tblComputers ORDER BY Computername)");
    }

    // For each line of the log, whether it is marked done after its date and time.
    QList<bool> markedDone() const
    {
        // A line reads "date time done: Deleting computer : PC1" once marked. The first ": " ends
        // the part in front, as the colon inside a time has no space after it.
        QList<bool> marks;
        for (const QString& line : page.memocomputers->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            marks << line.section(QStringLiteral(": "), 0, 0).endsWith(u" done");
        return marks;
    }

    // The log's lines without their date and time.
    QStringList logged() const
    {
        // Takes everything after the first ": " and keeps later ones, so "Deleting computer : PC1"
        // stays whole although it contains the separator itself. A done mark is cut off with the
        // date.
        QStringList lines;
        for (const QString& line : page.memocomputers->toPlainText().split(u'\n', Qt::SkipEmptyParts))
            lines << line.section(QStringLiteral(": "), 1);
        return lines;
    }

    // The order of these members matters: the module needs the inventory's folder and the page
    // needs the module, and they are destroyed in reverse, the page first. Only PC1 has a
    // tblOperatingsystem row, which sets it apart as scanned.
    testing::Inventory inventory{
        "INSERT INTO tblComputers (Computername, Domain) VALUES"
        " ('PC1', 'ALPHA'), ('PC2', 'ALPHA'), ('LAB1', 'BETA'), ('O''Brien-PC', 'BETA');"
        "INSERT INTO tblOperatingsystem (Computername, Description, Caption) VALUES ('PC1', 'Desk', 'Windows 10');"};
    Tdmmain module{inventory.folder()};
    // Read at the moment the page asks, so a test can set it to false any time before it clicks.
    bool answer = true;
    QStringList questions;
    QStringList messages;
    int reads = 0;
    ComputersPage page{*module.dscomputers, module.delcommand,
                       [this](QWidget*, const QString& question, DefaultAnswer) {
                           questions << question;
                           return answer;
                       },
                       [this](QWidget*, const QString& text) { messages << text; }};
};

class ComputersOnEitherEngine : public Computers, public ::testing::WithParamInterface<Engine> {
protected:
    ComputersOnEitherEngine() : Computers(GetParam()) {}
};

TEST_P(ComputersOnEitherEngine, DeletesTheSelectedRowsInTheGridsOrderAndReadsTheListAgain)
{
    // Descending, the grid shows PC2, O'Brien-PC, PC1, LAB1. The rows are selected in yet another
    // order, so the question and the log show that the grid's order decides.
    page.gdrcomp->view()->sortByColumn(1, Qt::DescendingOrder);
    select({"LAB1", "PC2", "O'Brien-PC"});
    // Gets one entry per change of the log's text, true if the button or the grid's painting was
    // on at that moment. Three deletions write three lines, so three times false is expected.
    QList<bool> idleDuringRun;
    QObject::connect(page.memocomputers, &QPlainTextEdit::textChanged, [&] {
        idleDuringRun << (page.btndeletecomputers->isEnabled() || page.gdrcomp->updatesEnabled());
    });

    page.btndeletecomputers->click();

    EXPECT_EQ(questions, QStringList{question("3 computers: PC2, O'Brien-PC, LAB1.")});
    EXPECT_EQ(logged(),
              (QStringList{"Deleting computer : PC2", "Deleting computer : O'Brien-PC", "Deleting computer : LAB1"}));
    EXPECT_EQ(remaining(), "PC1");
    // The list is read once after the whole run, not after each computer.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(grid().rowCount(), 1);
    EXPECT_EQ(idleDuringRun, QList<bool>(3, false));
    EXPECT_TRUE(page.btndeletecomputers->isEnabled());
    EXPECT_TRUE(page.gdrcomp->updatesEnabled());
    EXPECT_EQ(module.delcommand.commandTimeout(), 60);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    const QLocale locale = QLocale::system();
    const QString line = page.memocomputers->toPlainText().section(u'\n', 0, 0);
    EXPECT_TRUE(line.startsWith(locale.toString(QDate::currentDate(), QLocale::ShortFormat) + u' '))
        << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ComputersOnEitherEngine, ::testing::Values(Engine::Embedded, Engine::Odbc));

// Computers seen at various times, some under a name qualified by another domain.
constexpr char kSightings[] = "DELETE FROM tblOperatingsystem; DELETE FROM tblComputers;"
                              "INSERT INTO tblComputers (Computername, Domain, Lastseen) VALUES"
                              " ('PC1', 'ALPHA', datetime('now', 'localtime', '-10 days')),"
                              " ('pc1.beta.example', 'BETA', datetime('now', 'localtime', '-200 days')),"
                              " ('PC1.GAMMA', 'GAMMA', datetime('now', 'localtime', '-5 days')),"
                              " ('LAB1', 'BETA', datetime('now', 'localtime', '-91 days')),"
                              " ('LAB1.BETA', 'BETA', NULL),"
                              " ('O''Brien-PC', 'BETA', NULL),"
                              " ('PC2', 'ALPHA', datetime('now', 'localtime', '-89 days'));";

class ComputersSeen : public ComputersOnEitherEngine {
protected:
    ComputersSeen()
    {
        // Replaces the base fixture's computers behind the page's back, so the page has to be
        // refreshed, and the list read to its end, before rows are counted.
        inventory.execute(kSightings);
        page.gdrcomp->button(NavigatorButton::Refresh)->click();
        testing::readWhole(module);
    }

    QStringList selectedNames() const
    {
        // selectedRows gives the rows in the order of the selection's ranges, not from top to
        // bottom, so they are sorted by row to compare them with what a person sees.
        QModelIndexList rows = page.gdrcomp->view()->selectionModel()->selectedRows(1);
        std::ranges::sort(rows, {}, &QModelIndex::row);
        QStringList names;
        for (const QModelIndex& row : std::as_const(rows))
            names << row.data().toString();
        return names;
    }

    // Presses "Select not seen for...", and types days into the question's box, then presses
    // key; returns the days the box first offered.
    int selectStale(const char* days, Qt::Key key = Qt::Key_Enter)
    {
        // Stays -1 if no box comes up, which no test takes for an offer.
        int offered = -1;
        // Has to be queued before the click: the box runs an event loop of its own, and the click
        // does not return until the box is closed. The timer fires inside that loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no question";
                return;
            }
            offered = box->intValue();
            auto* number = box->findChild<QSpinBox*>();
            // Empty days accept the number the box offers. Otherwise Ctrl+A selects it first, so
            // that the typed digits replace it and are not added to it.
            if (*days) {
                QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(number, QString::fromLatin1(days));
            }
            QTest::keyClick(number, key);
        });
        QTest::mouseClick(page.btnselectstale, Qt::LeftButton);
        return offered;
    }
};

TEST_P(ComputersSeen, NotSeenForTheDaysAskedSelectsThoseAndTheDeletionTakesThem)
{
    ASSERT_EQ(grid().rowCount(), 7);
    EXPECT_EQ(page.lblcounts->text(), u"7 computers listed, 0 selected");

    // Never seen is not known to be gone.
    EXPECT_EQ(selectStale(""), 90);
    // LAB1 was seen 91 days ago and is taken, PC2 89 days ago and is not. The two computers
    // without a date are left out.
    EXPECT_EQ(selectedNames(), (QStringList{"pc1.beta.example", "LAB1"})); // oldest first
    EXPECT_EQ(page.lblcounts->text(), u"7 computers listed, 2 selected");

    // Escape keeps the selection; another number replaces it.
    selectStale("7", Qt::Key_Escape);
    EXPECT_EQ(selectedNames(), (QStringList{"pc1.beta.example", "LAB1"}));
    selectStale("7");
    // At 7 days those seen 200, 91, 89 and 10 days ago are taken, and PC1.GAMMA with its 5 days is
    // not.
    EXPECT_EQ(selectedNames(), (QStringList{"pc1.beta.example", "LAB1", "PC2", "PC1"}));

    // Only the rows a filter shows.
    page.gdrcomp->button(NavigatorButton::Filter)->click();
    // The filter finds its text anywhere in the name and in either case: five names contain "pc",
    // O'Brien-PC among them, and the two LAB1 names are hidden.
    QTest::keyClicks(page.gdrcomp->filterBar()->editor(1), QStringLiteral("pc"));
    ASSERT_EQ(grid().rowCount(), 5);
    // Accepts the number as offered. Had the box kept the 7 entered before, PC2 and PC1 would be
    // selected too, so it has gone back to its first offer.
    selectStale("");
    EXPECT_EQ(selectedNames(), (QStringList{"pc1.beta.example"}));
    EXPECT_EQ(page.lblcounts->text(), u"5 computers listed, 1 selected");
    // A second click on the button takes the filter away again, and all seven rows return.
    page.gdrcomp->button(NavigatorButton::Filter)->click();
    ASSERT_EQ(grid().rowCount(), 7);

    selectStale("90");
    QTest::mouseClick(page.btndeletecomputers, Qt::LeftButton);
    // The names come oldest first here because choosing by days also sorted the grid, and the
    // question follows the grid.
    EXPECT_EQ(questions, QStringList{question("2 computers: pc1.beta.example, LAB1.")});
    EXPECT_EQ(logged(), (QStringList{"Deleting computer : pc1.beta.example", "Deleting computer : LAB1"}));
    EXPECT_EQ(remaining(), "LAB1.BETA,O'Brien-PC,PC1,PC1.GAMMA,PC2");
    EXPECT_EQ(page.lblcounts->text(), u"5 computers listed, 0 selected");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_P(ComputersSeen, OlderDuplicatesAreSelectedAndTheOneSeenLastIsKept)
{
    // Names count as the same computer when the part before the first dot agrees, in either case:
    // three PC1s and two LAB1s here. All but one of each group are selected, so 2 + 1 = 3.
    QTest::mouseClick(page.btnselectduplicates, Qt::LeftButton);
    // PC1.GAMMA was seen last of the PC1s; LAB1 was seen, LAB1.BETA never.
    EXPECT_EQ(selectedNames(), (QStringList{"LAB1.BETA", "PC1", "pc1.beta.example"}));
    EXPECT_EQ(page.lblcounts->text(), u"7 computers listed, 3 selected");

    QTest::mouseClick(page.btndeletecomputers, Qt::LeftButton);
    EXPECT_EQ(remaining(), "LAB1,O'Brien-PC,PC1.GAMMA,PC2");
    // Each name is now left once, so a second press finds no duplicate and leaves the selection
    // empty.
    QTest::mouseClick(page.btnselectduplicates, Qt::LeftButton);
    EXPECT_TRUE(selectedNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ComputersSeen, ::testing::Values(Engine::Embedded, Engine::Odbc));

// The last line of the log as it was last painted.
class PaintedLog : public QObject {
public:
    // The filter goes on the viewport, because a scrolling text box receives its paint events
    // there and not on the box itself.
    explicit PaintedLog(QPlainTextEdit& log) : m_log(log) { log.viewport()->installEventFilter(this); }

    QString lastLine() const { return m_lastLine.section(QStringLiteral(": "), 1); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Notes the last line at the moment of painting. Text added later but not yet painted does
        // not count, which is the difference the test is after. Returning false lets the painting
        // go on.
        if (event->type() == QEvent::Paint)
            m_lastLine = m_log.document()->lastBlock().text();
        return false;
    }

private:
    QPlainTextEdit& m_log;
    QString m_lastLine;
};

// Calls look from inside each DELETE statement.
void lookDuringEachDeletion(Tdmmain& module, std::function<void()>& look)
{
    // The trigger is temporary, so it exists on the module's connection alone and a test's own
    // statements do not set it off. It fires per row about to be deleted; a deletion that matches
    // no row calls nothing. look is taken by reference, so it has to outlive the run.
    testing::lookFromStatements(module.myconnection, look);
    ASSERT_NO_THROW(module.myconnection.executeBatch(
        QStringLiteral("CREATE TEMP TRIGGER looking BEFORE DELETE ON tblComputers BEGIN SELECT look(); END"), 0));
}

TEST_F(Computers, TheLogNamesTheComputerWhoseStatementRuns)
{
    const PaintedLog painted(*page.memocomputers);
    QStringList shown;
    std::function<void()> look = [&] { shown << painted.lastLine(); };
    lookDuringEachDeletion(module, look);
    select({"PC1", "PC2", "LAB1"});
    page.btndeletecomputers->click();
    // While a statement runs the page cannot paint, so each line has to reach the screen before
    // its DELETE starts. A page that painted too late would show the computer before, or nothing,
    // here.
    EXPECT_EQ(shown, (QStringList{"Deleting computer : LAB1", "Deleting computer : PC1", "Deleting computer : PC2"}));
}

// During each deletion the screen shows the whole log as it stands, though only what changed in it
// is painted again: here the log scrolls with every line.
TEST_F(Computers, TheScreenShowsTheWholeLogDuringEachDeletion)
{
    // Fills the log beforehand, so that each line of the run moves the others up and stale pixels
    // would show.
    for (int line = 0; line < 12; ++line)
        page.memocomputers->appendPlainText(QStringLiteral("A line of an earlier run %1").arg(line));
    QApplication::processEvents();
    QWidget* const log = page.memocomputers->viewport();
    QList<bool> alike;
    // grabWindow copies what is on the screen, while grab paints the log afresh. If they differ,
    // some part of the screen was not brought up to date. Both are converted to one format so that
    // only the pixels are compared.
    std::function<void()> look = [&] {
        const QPoint at = log->mapTo(&page, QPoint());
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(page.winId(), at.x(), at.y(), log->width(), log->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        alike << (screen == log->grab().toImage().convertToFormat(QImage::Format_RGB32));
    };
    lookDuringEachDeletion(module, look);
    select({"PC1", "PC2", "LAB1", "O'Brien-PC"});
    page.btndeletecomputers->click();
    EXPECT_EQ(alike, QList<bool>(4, true));
}

// The log's scroll bar is painted again only when it would look different: on the screen it is
// what it shows now while the slider shrinks line by line, once it is at its smallest, after the
// log is scrolled and while lines are added to a log scrolled up.
TEST_F(Computers, TheLogsScrollBarOnTheScreenIsWhatItShowsNow)
{
    QScrollBar* const bar = page.memocomputers->verticalScrollBar();
    // Lets pending paints happen first, then compares the bar's pixels on the screen with the bar
    // painted afresh.
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = bar->mapTo(&page, QPoint());
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(page.winId(), at.x(), at.y(), bar->width(), bar->height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        return screen == bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QList<bool> alike;
    // Compares after every line, since a wrongly skipped repaint may show at one length of the
    // slider and be covered up by the next.
    for (int line = 0; line < 60; ++line) {
        page.memocomputers->addLine(QStringLiteral("Line %1").arg(line));
        alike << onScreen();
    }
    bar->setValue(0);
    alike << onScreen();
    page.memocomputers->addLine(QStringLiteral("A line added with the log scrolled up"));
    alike << onScreen();
    // Clicks half a bar's width above the lower end, which scrolls down from the top; the value
    // above 0 below proves that the click took effect.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
    alike << onScreen();
    EXPECT_GT(bar->value(), 0);
    // Sixty lines, then one comparison each after scrolling up, after the added line and after the
    // click: 63.
    EXPECT_EQ(alike, QList<bool>(63, true));
}

// Text that needs the font's shaping to join its letters is drawn shaped, as a plain text box draws
// it; only what reads the same without shaping is drawn without it.
TEST_F(Computers, TheLogDrawsANameInArabicShaped)
{
    page.memocomputers->addLine(QStringLiteral("Deleting computer : ") + QString::fromUtf8("حاسوب-المبيعات"));
    QPlainTextEdit plain;
    // With the same size and a scroll bar that is there in any case, both viewports are equally
    // wide, so the images can be compared pixel by pixel.
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setFixedSize(page.memocomputers->size());
    plain.setPlainText(page.memocomputers->toPlainText());
    plain.show();
    QApplication::processEvents();
    EXPECT_EQ(page.memocomputers->viewport()->grab().toImage(), plain.viewport()->grab().toImage());
}

// The pointer's shape with the mouse moved over the button, then beside it.
QList<Qt::CursorShape> pointersOverAndBeside(QPushButton& button)
{
    QWindow* window = button.window()->windowHandle();
    const QPoint over = button.mapTo(button.window(), button.rect().center());
    // Three button heights below the button's centre, well outside it.
    const QPoint beside = over + QPoint(0, button.height() * 3);
    QList<Qt::CursorShape> shapes;
    QTest::mouseMove(window, beside); // the mouse comes into the window first
    for (const QPoint at : {over, beside}) {
        QTest::mouseMove(window, at);
        // overrideCursor gives null when no override is set, so this may be called only while a
        // run shows its busy pointer.
        shapes << QGuiApplication::overrideCursor()->shape();
    }
    return shapes;
}

// Everything but Stop waits while the run lasts; Stop ends it before the next deletion. The busy
// pointer shows but over Stop.
TEST_F(Computers, StopEndsTheRunBetweenTwoDeletions)
{
    QList<Qt::CursorShape> pointers;
    QStringList progress;
    std::function<void()> look = [&] {
        progress << page.lblprogress->text();
        EXPECT_TRUE(page.lblprogress->isVisible());
        EXPECT_TRUE(page.btnstop->isVisible());
        EXPECT_TRUE(page.btnstop->isEnabled());
        for (QWidget* held : {static_cast<QWidget*>(page.gdrcomp), static_cast<QWidget*>(page.txttimeout),
                              static_cast<QWidget*>(page.btndeletecomputers)})
            EXPECT_FALSE(held->isEnabled()) << held->objectName().toStdString();
        // Queued during the first deletion and carried out when the page next handles events, for
        // the mouse cannot be moved from inside a running statement.
        if (progress.size() == 1)
            QTimer::singleShot(0, [&] { pointers = pointersOverAndBeside(*page.btnstop); });
        // The second deletion arranges for the click on Stop to follow its own statement, so PC1
        // is still deleted and PC2 is not begun. The other deletions last long enough for the page
        // to handle events.
        if (progress.size() == 2)
            testing::clickAfterThisStatement(*page.btnstop);
        else
            testing::lastLongerThanAPause();
    };
    lookDuringEachDeletion(module, look);
    select({"PC1", "PC2", "LAB1"});
    QTest::mouseClick(page.btndeletecomputers, Qt::LeftButton);

    EXPECT_EQ(progress, (QStringList{"computer 1 of 3: LAB1", "computer 2 of 3: PC1"}));
    // The first shape is the one over Stop, the second the one beside it.
    EXPECT_EQ(pointers, (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::WaitCursor}));
    // The override has to be taken off again when the run ends; otherwise the busy pointer would
    // stay over the whole program.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(logged(), (QStringList{"Deleting computer : LAB1", "Deleting computer : PC1",
                                     "Stopped by the user after 2 of 3 computers"}));
    // PC2 was selected but the run ended before it; O'Brien-PC was not selected.
    EXPECT_EQ(remaining(), "O'Brien-PC,PC2");
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_FALSE(page.btnstop->isVisible());
    EXPECT_FALSE(page.lblprogress->isVisible());
    for (QWidget* held : {static_cast<QWidget*>(page.gdrcomp), static_cast<QWidget*>(page.txttimeout),
                          static_cast<QWidget*>(page.btndeletecomputers)})
        EXPECT_TRUE(held->isEnabled()) << held->objectName().toStdString();

    progress.clear(); // the next run starts afresh
    select({"PC2"});
    page.btndeletecomputers->click();
    EXPECT_EQ(progress, QStringList{"computer 1 of 1: PC2"});
    EXPECT_EQ(remaining(), "O'Brien-PC");
}

TEST_F(Computers, AnsweringNoChangesNothingAndEnablesTheButtonAgain)
{
    select({"PC1"});
    answer = false;
    page.btndeletecomputers->click();
    EXPECT_EQ(questions, QStringList{question("1 computer: PC1.")});
    EXPECT_EQ(remaining(), "LAB1,O'Brien-PC,PC1,PC2");
    EXPECT_TRUE(page.memocomputers->toPlainText().isEmpty());
    // After a no the list is not even read again.
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(page.btndeletecomputers->isEnabled());
}

TEST_F(Computers, YesWithNothingSelectedDeletesNothingAndReadsTheListAgain)
{
    // Written by another connection, so the grid can learn of NEW1 only by reading the list again:
    // four rows become five.
    inventory.execute("INSERT INTO tblComputers (Computername) VALUES ('NEW1');");
    page.btndeletecomputers->click();
    EXPECT_EQ(remaining(), "LAB1,NEW1,O'Brien-PC,PC1,PC2");
    EXPECT_TRUE(page.memocomputers->toPlainText().isEmpty());
    EXPECT_EQ(grid().rowCount(), 5);
}

TEST_F(Computers, TheQuestionNamesTenComputersAtMost)
{
    inventory.execute("INSERT INTO tblComputers (Computername) VALUES"
                      " ('S01'), ('S02'), ('S03'), ('S04'), ('S05'), ('S06'), ('S07'), ('S08'), ('S09');");
    page.gdrcomp->button(NavigatorButton::Refresh)->click();
    // The list comes in blocks, and selectAll takes only rows that have arrived. Without waiting,
    // the count in the question could be too low.
    testing::readWhole(module);
    page.gdrcomp->view()->selectAll();
    answer = false;
    page.btndeletecomputers->click();
    // Four computers and nine more make 13; ten are named and the other 3 counted.
    EXPECT_EQ(questions, QStringList{question(
                             "13 computers: LAB1, O'Brien-PC, PC1, PC2, S01, S02, S03, S04, S05, S06 and 3 more.")});
}

// Tab and Ctrl+Tab go on to the page's other controls; the selection the delete button acts on
// stays as clicked.
TEST_F(Computers, TheKeyboardLeavesTheListWithoutMovingItsSelection)
{
    page.activateWindow();
    // Keys are sent to the widget with the focus, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QTableView* view = page.gdrcomp->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(grid().index(rowOf("PC1"), 1)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    view->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(view->hasFocus());
    view->setFocus();
    // Going backwards with Shift arrives as a key of its own, Backtab, and not as Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(view->hasFocus());

    page.btndeletecomputers->click();
    // Three times out of the list by keyboard, and the question still names the one computer that
    // was clicked.
    EXPECT_EQ(questions, QStringList{question("1 computer: PC1.")});
    EXPECT_EQ(remaining(), "LAB1,O'Brien-PC,PC2");
}

TEST_F(Computers, RowsTheFilterHidesAreNotDeleted)
{
    page.gdrcomp->button(NavigatorButton::Filter)->click();
    QTest::keyClicks(page.gdrcomp->filterBar()->editor(1), QStringLiteral("pc"));
    // O'Brien-PC, PC1 and PC2 contain "pc". selectAll reaches only these three, so LAB1 stays in
    // the database.
    ASSERT_EQ(grid().rowCount(), 3);
    page.gdrcomp->view()->selectAll();
    page.btndeletecomputers->click();
    EXPECT_EQ(remaining(), "LAB1");
}

TEST_F(Computers, AComputerAlreadyGoneIsLoggedAsAnyOther)
{
    select({"PC1", "PC2"});
    // PC1 goes after it was selected, so the page still lists it and its DELETE matches no row. As
    // the computer is gone, that is not reported as a failure.
    inventory.execute("DELETE FROM tblComputers WHERE Computername = 'PC1';");
    page.btndeletecomputers->click();
    EXPECT_EQ(logged(), (QStringList{"Deleting computer : PC1", "Deleting computer : PC2"}));
    EXPECT_EQ(remaining(), "LAB1,O'Brien-PC");
    EXPECT_TRUE(messages.isEmpty());
}

// A name with a line break takes one line of the log, the break shown; a name stored as bytes that
// are no UTF-8, which no statement can match as read, is reported as staying, not as deleted.
TEST_F(Computers, NamesThatBreakLinesOrCannotBeMatchedAreLoggedAsTheyFare)
{
    inventory.execute("INSERT INTO tblComputers (Computername) VALUES"
                      " ('PC' || char(13) || char(10) || 'X'), (CAST(X'4C41422DFF' AS TEXT));");
    page.gdrcomp->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    // The name as the page reads it, with the replacement character in place of the byte that is
    // no UTF-8. Put into a statement, it no longer equals the stored bytes.
    const QString unreadable = QStringLiteral("LAB-\uFFFD");
    // Selects by comparing the full texts, since rowOf takes Latin-1 names and cannot express the
    // replacement character.
    for (int row = 0; row < grid().rowCount(); ++row) {
        const QString name = grid().index(row, 1).data().toString();
        if (name == unreadable || name == u"PC\r\nX" || name == u"PC1")
            page.gdrcomp->view()->selectionModel()->select(grid().index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    page.btndeletecomputers->click();

    // The line break is written out as \r\n, so the question keeps the names on one line as the
    // log does.
    EXPECT_EQ(questions, QStringList{question("3 computers: LAB-\uFFFD, PC\\r\\nX, PC1.")});
    // The report on the computer that stayed comes after all three attempts, not next to its own.
    EXPECT_EQ(logged(), (QStringList{"Deleting computer : " + unreadable, "Deleting computer : PC\\r\\nX",
                                     "Deleting computer : PC1",
                                     "Could not delete computer : " + unreadable
                                         + ": no row matched its name, and it is still in the inventory"}));
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tblComputers WHERE Computername = CAST(X'4C41422DFF' AS TEXT)"),
              "1");
    // Four computers and the two added make six; PC1 and the name with the line break are gone.
    EXPECT_EQ(inventory.scalar("SELECT COUNT(*) FROM tblComputers"), "4");
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Computers, AFailedDeletionIsLoggedWithTheDatabasesWordsAndTheRunGoesOn)
{
    // An ordinary trigger stored in the database, so it also stops the page's connection, which a
    // temporary one made here would not.
    inventory.execute("CREATE TRIGGER keep_pc2 BEFORE DELETE ON tblComputers WHEN OLD.Computername = 'PC2'"
                      " BEGIN SELECT RAISE(ABORT, 'PC2 is kept'); END;");
    select({"PC1", "PC2", "LAB1"});
    page.btndeletecomputers->click();
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Deleting computer : LAB1");
    EXPECT_EQ(lines[1], "Deleting computer : PC1");
    EXPECT_EQ(lines[2], "Deleting computer : PC2");
    // The page's own words come first and the trigger's text after them, so the two are checked
    // apart and the wording in between is left to the database layer.
    EXPECT_TRUE(lines[3].startsWith("Could not delete computer : PC2: ")) << lines[3].toStdString();
    EXPECT_TRUE(lines[3].contains("PC2 is kept")) << lines[3].toStdString();
    EXPECT_EQ(remaining(), "O'Brien-PC,PC2");
    EXPECT_TRUE(messages.isEmpty());
}

// After a failure the log tells done from attempted: a computer deleted, or found gone, is marked
// done on its attempt's line; one that stays is not.
TEST_F(Computers, AttemptsThatLeftTheComputerGoneAreMarkedDone)
{
    inventory.execute("CREATE TRIGGER keep_pc2 BEFORE DELETE ON tblComputers WHEN OLD.Computername = 'PC2'"
                      " BEGIN SELECT RAISE(ABORT, 'PC2 is kept'); END;");
    select({"PC1", "PC2", "LAB1"});
    // Taken away before the run, so PC1's attempt finds no row, while LAB1 is deleted by the run
    // itself. Both end up gone and both are marked.
    inventory.execute("DELETE FROM tblComputers WHERE Computername = 'PC1';");
    page.btndeletecomputers->click();
    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "Deleting computer : PC2");
    EXPECT_TRUE(lines[3].startsWith("Could not delete computer : PC2: ")) << lines[3].toStdString();
    // The marks for LAB1, PC1 and PC2 and for the report on PC2, which is no attempt and carries
    // no mark.
    EXPECT_EQ(markedDone(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(remaining(), "O'Brien-PC,PC2");

    // A name no statement can match stays, and its attempt is not marked.
    inventory.execute("INSERT INTO tblComputers (Computername) VALUES (CAST(X'4C41422DFF' AS TEXT));");
    page.gdrcomp->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    // The name sorts before O'Brien-PC and PC2, the only others left, so it is in row 0. rowOf
    // could not find it, as its names are Latin-1.
    page.gdrcomp->view()->selectionModel()->select(grid().index(0, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.btndeletecomputers->click();
    // The first run left four lines; the two after them are this attempt and the report that the
    // computer stayed.
    EXPECT_EQ(markedDone().mid(4), (QList<bool>{false, false}));
}

TEST_F(Computers, TwoRunsAddToTheSameLog)
{
    select({"PC1"});
    page.btndeletecomputers->click();
    // The list was read again after the first run, so PC2 is looked up anew in the rows as they
    // are now.
    select({"PC2"});
    page.btndeletecomputers->click();
    EXPECT_EQ(logged(), (QStringList{"Deleting computer : PC1", "Deleting computer : PC2"}));
}

TEST_F(Computers, AListThatCannotBeReadAgainShowsTheErrorAndStaysEmpty)
{
    select({"PC1"});
    // The list's query reads this view but the deletion does not need it, so PC1 is deleted and
    // only the reading afterwards fails.
    inventory.execute("DROP VIEW web30ProcessorCapacity;");
    page.btndeletecomputers->click();
    EXPECT_EQ(remaining(), "LAB1,O'Brien-PC,PC2");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("web30ProcessorCapacity")) << messages[0].toStdString();
    // After the failure the list is closed and the grid empty, so no old rows are left that could
    // be taken for the present state.
    EXPECT_FALSE(module.rstcomputers->isOpen());
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_TRUE(page.btndeletecomputers->isEnabled());
}

TEST_F(Computers, StateColumnShowsPicturesAndStaysOutOfTheWay)
{
    QStringList captions;
    for (int column = 0; column < grid().columnCount(); ++column)
        captions << grid().headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(captions,
              (QStringList{"", "Computer", "Description", "OS", "Processor", "Memory (MB)", "Last seen", "Domain"}));
    EXPECT_FALSE(grid().headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    // PC1 has an operating system row and PC2 has none, so the two states have to give different
    // pictures.
    const QImage scanned = grid().index(rowOf("PC1"), 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    const QImage notScanned =
        grid().index(rowOf("PC2"), 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    EXPECT_FALSE(scanned.isNull());
    EXPECT_FALSE(notScanned.isNull());
    EXPECT_NE(scanned, notScanned);

    // Wide enough for every column's share to exceed its caption, also in the wider fonts of
    // other systems.
    page.resize(1400, 600);
    QCoreApplication::processEvents();
    QHeaderView* header = page.gdrcomp->view()->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 22);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    // The other columns share the width in proportion: column 3 to column 1 as 140 to 80, that is
    // 1.75. The tolerance leaves room for widths rounded to whole pixels.
    EXPECT_NEAR(double(header->sectionSize(3)) / header->sectionSize(1), 140.0 / 80.0, 0.1); // sharing the width
    const int computerWidth = header->sectionSize(1);
    page.resize(1800, 600);
    QCoreApplication::processEvents();
    // On a wider page the sharing columns grow and keep their proportion, while the state column
    // stays as it was.
    EXPECT_GT(header->sectionSize(1), computerWidth);
    EXPECT_NEAR(double(header->sectionSize(3)) / header->sectionSize(1), 140.0 / 80.0, 0.1);
    EXPECT_EQ(header->sectionSize(0), 22);

    // Clicks five pixels inside the state column's header. That column does not sort, so both the
    // order and the arrow stay with the computer names.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    EXPECT_EQ(grid().sortColumn(), 1);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(grid().index(0, 1).data(), "LAB1");

    // The move is undone at once, whether the state column itself is dragged or another is dropped
    // in front of it.
    header->moveSection(0, 3);
    EXPECT_EQ(header->visualIndex(0), 0);
    header->moveSection(2, 0); // nor pushed aside
    EXPECT_EQ(header->visualIndex(0), 0);

    // The state column cannot hold the current cell; asked for it, the view goes to the name
    // beside it.
    page.gdrcomp->view()->setCurrentIndex(grid().index(1, 0));
    EXPECT_EQ(page.gdrcomp->view()->currentIndex().column(), 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(page.gdrcomp->filterBar()->editor(0)), nullptr);
}

// Memory and processors sort by their figures, as a click on their headers shows them; memory
// is shown in the megabytes the list's query gives.
TEST_F(Computers, MemoryAndProcessorsSortAsNumbers)
{
    // Stored in bytes and shown divided by 1048576: 8589934592 gives 8192. The recursive query
    // counts from 0 to 15 and so gives PC2 sixteen processors.
    inventory.execute("INSERT INTO tblComputersystem (Computername, TotalPhysicalMemory) VALUES"
                      " ('PC1', 8589934592), ('PC2', 137438953472), ('LAB1', 536870912);"
                      "INSERT INTO tblProcessor (Computername, DeviceID, MaxClockSpeed) VALUES"
                      " ('PC1', 'CPU0', 2400), ('PC1', 'CPU1', 2400), ('LAB1', 'CPU0', 800), ('LAB1', 'CPU1', 800);"
                      "INSERT INTO tblProcessor (Computername, DeviceID, MaxClockSpeed)"
                      " WITH RECURSIVE cpu(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM cpu WHERE n < 15)"
                      " SELECT 'PC2', 'CPU' || n, 3000 FROM cpu;");
    page.gdrcomp->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    QHeaderView* header = page.gdrcomp->view()->horizontalHeader();
    // Clicks a header and returns the rows from top to bottom as "name value". A computer without
    // figures leaves the value empty, hence the space at the end of "O'Brien-PC ".
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
        QStringList shown;
        for (int row = 0; row < grid().rowCount(); ++row)
            shown << grid().index(row, 1).data().toString() + u' ' + grid().index(row, column).data().toString();
        return shown;
    };
    // Sorted as text, "16 * 3000 Mhz" would come before "2 * 800 Mhz". With two processors each,
    // LAB1 and PC1 are told apart by their speed.
    const QStringList byProcessors{"O'Brien-PC ", "LAB1 2 * 800 Mhz", "PC1 2 * 2400 Mhz", "PC2 16 * 3000 Mhz"};
    EXPECT_EQ(clickHeader(4), byProcessors);
    // A second click on the same header turns the order round, and the computer without figures
    // goes from first to last.
    EXPECT_EQ(clickHeader(4), QStringList(byProcessors.crbegin(), byProcessors.crend()));
    // As text, 131072 would come first of the three figures and 8192 last.
    const QStringList byMemory{"O'Brien-PC ", "LAB1 512", "PC1 8192", "PC2 131072"};
    EXPECT_EQ(clickHeader(5), byMemory);
    EXPECT_EQ(clickHeader(5), QStringList(byMemory.crbegin(), byMemory.crend()));
}

// On a screen at twice the scale each state cell shows its picture drawn at 32 pixels, not the
// 16-pixel one enlarged.
TEST_F(Computers, StatePicturesArePaintedAtTheScreensScale)
{
    const QTableView* view = page.gdrcomp->view();
    // A pixmap of twice as many pixels each way that still measures size in the painter's units.
    // The white ground makes transparent parts of a picture compare alike.
    const auto twice = [](QSize size) {
        QPixmap pixels(size * 2);
        pixels.setDevicePixelRatio(2);
        pixels.fill(Qt::white);
        return pixels;
    };
    for (const char* name : {"PC1", "PC2"}) {
        SCOPED_TRACE(name);
        const QModelIndex cell = grid().index(rowOf(name), 0);
        QStyleOptionViewItem option;
        // Has the view's own delegate paint the cell at the origin, in the cell's real size, as it
        // would on such a screen.
        option.initFrom(view);
        option.rect = QRect(QPoint(0, 0), view->visualRect(cell).size());
        option.decorationSize = QSize(16, 16);
        QPixmap shown = twice(option.rect.size());
        QPainter painter(&shown);
        view->itemDelegate()->paint(&painter, option, cell);
        painter.end();

        const QRect place = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(16, 16), option.rect);
        QPixmap expected = twice(option.rect.size());
        painter.begin(&expected);
        // Asks the icon for 16 by 16 at a ratio of 2, which gives the 32-pixel picture; the
        // 16-pixel one stretched would not match it.
        painter.drawPixmap(place.topLeft(), cell.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(16, 16), 2.0));
        painter.end();
        // In device pixels, so place is doubled. Only the picture is compared, not the cell's
        // background around it.
        const QRect pixels(place.topLeft() * 2, place.size() * 2);
        EXPECT_EQ(shown.toImage().copy(pixels), expected.toImage().copy(pixels));
    }
}

#ifdef ORV_TDS_WIRE
// The list as the test server answers it: these computers, in the columns SQL Server gives.
std::string computerListRule(const QStringList& names, int times)
{
    // Above 0, times limits how often the server gives this answer; with 0 the rule carries no
    // limit.
    QJsonObject rule = testing::computerListRule(names);
    if (times > 0)
        rule.insert(QStringLiteral("times"), times);
    return QJsonDocument(rule).toJson(QJsonDocument::Compact).toStdString();
}

class ComputersOverTheWire : public Computers {
protected:
    ComputersOverTheWire() : Computers(Engine::SqlServer) {}
};

// The connection cut once a deletion reached the server: that computer's outcome is not known,
// and the list read again says whether it stays; the run goes on on a new connection, and the
// deletions after it are done.
TEST_F(ComputersOverTheWire, ACutDeletionIsOfUnknownOutcomeAndTheRunGoesOnOnANewConnection)
{
    // LAB1 is gone already (another program deleted it); PC1's commit is cut once it reached the
    // server, so its outcome is not known; PC2's statement is cut inside its transaction, which
    // the server rolls back: not done.
    inventory.execute("DELETE FROM tblComputers WHERE Computername = 'LAB1';");
    // The first answer to the list is given once, to the Refresh below, and still shows LAB1;
    // later readings get the three names. The drops also apply once each, so the statements sent
    // on the new connection go through.
    inventory.server()->expect(
        "[" + computerListRule({"LAB1", "O'Brien-PC", "PC1", "PC2"}, 1) + ","
        + computerListRule({"O'Brien-PC", "PC1", "PC2"}, 0)
        + R"(, {"match": "^delete from tblComputers", "params": ["PC2"], "drop": true, "times": 1})"
        + R"(, {"text": "commit, begin", "drop": true, "times": 1}])");
    // The fixture read the list before these rules were set, so it has to be read again to show
    // the four computers.
    page.gdrcomp->button(NavigatorButton::Refresh)->click();
    testing::readWhole(module);
    ASSERT_EQ(grid().rowCount(), 4);
    select({"LAB1", "PC1", "PC2"});
    page.btndeletecomputers->click();

    const QStringList lines = logged();
    ASSERT_EQ(lines.size(), 7) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], "Deleting computer : LAB1");
    EXPECT_EQ(lines[1], "Deleting computer : PC1");
    // The commit had been sent when the connection broke, so it may or may not have taken effect;
    // the log says so and does not call it a failure.
    EXPECT_TRUE(lines[2].startsWith("Outcome unknown for computer : PC1: ")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("whether it was carried out is not known")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "Deleting computer : PC2");
    EXPECT_EQ(lines[4], "The connection to the database was lost and has been opened again");
    // This cut came before any commit, and a transaction left open is rolled back, so PC2 is known
    // to be not deleted.
    EXPECT_TRUE(lines[5].startsWith("Could not delete computer : PC2: The connection to the server was lost"))
        << lines[5].toStdString();
    // The list is read again on the connection opened after PC2's.
    EXPECT_EQ(lines[6], "Computer : PC1 is still in the inventory, as the list read again shows");
    // LAB1 alone is marked: no row matched, but it is gone. PC1 gets no mark, since its outcome
    // was open when the attempt ended.
    EXPECT_EQ(markedDone(), (QList<bool>{true, false, false, false, false, false, false}));
    // The server's own tables agree with the log: both computers whose connection was cut are
    // still there.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM tblComputers ORDER BY Computername")),
              (QStringList{"O'Brien-PC", "PC1", "PC2"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}
#endif

} // namespace
} // namespace orv::console
