// The exports of orvsetup.dll, loaded and called the way an installer does, under Wine. What
// Wine lacks is written down where it decides the result:
// - no 32-bit Wine here, so the DLL under test is the x86_64 build of the same sources;
// - LogonUserA is a stub that accepts every logon and hands out a token that can't be queried;
// - LsaAddAccountRights is a stub that reports success for any account that can be looked up;
// - NetWkstaGetInfo names the computer itself as the LAN group, not a workgroup;
// - there is no web server and no directory-service provider for it;
// - no SQL Server announces itself on the network.

#include "export_library.h"
#include "testing/child_process.h"
#include "win/com.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orv::setup {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// GoogleTest builds a new fixture for each test, so the DLL is loaded before the test body and
// released after it. If loading throws, the body doesn't run.
class Exports : public ::testing::Test {
protected:
    ExportLibrary library;
};

std::string computerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    // In: the buffer size with room for the terminator. Out, on success: the length without it,
    // which is why the string can be built from it directly.
    DWORD length = sizeof name;
    EXPECT_TRUE(GetComputerNameA(name, &length));
    return std::string(name, length);
}

// Changes only ASCII a to z, whatever the locale; other bytes pass through as they are.
std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

// Binary mode keeps "\r\n" and bytes above 0x7F as they are on disk, which the log tests compare.
// A file that can't be opened reads as empty text.
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh directory for the files of one test, removed afterwards.
class ScratchDirectory {
public:
    // The process id keeps test programs running side by side apart, and the tick count separates
    // directories made at different times within one process.
    ScratchDirectory()
        : m_path(std::filesystem::temp_directory_path()
                 / ("orvsetup-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

TEST_F(Exports, AreReachableByOrdinalAndByTheSameName)
{
    // Installers bind by number, so an export that moves to another ordinal breaks them even if
    // its name survives. Both lookups must give the same address, which catches two swapped
    // entries as well as a missing one.
    const std::pair<WORD, const char*> table[] = {
        {1, "GetNTDomainname"},          {2, "GetFileProductVersion"},  {3, "DatabaseExists"},
        {4, "GetWebSiteTCPPort"},        {5, "CheckDefaultWebSite"},    {6, "GetOSEditionString"},
        {7, "GetCurrentUserAndDomain"},  {8, "LogInstallToFile"},       {9, "SQLSysAdminRights"},
        {10, "GetSQLEditionString"},     {11, "ExecuteSQLScript"},      {12, "CheckNTUser"},
        {13, "ListAvailableSQLServers"}, {14, "Grant_LogonAsAService"}, {15, "MSSQL_SetMixedModeAuth"},
        {16, "MSSQL_MixedModeAvailable"}};
    for (const auto& [ordinal, name] : table) {
        void* const byOrdinal = library.byOrdinal<void>(ordinal);
        EXPECT_NE(byOrdinal, nullptr) << name;
        EXPECT_EQ(byOrdinal, library.byName(name)) << name;
    }
    // One past the last entry: a newly added export makes this fail until the table covers it.
    EXPECT_EQ(library.byOrdinal<void>(17), nullptr);
}

// --- LogInstallToFile ------------------------------------------------------------------------

std::string today()
{
    char date[128];
    // The returned count includes the terminator and is 0 on failure, so anything above 0 means
    // that date holds a complete string.
    EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date), 0);
    return date;
}

// The export returns -1 for success and 0 for failure. The time of day isn't predictable, so each
// line is checked from its two ends: the date in front, then the separator, text and line break
// behind.
TEST_F(Exports, LogInstallToFileCreatesThenAppends)
{
    const auto log = library.byOrdinal<decltype(LogInstallToFile)>(8);
    const ScratchDirectory directory;
    const auto path = (directory.path() / "install.log").string();

    EXPECT_EQ(log(path.c_str(), "Setup started"), -1);
    const std::string first = fileText(path);
    EXPECT_THAT(first, StartsWith(today() + " "));
    EXPECT_THAT(first, EndsWith(" -  Setup started\r\n"));
    // The first line break is also the last two characters, so the first call wrote exactly one
    // line, with no header or blank line before it.
    EXPECT_EQ(first.find("\r\n"), first.size() - 2);

    // 0xFC on its own is not valid UTF-8. It has to arrive in the file as the same single byte, so
    // the text may not be converted on the way.
    EXPECT_EQ(log(path.c_str(), "Database created\xfc"), -1);
    const std::string both = fileText(path);
    EXPECT_THAT(both, StartsWith(first));
    EXPECT_THAT(both.substr(first.size()), EndsWith(" -  Database created\xfc\r\n"));

    EXPECT_EQ(log(path.c_str(), ""), -1);
    EXPECT_THAT(fileText(path), EndsWith(" -  \r\n"));
    EXPECT_EQ(log(path.c_str(), nullptr), -1);
    EXPECT_THAT(fileText(path), EndsWith(" -  \r\n"));
}

TEST_F(Exports, LogInstallToFileFailsWithoutTheDirectoryAndCreatesNothing)
{
    const auto log = library.byOrdinal<decltype(LogInstallToFile)>(8);
    const ScratchDirectory directory;
    const auto missing = directory.path() / "missing";
    EXPECT_EQ(log((missing / "install.log").string().c_str(), "text"), 0);
    // The missing parent must stay missing: a failed call may not create the directory on the
    // caller's behalf.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(log("", "text"), 0);
    EXPECT_EQ(log(nullptr, "text"), 0);
    EXPECT_EQ(log(directory.path().string().c_str(), "text"), 0); // a directory, not a file
}

// --- GetFileProductVersion ---------------------------------------------------------------------

std::string thisProgram()
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

TEST_F(Exports, GetFileProductVersionReadsTheFirstTranslation)
{
    const auto productVersion = library.byOrdinal<decltype(GetFileProductVersion)>(2);
    const ScratchDirectory directory;
    const auto plain = (directory.path() / "plain.txt").string();
    std::ofstream(plain) << "no version resource here";

    const std::string program = thisProgram(); // built with a 0409/04B0 resource of "3.5.2.0"
    EXPECT_STREQ(productVersion(program.c_str()), "3.5.2.0");
    EXPECT_STREQ(productVersion(plain.c_str()), "");
    EXPECT_STREQ(productVersion((directory.path() / "missing.exe").string().c_str()), "");
    EXPECT_STREQ(productVersion(""), "");
    EXPECT_STREQ(productVersion(nullptr), "");
}

// The first pointer is checked before the second call and not read after it, because its text
// lasts only until the same thread calls again. A failed lookup still gives an empty string, not
// null.
TEST_F(Exports, AStringResultIsReplacedByTheNextCall)
{
    const auto productVersion = library.byOrdinal<decltype(GetFileProductVersion)>(2);
    const std::string program = thisProgram();
    const char* first = productVersion(program.c_str());
    EXPECT_STREQ(first, "3.5.2.0");
    const char* second = productVersion("");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "");
}

