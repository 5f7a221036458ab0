/*
 * Checks how connection settings, options and the credential key are read from and saved to ini
 * files, and how settings become OLE DB and ODBC connection strings. The file cases share a
 * fixture with a temporary folder and two paths, the program's file and the user's copy, and the
 * table-driven suites add a parameter to it. They write raw bytes, load or save, then compare the
 * file byte for byte, so encoding, line breaks and key order count as results too. Cases that set
 * environment variables do so through scoped objects, whose order of declaration matters.
 * Composing connection strings needs no files.
 */
#include "qt_printing.h"
#include "scoped_environment.h"

#include "app/connection_settings.h"
#include "app/credential_key.h"
#include "database/connection_string.h"
#include "store/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::console {
namespace {

// A file that cannot be opened reads as empty, so comparing contents cannot tell a missing file
// from an empty one; where that matters, the tests check for existence. Opened without text mode,
// which on Windows would turn \r\n into \n and hide the line breaks under test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves this helper only, not the test that called it, and it compiles only
// in a function returning void. Missing folders are not made here, so callers run mkpath first
// where needed.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The program's file, and the user's own copy in a folder not yet made.
class SettingsFile : public ::testing::Test {
protected:
    // The order of these three members matters: path is built from folder, and files from both.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("orv.ini"));
    SettingsFiles files{path, folder.filePath(QStringLiteral("user/Orvalis/orv.ini"))};
};

struct Loaded {
    const char* file; // nullptr: no file at all
    ConnectionSettings settings;
};

class LoadingSettings : public SettingsFile, public ::testing::WithParamInterface<Loaded> {};

TEST_P(LoadingSettings, ReadsSectionOrvalis)
{
    // A null file leaves the path without a file, and loading must then give default settings
    // instead of failing.
    if (GetParam().file)
        writeFile(path, GetParam().file);
    EXPECT_EQ(LoadConnectionSettings(files), GetParam().settings);
}

// Section and key names match in any case, and the first of two equal keys wins: Server=here, not
// later. Blanks around a value are dropped unless double quotes enclose them, so "  padded " keeps
// its blanks. Integrated is on for 1, even with blanks around it, but not for the word true. A
// backslash is an ordinary character, as in db01\SQL2019.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadingSettings,
    ::testing::Values(Loaded{nullptr, {}}, Loaded{"", {}},
                      Loaded{"[Orvalis]\r\nServer=db01\\SQL2019\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=1\r\n",
                             {"db01\\SQL2019", "Orvalis", "sa", true}},
                      Loaded{"[Orvalis]\nIntegrated=true\n", {}}, Loaded{"[Orvalis]\nIntegrated=0\n", {}},
                      Loaded{"[Orvalis]\nIntegrated= 1 \n", {"", "", "", true}},
                      Loaded{"[orvalis]\nSERVER = srv \ndatabase=\"  padded \"\n", {"srv", "  padded ", "", false}},
                      Loaded{"[Other]\nServer=elsewhere\n[Orvalis]\n; Server=commented\nServer=here\nServer=later\n",
                             {"here", "", "", false}}));

// With integrated login the username passed in is dropped. A section made from scratch gets its
// keys in the order Database, Server, Username, Integrated.
TEST_F(SettingsFile, IntegratedLoginOnAFreshFileStoresNoUsername)
{
    SaveConnectionSettings(files, {"srv", "Orvalis", "ignored", true});
    EXPECT_EQ(readFile(path), "[Orvalis]\r\nDatabase=Orvalis\r\nServer=srv\r\nIntegrated=1\r\n");
}

