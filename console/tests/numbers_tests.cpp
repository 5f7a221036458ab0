// Money and numbers stay exact from the database to the screen and back, and a number cell
// opened and left unchanged writes nothing, whatever form the driver hands its value in.

#include "qt_printing.h"
#include "sheets.h"

#include "store/decimal.h"

#include <QLineEdit>
#include <QTest>

namespace orv::console {
namespace {

using testing::Engine;
using testing::Sheets;

// The same amount has to come out whether it arrives as a double, a text or an integer, and with
// four decimals each time: 7 becomes 7.0000. A fifth decimal is dropped only when it is zero, so
// 1.23450 is taken as 1.2345 while 0.12345 gives no amount instead of a rounded one.
TEST(Decimal, KeepsEveryDigitOfItsScale)
{
    const QLocale c = QLocale::c();
    const struct {
        QVariant value;
        const char* shown; // "" for no amount
    } cases[] = {
        {0.1234, "0.1234"},
        {QStringLiteral("0.1234"), "0.1234"},
        {QStringLiteral("500.0000"), "500.0000"},
        {qlonglong(7), "7.0000"},
        {-19.99, "-19.9900"},
        {QStringLiteral("922337203685477.5807"), "922337203685477.5807"}, // the largest money
        {QStringLiteral("922337203685477.5808"), ""},
        {QStringLiteral("0.12345"), ""}, // more digits than money keeps
        {QStringLiteral("1.23450"), "1.2345"},
        {QStringLiteral("abc"), ""},
        {QVariant(), ""},
    };
    for (const auto& [value, shown] : cases) {
        const auto amount = Decimal::from(value, kMoneyDecimals);
        // A value that gives no amount becomes a null QString here, which compares equal to the
        // empty text of the table.
        EXPECT_EQ(amount ? amount->toString(c, false) : QString(), QString::fromLatin1(shown))
            << value.toString().toStdString();
    }
    // German swaps the two marks: the comma typed in 1850,5 is the decimal point, and the dot in
    // the result separates the groups.
    const QLocale german(QLocale::German);
    EXPECT_EQ(Decimal::fromTyped(QStringLiteral("1850,5"), german, kMoneyDecimals)->toString(german, true),
              u"1.850,5000");
    // The cost of a licence row: 5 without decimals times 0.1234 with four gives 0.6170, its last
    // zero included.
    EXPECT_EQ(Decimal::from(5, 0)->times(*Decimal::from(0.1234, kMoneyDecimals))->toVariant(),
              QStringLiteral("0.6170"));
    // The product would be about 10^20, far above the largest money of the table above, so there
    // is no result at all, not one that has wrapped round.
    EXPECT_FALSE(Decimal::from(QStringLiteral("999999999999999999"), 0)->times(*Decimal::from(100, kMoneyDecimals)));
}

// What a cell shows in a locale's own way of writing numbers reads back as that number, and so
// does what a person there types: its minus sign, its decimal point, its groups, its digits.
TEST(Decimal, ReadsNumbersAsEachLocaleWritesThem)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QLocale indian(QLocale::English, QLocale::India);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const struct {
        QLocale locale;
        QString typed;
        const char* read; // as the database is sent it; "" for no number
    } cases[] = {
        {swedish,
         QStringLiteral("\u2212"
                        "1 850,25"),
         "-1850.2500"},
        {indian, QStringLiteral("12,34,567.5"), "1234567.5000"},
        {indian, QStringLiteral("1,234,567"), "1234567.0000"},
        {indian, QStringLiteral("1,2,34,567"), ""},
        {american, QStringLiteral("12,34,567"), ""},
        {arabic, QStringLiteral("\u0661\u0662\u066B\u0665"), "12.5000"},
        {arabic, QStringLiteral("\u061C-\u0661\u066C\u0662\u0663\u0664"), "-1234.0000"},
        {persian, QStringLiteral("\u200E\u2212\u06F1\u06F2"), "-12.0000"},
    };
    // India accepts both 12,34,567.5 and 1,234,567, but not 1,2,34,567, which fits neither way of
    // grouping; the American locale refuses 12,34,567. The Arabic and Persian texts carry
    // direction marks that cannot be seen, and the minus may be a hyphen or U+2212; neither may
    // keep the number from being read.
    for (const auto& [locale, typed, read] : cases) {
        const auto number = Decimal::fromTyped(typed, locale, kMoneyDecimals);
        EXPECT_EQ(number ? number->toVariant().toString() : QString(), QString::fromLatin1(read))
            << locale.name().toStdString() << ' ' << typed.toStdString();
    }
    // Negative, above a million and with a fraction, so that the sign, more than one group
    // separator and the decimal point all take part in the round trip.
    const auto number = Decimal::from(QStringLiteral("-1234567.5"), kMoneyDecimals);
    for (const QLocale& locale : {swedish, indian, arabic, persian, american}) {
        for (const bool grouped : {false, true}) {
            const QString shown = number->toString(locale, grouped);
            // Compared as optionals, so a text that cannot be read back fails here just as a wrong
            // number does.
            EXPECT_EQ(Decimal::fromTyped(shown, locale, kMoneyDecimals), number) << shown.toStdString();
            // In one kind of digits throughout.
            EXPECT_EQ(shown.contains(u'5'), locale.zeroDigit() == u"0") << shown.toStdString();
        }
    }
}

// Runs each of its tests once for every engine it is instantiated with, on an inventory filled
// before the test opens its first sheet.
class Numbers : public Sheets, public ::testing::WithParamInterface<Engine> {
protected:
    Numbers() : Sheets(GetParam())
    {
        // Office is the row with the odd price, 5 at 0.1234, and the one that has to stay
        // untouched while numbers are typed into Viewer. The schedule row gives that sheet a
        // number cell to open.
        inventory.execute("INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES"
                          " ('Office', '16.0', 5, 0.1234), ('Viewer', '1.2', 250, 1850);"
                          "INSERT INTO TsysScanSchedule VALUES ('PC1', 'CORP', 7);");
    }
};

TEST_P(Numbers, APriceShowsEveryDigitAndTheCostAddsUp)
{
    DataGrid* grid = show("pgsoftwarelicenses", "dssoftwarelicenses");
    const int office = rowOf(grid, "Software", "Office");
    // This test sets no locale, so the zero and the decimal point are asked of the default one:
    // the text is 0.1234 or 0,1234 according to the machine.
    EXPECT_EQ(cell(grid, office, "# Price").data().toString(),
              QLocale().toString(0) + QLocale().decimalPoint() + QStringLiteral("1234"));
    // The edit role gives the plain database form, so this text is the same whatever the locale.
    EXPECT_EQ(cell(grid, office, "Total cost").data(Qt::EditRole).toString(), u"0.6170");
    // The editor has to start from all four decimals as well; one that opened with a shortened
    // text could write that back when left.
    auto* price = qobject_cast<QLineEdit*>(openEditor(grid, office, "# Price"));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->text(), QLocale().toString(0) + QLocale().decimalPoint() + QStringLiteral("1234"));
}

