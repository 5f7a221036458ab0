// The change record as a person makes it: each change typed on a sheet leaves one record with the
// row's values before and after, a refused one none; the record's own sheet changes nothing.

#include "qt_printing.h"
#include "sheets.h"
#include "window_parts.h"

#include "pages/active_scanning.h"
#include "pages/scriptrunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;

// The whole table in the order the records were made; rows() joins the four columns by '|', which
// gives the shape of the expected texts below.
const QString kRecords =
    QStringLiteral("SELECT Action, Tablename, Rowkey, Changes FROM TsysChangeRecord ORDER BY RecordID");

// One scene on one grid: act plays the input, and records is all that the change record may hold
// afterwards, so a surplus record fails as a missing one does.
struct RecordCase {
    const char* name;
    const char* sheet;
    const char* grid;
    std::function<void(DataGrid* grid)> act;
    QStringList records;
    // A refused change has to show the person a message; the other cases have to show none.
    bool refused = false;
};

// clang-format off
const RecordCase kCases[] = {
    {"ACellTypedIsRecordedBeforeAndAfter", "pgadmins", "dsadmins",
     [](DataGrid* grid) {
         Sheets::click(grid, Sheets::rowOf(grid, "Domain", "ALPHA"), "Administrator account");
         Sheets::typeKeys(QStringLiteral("carl"));
         Sheets::press(Qt::Key_Enter);
         // Going to another row leaves the edited one, so the row as well as the cell is finished
         // before the record is read.
         Sheets::click(grid, Sheets::rowOf(grid, "Domain", "ZETA"), "Domain");
     },
     {u"Changed|tsysadmins|ID = \"2\"|AdminName: \"ann\" → \"carl\""_qs}},
    {"ANumberTypedIsRecordedBeforeAndAfter", "pgwaittime", "dsrstwaittime",
     [](DataGrid* grid) {
         const int bios = Sheets::rowOf(grid, "Scanned item", "BIOS");
         Sheets::type(Sheets::openEditor(grid, bios, "Scan every X days"), "14");
         // 1 - bios is the other of the first two rows: with BIOS in row 0 it gives 1, with BIOS
         // in row 1 it gives 0.
         grid->view()->setCurrentIndex(Sheets::cell(grid, 1 - bios, "Scan every X days"));
     },
     {u"Changed|TsysWaittime|CFGname = \"BIOS\"|Waitdays: \"7\" → \"14\""_qs}},
    {"ANewRowTypedIsRecordedWithItsValues", "pgdonotscan", "DSDonotscan",
     [](DataGrid* grid) {
         Sheets::click(grid, 0, "Computer name (netbios name)");
         Sheets::typeKeys(QStringLiteral("PC-X"));
         Sheets::press(Qt::Key_Enter);
     },
     {u"Added|TsysDonotscan|Computername = \"PC-X\"|Computername: → \"PC-X\""_qs}},
    {"ADeletedRowIsRecordedWithItsValues", "pgdonotscan", "DSDonotscan",
     [](DataGrid* grid) {
         grid->view()->selectRow(Sheets::rowOf(grid, "Computer name (netbios name)", "LAB1"));
         // The answer has to be in place before Ctrl+Delete is pressed, because the question comes
         // up while the key is handled.
         const testing::NextQuestion yes(Qt::Key_Y);
         grid->view()->setFocus();
         QTest::keyClick(grid->view(), Qt::Key_Delete, Qt::ControlModifier);
     },
     {u"Deleted|TsysDonotscan|Computername = \"LAB1\"|Computername: \"LAB1\""_qs}},
    {"ARefusedRowLeavesNoRecord", "pgdonotscan", "DSDonotscan",
     [](DataGrid* grid) {
         Sheets::click(grid, 0, "Computer name (netbios name)");
         Sheets::typeKeys(QStringLiteral("pc1"));
         Sheets::press(Qt::Key_Enter);
         Sheets::press(Qt::Key_Escape);
         Sheets::press(Qt::Key_Escape);
     },
     {}, true},
};
// clang-format on

class RecordedInput : public Sheets, public ::testing::WithParamInterface<std::tuple<RecordCase, Engine>> {
protected:
    RecordedInput() : Sheets(std::get<1>(GetParam())) {}
};

TEST_P(RecordedInput, LeavesOneRecordPerRowChanged)
{
    const RecordCase& scenario = std::get<0>(GetParam());
    DataGrid* grid = show(scenario.sheet, scenario.grid);
    ASSERT_TRUE(grid);
    scenario.act(grid);
    // Delivers what the input left queued before the database is looked at.
    QApplication::processEvents();
    EXPECT_EQ(inventory.rows(kRecords), scenario.records);
    // Comparing the two truth values checks both directions: no message where a change was refused
    // fails, and so does a message where it was taken.
    EXPECT_EQ(messages.isEmpty(), !scenario.refused) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sheets, RecordedInput,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(testing::engines())),
                         [](const auto& param) {
                             // GoogleTest needs a distinct name for each pairing of a case and an
                             // engine, made of letters, digits and underscores.
                             return std::string(std::get<0>(param.param).name) + "_"
                                    + testing::engineName(std::get<1>(param.param));
                         });