TEST_F(SettingsFile, IntegratedLoginKeepsTheUsernameOfAnEarlierSqlLogin)
{
    SaveConnectionSettings(files, {"srv", "Orvalis", "sa", false});
    EXPECT_EQ(readFile(path), "[Orvalis]\r\nDatabase=Orvalis\r\nServer=srv\r\nUsername=sa\r\nIntegrated=0\r\n");

    // Switching to integrated login changes Server and Integrated in place and leaves the Username
    // line alone, so the name sa is still there to be offered when the settings are loaded again.
    SaveConnectionSettings(files, {"srv2", "Orvalis", "", true});
    EXPECT_EQ(readFile(path), "[Orvalis]\r\nDatabase=Orvalis\r\nServer=srv2\r\nUsername=sa\r\nIntegrated=1\r\n");
    EXPECT_EQ(LoadConnectionSettings(files), (ConnectionSettings{"srv2", "Orvalis", "sa", true}));
}

TEST_F(SettingsFile, LeavesEverythingElseAsItWas)
{
    // Server is replaced on its own line inside [ORVALIS], while the Server of [Viewer] stays. The
    // three missing keys go after Theme=dark, ahead of the blank line that ends the section. "
    // lead" needs quotes or its blank would be lost on reading; Inv;entory needs none, as a
    // semicolon within a value starts no comment. The last line still has no line break.
    writeFile(path, "; written by hand\n[Viewer]\nServer=other\n\n[ORVALIS]\nserver = old\nTheme=dark\n\n[Last]\nx=1");
    SaveConnectionSettings(files, {" lead", "Inv;entory", "admin", false});
    EXPECT_EQ(readFile(path), "; written by hand\n[Viewer]\nServer=other\n\n[ORVALIS]\nServer=\" lead\"\nTheme=dark\n"
                              "Database=Inv;entory\nUsername=admin\nIntegrated=0\n\n[Last]\nx=1");
    EXPECT_EQ(LoadConnectionSettings(files), (ConnectionSettings{" lead", "Inv;entory", "admin", false}));
}

// Wherever the program is started from: a logon script or a shortcut sets another folder.
TEST(SettingsFilePath, IsBesideTheProgramWhateverTheCurrentFolder)
{
    // Both sides of the later comparison are canonical paths, so a symbolic link on the way to the
    // program does not make equal folders look different.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    const QTemporaryDir elsewhere;
    const QString current = QDir::currentPath();
    // The path is asked for while the current folder is another one. The old folder is set again
    // before the checks and before the temporary folder is removed, which Windows refuses for a
    // folder that is current.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QFileInfo settings(settingsFiles().program);
    QDir::setCurrent(current);
    EXPECT_EQ(QFileInfo(settings.absolutePath()).canonicalFilePath(), program);
    EXPECT_EQ(settings.fileName(), QStringLiteral("orv.ini"));
}

TEST(SettingsFilePath, UsersCopyIsInTheirOwnSettingsFolder)
{
#ifdef Q_OS_WIN
    EXPECT_EQ(QDir::toNativeSeparators(settingsFiles().user),
              qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("\\Orvalis\\orv.ini"));
#else
    {
        // The inner block ends this override before the next object touches the same variable.
        testing::ScopedEnvironmentVariable configuration("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(settingsFiles().user, u"/srv/config/orvalis/orv.ini");
    }
    // Without XDG_CONFIG_HOME the path falls back to .config under HOME, so both variables are
    // pinned and the result does not depend on who runs the tests.
    testing::ScopedEnvironmentVariable unset("XDG_CONFIG_HOME", nullptr);
    testing::ScopedEnvironmentVariable home("HOME", "/home/operator");
    EXPECT_EQ(settingsFiles().user, u"/home/operator/.config/orvalis/orv.ini");
#endif
}

// The user's copy holds what they saved; what it lacks still comes from the program's file.
TEST_F(SettingsFile, UsersCopyComesFirstKeyByKey)
{
    // The environment takes precedence over the files, so a key set on the machine running the
    // tests would hide the one from the program's file.
    testing::ScopedEnvironmentVariable unset("ORV_CREDENTIAL_KEY", nullptr);
    writeFile(path, "[Orvalis]\r\nServer=SQL01\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=0\r\n"
                    "CredentialKeyText=the administrator's\r\n");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(files.user).path()));
    // Server and Integrated come from this copy. Its Database line is in another section and does
    // not count, so Database and Username are taken from the program's file, as is the credential
    // key.
    writeFile(files.user, "[Orvalis]\nServer=(embedded)\nIntegrated=1\n[Other]\nDatabase=elsewhere\n");
    EXPECT_EQ(LoadConnectionSettings(files), (ConnectionSettings{"(embedded)", "Orvalis", "sa", true}));
    EXPECT_EQ(CredentialKeyText(files), u"the administrator's");
}

