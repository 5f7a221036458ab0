#include "grid_input.h"
#include "inventory.h"
#include "qt_printing.h"
#include "whole_lists.h"
#include "window_parts.h"

#include "app/fmmain.h"
#include "grid/datagrid.h"
#include "grid/filterbar.h"
#include "grid/gridmodel.h"
#include "pages/computers.h"
#include "store/catalogue.h"
#include "store/ddmain.h"
#include "store/statements.h"
#ifdef ORV_TDS_WIRE
#include "testing/tds_test_server.h"
#endif

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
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

using testing::Engine;

// More computers than one block of a read holds.
constexpr int kComputers = 9000;

QString nameOf(int number)
{
    return QStringLiteral("PC%1").arg(number, 5, 10, QLatin1Char('0'));
}

QStringList names(int count)
{
    QStringList all;
    for (int number = 1; number <= count; ++number)
        all << nameOf(number);
    return all;
}

#ifdef ORV_TDS_WIRE
// The test server's answer to the Computers list: the computers named, then what else is given
// (a delay, or an error after the rows).
std::string computerList(const QStringList& computers, QJsonObject more = {})
{
    QJsonObject rule = testing::computerListRule(computers);
    rule.insert(QStringLiteral("times"), 1);
    if (more.contains(QStringLiteral("errors"))) {
        const QJsonObject result{{"columns", rule.take(QStringLiteral("columns"))},
                                 {"rows", rule.take(QStringLiteral("rows"))}};
        rule.insert(QStringLiteral("results"), QJsonArray{result, QJsonObject{{"errors", more.take("errors")}}});
    }
    for (auto field = more.begin(); field != more.end(); ++field)
        rule.insert(field.key(), field.value());
    return QJsonDocument(QJsonArray{rule}).toJson(QJsonDocument::Compact).toStdString();
}
#endif

// What the Computers grid says of its list, and what it lets a person do with it.
struct Shown {
    bool readingSaid;
    bool headersClickable;
    bool filterOffered;
    bool deleteOffered;
    bool busyPointer;
};

// The main window shown over an inventory of kComputers computers, on each engine, its lists read
// as the window's events are handled, as they are while a person looks at it.
class ReadWhileShown : public ::testing::TestWithParam<Engine>, public testing::GridInput {
protected:
    void SetUp() override
    {
        if (!onServer())
            inventory.execute("INSERT INTO tblComputers (Computername)"
                              " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000)"
                              " SELECT 'PC' || substr('0000' || i, -5) FROM n;");
        module.myconnection.setConnectionString(inventory.connectionString(GetParam()));
        module.myconnection.open();
        if (onServer())
            answerList(names(kComputers));
        QObject::connect(module.rstcomputers, &Dataset::opened, [this] { ++reads; });
        QObject::connect(module.rstcomputers, &Dataset::readEnded,
                         [this](const QString& failure) { ended << failure; });
        window = std::make_unique<Tfrmmain>(module, [this](QWidget*, const QString& text) { messages << text; });
        window->resize(1000, 700);
    }

    void TearDown() override { window.reset(); }

    bool onServer() const { return GetParam() == Engine::SqlServer; }

    // The next read of the Computers list, on the test server; elsewhere the table holds them.
    void answerList(const QStringList& computers, const QJsonObject& more = {})
    {
#ifdef ORV_TDS_WIRE
        if (onServer())
            inventory.server()->expect(computerList(computers, more));
#else
        Q_UNUSED(computers);
        Q_UNUSED(more);
#endif
    }

    void addComputer(const char* name)
    {
        if (onServer()) {
            answerList(names(kComputers) << QString::fromLatin1(name));
            return;
        }
        inventory.execute(QStringLiteral("INSERT INTO tblComputers (Computername) VALUES ('%1');")
                              .arg(QString::fromLatin1(name))
                              .toUtf8()
                              .constData());
    }