// Every number and money cell of these sheets, opened and left: no row starts editing, nothing
// is written.
TEST_P(Numbers, OpeningAndLeavingANumberWritesNothing)
{
    // The query reads the whole table, so a change in a column beside the number cells would be
    // noticed too.
    const struct {
        const char* sheet;
        const char* grid;
        QList<const char*> captions;
        const char* rows;
    } sheets[] = {
        {"pgsoftwarelicenses", "dssoftwarelicenses", {"# Purchased", "# Price"}, "SELECT * FROM tblLicenses"},
        {"pgschedule", "dsschedule", {"Scan every X days"}, "SELECT * FROM TsysScanSchedule"},
        {"pgactions", "DSactions", {"Sortorder"}, "SELECT * FROM tsysactions"},
        {"pgdashboard", "dsdigitaldashboard", {"Sort order", "Priority"}, "SELECT * FROM Tsysreporthomepage"},
        {"pgwaittime", "dsrstwaittime", {"Scan every X days"}, "SELECT * FROM TsysWaittime"},
        {"pgparameters", "dsconfig", {"Listenport", "Concurrent Threads"}, "SELECT * FROM TsysConfig"},
    };
    for (const auto& [sheet, name, captions, rows] : sheets) {
        SCOPED_TRACE(sheet);
        const QStringList before = inventory.rows(QString::fromLatin1(rows));
        DataGrid* grid = show(sheet, name);
        const Dataset& dataSet = grid->model().dataSet();
        // Row 0 is passed over where it is the new-item row: opening an editor there starts a new
        // row, and this test wants no row in editing.
        for (int row = grid->model().hasNewItemRow() ? 1 : 0; row < grid->model().rowCount(); ++row) {
            for (const char* caption : captions) {
                ASSERT_TRUE(openEditor(grid, row, caption));
                // Enter goes to the widget with the focus, the editor just opened, and commits its
                // text as it stands. Since the text means the same number, the dataset must not
                // begin an edit; -1 says that no row is in editing.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
                EXPECT_EQ(dataSet.editingRow(), -1) << caption << " of row " << row;
            }
        }
        // Where the grid has several rows this leaves the last one opened, which is the moment a
        // row in editing is written. The comparison comes after it so as to catch a late write as
        // well.
        grid->view()->setCurrentIndex(cell(grid, 0, captions.first()));
        EXPECT_EQ(inventory.rows(QString::fromLatin1(rows)), before);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// A number typed into a cell is written as the person meant it, or refused with the column's range
// and the row kept as typed; never written as another number or as NULL.
TEST_P(Numbers, TypedNumbersAreTakenAsMeantOrRefusedWithTheRange)
{
    // The typed texts and the ranges in the messages are compared with their commas and points, so
    // the locale has to be a known one.
    QLocale::setDefault(QLocale::c());
    // A comma is read by what follows it: in 12,5 a single digit cannot be a group, so it is the
    // decimal point and 12.5 is stored, while 1,000 is a thousand. A refused entry leaves the row
    // at 250 and 1850.
    const struct {
        const char* caption;
        const char* typed;
        const char* stored;  // the Viewer row afterwards
        const char* refusal; // the start of the message; "" for none
    } cases[] = {
        {"# Price", "12,5", "1.2|250|12.5", ""},
        {"# Price", "1,850.25", "1.2|250|1850.25", ""},
        {"# Purchased", "1,000", "1.2|1000|1850", ""},
        {"# Price", "999999999999999.9999", "1.2|250|1850",
         "Field 'Priceperlicense' holds amounts with at most 4 decimals from -922,337,203,685,477.5807 to "
         "922,337,203,685,477.5807; \"999999999999999.9999\" is not one of them."},
        {"# Price", "0.12345", "1.2|250|1850", "Field 'Priceperlicense' holds amounts"},
        {"# Purchased", "2.5", "1.2|250|1850",
         "Field 'Nrlicenses' holds whole numbers from 0 to 999,999,999,999,999,999; \"2.5\" is not one of them."},
        {"# Purchased", "1e3", "1.2|250|1850", "Field 'Nrlicenses' holds whole numbers"},
    };
    const QString viewer = QStringLiteral("SELECT softwareVersion, Nrlicenses, Priceperlicense FROM tblLicenses "
                                          "WHERE softwareName = 'Viewer'");
    for (const auto& [caption, typed, stored, refusal] : cases) {
        SCOPED_TRACE(std::string(caption) + " " + typed);
        // Every case starts from the same two numbers. They are set by SQL behind the grid's back,
        // which is why the dataset is refreshed before the row is looked up.
        inventory.execute(
            "UPDATE tblLicenses SET Nrlicenses = 250, Priceperlicense = 1850 WHERE softwareName = 'Viewer';");
        messages.clear();
        DataGrid* grid = show("pgsoftwarelicenses", "dssoftwarelicenses");
        grid->model().dataSet().refresh();
        const int row = rowOf(grid, "Software", "Viewer");
        type(openEditor(grid, row, caption), typed);
        // Clicking into another row leaves the Viewer row, which writes it or, after a refusal,
        // must not get away from it.
        click(grid, rowOf(grid, "Software", "Office"), "Software");
        EXPECT_EQ(inventory.rows(viewer), QStringList{QString::fromLatin1(stored)});
        // The click landed on Office, so this makes sure that the typed number did not end up
        // there.
        EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Nrlicenses FROM tblLicenses WHERE softwareName = 'Office'")),
                  QStringList{QStringLiteral("5")});
        if (*refusal) {
            // Typing and the click that follows may raise only one message between them, not one
            // each.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(refusal))) << messages[0].toStdString();
            // The dataset numbers its rows without the new-item row a grid may have, so the grid's
            // row is translated before the two are compared.
            EXPECT_EQ(grid->model().dataSet().editingRow(), grid->model().dataSetRow(row));
            press(Qt::Key_Escape);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        }
        // Ends any edit still open, so that a refused number is not carried into the next case.
        grid->model().dataSet().cancel();
    }
    // The default locale holds for the whole process, so it is set back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::system());
}

// A port, a count, a number of days: what makes no sense for the column is refused with the
// range that does, and the table keeps its value.
TEST_P(Numbers, ImpossibleNumbersAreRefusedWithTheColumnsRange)
{
    QLocale::setDefault(QLocale::c());
    // The limits are tried from both sides: 65535 is the last port and is taken, while
    // 99999999999, too large for 32 bits, has to be refused and not cut down to some port in
    // range. The messages name the field, which may differ from the caption, as Waitdays does from
    // "Scan every X days".
    const struct {
        const char* sheet;
        const char* grid;
        const char* caption;
        const char* typed;
        const char* refusal; // the start of the message; "" for none
        const char* rows;
    } cases[] = {
        {"pgparameters", "dsconfig", "Listenport", "-1", "Field 'Listenport' holds whole numbers from 1 to 65,535;",
         "SELECT Listenport FROM TsysConfig"},
        {"pgparameters", "dsconfig", "Listenport", "99999999999",
         "Field 'Listenport' holds whole numbers from 1 to 65,535;", "SELECT Listenport FROM TsysConfig"},
        {"pgparameters", "dsconfig", "Listenport", "65535", "", "SELECT Listenport FROM TsysConfig"},
        {"pgparameters", "dsconfig", "Concurrent Threads", "0",
         "Field 'ConcurrentThreads' holds whole numbers from 1 to 2,147,483,647;",
         "SELECT ConcurrentThreads FROM TsysConfig"},
        {"pgwaittime", "dsrstwaittime", "Scan every X days", "-3", "Field 'Waitdays' holds whole numbers from 0 to",
         "SELECT Waitdays FROM TsysWaittime"},
        {"pgschedule", "dsschedule", "Scan every X days", "-3", "Field 'ScaneveryXdays' holds whole numbers from 0 to",
         "SELECT ScaneveryXdays FROM TsysScanSchedule"},
        {"pgsoftwarelicenses", "dssoftwarelicenses", "# Purchased", "-5",
         "Field 'Nrlicenses' holds whole numbers from 0 to", "SELECT Nrlicenses FROM tblLicenses"},
    };
    for (const auto& [sheet, name, caption, typed, refusal, rows] : cases) {
        SCOPED_TRACE(std::string(caption) + " " + typed);
        messages.clear();
        const QStringList before = inventory.rows(QString::fromLatin1(rows));
        DataGrid* grid = show(sheet, name);
        // The first stored row, below the new-item row where there is one.
        const int row = grid->model().hasNewItemRow() ? 1 : 0;
        type(openEditor(grid, row, caption), typed);
        if (messages.isEmpty()) // the parameters are written at each change
            grid->post();
        // By now the refusal has come either from typing or from the post above. The post is left
        // out once a message is there, as a second attempt could add another and break the count
        // of one.
        if (*refusal) {
            ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
            EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(refusal))) << messages[0].toStdString();
            EXPECT_EQ(inventory.rows(QString::fromLatin1(rows)), before);
            grid->model().dataSet().cancel();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            // Only the port 65535 comes this way, and the configuration table has a single row, so
            // the result is that one text.
            EXPECT_EQ(inventory.rows(QString::fromLatin1(rows)), QStringList{QString::fromLatin1(typed)});
        }
    }
    QLocale::setDefault(QLocale::system());
}