struct Saved {
    const char* program;    // before; nullptr: a file that cannot be written (its folder is a file)
    const char* userBefore; // nullptr: no copy yet
    const char* programAfter;
    const char* userAfter; // nullptr: still none
};

class SavingSettings : public SettingsFile, public ::testing::WithParamInterface<Saved> {};

TEST_P(SavingSettings, GoBesideTheProgramElseToTheUsersCopy)
{
    if (GetParam().program) {
        writeFile(path, GetParam().program);
    } else {
        // A regular file where a folder should be makes the program's path impossible to write on
        // any platform, whatever rights the tests run with; read-only permissions would not stop
        // an administrator.
        writeFile(path, "the program's folder");
        files.program = path + QStringLiteral("/orv.ini");
    }
    if (GetParam().userBefore) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(files.user).path()));
        writeFile(files.user, GetParam().userBefore);
    }
    SaveConnectionSettings(files, {"srv", "Orvalis", "sa", false});
    // In the unwritable rows the path holds the text written above, and it must come through the
    // save unchanged.
    EXPECT_EQ(readFile(path), GetParam().programAfter ? GetParam().programAfter : "the program's folder");
    // When no copy is expected, its folder must not have been made either.
    if (GetParam().userAfter)
        EXPECT_EQ(readFile(files.user), GetParam().userAfter);
    else
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(files.user).path()));
}

// Existing keys keep their places and missing ones are appended in the order Database, Server,
// Username, Integrated. In the first row Server is there already, so it stays ahead of Database.
// In the last row Integrated and Theme stay where they were, and the other three follow. Each file
// keeps its own line breaks: in the second row the program's file has \r\n and the user's copy \n.
INSTANTIATE_TEST_SUITE_P(
    Table, SavingSettings,
    ::testing::Values(
        // Today's installations: the program's file only.
        Saved{"[Orvalis]\r\nServer=old\r\n", nullptr,
              "[Orvalis]\r\nServer=srv\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=0\r\n", nullptr},
        // The same person elevated: the copy read first must not keep older settings.
        Saved{"[Orvalis]\r\nServer=old\r\n", "[Orvalis]\nServer=mine\n",
              "[Orvalis]\r\nServer=srv\r\nDatabase=Orvalis\r\nUsername=sa\r\nIntegrated=0\r\n",
              "[Orvalis]\nServer=srv\nDatabase=Orvalis\nUsername=sa\nIntegrated=0\n"},
        // A standard user: a copy made with its folders, holding only their keys, or one that keeps its other lines.
        Saved{nullptr, nullptr, nullptr,
              "[Orvalis]\r\nDatabase=Orvalis\r\nServer=srv\r\nUsername=sa\r\nIntegrated=0\r\n"},
        Saved{nullptr, "; mine\n[Orvalis]\nIntegrated=1\nTheme=dark\n", nullptr,
              "; mine\n[Orvalis]\nIntegrated=0\nTheme=dark\nDatabase=Orvalis\nServer=srv\nUsername=sa\n"}));

TEST_F(SettingsFile, NeitherWritableNamesBothFullPaths)
{
    writeFile(path, "a file, not a folder");
    // The program's path lies in a folder that does not exist, which saving does not create. The
    // user's copy lies below a regular file, so its folders cannot be created.
    const SettingsFiles unreachable{folder.filePath(QStringLiteral("missing/orv.ini")),
                                    path + QStringLiteral("/Orvalis/orv.ini")};
    try {
        SaveConnectionSettings(unreachable, {"srv", "Orvalis", "", true});
        // Reached when saving returns without throwing, which would otherwise pass unnoticed.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Unable to write to %1 or %2")
                      .arg(QDir::toNativeSeparators(unreachable.program), QDir::toNativeSeparators(unreachable.user)));
    }
    EXPECT_FALSE(QFile::exists(unreachable.program));
    EXPECT_EQ(readFile(path), "a file, not a folder");
}