    // Shown, and no event handled yet: the list is still to be read.
    void showWindow()
    {
        window->show();
    }

    // Shown and active, as for a person's keys, and the list read; then Refresh, which reads it
    // again, and no event handled yet.
    void readAgainInActiveWindow()
    {
        showWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        waitUntilWhole();
        reads = 0;
        ended.clear();
        answerList(names(kComputers));
        grid()->view()->setFocus();
        QTest::keyClick(grid()->view(), Qt::Key_F5);
        ASSERT_FALSE(module.rstcomputers->isWhole());
    }

    // Handles the window's events until the Computers list is whole, at most a while.
    void waitUntilWhole()
    {
        QElapsedTimer waited;
        waited.start();
        while (!module.rstcomputers->isWhole() && waited.elapsed() < 20000)
            QApplication::processEvents();
        ASSERT_TRUE(module.rstcomputers->isWhole());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    DataGrid* grid() const
    {
        return window->computersPage->gdrcomp;
    }

    QStringList shownNames() const
    {
        QStringList shown;
        for (int row = 0; row < grid()->model().rowCount(); ++row)
            shown << cell(grid(), row, "Computer").data().toString();
        return shown;
    }

    void clickHeader(const char* caption) const
    {
        QHeaderView* header = grid()->view()->horizontalHeader();
        const int column = columnOf(grid(), caption);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
    }

    Shown shown() const
    {
        const auto* line = grid()->findChild<QLabel*>(QStringLiteral("reading"));
        return {line && line->text().startsWith(u"Reading the list: "),
                grid()->view()->horizontalHeader()->sectionsClickable(),
                grid()->button(NavigatorButton::Filter)->isEnabled(),
                window->computersPage->btndeletecomputers->isEnabled(),
                QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor};
    }

    testing::Inventory inventory{"INSERT INTO TsysConfig (Config) VALUES ('ORV');"
                                 "INSERT INTO TsysDonotscan (Computername) VALUES ('LAB1');"};
    Tdmmain module{inventory.folder()};
    std::unique_ptr<Tfrmmain> window;
    QStringList messages;
    QStringList ended;
    int reads = 0;
};

bool operator==(const Shown& left, const Shown& right)
{
    return left.readingSaid == right.readingSaid && left.headersClickable == right.headersClickable
           && left.filterOffered == right.filterOffered && left.deleteOffered == right.deleteOffered
           && left.busyPointer == right.busyPointer;
}

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "{reading said " << shown.readingSaid << ", headers clickable " << shown.headersClickable
         << ", filter offered " << shown.filterOffered << ", delete offered " << shown.deleteOffered
         << ", busy pointer " << shown.busyPointer << "}";
}

constexpr Shown kReading{true, false, false, false, true};
constexpr Shown kWhole{false, true, true, true, false};

// The window is on the screen before the list is read; the rows come in below one another, in the
// database's order, and the list is whole once, with every row.
TEST_P(ReadWhileShown, TheWindowShowsFirstAndTheRowsComeInBelowOneAnother)
{
    // The first block comes with the list's columns; the others each below the one before.
    int next = 0;
    QObject::connect(&grid()->model(), &QAbstractItemModel::modelReset, [&] { next = grid()->model().rowCount(); });
    QObject::connect(&grid()->model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        EXPECT_EQ(first, next);
        next = last + 1;
    });
    showWindow();
    EXPECT_TRUE(module.rstcomputers->isOpen());
    EXPECT_FALSE(module.rstcomputers->isWhole());
    EXPECT_EQ(shown(), kReading);

    waitUntilWhole();
    EXPECT_EQ(shownNames(), names(kComputers));
    EXPECT_EQ(next, kComputers);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(ended, QStringList{QString()});
    EXPECT_EQ(shown(), kWhole);
    EXPECT_EQ(window->computersPage->lblcounts->text(),
              QStringLiteral("%1 computers listed, 0 selected").arg(QLocale().toString(9000)));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A click on a header while the list is read sorts nothing, and the filter bar cannot be opened;
