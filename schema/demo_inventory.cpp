// orvdemo: creates an SQLite inventory database filled with made-up but plausible computers,
// software and the configuration rows the scanning service expects, for demonstrations and
// benchmarks. The same arguments always give the same database.
//
//   orvdemo FILE [--computers N] [--software-rows N]

#include "sqlite_schema.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Owns the SQLite connection. Copying is disabled because two owners would close the same handle
// twice.
class Database {
public:
    explicit Database(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_handle));
    }
    // SQLite refuses to close a connection that still has prepared statements, so each Insert must
    // be gone before its Database. Closing with a transaction still open rolls that transaction
    // back.
    ~Database() { sqlite3_close(m_handle); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void execute(std::string_view script)
    {
        char* message = nullptr;
        // The copy into a string supplies the terminating NUL that sqlite3_exec needs and a
        // string_view does not promise. One call runs all the statements in the script and stops
        // at the first that fails.
        if (sqlite3_exec(m_handle, std::string(script).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message belongs to SQLite's allocator, so its text is copied before it is freed
            // and the copy is what the exception carries.
            const std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

// One prepared INSERT, run once per row.
class Insert {
public:
    // Compiles the statement against the tables that exist now, so the schema must be in place
    // first. The Database is held by reference and has to outlive this object.
    Insert(Database& database, const char* sql) : m_database(database)
    {
        if (sqlite3_prepare_v2(database.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(database.handle()));
    }
    ~Insert() { sqlite3_finalize(m_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Binds the values from left to right, the first to parameter 1, then runs the statement. Pass
    // one value for each question mark: a reset keeps the old bindings, so a parameter left out
    // would repeat the previous row's value.
    template <typename... Values>
    void operator()(const Values&... values)
    {
        int index = 0;
        (bind(++index, values), ...);
        // An INSERT of this kind returns no rows, so anything but SQLITE_DONE is an error, such as
        // a broken constraint.
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_database.handle()));
        // SQLite does not accept new bindings on a statement that has been stepped until it is
        // reset, so the next row depends on this call.
        sqlite3_reset(m_statement);
    }

private:
    void bind(int index, std::string_view text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, since a binding stays in the statement
        // after the caller's temporary strings are gone. The length is passed, so no NUL is
        // needed, and an empty literal is stored as empty text, not as NULL.
        sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const std::string& text) { bind(index, std::string_view(text)); }
    // Without this overload a character array or pointer would convert equally well to string_view
    // and to std::string, and the call would be ambiguous.
    void bind(int index, const char* text) { bind(index, std::string_view(text)); }
    void bind(int index, long long number) { sqlite3_bind_int64(m_statement, index, number); }
    void bind(int index, int number) { sqlite3_bind_int64(m_statement, index, number); }
    void bind(int index, std::nullptr_t) { sqlite3_bind_null(m_statement, index); }

    Database& m_database;
    sqlite3_stmt* m_statement = nullptr;
};

// The weight is a share relative to the sum of the weights in the table, not a count of computers.
struct OperatingSystem {
    const char* caption;
    const char* description;
    int weight;
};

// The weights add up to 100, so each reads as a percentage. A caption containing "Server" makes
// the computer a server, which is 8 + 5 + 4 = 17 percent of them. The last entry gives computers
// with a blank caption, and these are treated as workstations.
constexpr std::array kOperatingSystems{
    OperatingSystem{"Microsoft Windows 10 Pro", "Workstation", 40},
    OperatingSystem{"Microsoft Windows 10 Enterprise", "Workstation", 20},
    OperatingSystem{"Microsoft Windows 11 Pro", "Workstation", 15},
    OperatingSystem{"Microsoft Windows 7 Professional", "Workstation", 5},
    OperatingSystem{"Microsoft Windows Server 2019 Standard", "File and print server", 8},
    OperatingSystem{"Microsoft Windows Server 2016 Standard", "Domain controller", 5},
    OperatingSystem{"Microsoft Windows Server 2022 Datacenter", "Hyper-V host", 4},
    OperatingSystem{"", "", 3},
};

// One of the three versions is drawn with equal chance, so a title that has a single version
// repeats it three times.
struct Title {
    const char* name;
    std::array<const char*, 3> versions;
};

// The position in this table matters: fillInventory computes an index from the computer and row
// numbers, so adding or moving an entry changes which software the computers get. The blank last
// entry yields rows with neither name nor version.
constexpr std::array kSoftware{
    Title{"Microsoft Office Professional Plus 2016", {"16.0.4266.1001", "16.0.5278.1000", "16.0.5356.1000"}},
    Title{"Microsoft 365 Apps for enterprise - en-us", {"16.0.14332.20447", "16.0.15601.20148", "16.0.16130.20218"}},
    Title{"Google Chrome", {"109.0.5414.120", "114.0.5735.199", "120.0.6099.130"}},
    Title{"Mozilla Firefox (x64 en-US)", {"102.12.0", "115.6.0", "121.0"}},
    Title{"Adobe Acrobat Reader DC", {"22.003.20314", "23.003.20244", "23.006.20360"}},
    Title{"7-Zip 19.00 (x64)", {"19.00", "19.00", "19.00"}},
    Title{"7-Zip 22.01 (x64)", {"22.01", "22.01", "22.01"}},
    Title{"Notepad++ (64-bit x64)", {"8.4.8", "8.5.4", "8.6.2"}},
    Title{"VLC media player", {"3.0.16", "3.0.18", "3.0.20"}},
    Title{"Microsoft Visual C++ 2015-2022 Redistributable (x64)", {"14.32.31332.0", "14.36.32532.0", "14.38.33130.0"}},
    Title{"Microsoft Visual C++ 2010  x86 Redistributable", {"10.0.40219", "10.0.40219", "10.0.40219"}},
    Title{"Microsoft .NET Framework 4.8", {"4.8.03761", "4.8.04084", "4.8.04084"}},
    Title{"Microsoft Edge", {"109.0.1518.78", "114.0.1823.82", "120.0.2210.91"}},
    Title{"Microsoft Teams", {"1.5.00.36367", "1.6.00.4472", "1.6.00.33567"}},
    Title{"Zoom", {"5.13.5", "5.15.2", "5.17.1"}},
    Title{"Cisco AnyConnect Secure Mobility Client", {"4.10.05111", "4.10.06079", "4.10.07061"}},
    Title{"Sophos Endpoint Agent", {"2022.4.1.1", "2023.1.2.1", "2023.2.0.4"}},
    Title{"Java 8 Update 351", {"8.0.3510.10", "8.0.3510.10", "8.0.3510.10"}},
    Title{"Python 3.11.4 (64-bit)", {"3.11.4150.0", "3.11.4150.0", "3.11.4150.0"}},
    Title{"Git", {"2.39.1", "2.41.0", "2.43.0"}},
    Title{"Microsoft SQL Server Management Studio - 19.1", {"19.1.56.0", "19.1.56.0", "19.1.56.0"}},
    Title{"TeamViewer", {"15.38.3", "15.43.6", "15.49.2"}},
    Title{"PuTTY release 0.78 (64-bit)", {"0.78.0.0", "0.78.0.0", "0.78.0.0"}},
    Title{"WinSCP 5.21.7", {"5.21.7", "5.21.7", "5.21.7"}},
    Title{"Paint.NET", {"4.3.12", "5.0.7", "5.0.12"}},
    Title{"KeePass Password Safe 2.54", {"2.54", "2.54", "2.54"}},
    Title{"Dell Command | Update", {"4.7.1", "4.9.0", "5.1.0"}},
    Title{"HP Support Assistant", {"9.19.40.0", "9.23.48.0", "9.26.28.0"}},
    Title{"Microsoft Project Professional 2016", {"16.0.4266.1001", "16.0.5278.1000", "16.0.5356.1000"}},
    Title{"Microsoft Visio Professional 2016", {"16.0.4266.1001", "16.0.5278.1000", "16.0.5356.1000"}},
    Title{"AutoCAD LT 2023", {"23.0.47.0", "23.0.47.0", "23.0.47.0"}},
    Title{"Veeam Backup & Replication", {"11.0.1.1261", "12.0.0.1420", "12.1.0.2131"}},
    Title{"", {"", "", ""}},
};

struct Vendor {
    const char* manufacturer;
    const char* model;
    const char* processor;
};

// The last entry is kept for servers and the others are for workstations, so a new workstation
// model has to go before it.
constexpr std::array kVendors{
    Vendor{"Dell Inc.", "OptiPlex 7090", "Intel(R) Core(TM) i7-10700 CPU @ 2.90GHz"},
    Vendor{"Dell Inc.", "Latitude 5420", "11th Gen Intel(R) Core(TM) i5-1145G7 @ 2.60GHz"},
    Vendor{"HP", "EliteBook 840 G8", "11th Gen Intel(R) Core(TM) i5-1135G7 @ 2.40GHz"},
    Vendor{"LENOVO", "ThinkPad T14 Gen 2", "AMD Ryzen 7 PRO 5850U with Radeon Graphics"},
    Vendor{"VMware, Inc.", "VMware Virtual Platform", "Intel(R) Xeon(R) Silver 4214 CPU @ 2.20GHz"},
};

constexpr std::array kClockSpeeds{2200, 2400, 2600, 2900, 3200, 3600};
// Repeated sizes are drawn more often: 8 and 16 each have two chances in six. The long long type
// keeps the later conversion to bytes from overflowing an int.
constexpr std::array<long long, 6> kMemoryGigabytes{4, 8, 8, 16, 16, 32};

// Writes rows that do not depend on the arguments. The tables must already exist. The raw string
// leaves backslashes alone, so the paths and commands reach the database as they are written here.
void fillConfiguration(Database& database)
{
    database.execute(R"sql(
INSERT INTO TsysConfig (Config, Listenport, ConcurrentThreads, activescanning) VALUES ('ORV', 9524, 10, 0);
INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES
    ('AUTORUN', 1), ('BIOS', 7), ('BOOTCONFIG', 7), ('CDROM', 7), ('COMPUTERSYSTEM', 1), ('DESKTOP', 7),
    ('DISKPARTITION', 7), ('DISPLAYCONTROLLER', 7), ('ENVIRONMENT', 7), ('GROUPS', 1), ('HARDDISK', 7),
    ('HOTFIX', 1), ('LOGICALDISK', 1), ('MEMORY', 7), ('MONITOR', 7), ('NETWORKADAPTER', 1),
    ('OPERATINGSYSTEM', 1), ('PAGEFILE', 7), ('PRINTER', 1), ('PROCESSOR', 7), ('SERIAL', 1),
    ('SERVICE', 1), ('SHARE', 1), ('SOFTWARE', 1), ('SOUND', 7), ('STARTUP', 1), ('USB', 7), ('USERS', 1);
INSERT INTO tsysreports (Reporttitle, Reportquery) VALUES
    ('Computers not scanned', 'web30repcompnotscanned'), ('Computers by operating system', 'web30repcompos'),
    ('Software by title', 'web30repsoftware'), ('Unapproved software', 'web30repnotapproved'),
    ('Licence compliance', 'web30replicenses'), ('Low disk space', 'web30replowdisk'),
    ('Memory below 4 GB', 'web30replowmemory'), ('Processors by speed', 'web30repprocessors'),
    ('Servers by role', 'web30repservers'), ('Services not running', 'web30repservices'),
    ('Missing hotfixes', 'web30rephotfixes'), ('Shares', 'web30repshares'),
    ('Local administrators', 'web30repadmins'), ('Computers not seen for 30 days', 'web30repnotseen'),
    ('Printers', 'web30repprinters'), ('Monitors', 'web30repmonitors');
INSERT INTO Tsysreporthomepage (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES
    ('web30repcompnotscanned', 10, 1, 1, 0), ('web30replicenses', 20, 1, 1, 1),
    ('web30replowdisk', 30, 2, 1, 0), ('web30repnotseen', 40, 3, 0, 0);
INSERT INTO tsysreportsoftware (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES
    ('web30repsoftware', 10, 1, 0, 0), ('web30repnotapproved', 20, 2, 1, 0), ('web30replicenses', 30, 2, 0, 1);
INSERT INTO tsysreporthardware (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES
    ('web30replowmemory', 10, 2, 0, 0), ('web30repprocessors', 20, 3, 0, 0), ('web30repmonitors', 30, 3, 0, 0);
INSERT INTO tsysreportserver (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES
    ('web30repservers', 10, 1, 0, 0), ('web30repservices', 20, 1, 1, 0), ('web30rephotfixes', 30, 2, 1, 0);
INSERT INTO tsysreportgeneral (HomepageQuery, Sortorder, Priority, Showcolor, Showpercentage) VALUES
    ('web30repcompos', 10, 3, 0, 1), ('web30repshares', 20, 3, 0, 0), ('web30repadmins', 30, 2, 0, 0);
INSERT INTO tsysactions (Description, Action, Icon, sortorder, enabled, confirmation) VALUES
    ('Remote desktop', 'mstsc.exe /v:{computer}', 'action.gif', 1000, 1, 0),
    ('Computer management', 'compmgmt.msc /computer:\\{computer}', 'action.gif', 1000, 1, 0),
    ('Restart computer', 'shutdown.exe -r -m \\{computer} -t 60', 'action.gif', 2000, 1, 1);
INSERT INTO TsysFiles (Searchfile, Enabled) VALUES
    ('%windir%\system32\drivers\etc\hosts', 1), ('%programfiles%\Microsoft Office\root\Office16\OUTLOOK.EXE', 1);
INSERT INTO TsysRegistry (Rootkey, RegPath, Regvalue, Enabled) VALUES
    ('HKEY_LOCAL_MACHINE', 'SOFTWARE\Microsoft\Windows NT\CurrentVersion', 'ProductName', 1),
    ('HKEY_LOCAL_MACHINE', 'SYSTEM\CurrentControlSet\Control\Terminal Server', 'fDenyTSConnections', 1);
INSERT INTO tsysadmins (Domain, AdminName) VALUES ('ACME', 'Domain Admins'), ('ACME', 'helpdesk');
INSERT INTO tblApprovedSoftware (Software) VALUES
    ('Google Chrome'), ('Microsoft Edge'), ('7-Zip 22.01 (x64)'), ('Adobe Acrobat Reader DC');
INSERT INTO tblsafeguids (guid) VALUES ('{90160000-008C-0000-0000-0000000FF1CE}');
INSERT INTO tsysassetlinks (Vendor, Assetlink) VALUES
    ('Dell Inc.', 'https://www.dell.com/support/home/?servicetag='),
    ('HP', 'https://support.hp.com/checkwarranty?serial='),
    ('LENOVO', 'https://pcsupport.lenovo.com/warranty?serial=');
INSERT INTO TsysSerials (Product, Regkey, Enabled) VALUES
    ('Microsoft Windows', 'SOFTWARE\Microsoft\Windows NT\CurrentVersion\DigitalProductId', 1),
    ('Microsoft Office 2016', 'SOFTWARE\Microsoft\Office\16.0\Registration\DigitalProductID', 1);
INSERT INTO tsysActiveScanDomains (Domainname, Netbiosname) VALUES ('acme.local', 'ACME');
INSERT INTO tsysActiveScanOU (OU) VALUES ('ou=Workstations,dc=acme,dc=local');
INSERT INTO TsysDonotscan (Computername) VALUES ('LAB-KIOSK01');
INSERT INTO TsysScanSchedule (Computername, Domain, ScaneveryXdays) VALUES ('SRV-FILE01', 'ACME', 1);
INSERT INTO tblLicenses (softwareName, softwareVersion, Nrlicenses, Priceperlicense) VALUES
    ('Microsoft Office Professional Plus 2016', '16.0.4266.1001', 250, 399.9900),
    ('AutoCAD LT 2023', '23.0.47.0', 5, 1850.0000);
INSERT INTO tblOsLicenses (OS, Nrlicenses, Priceperlicense) VALUES
    ('Microsoft Windows 10 Pro', 300, 199.0000), ('Microsoft Windows Server 2019 Standard', 20, 972.0000);
)sql");
}

// Adds the computers one by one, with their details and a share of the software rows. All random
// choices come from one generator, so the order of the draws is part of the result.
void fillInventory(Database& database, long long computers, long long softwareRows)
{
    // The fixed seed makes a run repeat the same draws. Adding, removing or moving a draw shifts
    // the ones after it and so changes the rows that follow.
    std::mt19937_64 random(20240501);
    // Gives an index from 0 to count - 1 with equal chance. The count must be at least 1, because
    // 0 - 1 would wrap to the largest size.
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::vector<int> osWeights;
    for (const auto& os : kOperatingSystems)
        osWeights.push_back(os.weight);
    std::discrete_distribution<std::size_t> osChoice(osWeights.begin(), osWeights.end());

    Insert computer(database, "INSERT INTO tblComputers (Computername, Domain, Lastseen) VALUES (?, ?, ?)");
    Insert operatingSystem(database,
                           "INSERT INTO tblOperatingsystem (Computername, Description, Caption) VALUES (?, ?, ?)");
    Insert computerSystem(
        database,
        "INSERT INTO tblComputersystem (Computername, Manufacturer, Model, TotalPhysicalMemory) VALUES (?, ?, ?, ?)");
    Insert processor(database,
                     "INSERT INTO tblProcessor (Computername, DeviceID, Name, MaxClockSpeed) VALUES (?, ?, ?, ?)");
    Insert software(database, "INSERT INTO tblSoftware (ComputerName, softwareName, softwareVersion) VALUES (?, ?, ?)");

    long long softwareLeft = softwareRows;
    // With zero computers the body never runs, so the division by the computers left cannot meet a
    // zero.
    for (long long index = 1; index <= computers; ++index) {
        const std::size_t os = osChoice(random);
        const bool server = std::string_view(kOperatingSystems[os].caption).find("Server") != std::string_view::npos;
        char name[32];
        // Servers and workstations share one counter, so no number is used twice: a server at 7 is
        // SRV-00007 and a workstation at 8 is WS-000008.
        std::snprintf(name, sizeof name, server ? "SRV-%05lld" : "WS-%06lld", index);
        char lastSeen[32];
        // Days stop at 28 so that the date exists in every month, February included. Hours run
        // from 7 to 17.
        std::snprintf(lastSeen, sizeof lastSeen, "2024-%02d-%02d %02d:%02d:00", int(1 + pick(12)), int(1 + pick(28)),
                      int(7 + pick(11)), int(pick(60)));
        computer(name, index % 10 == 0 ? "ACME-LAB" : "ACME", lastSeen);

        // About one computer in twenty is listed but not scanned yet: nothing but its name.
        const long long computersLeft = computers - index + 1;
        // A skipped computer takes nothing from softwareLeft, so its share passes to the computers
        // after it.
        if (pick(20) == 0)
            continue;
        operatingSystem(name, kOperatingSystems[os].description, kOperatingSystems[os].caption);
        // A server takes the last vendor without a draw, while a workstation draws among the
        // entries before it.
        const auto& vendor = kVendors[server ? kVendors.size() - 1 : pick(kVendors.size() - 1)];
        // The product starts from a long long, so it is computed in 64 bits. A workstation with 8
        // GB gets 8589934592 bytes, and a server that draws 16 gets 64 GB.
        computerSystem(name, vendor.manufacturer, vendor.model,
                       kMemoryGigabytes[pick(kMemoryGigabytes.size())] * (server ? 4 : 1) * 1024 * 1024 * 1024);
        // Servers get 2, 4 or 6 processors. The clock speed is drawn once, before the loop, so all
        // processors of a computer agree.
        const int processors = server ? 2 + 2 * int(pick(3)) : 1;
        const int clockSpeed = kClockSpeeds[pick(kClockSpeeds.size())];
        for (int cpu = 0; cpu < processors; ++cpu)
            processor(name, "CPU" + std::to_string(cpu), vendor.processor, clockSpeed);

        // Spread the software rows evenly over the computers that remain.
        const long long titles = (softwareLeft + computersLeft - 1) / computersLeft;
        // The share is rounded up: 10 rows over 4 computers, none skipped, give 3, 3, 2 and 2.
        // Dividing what is left each time keeps the shares within one row of each other.
        for (long long title = 0; title < titles; ++title) {
            // Each row draws from four neighbouring entries, wrapping at the end of the table.
            // Computer 1 starts at index 7, so its first row is one of entries 7 to 10. The next
            // row starts three further on, so the ranges overlap and a title can occur twice on
            // one computer.
            const auto& chosen =
                kSoftware[(std::size_t(index) * 7 + std::size_t(title) * 3 + pick(4)) % kSoftware.size()];
            software(name, chosen.name, chosen.versions[pick(chosen.versions.size())]);
        }
        softwareLeft -= titles;
    }
}

bool parseCount(std::string_view text, long long& count)
{
    const auto* end = text.data() + text.size();
    // Parsing stops at the first character that does not belong to a number, so 12x fails the
    // pointer comparison. A minus sign is read, and the second test then refuses -5.
    return std::from_chars(text.data(), end, count).ptr == end && count >= 0;
}

// Returns the status it is given, so main can print the text and leave in one statement.
int usage(std::FILE* out, int status)
{
    std::fputs("usage: orvdemo FILE [--computers N] [--software-rows N]\n"
               "Creates FILE, an SQLite inventory database with N computers (500 unless given) and\n"
               "N x 24 software rows unless given; an existing FILE is never changed. A FILE whose\n"
               "name begins with '-' is written ./-name.\n",
               out);
    return status;
}

} // namespace

// Exits with 0 on success or help, 2 for a mistake in the arguments and 1 when the file exists
// already or cannot be filled.
int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h"))
        return usage(stdout, 0);
    // An option in the file's place is a mistake, not the name of a database to create.
    if (argc < 2 || argv[1][0] == '-')
        return usage(stderr, 2);
    const std::string path = argv[1];
    long long computers = 500;
    // Minus one means that no number was given. It cannot come from the command line, because
    // parseCount refuses negative numbers.
    long long softwareRows = -1;
    // Options come in pairs of name and value, and a repeated option overrides the earlier one.
    for (int i = 2; i < argc; i += 2) {
        const std::string_view option = argv[i];
        long long* target = option == "--computers"       ? &computers
                            : option == "--software-rows" ? &softwareRows
                                                          : nullptr;
        // The order of the tests matters: the missing value is ruled out before argv[i + 1] is
        // read, and the null target before it is written through.
        if (!target || i + 1 >= argc || !parseCount(argv[i + 1], *target))
            return usage(stderr, 2);
    }
    // Done after all options are read, so the order of the options does not matter: 200 computers
    // give 4800 rows. An explicit 0 stays 0.
    if (softwareRows < 0)
        softwareRows = computers * 24;
    // This must come before the database is opened, since opening would accept an existing file
    // and the failure path below would then delete it.
    if (std::filesystem::exists(path)) {
        std::fprintf(stderr, "orvdemo: %s already exists; nothing was changed\n", path.c_str());
        return 1;
    }
    try {
        // Declared inside the try block so that the connection is closed before the handler
        // removes the file.
        Database database(path);
        // One transaction covers the whole build, which spares SQLite a commit for every row.
        database.execute("BEGIN");
        database.execute(orv::schema::sqliteScript());
        fillConfiguration(database);
        fillInventory(database, computers, softwareRows);
        database.execute("COMMIT");
    } catch (const std::exception& failure) {
        std::filesystem::remove(path);
        std::fprintf(stderr, "orvdemo: %s\n", failure.what());
        return 1;
    }
    std::printf("%s: %lld computers\n", path.c_str(), computers);
    return 0;
}
