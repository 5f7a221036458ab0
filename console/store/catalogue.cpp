/*
 * Holds what the console knows of the tables, views and composed queries it reads: their columns,
 * limits, grid keys and query texts. Small functions build the entries; some take a definition by
 * value, set one property and hand it back, so that they nest, as in
 * required(locked(column(...))). makeCatalogue puts the entries together when sources() is first
 * called, and the list then stays as it is. source() finds an entry by name and
 * SourceDefinition::column a column within it, both without regard to case.
 */
#include "store/catalogue.h"

#include <QtGlobal>

namespace orv::console {
namespace {

using Kind = SourceDefinition::Kind;
using enum ColumnType;

// A name alone leaves the type to the database, and one such column makes table() take in every
// column the database reports.
ColumnDefinition column(const char* name, ColumnType type = DatabaseDefined, int size = 0)
{
    return ColumnDefinition{QString::fromLatin1(name), type, size};
}

// Hiding an identity is a separate step: hidden(identity("RegID", 18)) stays out of the grid,
// while the plain identity("OSLicenseidID", 10) is shown there.
ColumnDefinition identity(const char* name, int digits)
{
    auto definition = column(name, Number, digits);
    definition.readOnly = true;
    return definition;
}

// Every column the inventory's tables hold NOT NULL, written by the console: a row without its
// value is refused with the field named before anything is sent, in the same words on both
// engines rather than in each engine's own.
ColumnDefinition required(ColumnDefinition definition)
{
    definition.required = true;
    return definition;
}

ColumnDefinition hidden(ColumnDefinition definition)
{
    definition.hidden = true;
    return definition;
}

// Stops editing in the grid without making the column read-only, so the console can still write it
// by another way, as the credentials dialog does for tsysDomainPasswords.
ColumnDefinition locked(ColumnDefinition definition)
{
    definition.lockedInGrid = true;
    return definition;
}

// The change record looks at this flag too, and writes only that such a value was set, removed or
// changed, not the value.
ColumnDefinition secret(ColumnDefinition definition)
{
    definition.secret = true;
    return definition;
}

// Limits do not make a value required: ScaneveryXdays has a minimum of 0 but may be left without a
// value, while Listenport, from 1 to 65535, is wrapped in required() as well.
ColumnDefinition between(qint64 minimum, qint64 maximum, ColumnDefinition definition)
{
    definition.minimum = minimum;
    definition.maximum = maximum;
    return definition;
}

// The same value as ColumnDefinition's default maximum, so between(0, kNoMaximum, ...) limits a
// column from below only.
constexpr qint64 kNoMaximum = std::numeric_limits<qint64>::max();

// Read-only like an identity, but of the type and size the caller states. A size of 0, as for
// Rowkey, leaves textLimit() at 0, which means no limit.
ColumnDefinition computed(const char* name, ColumnType type, int size)
{
    auto definition = column(name, type, size);
    definition.readOnly = true;
    return definition;
}

SourceDefinition table(const char* name, QList<ColumnDefinition> columns, const char* gridKey)
{
    SourceDefinition source;
    source.name = QString::fromLatin1(name);
    source.columns = std::move(columns);
    source.gridKey = QString::fromLatin1(gridKey);
    // One column without a declared type is enough to set everyColumn: TsysConfig declares
    // activescanning as Boolean but leaves Config to the database, so its dataset holds all the
    // columns reported. tsysactions gives a type to each of its six columns and so keeps to those.
    for (const auto& definition : std::as_const(source.columns))
        source.everyColumn = source.everyColumn || definition.type == DatabaseDefined;
    return source;
}

// Rules out only adding and deleting rows; the columns keep their own rules, so Waitdays can still
// be edited. TsysChangeRecord is closed to editing because its columns are all computed() as well.
SourceDefinition fixedRows(SourceDefinition source)
{
    source.rowsFixed = true;
    return source;
}

// These tables differ only in name. Every column has a type, so everyColumn stays false and a
// column added to one of them in the database would not be taken in.
SourceDefinition reportList(const char* name)
{
    return table(name,
                 {identity("HomepageID", 18), column("HomepageQuery", Text, 200), column("Sortorder", Number, 18),
                  column("Priority", Number, 18), column("Showcolor", Boolean), column("Showpercentage", Boolean)},
                 "HomepageID");
}

// Unlike table(), leaves everyColumn false even where columns have no type, as in the software
// query: the columns listed are the whole result, and both texts must give them under these names.
// The statements are read as Latin-1, so they must hold no characters beyond it.
SourceDefinition query(const char16_t* name, QList<ColumnDefinition> columns, const char* gridKey,
                       const char* sqlServerText, const char* sqliteText)
{
    SourceDefinition source;
    source.name = QString::fromUtf16(name);
    source.kind = Kind::Query;
    source.columns = std::move(columns);
    source.gridKey = QString::fromLatin1(gridKey);
    source.sqlServerText = QString::fromLatin1(sqlServerText);
    source.sqliteText = QString::fromLatin1(sqliteText);
    return source;
}

// SQL Server compares and sorts names without regard to case; SQLite is told to do the same.
QList<SourceDefinition> makeCatalogue()
{
    // SQL Server also ignores trailing blanks when it compares text, hence the RTRIM beside
    // COLLATE NOCASE in the SQLite texts: "Reader" found 2 times and "reader " 3 times make one
    // row with a Total of 5. In the computer list the outer joins keep a computer that has no row
    // in the other tables; its Processor and Memory are then NULL, since joining text to NULL
    // gives NULL. An empty thedescription can stand for a missing or an empty description, and
    // Notscanned tells them apart: 1 for NULL, 0 for an empty one.
    QList<SourceDefinition> sources{
        fixedRows(table("TsysConfig",
                        {required(column("Config")), required(between(1, 65535, column("Listenport"))),
                         required(between(1, kNoMaximum, column("ConcurrentThreads"))),
                         required(column("activescanning", Boolean))},
                        "Config")),
        fixedRows(table("TsysWaittime",
                        {required(locked(column("CFGname"))), required(between(0, kNoMaximum, column("Waitdays")))},
                        "CFGname")),
        table("TsysDonotscan", {required(column("Computername"))}, "Computername"),
        table("TsysScanSchedule",
              {required(column("Computername")), column("Domain"), between(0, kNoMaximum, column("ScaneveryXdays"))},
              "Computername"),
        table("tsysactions",
              {column("Description", Text, 300), required(column("Action", Text, 2000)), column("Icon", Text, 50),
               column("sortorder", Number, 18), column("enabled", Boolean), column("confirmation", Boolean)},
              "Action"),
        table("TsysFiles",
              {hidden(identity("VersionID", 18)), column("Searchfile", Text, 1000), column("Enabled", Boolean)},
              "VersionID"),
        table("TsysRegistry",
              {hidden(identity("RegID", 18)), column("Rootkey", Text, 50), column("RegPath", Text, 1000),
               column("Regvalue", Text, 200), column("Enabled", Boolean)},
              "RegID"),
        // The database numbers administrators itself.
        table("tsysadmins", {hidden(identity("ID", 18)), column("Domain"), column("AdminName")}, "ID"),
        table("tblApprovedSoftware", {required(locked(column("Software", WideText, 300)))}, "Software"),
        table("tblsafeguids", {required(column("guid", Text, 50))}, "guid"),
        table("tsysassetlinks", {required(column("Vendor", Text, 300)), column("Assetlink", Text, 1024)}, "Vendor"),
        table("TsysSerials",
              {required(column("Product", Text, 255)), column("Regkey", Text, 400), column("Enabled", Boolean)},
              "Product"),
        table("tsysActiveScanDomains",
              {required(column("Domainname", Text, 500)), required(column("Netbiosname", Text, 255))}, "Domainname"),
        table("tsysActiveScanOU", {required(column("OU", Text, 800))}, "OU"),
        // Entries are made only through the credentials dialog, which stores the password encrypted.
        table("tsysDomainPasswords",
              {required(locked(column("Domain", Text, 300))), locked(column("Username", Text, 510)),
               secret(locked(column("Password", WideText, 500)))},
              "Domain"),
        table("tsysreports", {required(column("Reporttitle")), required(column("Reportquery"))}, "Reportquery"),
        reportList("Tsysreporthomepage"),
        reportList("tsysreportsoftware"),
        reportList("tsysreporthardware"),
        reportList("tsysreportserver"),
        reportList("tsysreportgeneral"),
        table("tblLicenses",
              {hidden(identity("LicenseidID", 10)), locked(column("softwareName", Text, 850)),
               locked(column("softwareVersion", Text, 50)), between(0, kNoMaximum, column("Nrlicenses", Number, 18)),
               column("Priceperlicense", Money)},
              "LicenseidID"),
        // The record of the console's changes: only ever added to, by the console's writes themselves.
        fixedRows(table("TsysChangeRecord",
                        {computed("RecordID", Number, 18), required(computed("ChangedUTC", DateTime, 0)),
                         computed("Login", WideText, 300), computed("WindowsAccount", WideText, 300),
                         required(computed("Tablename", Text, 100)), required(computed("Action", Text, 30)),
                         computed("Rowkey", WideText, 0), computed("Changes", WideText, 0)},
                        "RecordID")),
        table("tblOsLicenses",
              {identity("OSLicenseidID", 10), locked(column("OS", Text, 850)),
               between(0, kNoMaximum, column("Nrlicenses", Number, 18)), column("Priceperlicense", Money)},
              "OSLicenseidID"),
        query(
            catalogue::kComputerList,
            {column("Computername", Text, 300), computed("thedescription", Text, 500), column("OS", Text, 500),
             computed("Notscanned", Integer, 0), computed("Processor", Text, 67), computed("Memory", Text, 33),
             column("Lastseen", DateTime), column("Domain", Text, 300)},
            "Computername",
            "SELECT     TOP 100 PERCENT dbo.tblComputers.Computername, ISNULL(dbo.tblOperatingsystem.Description, '') AS thedescription, \r\n"
            "                      dbo.tblOperatingsystem.Caption AS OS, CASE ISNULL(dbo.tblOperatingsystem.Description, 'NOT SCANNED') \r\n"
            "                      WHEN 'NOT SCANNED' THEN 1 ELSE 0 END AS Notscanned, CAST(dbo.web30ProcessorCapacity.NrOfProcessors AS varchar) \r\n"
            "                      + ' * ' + CAST(dbo.web30ProcessorCapacity.MaxClockSpeed AS varchar) + ' Mhz' AS Processor, \r\n"
            "                      CAST(CAST(CAST(dbo.tblComputersystem.TotalPhysicalMemory AS bigint) / 1024 / 1024 AS NUMERIC) AS varchar) + ' KB' AS Memory, \r\n"
            "                      dbo.tblComputers.Lastseen, dbo.tblComputers.Domain\r\n"
            "FROM         dbo.tblComputers LEFT OUTER JOIN\r\n"
            "                      dbo.web30ProcessorCapacity ON dbo.tblComputers.Computername = dbo.web30ProcessorCapacity.Computername LEFT OUTER JOIN\r\n"
            "                      dbo.tblComputersystem ON dbo.tblComputers.Computername = dbo.tblComputersystem.Computername LEFT OUTER JOIN\r\n"
            "                      dbo.tblOperatingsystem ON dbo.tblComputers.Computername = dbo.tblOperatingsystem.Computername\r\n"
            "ORDER BY dbo.tblComputers.Computername",
            "SELECT tblComputers.Computername, IFNULL(tblOperatingsystem.Description, '') AS thedescription,\n"
            "       tblOperatingsystem.Caption AS OS,\n"
            "       CASE WHEN tblOperatingsystem.Description IS NULL\n"
            "                 OR RTRIM(tblOperatingsystem.Description) = 'NOT SCANNED' COLLATE NOCASE THEN 1 ELSE 0 END AS Notscanned,\n"
            "       CAST(web30ProcessorCapacity.NrOfProcessors AS TEXT) || ' * '\n"
            "           || CAST(web30ProcessorCapacity.MaxClockSpeed AS TEXT) || ' Mhz' AS Processor,\n"
            "       CAST(CAST(tblComputersystem.TotalPhysicalMemory AS INTEGER) / 1024 / 1024 AS TEXT) || ' KB' AS Memory,\n"
            "       tblComputers.Lastseen, tblComputers.Domain\n"
            "FROM tblComputers\n"
            "LEFT OUTER JOIN web30ProcessorCapacity ON tblComputers.Computername = web30ProcessorCapacity.Computername\n"
            "LEFT OUTER JOIN tblComputersystem ON tblComputers.Computername = tblComputersystem.Computername\n"
            "LEFT OUTER JOIN tblOperatingsystem ON tblComputers.Computername = tblOperatingsystem.Computername\n"
            "ORDER BY tblComputers.Computername COLLATE NOCASE"),
        query(catalogue::kSoftwareFound, {column("softwareName"), column("softwareVersion"), column("Total")},
              "softwareName",
              "SELECT DISTINCT TOP 100 PERCENT softwareName, softwareVersion, COUNT(ComputerName) AS Total\r\n"
              "FROM         dbo.tblSoftware\r\n"
              "GROUP BY softwareName, softwareVersion\r\n"
              "HAVING      (softwareName <> '')\r\n"
              "ORDER BY COUNT(ComputerName) DESC",
              // Counted by exact name and version first, in the order of the table's index on both
              // (every row names its computer, so counting rows reads nothing else), and only those
              // groups are folded: folding each row took a sort of them all.
              "SELECT softwareName, softwareVersion, SUM(Found) AS Total\n"
              "FROM (SELECT softwareName, softwareVersion, COUNT(*) AS Found\n"
              "      FROM tblSoftware\n"
              "      GROUP BY softwareName, softwareVersion)\n"
              "GROUP BY RTRIM(softwareName) COLLATE NOCASE, RTRIM(softwareVersion) COLLATE NOCASE\n"
              "HAVING (RTRIM(softwareName) <> '')\n"
              "ORDER BY SUM(Found) DESC"),
        query(catalogue::kOperatingSystemsFound, {column("Operating System"), column("Total")}, "Operating System",
              "SELECT DISTINCT TOP 100 PERCENT Caption AS [Operating System], COUNT(Computername) AS Total\r\n"
              "FROM         dbo.tblOperatingsystem\r\n"
              "GROUP BY Caption\r\n"
              "HAVING      (Caption <> '') AND (Caption IS NOT NULL)\r\n"
              "ORDER BY COUNT(Computername) DESC",
              "SELECT Caption AS [Operating System], COUNT(Computername) AS Total\n"
              "FROM tblOperatingsystem\n"
              "GROUP BY RTRIM(Caption) COLLATE NOCASE\n"
              "HAVING (RTRIM(Caption) <> '') AND (Caption IS NOT NULL)\n"
              "ORDER BY COUNT(Computername) DESC"),
    };
    // Turned into a view only after table() has built it, because table() leaves the kind at
    // Table. Neither column states a type, so everyColumn is set here too.
    auto notApproved = table("GUI30notapproved", {column("softwareName"), column("Total")}, "softwareName");
    notApproved.kind = Kind::View;
    sources.append(notApproved);
    return sources;
}

} // namespace

// Gives a pointer into this definition's own list, good only while that list stands unchanged.
// Null is an ordinary answer where everyColumn is set, as the database may report columns that are
// not declared here, so callers must check for it.
const ColumnDefinition* SourceDefinition::column(QStringView columnName) const
{
    for (const auto& definition : columns) {
        if (definition.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

namespace catalogue {

const QList<SourceDefinition>& sources()
{
    // Built once, even when several threads make the first call together, and kept until the
    // program ends; references and pointers into it can therefore be held on to.
    static const QList<SourceDefinition> all = makeCatalogue();
    return all;
}

const SourceDefinition& source(QStringView name)
{
    for (const auto& definition : sources()) {
        if (definition.name.compare(name, Qt::CaseInsensitive) == 0)
            return definition;
    }
    // qFatal ends the program, so no return is needed after it: there is no entry to refer to, and
    // a name the catalogue lacks is a mistake in the code.
    qFatal("No catalogue entry named %s", qPrintable(name.toString()));
}

} // namespace catalogue
} // namespace orv::console