// The two promises fix the order: the thread gets its text, this thread makes its own call, and
// only then does the first thread read its text again. Both threads are alive when the addresses
// are compared, so one result can't merely have reused the other's freed memory.
TEST_F(Exports, EachThreadKeepsItsOwnStringResult)
{
    const auto productVersion = library.byOrdinal<decltype(GetFileProductVersion)>(2);
    const std::string program = thisProgram();
    std::promise<const char*> called;
    std::promise<void> otherThreadDone;
    std::thread first([&] {
        const char* text = productVersion(program.c_str());
        called.set_value(text);
        otherThreadDone.get_future().wait();
        EXPECT_STREQ(text, "3.5.2.0"); // not replaced by the other thread's call
    });
    const char* firstText = called.get_future().get();
    const char* mine = productVersion("");
    EXPECT_STREQ(mine, "");
    EXPECT_NE(mine, firstText);
    otherThreadDone.set_value();
    first.join();

    // Many threads at once, each checking every text it gets before its next call.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Calls alternate within a thread, and neighbouring threads start on opposite
                // turns: with i = 0, threads 0 and 2 ask for the program's version while 1 and 3
                // ask for the empty path. A shared buffer would therefore soon show the wrong
                // text.
                const bool named = (i + t) % 2 == 0;
                const char* text = productVersion(named ? program.c_str() : "");
                EXPECT_STREQ(text, named ? "3.5.2.0" : "");
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
}