INSTANTIATE_TEST_SUITE_P(Engines, Numbers, ::testing::ValuesIn(testing::engines()));

// A price as a person writes it in their language, typed into its cell, is written as that
// number; the cell shows the price in that language's digits.
TEST_F(Sheets, PricesAreTypedAsTheLanguageWritesThem)
{
    // The statements below name no row and the editor is opened on row 0, so the test counts on
    // this being the one licence in the table.
    inventory.execute("INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense)"
                      " VALUES ('Viewer', '1.2', 250, 1850);");
    const struct {
        QLocale locale;
        QString shown; // in the editor
        QString typed;
        const char* stored;
    } cases[] = {
        {QLocale(QLocale::Swedish, QLocale::Sweden), QStringLiteral("1850,0000"),
         QStringLiteral("\u2212"
                        "12,5"),
         "-12.5"},
        {QLocale(QLocale::English, QLocale::India), QStringLiteral("1850.0000"), QStringLiteral("12,34,567.25"),
         "1234567.25"},
        {QLocale(QLocale::Arabic, QLocale::Egypt),
         QStringLiteral("\u0661\u0668\u0665\u0660\u066B\u0660\u0660\u0660\u0660"),
         QStringLiteral("\u0661\u0662\u066B\u0665"), "12.5"},
    };
    for (const auto& [locale, shown, typed, stored] : cases) {
        SCOPED_TRACE(locale.name().toStdString());
        // Set before the sheet is refreshed and the editor opened, so that both work in the
        // language of the case.
        QLocale::setDefault(locale);
        inventory.execute("UPDATE tblLicenses SET Priceperlicense = 1850;");
        DataGrid* grid = show("pgsoftwarelicenses", "dssoftwarelicenses");
        grid->model().dataSet().refresh();
        auto* editor = qobject_cast<QLineEdit*>(openEditor(grid, 0, "# Price"));
        if (!editor) { // the language is set back below
            ADD_FAILURE() << "no editor";
            continue;
        }
        // The editor shows the price without group separators, 1850.0000 for India, although
        // groups may be typed into it, as in 12,34,567.25.
        EXPECT_EQ(editor->text(), shown);
        // Selects the old price so that the first character typed replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : typed) // as a keyboard of the language gives them
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(character), Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Enter);
        // No other row is there to move to, so the row is posted directly.
        grid->post();
        EXPECT_EQ(inventory.scalar("SELECT Priceperlicense FROM tblLicenses"), QString::fromLatin1(stored));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        // Emptied for the next language, so that one failure is not reported again by the cases
        // after it.
        messages.clear();
    }
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace orv::console
