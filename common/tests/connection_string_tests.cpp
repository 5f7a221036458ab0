/*
 * Pins down how OLE DB connection strings are split into keyword and value pairs and rewritten as
 * ODBC strings for a named driver. The parser and the two quoting functions are checked by
 * themselves, and the mapping is checked with the driver's name and its way of reading braces as
 * inputs. Expected strings are compared whole, so the order of keywords and the closing semicolon
 * count as part of the result. A refusal shows as an empty optional, distinct from an empty string
 * or list. The tests share no state and can run in any order.
 */
#include "database/connection_string.h"

#include <gtest/gtest.h>

namespace orv::database {
namespace {

using Pairs = std::vector<ConnectionStringPair>;

struct Parse {
    const char* text;
    // No value means the text must be refused; an empty list means it is readable but holds no
    // pairs.
    std::optional<Pairs> pairs;
};

class OleDbParsing : public testing::TestWithParam<Parse> {};

TEST_P(OleDbParsing, ReadsPairsInOrder)
{
    // Compares the optionals themselves, so one assertion covers refusal, the pairs and their
    // order.
    EXPECT_EQ(parseOleDbConnectionString(GetParam().text), GetParam().pairs);
}

// Blanks around keywords and bare values go, and empty segments are skipped. Quotes of either kind
// keep blanks and semicolons, and a doubled quote inside stands for one: "a;b""c" reads as a;b"c.
// A quote in the middle of a bare value is plain text, as in a"b, but text after a closing quote
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, OleDbParsing,
    testing::Values(Parse{"", Pairs{}},
                    Parse{"Provider=SQLOLEDB.1;Data Source=db01\\SQL2019;",
                          Pairs{{"Provider", "SQLOLEDB.1"}, {"Data Source", "db01\\SQL2019"}}},
                    Parse{" User ID = sa ;;Password=\"a;b\"\"c\" ; ", Pairs{{"User ID", "sa"}, {"Password", "a;b\"c"}}},
                    Parse{"Password=' x''y '", Pairs{{"Password", " x'y "}}},
                    Parse{"Password=\"\"", Pairs{{"Password", ""}}},
                    Parse{"Password=a\"b", Pairs{{"Password", "a\"b"}}}, Parse{"Password=\"open", std::nullopt},
                    Parse{"Password=\"a\"b", std::nullopt}, Parse{"Provider", std::nullopt},
                    Parse{"=value", std::nullopt}, Parse{"a;b=c", std::nullopt}));

TEST(OleDbValue, RoundTripsThroughTheParser)
{
    // The values cover what quoting has to protect: the separator, both kinds of quote, a quote at
    // the start, blanks at either end, and nothing at all.
    for (const std::string value : {"plain", "", "a;b", "say \"hi\"", "'quoted", " lead", "trail ", "x'y", "\""}) {
        const auto pairs = parseOleDbConnectionString("Password=" + oleDbValue(value) + ";");
        // Stops the test here on a refusal, because the next line dereferences the result.
        ASSERT_TRUE(pairs) << value;
        EXPECT_EQ(pairs->at(0).value, value);
    }
}

TEST(OleDbToOdbc, LeavesOdbcStringsAlone)
{
    // The driver argument has no effect here: a string that already names a driver or a DSN is
    // returned unchanged, and the keyword is recognised in lower case too.
    const auto odbc = oleDbToOdbc("Driver=SQLite3;Database=/tmp/inventory.db", "FreeTDS");
    ASSERT_TRUE(odbc);
    EXPECT_EQ(odbc->connectionString, "Driver=SQLite3;Database=/tmp/inventory.db");
    EXPECT_FALSE(odbc->loginTimeoutSeconds);
    EXPECT_EQ(oleDbToOdbc("dsn=Inventory", "FreeTDS")->connectionString, "dsn=Inventory");
}

TEST(OleDbToOdbc, RefusesOtherProvidersAndUnreadableText)
{
    // Three separate grounds for refusal: a provider for another database, no provider, driver or
    // DSN at all, and a quote that is never closed.
    EXPECT_FALSE(oleDbToOdbc("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", "FreeTDS"));
    EXPECT_FALSE(oleDbToOdbc("Data Source=srv;Initial Catalog=db", "FreeTDS"));
    EXPECT_FALSE(oleDbToOdbc("Provider=SQLOLEDB.1;Password=\"open", "FreeTDS"));
}

TEST(OleDbToOdbc, AcceptsEverySqlServerProvider)
{
    // Providers match in any case and with or without a version suffix; the provider's name leaves
    // no trace in the result.
    for (const char* provider : {"SQLOLEDB", "sqloledb.1", "SQLNCLI11", "MSOLEDBSQL19"}) {
        const auto odbc = oleDbToOdbc(std::string("Provider=") + provider + ";Data Source=srv", "FreeTDS");
        ASSERT_TRUE(odbc) << provider;
        EXPECT_EQ(odbc->connectionString, "Driver=FreeTDS;Server=srv;TDS_Version=7.4;ClientCharset=UTF-8;");
    }
}

// One row gives the same OLE DB keywords and the encryption part expected for three families of
// driver. An empty string means that the driver is told nothing.
struct Encryption {
    const char* oleDbKeywords;
    const char* driver18;
    const char* driver17; // also the earlier drivers, the Native Clients and Windows' own
    const char* freeTds;
};

class EncryptionKeywords : public testing::TestWithParam<Encryption> {};

TEST_P(EncryptionKeywords, AreToldEachDriverInItsOwnWords)
{
    const std::string oleDb = std::string("Provider=SQLOLEDB.1;Data Source=srv;") + GetParam().oleDbKeywords;
    const auto mapped = [&](const char* driver) {
        const auto odbc = oleDbToOdbc(oleDb, driver);
        // Turns a refusal into text that matches no expected string, so it is reported as a
        // mismatch instead of dereferencing an empty optional.
        return odbc ? odbc->connectionString : "(refused)";
    };
    const std::string server = "Server=srv;";
    // Version 19 in lower case must be treated like 18, while the name is passed on as it was
    // spelled.
    for (const char* driver : {"ODBC Driver 18 for SQL Server", "odbc driver 19 for sql server"})
        EXPECT_EQ(mapped(driver), std::string("Driver=") + driver + ";" + server + GetParam().driver18) << driver;
    for (const char* driver :
         {"ODBC Driver 17 for SQL Server", "ODBC Driver 13.1 for SQL Server", "ODBC Driver 11 for SQL Server",
          "SQL Server Native Client 11.0", "SQL Native Client", "SQL Server"})
        EXPECT_EQ(mapped(driver), std::string("Driver=") + driver + ";" + server + GetParam().driver17) << driver;
    EXPECT_EQ(mapped("FreeTDS"),
              "Driver=FreeTDS;" + server + GetParam().freeTds + "TDS_Version=7.4;ClientCharset=UTF-8;");
}

// Driver 18 encrypts by default, so it needs Encrypt=Optional even when the source says nothing,
// whereas the others get no keyword. Strict has no equivalent in the older drivers and becomes Yes
// or require. FreeTDS is given no certificate keyword, so TrustServerCertificate=false alone adds
// nothing for it.
INSTANTIATE_TEST_SUITE_P(
    Table, EncryptionKeywords,
    testing::Values(
        // Nothing said: encrypted only when the server requires it, as the provider did.
        Encryption{"", "Encrypt=Optional;", "", ""},
        Encryption{"Use Encryption for Data=True", "Encrypt=Mandatory;", "Encrypt=Yes;", "Encryption=require;"},
        Encryption{"use encryption for data=no", "Encrypt=Optional;", "Encrypt=No;", "Encryption=request;"},
        Encryption{"Encrypt=yes;Trust Server Certificate=True", "Encrypt=Mandatory;TrustServerCertificate=Yes;",
                   "Encrypt=Yes;TrustServerCertificate=Yes;", "Encryption=require;"},
        Encryption{"TrustServerCertificate=false", "Encrypt=Optional;TrustServerCertificate=No;",
                   "TrustServerCertificate=No;", ""},
        Encryption{"Encrypt=Mandatory", "Encrypt=Mandatory;", "Encrypt=Yes;", "Encryption=require;"},
        Encryption{"Encrypt=Optional", "Encrypt=Optional;", "Encrypt=No;", "Encryption=request;"},
        Encryption{"Encrypt=Strict", "Encrypt=Strict;", "Encrypt=Yes;", "Encryption=require;"},
        Encryption{"Encrypt=no;Use Encryption for Data=true", "Encrypt=Mandatory;", "Encrypt=Yes;", // the last one says
                   "Encryption=require;"}));

TEST(OleDbToOdbc, RefusesEncryptionValuesThatMeanNothingRatherThanDropThem)
{
    // An empty value is refused like an unknown word.
    for (const char* keywords : {"Encrypt=always", "Use Encryption for Data=", "Trust Server Certificate=maybe"})
        EXPECT_FALSE(oleDbToOdbc(std::string("Provider=SQLOLEDB.1;Data Source=srv;") + keywords,
                                 "ODBC Driver 17 for SQL Server"))
            << keywords;
}

// Without a reading given, a closing brace inside braces is doubled and an opening one is not: x}y
// becomes {x}}y}, while {x becomes {{x}.
TEST(OdbcValue, BracesWhatBareTextWouldMisread)
{
    EXPECT_EQ(odbcValue("ODBC Driver 18 for SQL Server"), "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(odbcValue("a;b"), "{a;b}");
    EXPECT_EQ(odbcValue("x}y"), "{x}}y}");
    EXPECT_EQ(odbcValue("{x"), "{{x}");
    EXPECT_EQ(odbcValue("a=b"), "{a=b}");
    EXPECT_EQ(odbcValue(" pad "), "{ pad }");
}

// The text expected under each way a driver may read a closing brace inside a braced value; no
// value means that it cannot be written for that reading.
struct Quoted {
    // A view rather than a C string, so that a row can hold a NUL character.
    std::string_view value;
    std::optional<std::string> doubled;
    std::optional<std::string> upToBraceSemicolon;
    std::optional<std::string> unknown;
};

class OdbcValueByReading : public testing::TestWithParam<Quoted> {};

TEST_P(OdbcValueByReading, IsWrittenSoThatTheDriverReadsItBackOrRefused)
{
    const std::string_view value = GetParam().value;
    EXPECT_EQ(odbcValue(value, BraceReading::Doubled), GetParam().doubled);
    EXPECT_EQ(odbcValue(value, BraceReading::UpToBraceSemicolon), GetParam().upToBraceSemicolon);
    EXPECT_EQ(odbcValue(value, BraceReading::Unknown), GetParam().unknown);
}

// Read up to "};", the lone brace in Pa}ss;w=rd is plain text, but doubled readers need two, so no
// single spelling suits an unknown reader. The value pw} can go bare to an unknown reader, since
// nothing else in it needs braces. The last row gives its length of 10 because a plain literal
// would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, OdbcValueByReading,
    testing::Values(Quoted{"plain", "plain", "plain", "plain"}, Quoted{"", "", "", ""},
                    Quoted{"a;b", "{a;b}", "{a;b}", "{a;b}"},
                    Quoted{"Pa}ss;w=rd", "{Pa}}ss;w=rd}", "{Pa}ss;w=rd}", std::nullopt},
                    Quoted{"pw}", "{pw}}}", "{pw}}", "pw}"},
                    // What would end the value early and add a keyword where it is not doubled.
                    Quoted{"};APP=INJECTED;X={", "{}};APP=INJECTED;X={}", std::nullopt, std::nullopt},
                    Quoted{"{x", "{{x}", "{{x}", "{{x}"}, Quoted{" pad ", "{ pad }", "{ pad }", "{ pad }"},
                    Quoted{std::string_view("nul\0inside", 10), std::nullopt, std::nullopt, std::nullopt}));

TEST(OleDbToOdbc, GivesEachValueAsTheDriverReadsBracesOrNamesTheOneItCannotBeGiven)
{
    // The catalog contains "};" and the password only a lone closing brace, so the two values fail
    // under different readings.
    const std::string oleDb = "Provider=SQLOLEDB.1;Initial Catalog=\"Inv};entory\";Data Source=srv;"
                              "Password=\"Pa}ss;w=rd\";User ID=sa;";
    const auto doubled = oleDbToOdbc(oleDb, "FreeTDS", BraceReading::Doubled);
    ASSERT_TRUE(doubled);
    // Keywords keep the order of the source, so Database comes before Server here.
    EXPECT_EQ(doubled->connectionString, "Driver=FreeTDS;Database={Inv}};entory};Server=srv;PWD={Pa}}ss;w=rd};UID=sa;"
                                         "TDS_Version=7.4;ClientCharset=UTF-8;");
    EXPECT_EQ(unreadableValueKeyword(oleDb, BraceReading::Doubled), std::nullopt);

    EXPECT_FALSE(oleDbToOdbc(oleDb, "FreeTDS", BraceReading::UpToBraceSemicolon));
    // The keyword is named as the OLE DB string spells it, not as its ODBC counterpart Database.
    EXPECT_EQ(unreadableValueKeyword(oleDb, BraceReading::UpToBraceSemicolon), "Initial Catalog");
    // Both values are unwritable for an unknown reader; the first in the string is the one named.
    EXPECT_EQ(unreadableValueKeyword(oleDb, BraceReading::Unknown), "Initial Catalog");

    // With the catalog gone, the same password can be written for a driver that reads up to "};",
    // and only the unknown reading still refuses it.
    const std::string password = "Provider=SQLOLEDB.1;Data Source=srv;Password=\"Pa}ss;w=rd\";";
    const auto older = oleDbToOdbc(password, "FreeTDS", BraceReading::UpToBraceSemicolon);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->connectionString,
              "Driver=FreeTDS;Server=srv;PWD={Pa}ss;w=rd};TDS_Version=7.4;ClientCharset=UTF-8;");
    EXPECT_EQ(unreadableValueKeyword(password, BraceReading::Unknown), "Password");
}

