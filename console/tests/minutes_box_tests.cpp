/*
 * Checks that a statement with a time limit gets the minutes a person typed, even while the box
 * still holds them as loose text. Each case types a text into the box of the computers page and
 * then into that of the script page, runs the page's statement, and reads the box and the
 * command's timeout in seconds. Both pages use commands of one module, whose connection is opened
 * before either runs.
 */
#include "inventory.h"
#include "qt_printing.h"

#include "pages/computers.h"
#include "pages/minutes_box.h"
#include "pages/scriptrunner.h"
#include "store/command.h"
#include "store/ddmain.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace orv::console {
namespace {

struct Typed {
    const char* text;
    int minutes;
};

void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << '"' << typed.text << '"';
}

// Both pages that run statements under a time limit of minutes, each answering Yes to its question.
class MinutesBoxes : public ::testing::TestWithParam<Typed> {
protected:
    MinutesBoxes()
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
    }

    testing::Inventory inventory;
    // Takes its folder from the inventory and lends its commands to both pages, so it has to be
    // declared between them: members are constructed in the order written.
    Tdmmain module{inventory.folder()};
    ComputersPage computers{*module.dscomputers, module.delcommand,
                            [](QWidget*, const QString&, DefaultAnswer) { return true; },
                            [](QWidget*, const QString&) {}};
    ScriptRunner scripts{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                         [](QFileDialog&) { return QString(); }};
};

// What is typed counts even when the box has not taken it yet; its seconds always fit.
TEST_P(MinutesBoxes, GiveTheirStatementsTheTypedMinutes)
{
    const struct {
        const char* page;
        MinutesBox* box;
        std::function<void()> run;
        const Command& command;
    } boxes[] = {
        {"Computers", computers.txttimeout, [this] { computers.btndeletecomputers->click(); }, module.delcommand},
        {"Database scripts", scripts.txttimeoutscript,
         [this] {
             scripts.txtscript->setPlainText(QStringLiteral("SELECT 1\nGO"));
             scripts.JvXPButton2Click();
         },
         module.sqlscript},
    };
    for (const auto& [page, box, run, command] : boxes) {
        SCOPED_TRACE(page);
        box->setFocus();
        box->selectAll();
        // Emptied by a key first, so that the case without text leaves the box blank when the
        // statement runs.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(GetParam().text));
        run();
        EXPECT_EQ(box->value(), GetParam().minutes);
        EXPECT_EQ(box->text(), QString::number(GetParam().minutes));
        EXPECT_EQ(command.commandTimeout(), GetParam().minutes * 60);
    }
}

// The smallest limit is 1, so 0 and a blank box both give 1 minute. 35791394 minutes are
// 2147483640 seconds, the last whole minute that fits an int of at most 2147483647.
INSTANTIATE_TEST_SUITE_P(Table, MinutesBoxes,
                         ::testing::Values(Typed{"2", 2}, Typed{"3", 3}, Typed{"0", 1}, Typed{"", 1},
                                           Typed{"35791394", 35791394},
                                           Typed{"99999999", 9999999})); // the eighth digit would not fit

} // namespace
} // namespace orv::console