struct Encoded {
    const char* name;
    // A QByteArray and not a plain char pointer, because UTF-16 text contains zero bytes that
    // would end a C string early.
    QByteArray before;
    ConnectionSettings read;
    // Passed to the save and also expected from the load after it. With integrated login the
    // username is not written, so such a row must name the username the file already holds.
    ConnectionSettings saved;
    QByteArray after;
};

// Starts with the byte order mark FF FE and writes each unit low byte first, whatever the byte
// order of the machine: Ł, U+0141, becomes 41 01.
QByteArray utf16WithBom(const char16_t* text)
{
    QByteArray bytes("\xFF\xFE");
    for (const char16_t* unit = text; *unit; ++unit)
        bytes.append(char(*unit & 0xFF)).append(char(*unit >> 8));
    return bytes;
}

class EncodedSettings : public SettingsFile, public ::testing::WithParamInterface<Encoded> {};

// Written back in the file's own encoding and line breaks, so that nothing else in it changes.
TEST_P(EncodedSettings, AreReadAndWrittenBackInTheFilesOwnEncoding)
{
    writeFile(path, GetParam().before);
    EXPECT_EQ(LoadConnectionSettings(files), GetParam().read);
    SaveConnectionSettings(files, GetParam().saved);
    EXPECT_EQ(readFile(path), GetParam().after);
    // Matching bytes alone would not show that the chosen encoding is recognised again, so the
    // file is loaded once more.
    EXPECT_EQ(LoadConnectionSettings(files), GetParam().saved);
}