// Uses TEST rather than the fixture, whose own ExportLibrary would hold a second reference and
// keep the DLL loaded after reset(). The caller thread must outlive the unload: any per-thread
// cleanup still pointing into the DLL would then run in unmapped code and bring down the process
// when the thread ends.
TEST(ExportLibraryUnload, LeavesThreadsThatGotAStringResultRunning)
{
    auto library = std::make_unique<ExportLibrary>();
    const auto productVersion = library->byOrdinal<decltype(GetFileProductVersion)>(2);
    const std::string program = thisProgram();
    std::promise<void> called;
    std::promise<void> unloaded;
    std::thread caller([&] {
        EXPECT_STREQ(productVersion(program.c_str()), "3.5.2.0");
        called.set_value();
        unloaded.get_future().wait(); // the thread ends after the library is gone
    });
    called.get_future().wait();
    library.reset();
    unloaded.set_value();
    caller.join();
}

// --- GetOSEditionString ------------------------------------------------------------------------

class WineVersionSetting {
public:
    WineVersionSetting(const wchar_t* program, const wchar_t* version) : m_key(std::wstring(kAppDefaults) + program)
    {
        // Creates the key if needed. The size is in bytes and counts the terminator: "win7" gives
        // (4 + 1) * 2 = 10.
        EXPECT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, m_key.c_str(), L"Version", REG_SZ, version,
                                  static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    ~WineVersionSetting() { RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

private:
    static constexpr const wchar_t* kAppDefaults = L"Software\\Wine\\AppDefaults\\";
    std::wstring m_key;
};

struct WineVersion {
    const wchar_t* setting;
    const char* line;
};

class EditionUnderWine : public ::testing::TestWithParam<WineVersion> {};

// The setting is stored under the probe's program name, so this test process keeps its own Windows
// version. It has to be in the registry before the probe starts, and the probe passes its result
// back through the file named in its first argument.
TEST_P(EditionUnderWine, FollowsTheVersionWineReports)
{
    const WineVersionSetting setting(L"os_edition_probe.exe", GetParam().setting);
    const ScratchDirectory directory;
    const auto output = directory.path() / "edition.txt";
    const auto run = orv::testing::runProgram(OS_EDITION_PROBE_PATH, {output.string()}, {}, std::chrono::seconds(60));
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(fileText(output), GetParam().line);
}

// Lines are compared character by character, so the two spaces before "(Build 9200)" in the last
// row count.
INSTANTIATE_TEST_SUITE_P(
    Table, EditionUnderWine,
    ::testing::Values(
        WineVersion{L"winxp64", "Microsoft Windows Server 2003 Professional Service Pack 2 (Build 3790)"},
        WineVersion{L"win2003", "Microsoft Windows Server 2003 Standard Edition Service Pack 2 (Build 3790)"},
        WineVersion{L"vista", "Windows Vista Ultimate Edition Service Pack 2 (Build 6002)"},
        WineVersion{L"win7", "Windows Server 2008 Standard Edition (full installation) Service Pack 1 (Build 7601)"},
        WineVersion{L"win10", "Windows Vista Ultimate Edition  (Build 9200)"}));

// --- ListAvailableSQLServers -------------------------------------------------------------------

// The instances registered under HKLM in one registry view, removed again afterwards.
class InstalledInstances {
public:
    InstalledInstances(REGSAM view, DWORD type, std::string_view data) : m_view(view)
    {
        // Clears what an aborted earlier run may have left, so that the key holds this value
        // alone.
        remove();
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | m_view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, "InstalledInstances", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~InstalledInstances() { remove(); }

private:
    // Deletes the whole key in this view, not just the value written here. The result is ignored
    // because there is often nothing to delete.
    void remove() { RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey, m_view, 0); }

    static constexpr const char* kKey = "SOFTWARE\\Microsoft\\Microsoft SQL Server";
    REGSAM m_view;
};

TEST_F(Exports, ListAvailableSQLServersNamesTheRegisteredInstances)
{
    using namespace std::string_view_literals;
    const auto list = library.byOrdinal<decltype(ListAvailableSQLServers)>(13);
    const std::string computer = upper(computerName());
    // Holds only while neither registry view lists an instance, so it also shows that the machine
    // starts out empty.
    EXPECT_STREQ(list(), "");
    {
        // The sv suffix keeps the embedded zeros in the length, here 11 + 1 + 10 + 1 + 1 = 24
        // bytes; a plain C string would end after the first name. MSSQLSERVER is the default
        // instance and is listed as the computer name alone.
        const InstalledInstances instances(KEY_WOW64_64KEY, REG_MULTI_SZ, "MSSQLSERVER\0SqlExpress\0\0"sv);
        EXPECT_EQ(list(), computer + "\r\n" + computer + "\\SQLEXPRESS\r\n");

        // A 32-bit SQL Server on 64-bit Windows registers in the other view.
        const InstalledInstances thirtyTwoBit(KEY_WOW64_32KEY, REG_MULTI_SZ, "ORV\0MSSQLSERVER\0\0"sv);
        // The 64-bit view comes first. The second MSSQLSERVER would repeat the bare computer name,
        // so it is dropped and only ORV is added.
        EXPECT_EQ(list(), computer + "\r\n" + computer + "\\SQLEXPRESS\r\n" + computer + "\\ORV\r\n");
    }
    {
        // The same value name with the wrong registry type is ignored, even though its text is a
        // valid instance name.
        const InstalledInstances plainString(KEY_WOW64_64KEY, REG_SZ, "MSSQLSERVER\0"sv);
        EXPECT_STREQ(list(), "");
    }
}

// --- Accounts and domain -----------------------------------------------------------------------

std::string environment(const char* name)
{
    char value[256];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // A missing variable gives 0. A value too long for the buffer gives the size it needs, which
    // is above 255, so both cases end as an empty string.
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

TEST_F(Exports, GetCurrentUserAndDomainNamesTheProcessAccount)
{
    const auto current = library.byOrdinal<decltype(GetCurrentUserAndDomain)>(7);
    // Wine sets USERDOMAIN and USERNAME from the account it runs the process as.
    EXPECT_EQ(current(), environment("USERDOMAIN") + "\\" + environment("USERNAME"));
}

TEST_F(Exports, GetNTDomainnameNamesTheLanGroup)
{
    const auto domain = library.byOrdinal<decltype(GetNTDomainname)>(1);
    EXPECT_EQ(domain(), computerName());
}

TEST_F(Exports, CheckNTUserTakesWinesLogonStubAsAValidAccount)
{
    const auto check = library.byOrdinal<decltype(CheckNTUser)>(12);
    EXPECT_EQ(check("nobody", "NOWHERE", "wrong"), 1);
    EXPECT_EQ(check(nullptr, nullptr, nullptr), 1);
}

// With the rights call stubbed, the account lookup decides the result: 0 for an unknown, empty or
// null name, 1 for the user running the tests. The first argument may be empty or null.
TEST_F(Exports, GrantLogonAsAServiceNeedsAnAccountThatExists)
{
    const auto grant = library.byOrdinal<decltype(Grant_LogonAsAService)>(14);
    EXPECT_EQ(grant("", "no-such-account-42"), 0);
    EXPECT_EQ(grant(nullptr, nullptr), 0);
    EXPECT_EQ(grant("", ""), 0);

    const std::string account = environment("USERNAME");
    EXPECT_EQ(grant("", account.c_str()), 1);
    EXPECT_EQ(grant(nullptr, account.c_str()), 1); // granted twice: still 1
}

// --- Web server ------------------------------------------------------------------------------

TEST_F(Exports, WebSiteHelpersGiveTheirFailureResultsWithoutAWebServer)
{
    const auto checkSite = library.byOrdinal<decltype(CheckDefaultWebSite)>(5);
    const auto port = library.byOrdinal<decltype(GetWebSiteTCPPort)>(4);
    // Without COM on the thread every binding fails.
    EXPECT_EQ(checkSite(), 0);
    EXPECT_EQ(port(1), 80);

    // Stays in scope to the end of the test. From here a failure comes from the absent web server
    // and no longer from COM, yet callers must see the same fallbacks: 0 for the site check and
    // port 80, even for site -1.
    const win::ComApartment apartment;
    EXPECT_EQ(checkSite(), 0);
    EXPECT_EQ(port(1), 80);
    EXPECT_EQ(port(-1), 80);
}

} // namespace
} // namespace orv::setup
