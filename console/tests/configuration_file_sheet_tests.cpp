// The Configuration file sheet as a person uses it: Export writes the file chosen; Import names
// what it would change and writes only after Yes; a bad file's line is named and nothing changes.

#include "inventory.h"
#include "qt_printing.h"

#include "pages/configuration_file_sheet.h"
#include "store/ddmain.h"

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

// Drives the page through real clicks while three callbacks take the place of the dialogs: they
// return the preset answer and path, and record each question and message. Members are initialised
// in declaration order, so the inventory must precede the module that takes its folder. The page
// comes last and is therefore destroyed first, while the lists its callbacks write to still exist.
class ConfigurationFilePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        module.myconnection.setConnectionString(inventory.connectionString());
        module.myconnection.open();
        page.show();
    }

    // The file's destructor closes and flushes it on return, so the page can read the whole text
    // afterwards. The name is fixed, so a second call in the same test overwrites the first file.
    QString write(const char* text) const
    {
        const QString path = folder.filePath(QStringLiteral("chosen.orvconfig"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    testing::Inventory inventory{
        "INSERT INTO TsysDonotscan (Computername) VALUES ('PC1');"
        "INSERT INTO tsysDomainPasswords (Domain, Username, Password) VALUES ('CORP', 's', 'c2VjcmV0');"};
    Tdmmain module{inventory.folder()};
    QTemporaryDir folder;
    // Read when a button is clicked, not when the page is built, so a test sets it before the
    // click.
    QString chosenFile;
    bool answer = false;
    QStringList questions;
    QStringList messages;
    ConfigurationFileSheet page{module.myconnection,
                                [this](QWidget*, const QString& question, DefaultAnswer byDefault) {
                                    EXPECT_EQ(byDefault, DefaultAnswer::No);
                                    questions << question;
                                    return answer;
                                },
                                [this](QFileDialog&) { return chosenFile; },
                                [this](QWidget*, const QString& text) { messages << text; }};
};

TEST_F(ConfigurationFilePage, ExportsTheConfigurationWithPasswordsOnlyWhenTicked)
{
    chosenFile = folder.filePath(QStringLiteral("exported.orvconfig"));
    // The box keeps its state between rounds, so it is clicked only when it differs from the
    // round's value. Both rounds export to the same path, the second over the first.
    for (const bool withPasswords : {false, true}) {
        // Clicks 8 pixels from the left edge, at mid-height, because a check box ignores clicks
        // beyond its box and label, where the centre of a wide widget may lie.
        if (page.cbpasswords->isChecked() != withPasswords)
            QTest::mouseClick(page.cbpasswords, Qt::LeftButton, {}, QPoint(8, page.cbpasswords->height() / 2));
        QTest::mouseClick(page.btnexport, Qt::LeftButton);
        QFile file(chosenFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(u"table TsysDonotscan\ncolumns Computername\nrow \"PC1\"\n"));
        EXPECT_EQ(text.contains(u"c2VjcmV0"), withPasswords);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(ConfigurationFilePage, ImportsOnlyAfterYesWhatItSaidItWouldChange)
{
    chosenFile = write("orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"PC2\"\n");
    for (const bool yes : {false, true}) {
        answer = yes;
        QTest::mouseClick(page.btnimport, Qt::LeftButton);
        // Questions add up over the rounds, one after No and two after Yes. Asserting this first
        // also keeps last() from running on an empty list.
        ASSERT_EQ(questions.size(), yes ? 2 : 1);
        // The import replaces the content of a table the file names: PC2 is in the file alone and
        // counts as added, PC1 is in the store alone and counts as removed.
        EXPECT_EQ(questions.last(),
                  u"Import the configuration? It changes:\n\nTsysDonotscan: 1 added, 0 changed, 1 removed"_qs);
        EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan")),
                  QStringList{yes ? u"PC2"_qs : u"PC1"_qs});
        EXPECT_TRUE(page.txtoutcome->toPlainText().endsWith(yes ? u"The configuration was imported."_qs
                                                                : u"Nothing was changed."_qs));
    }
    // Two records after two rounds show that the No round recorded nothing, and that the removal
    // is recorded before the addition.
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Action, Rowkey FROM TsysChangeRecord ORDER BY RecordID")),
              (QStringList{u"Deleted|Computername = \"PC1\""_qs, u"Added|Computername = \"PC2\""_qs}));
    // The passwords stored stay: the file leaves their table out.
    EXPECT_EQ(inventory.scalar("SELECT Password FROM tsysDomainPasswords"), u"c2VjcmV0");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(ConfigurationFilePage, ABadFileIsRefusedNamingItsLine)
{
    chosenFile = write("orvalis-configuration 1\ntable TsysDonotscan\ncolumns Computername\nrow \"PC2\nrow \"PC3\"\n");
    QTest::mouseClick(page.btnimport, Qt::LeftButton);
    EXPECT_EQ(messages, QStringList{u"Line 4 of the configuration file: a text is not closed by a double quote. "
                                    u"Nothing was changed."_qs});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(inventory.rows(QStringLiteral("SELECT Computername FROM TsysDonotscan")), QStringList{u"PC1"_qs});
}

} // namespace
} // namespace orv::console