// Some literals are split because a hex escape takes in every hex digit that follows: \xFC
// directly before "cher" would swallow the c. Without a byte order mark, bytes that are valid
// UTF-8 are read as UTF-8 and others as Windows-1252, so C3 A9 is é in one row and a lone E9 is é
// in another. That is why Ã©, which Windows-1252 would store as C3 A9, forces UTF-16. The lambda
// turns the names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodedSettings,
    ::testing::Values(
        // As Windows' INI functions and the installer write it.
        Encoded{"Windows1252",
                "; B\xFC"
                "cher\r\n[Orvalis]\r\nServer=srv\r\nDatabase=Soci\xE9t\xE9\r\nUsername=s\xE9"
                "bastien\r\n"
                "Integrated=0\r\n",
                {"srv", u"Société"_qs, u"sébastien"_qs, false},
                {"srv", u"Société"_qs, u"sébastien"_qs, false},
                "; B\xFC"
                "cher\r\n[Orvalis]\r\nServer=srv\r\nDatabase=Soci\xE9t\xE9\r\nUsername=s\xE9"
                "bastien\r\n"
                "Integrated=0\r\n"},
        // A character the code page lacks: the whole file as UTF-16, which Windows reads too.
        Encoded{"Windows1252ToUtf16",
                "; B\xFC"
                "cher\r\n[Orvalis]\r\nServer=srv\r\n",
                {"srv", "", "", false},
                {"srv", "Orvalis", u"Łukasz"_qs, false},
                utf16WithBom(u"; Bücher\r\n[Orvalis]\r\nServer=srv\r\nDatabase=Orvalis\r\nUsername=Łukasz\r\n"
                             u"Integrated=0\r\n")},
        Encoded{"Utf16",
                utf16WithBom(u"[Orvalis]\r\nServer=Łódź\r\nIntegrated=1\r\n"),
                {u"Łódź"_qs, "", "", true},
                {u"Łódź"_qs, u"Société"_qs, "", true},
                utf16WithBom(u"[Orvalis]\r\nServer=Łódź\r\nIntegrated=1\r\nDatabase=Société\r\n")},
        Encoded{"Utf8WithBom",
                "\xEF\xBB\xBF[Orvalis]\nServer=\xC5\x81\xC3\xB3"
                "d\xC5\xBA\n",
                {u"Łódź"_qs, "", "", false},
                {u"Łódź"_qs, "db", "sa", false},
                "\xEF\xBB\xBF[Orvalis]\nServer=\xC5\x81\xC3\xB3"
                "d\xC5\xBA\nDatabase=db\nUsername=sa\nIntegrated=0\n"},
        Encoded{"Utf8",
                "[Orvalis]\nDatabase=Soci\xC3\xA9t\xC3\xA9\n",
                {"", u"Société"_qs, "", false},
                {"srv", u"Société"_qs, "", true},
                "[Orvalis]\nDatabase=Soci\xC3\xA9t\xC3\xA9\nServer=srv\nIntegrated=1\n"},
        // As old Mac editors write it.
        Encoded{"CarriageReturnsOnly",
                "[Other]\rServer=x\r[Orvalis]\rServer=srv\rDatabase=Orvalis\r",
                {"srv", "Orvalis", "", false},
                {"srv2", "Orvalis", "", true},
                "[Other]\rServer=x\r[Orvalis]\rServer=srv2\rDatabase=Orvalis\rIntegrated=1\r"},
        // Its Windows-1252 bytes would read back as UTF-8, and as "é".
        Encoded{"Windows1252ThatWouldReadAsUtf8",
                "[Orvalis]\r\n",
                {},
                {"srv", u"Ã©"_qs, "", true},
                utf16WithBom(u"[Orvalis]\r\nDatabase=Ã©\r\nServer=srv\r\nIntegrated=1\r\n")},
        // A new file holds what Windows' INI functions read.
        Encoded{"NewFile",
                "",
                {},
                {"srv", u"Société"_qs, "", true},
                "[Orvalis]\r\nDatabase=Soci\xE9t\xE9\r\nServer=srv\r\nIntegrated=1\r\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// The user's copy of a program's file not yet there, which that file changes once it is written.
TEST_F(SettingsFile, UsersCopyGivesWayToALaterChangeOfTheProgramsFileAndServesThatFileOnly)
{
    // Shares the user's copy with the fixture's pair but names another program's file. The folder
    // of that file does not exist yet, so the save below goes to the user's copy.
    const SettingsFiles madeFor{folder.filePath(QStringLiteral("program/orv.ini")), files.user};
    SaveConnectionSettings(madeFor, {"(embedded)", "mine.db", "", true});
    EXPECT_EQ(LoadConnectionSettings(madeFor), (ConnectionSettings{"(embedded)", "mine.db", "", true}));

    // The same copy paired with a different program's file is left out altogether: even Database
    // comes from this file and not from the copy.
    writeFile(path, "[Orvalis]\r\nServer=SQL01\r\nDatabase=Orvalis\r\nUsername=sa\r\n");
    EXPECT_EQ(LoadConnectionSettings(files), (ConnectionSettings{"SQL01", "Orvalis", "sa", false}))
        << "another program's file";

    ASSERT_TRUE(QDir().mkpath(QFileInfo(madeFor.program).path()));
    // The file now brings a Server the user's save did not know of, so SQL02 replaces (embedded).
    // It says nothing of Database or Integrated, so mine.db and integrated login still come from
    // the copy.
    writeFile(madeFor.program, "[Orvalis]\r\nServer=SQL02\r\n");
    EXPECT_EQ(LoadConnectionSettings(madeFor), (ConnectionSettings{"SQL02", "mine.db", "", true}))
        << "the key the program's file did not have then and has now is the administrator's, the others the user's";
}

struct Options {
    const char* file;
    bool multiSubnetFailover;
    bool encrypt;
};

class LoadingOptions : public SettingsFile, public ::testing::WithParamInterface<Options> {};

TEST_P(LoadingOptions, AreOnlyForTheWordsThatSaySo)
{
    writeFile(path, GetParam().file);
    // The application name is the same in every row and does not come from the file.
    EXPECT_EQ(LoadConnectionOptions(files),
              (ConnectionOptions{u"Orvalis console"_qs, GetParam().multiSubnetFailover, GetParam().encrypt}));
}

// Yes, true and 1 turn an option on, unlike Integrated, for which true does not count. Other words
// leave it off without an error, among them Y and Strict.
INSTANTIATE_TEST_SUITE_P(Table, LoadingOptions,
                         ::testing::Values(Options{"", false, false},
                                           Options{"[Orvalis]\nMultiSubnetFailover=Yes\nEncrypt=true\n", true, true},
                                           Options{"[Orvalis]\nmultisubnetfailover=1\nEncrypt=no\n", true, false},
                                           Options{"[Orvalis]\nMultiSubnetFailover=Y\nEncrypt=Strict\n", false,
                                                   false}));

// The logon is integrated, so the username sa appears in neither string.
TEST(ComposingWithOptions, AddsTheirKeywordsAfterTheLogon)
{
    EXPECT_EQ(BuildConnectionString({"srv", "Orvalis", "sa", true}, {}, {u"Orvalis console"_qs, true, true}),
              u"Provider=SQLOLEDB.1;Initial Catalog=Orvalis;Data Source=srv;Connect Timeout=30;"
              u"Integrated Security=SSPI;Persist Security Info=False;Application Name=Orvalis console;"
              u"MultiSubnetFailover=True;Use Encryption for Data=True;Trust Server Certificate=False;");
    // The conversion renames keywords and values: Use Encryption for Data=True becomes
    // Encrypt=Mandatory, and Trust Server Certificate=False becomes TrustServerCertificate=No.
    // This driver gets no TDS_Version or ClientCharset, which the FreeTDS rows further down do
    // get.
    const auto odbc = database::oleDbToOdbc(
        BuildConnectionString({"listener", "Orvalis", "sa", true}, {}, {u"Orvalis console"_qs, true, true})
            .toStdString(),
        "ODBC Driver 18 for SQL Server");
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(odbc);
    EXPECT_EQ(odbc->connectionString,
              "Driver=ODBC Driver 18 for SQL Server;Database=Orvalis;Server=listener;Trusted_Connection=Yes;"
              "APP=Orvalis console;Encrypt=Mandatory;TrustServerCertificate=No;MultiSubnetFailover=Yes;");
}

// One logon in both forms; the ODBC text is converted from the composed OLE DB string, not built
// from the settings.
struct Composed {
    ConnectionSettings settings;
    const char* password;
    const char* oleDb;
    const char* odbc;
};

class ComposingConnectionString : public ::testing::TestWithParam<Composed> {};

TEST_P(ComposingConnectionString, PiecesInOrderAndTheirOdbcForm)
{
    const QString oleDb = BuildConnectionString(GetParam().settings, QString::fromUtf8(GetParam().password));
    EXPECT_EQ(oleDb.toStdString(), GetParam().oleDb);

    const auto odbc = database::oleDbToOdbc(oleDb.toStdString(), "FreeTDS");
    ASSERT_TRUE(odbc);
    EXPECT_EQ(odbc->connectionString, GetParam().odbc);
    // The ODBC string has no timeout keyword; the 30 of Connect Timeout=30 is handed over in a
    // field of its own.
    EXPECT_EQ(odbc->loginTimeoutSeconds, 30);
}

// The two forms quote differently. OLE DB puts double quotes around a value with a semicolon, a
// quote or a blank at either end, and doubles inner double quotes: o"brien becomes "o""brien".
// ODBC uses braces for a semicolon, an outer blank or a closing brace, which it doubles: pw}
// becomes {pw}}}, while 'quoted stays bare. Integrated login leaves out both username and password
// and sets Persist Security Info to False.
INSTANTIATE_TEST_SUITE_P(
    Table, ComposingConnectionString,
    ::testing::Values(
        Composed{{"srv", "Orvalis", "sa", true},
                 "secret",
                 "Provider=SQLOLEDB.1;Initial Catalog=Orvalis;Data Source=srv;Connect Timeout=30;"
                 "Integrated Security=SSPI;Persist Security Info=False;",
                 "Driver=FreeTDS;Database=Orvalis;Server=srv;Trusted_Connection=Yes;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"},
        Composed{{"db01\\SQL2019", "Orvalis", "sa", false},
                 "pw",
                 "Provider=SQLOLEDB.1;Initial Catalog=Orvalis;Data Source=db01\\SQL2019;Connect Timeout=30;"
                 "Persist Security Info=True;Password=pw;User ID=sa;",
                 "Driver=FreeTDS;Database=Orvalis;Server=db01\\SQL2019;PWD=pw;UID=sa;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"},
        Composed{{"srv", "Orvalis", "sa", false},
                 "a;b",
                 "Provider=SQLOLEDB.1;Initial Catalog=Orvalis;Data Source=srv;Connect Timeout=30;"
                 "Persist Security Info=True;Password=\"a;b\";User ID=sa;",
                 "Driver=FreeTDS;Database=Orvalis;Server=srv;PWD={a;b};UID=sa;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"},
        Composed{{"srv", "Orvalis", "o\"brien", false},
                 "'quoted",
                 "Provider=SQLOLEDB.1;Initial Catalog=Orvalis;Data Source=srv;Connect Timeout=30;"
                 "Persist Security Info=True;Password=\"'quoted\";User ID=\"o\"\"brien\";",
                 "Driver=FreeTDS;Database=Orvalis;Server=srv;PWD='quoted;UID=o\"brien;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"},
        Composed{{" srv", "Orvalis ", "sa", false},
                 "",
                 "Provider=SQLOLEDB.1;Initial Catalog=\"Orvalis \";Data Source=\" srv\";Connect Timeout=30;"
                 "Persist Security Info=True;Password=;User ID=sa;",
                 "Driver=FreeTDS;Database={Orvalis };Server={ srv};PWD=;UID=sa;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"},
        Composed{{"", "", "", false},
                 "pw}",
                 "Provider=SQLOLEDB.1;Initial Catalog=;Data Source=;Connect Timeout=30;"
                 "Persist Security Info=True;Password=pw};User ID=;",
                 "Driver=FreeTDS;Database=;Server=;PWD={pw}}};UID=;"
                 "TDS_Version=7.4;ClientCharset=UTF-8;"}));

TEST_F(SettingsFile, CredentialKeyTextComesFromTheEnvironmentElseFromTheFile)
{
    // Clears the variable for the whole test. The scoped objects declared later are destroyed
    // first, so the value from before the test is put back last.
    testing::ScopedEnvironmentVariable unset("ORV_CREDENTIAL_KEY", nullptr);
    EXPECT_EQ(CredentialKeyText(files), QString()) << "no file";
    writeFile(path, "[Orvalis]\r\nServer=db1\r\n");
    EXPECT_EQ(CredentialKeyText(files), QString()) << "no key";
    // The key in [Other] is passed over, the names match in lower case, and the quotes keep the
    // blanks at both ends, which are part of the key text.
    writeFile(path,
              "[Other]\r\nCredentialKeyText=elsewhere\r\n[orvalis]\r\ncredentialkeytext = \" from the file \"\r\n");
    EXPECT_EQ(CredentialKeyText(files), u" from the file ");
    {
        testing::ScopedEnvironmentVariable empty("ORV_CREDENTIAL_KEY", "");
        EXPECT_EQ(CredentialKeyText(files), u" from the file ");
    }
    // The file still holds its own key here, so this shows the environment winning over it and not
    // merely filling a gap.
    testing::ScopedEnvironmentVariable set("ORV_CREDENTIAL_KEY", "from the environment");
    EXPECT_EQ(CredentialKeyText(files), u"from the environment");
}

} // namespace
} // namespace orv::console