class ChangeRecordSheet : public Sheets, public ::testing::WithParamInterface<Engine> {
protected:
    ChangeRecordSheet() : Sheets(GetParam()) {}
};

// Newest first; typing, F2, Delete and Ctrl+Delete on it change no record.
TEST_P(ChangeRecordSheet, ShowsTheNewestFirstAndTakesNoChange)
{
    // The two posts go to the same row with different values, so the second is a change as well
    // and leaves the later record, the one ending in 4.
    for (const int days : {3, 4}) {
        module.rstwaittime->edit(0);
        module.rstwaittime->setValue(u"Waitdays", days);
        module.rstwaittime->post();
    }
    // Read before the keys are pressed and oldest first, the reverse of the sheet; the same query
    // at the end has to give the same rows.
    const QStringList stored = inventory.rows(kRecords);
    ASSERT_EQ(stored.size(), 2);
    DataGrid* grid = show("pgchangerecord", "dschangerecord");
    ASSERT_TRUE(grid);
    module.rstchangerecord->refresh();
    ASSERT_EQ(grid->model().rowCount(), 2);
    EXPECT_TRUE(cell(grid, 0, "Before and after").data().toString().endsWith(u"→ \"4\""));
    EXPECT_TRUE(cell(grid, 1, "Before and after").data().toString().endsWith(u"→ \"3\""));

    click(grid, 0, "Action");
    typeKeys(QStringLiteral("x"));
    press(Qt::Key_F2);
    typeKeys(QStringLiteral("y"));
    press(Qt::Key_Enter);
    press(Qt::Key_Delete);
    press(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    // The grid's navigator has neither button, so there is no way in by the mouse either.
    EXPECT_FALSE(grid->button(NavigatorButton::Insert) || grid->button(NavigatorButton::Delete));
    EXPECT_EQ(inventory.rows(kRecords), stored);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeRecordSheet, ::testing::ValuesIn(testing::engines()),
                         [](const auto& param) { return std::string(testing::engineName(param.param)); });

// The active-scanning switch, clicked on and off: one record each.
TEST_F(Sheets, TheActiveScanningSwitchIsRecordedOnEveryClick)
{
    show("pgactivescanning", "");
    QCheckBox* box = window->activeScanning->cbactivescanning;
    ASSERT_TRUE(box->isVisible());
    // The first click turns the stored 0 into 1 and the second turns it back, so the second record
    // starts from the value the first ended with.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(inventory.rows(kRecords), (QStringList{u"Changed|TsysConfig|Config = \"ORV\"|activescanning: 0 → 1"_qs,
                                                     u"Changed|TsysConfig|Config = \"ORV\"|activescanning: 1 → 0"_qs}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A script's run: the file it was loaded from, a digest of the text run, its batches and how the
// run ended; a script typed has no file.
TEST(ScriptRecord, NamesTheFileTheDigestTheBatchesAndTheEnding)
{
    testing::Inventory inventory;
    Tdmmain module{inventory.folder()};
    module.myconnection.setConnectionString(inventory.connectionString());
    module.myconnection.open();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cleanup.sql"));
    // GO splits the text into two batches. The first succeeds, the second fails because its table
    // does not exist, hence "2 of 2" run and "1 batches failed".
    const QByteArray script = "DELETE FROM TsysDonotscan\nGO\nINSERT INTO missing VALUES (1)\n";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    // Closing writes the buffered bytes out, so the page finds the whole script when it loads the
    // file.
    file.close();
    // The question is answered yes and the file chooser returns the path at once, so neither waits
    // for a person.
    ScriptRunner page{module.sqlscript, [](QWidget*, const QString&, DefaultAnswer) { return true; },
                      [&path](QFileDialog&) { return path; }};
    page.show();
    // The order matters: the script has to be loaded from the file before the second button runs
    // it.
    QTest::mouseClick(page.JvXPButton3, Qt::LeftButton);
    QTest::mouseClick(page.JvXPButton2, Qt::LeftButton);
    // The script is plain ASCII, so its bytes are also the UTF-8 of the text run, and the digest
    // of one is that of the other.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex());
    // A run belongs to no table, so Tablename is empty and two bars meet; a NULL would read as
    // "-".
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Action, Tablename, Rowkey, Changes FROM TsysChangeRecord")),
              QStringList{u"Script run||cleanup.sql|SHA-256 of its text (UTF-8): "_qs + digest
                          + u"\nBatches run: 2 of 2\nEnded: Completed, 1 batches failed"_qs});
}

} // namespace
} // namespace orv::console