// once the list is whole both do what they always do.
TEST_P(ReadWhileShown, SortingAndFilteringWaitUntilTheListIsWhole)
{
    readAgainInActiveWindow();
    EXPECT_EQ(shown(), kReading);
    const int byName = columnOf(grid(), "Computer");
    clickHeader("Computer");
    QTest::keyClick(grid()->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(grid()->model().sortColumn(), byName);
    EXPECT_EQ(grid()->model().sortOrder(), Qt::AscendingOrder);
    EXPECT_TRUE(!grid()->filterBar() || grid()->filterBar()->isHidden());

    waitUntilWhole();
    ASSERT_EQ(shownNames(), names(kComputers));
    clickHeader("Computer");
    EXPECT_EQ(grid()->model().sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(shownNames().value(0), nameOf(kComputers));
    QTest::keyClick(grid()->view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(grid()->filterBar() && grid()->filterBar()->isVisible());
    QTest::keyClicks(grid()->filterBar()->editor(columnOf(grid(), "Computer")), QStringLiteral("PC0888"));
    EXPECT_EQ(shownNames(), (QStringList{"PC08889", "PC08888", "PC08887", "PC08886", "PC08885", "PC08884", "PC08883",
                                         "PC08882", "PC08881", "PC08880"}));
}

// Refresh (F5) while the list is read starts the read again: the list is whole once, with what the
// database holds by then; a filter typed before applies to the rows read again once they are whole,
// and typing in the filter bar meanwhile changes nothing.
TEST_P(ReadWhileShown, RefreshWhileTheListIsReadReadsItAgain)
{
    showWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    waitUntilWhole();
    grid()->view()->setFocus();
    QTest::keyClick(grid()->view(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit* filter = qobject_cast<QLineEdit*>(grid()->filterBar()->editor(columnOf(grid(), "Computer")));
    ASSERT_TRUE(filter);
    QTest::keyClicks(filter, QStringLiteral("X"));
    EXPECT_EQ(grid()->model().rowCount(), 0);
    reads = 0;
    ended.clear();

    answerList(names(kComputers));
    grid()->view()->setFocus();
    QTest::keyClick(grid()->view(), Qt::Key_F5);
    EXPECT_EQ(shown(), kReading);
    addComputer("XP1");
    QTest::keyClick(grid()->view(), Qt::Key_F5); // again, before the first read is whole
    QTest::keyClicks(filter, QStringLiteral("P"));
    EXPECT_EQ(filter->text(), u"X");
    waitUntilWhole();
    EXPECT_EQ(shownNames(), QStringList{"XP1"});
    EXPECT_EQ(module.rstcomputers->rowCount(), kComputers + 1);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(ended, (QStringList{QString(), QString()})); // the read dropped, then the whole one
    EXPECT_EQ(shown(), kWhole);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Another list opened while the Computers list is read waits for it: the computers are then
// whole, and the row typed in the other list is written as typed, no other row changed.
TEST_P(ReadWhileShown, ChangingAnotherListWaitsForTheListBeingRead)
{
    showWindow();
    ASSERT_FALSE(module.rstcomputers->isWhole());
    auto* page = testing::sheetNamed(*window, u"tbscanoptions");
    window->mainpage->setCurrentWidget(page);
    page->sheets()->setCurrentWidget(testing::sheetNamed(*window, u"pgdonotscan"));
    EXPECT_TRUE(module.rstcomputers->isWhole());
    EXPECT_EQ(module.rstcomputers->rowCount(), kComputers);

    DataGrid* donotscan = testing::gridNamed(*window, u"DSDonotscan");
    ASSERT_TRUE(donotscan);
    type(
        openEditor(donotscan, rowOf(donotscan, "Computer name (netbios name)", "LAB1"), "Computer name (netbios name)"),
        "LAB2");
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan")), QStringList{"LAB2"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// Closing the window while the list is read ends at once: the rest is not read, nothing is shown.
TEST_P(ReadWhileShown, ClosingTheWindowWhileTheListIsReadEndsAtOnce)
{
    showWindow();
    ASSERT_FALSE(module.rstcomputers->isWhole());
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(window->close());
    window.reset();
    module.myconnection.close();
    EXPECT_LT(closing.elapsed(), 2000);
    EXPECT_FALSE(module.rstcomputers->isOpen());
    EXPECT_EQ(ended, QStringList{QString()});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadWhileShown, ::testing::ValuesIn(testing::engines()),
                         [](const auto& param) { return testing::engineName(param.param); });

class ReadOverTheWire : public ReadWhileShown {};

// A list whose read fails after rows came is emptied and closed, as a list that cannot be opened
// is, with the server's words; Refresh reads it again.
TEST_P(ReadOverTheWire, AListThatFailsPartWaySaysWhyAndRefreshReadsItAgain)
{
#ifdef ORV_TDS_WIRE
    inventory.server()->clearRules();
#endif
    answerList(
        names(kComputers),
        {{"errors", QJsonArray{QJsonObject{
                        {"number", 1205}, {"class", 13}, {"state", 1}, {"message", "Chosen as deadlock victim"}}}}});
    showWindow();
    waitUntilWhole();
    EXPECT_FALSE(module.rstcomputers->isOpen());
    EXPECT_EQ(grid()->model().rowCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"Chosen as deadlock victim")) << messages[0].toStdString();
    EXPECT_EQ(shown(), kWhole);

    answerList(names(3));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    grid()->view()->setFocus();
    QTest::keyClick(grid()->view(), Qt::Key_F5);
    waitUntilWhole();
    EXPECT_EQ(shownNames(), names(3));
    EXPECT_EQ(messages.size(), 1);
}

// A list whose connection is found lost as it is sent is read again on a new connection, as a
// list read at once is, and the window says the connection was made again.
TEST_P(ReadOverTheWire, AListWhoseConnectionWasFoundLostIsReadOnANewOne)
{
#ifdef ORV_TDS_WIRE
    inventory.server()->clearRules();
    answerList(names(kComputers));
    const QJsonObject cut{
        {"text", StatementBuilder::of(Dialect::SqlServer).select(catalogue::source(catalogue::kComputerList))},
        {"drop", true},
        {"times", 1}};
    inventory.server()->expect(QJsonDocument(QJsonArray{cut}).toJson(QJsonDocument::Compact).toStdString());
#endif
    showWindow();
    waitUntilWhole();
    EXPECT_EQ(shownNames(), names(kComputers));
    EXPECT_EQ(messages, QStringList{"The connection to the server was lost and has been made again."});
}

// While a slow server answers, the window repaints and takes its closing; the wait ends with the
// server's answer, which is not waited for beyond it.
TEST_P(ReadOverTheWire, ClosingTheWindowWhileTheServerIsSlowEndsWithItsAnswer)
{
#ifdef ORV_TDS_WIRE
    inventory.server()->clearRules();
#endif
    answerList(names(kComputers), {{"delay", 1}});
    bool closed = false;
    QTimer::singleShot(300, window.get(), [&] { closed = window->close(); });
    QElapsedTimer waited;
    waited.start();
    showWindow();
    while (!closed && waited.elapsed() < 5000)
        QApplication::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window->isVisible());
    window.reset();
    module.myconnection.close();
    EXPECT_LT(waited.elapsed(), 1000 + 3000);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ReadOverTheWire, ::testing::ValuesIn([] {
                             QList<Engine> server;
                             if (testing::engines().contains(Engine::SqlServer))
                                 server << Engine::SqlServer;
                             return server;
                         }()),
                         [](const auto& param) { return testing::engineName(param.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ReadOverTheWire);

} // namespace
} // namespace orv::console