TEST(OleDbToOdbc, PassesTheApplicationNameAndFailoverToTheDriversThatKnowThem)
{
    const std::string oleDb =
        "Provider=SQLOLEDB.1;Data Source=listener;Application Name=Orvalis console;MultiSubnetFailover=True;";
    EXPECT_EQ(oleDbToOdbc(oleDb, "ODBC Driver 18 for SQL Server")->connectionString,
              "Driver=ODBC Driver 18 for SQL Server;Server=listener;APP=Orvalis console;Encrypt=Optional;"
              "MultiSubnetFailover=Yes;");
    EXPECT_EQ(oleDbToOdbc(oleDb, "ODBC Driver 17 for SQL Server")->connectionString,
              "Driver=ODBC Driver 17 for SQL Server;Server=listener;APP=Orvalis console;MultiSubnetFailover=Yes;");
    // FreeTDS gets the application name but not the failover keyword, which is left out without a
    // refusal.
    EXPECT_EQ(oleDbToOdbc(oleDb, "FreeTDS")->connectionString,
              "Driver=FreeTDS;Server=listener;APP=Orvalis console;TDS_Version=7.4;ClientCharset=UTF-8;");
    // The value is checked even for a driver that would not be given the keyword.
    EXPECT_FALSE(oleDbToOdbc("Provider=SQLOLEDB.1;Data Source=srv;MultiSubnetFailover=often", "FreeTDS"));
}

TEST(PreferredSqlServerDriver, TakesTheNewestMicrosoftDriverThenFreeTds)
{
    // The position in the list does not decide: FreeTDS comes before both Microsoft drivers, and
    // 17 before 18, yet 18 is chosen.
    EXPECT_EQ(preferredSqlServerDriver(
                  {"SQLite3", "FreeTDS", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"}),
              "ODBC Driver 18 for SQL Server");
    EXPECT_EQ(preferredSqlServerDriver({"SQL Server", "SQL Server Native Client 11.0"}),
              "SQL Server Native Client 11.0");
    // FreeTDS is matched in any case and returned as the list spells it.
    EXPECT_EQ(preferredSqlServerDriver({"SQLite3", "freetds"}), "freetds");
    EXPECT_EQ(preferredSqlServerDriver({"SQLite3", "PostgreSQL Unicode"}), std::nullopt);
}

} // namespace
} // namespace orv::database
