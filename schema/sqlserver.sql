-- The inventory database on SQL Server, as the console uses it. Batches are separated by GO.
-- Names are matched without regard to case, as the database's default collation does.

CREATE TABLE dbo.TsysConfig (
    Config varchar(3) NOT NULL PRIMARY KEY,
    Listenport int NOT NULL DEFAULT 9524,
    ConcurrentThreads int NOT NULL DEFAULT 10,
    activescanning bit NOT NULL DEFAULT 0
);
CREATE TABLE dbo.TsysWaittime (
    CFGname varchar(100) NOT NULL PRIMARY KEY,
    Waitdays int NOT NULL DEFAULT 1
);
CREATE TABLE dbo.TsysDonotscan (Computername varchar(300) NOT NULL PRIMARY KEY);
CREATE TABLE dbo.TsysScanSchedule (
    Computername varchar(300) NOT NULL PRIMARY KEY,
    Domain varchar(300) NULL,
    ScaneveryXdays int NULL
);
-- An action text may be longer than an index key can be: it is the grid's key, not the table's.
CREATE TABLE dbo.tsysactions (
    Description varchar(300) NULL,
    Action varchar(2000) NOT NULL,
    Icon varchar(50) NULL,
    sortorder numeric(18, 0) NULL,
    enabled bit NULL,
    confirmation bit NULL
);
CREATE TABLE dbo.TsysFiles (
    VersionID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    Searchfile varchar(1000) NULL,
    Enabled bit NULL
);
CREATE TABLE dbo.TsysRegistry (
    RegID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    Rootkey varchar(50) NULL,
    RegPath varchar(1000) NULL,
    Regvalue varchar(200) NULL,
    Enabled bit NULL
);
CREATE TABLE dbo.tsysadmins (
    ID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    Domain varchar(300) NULL,
    AdminName varchar(300) NULL
);
CREATE TABLE dbo.tblApprovedSoftware (Software nvarchar(300) NOT NULL PRIMARY KEY);
CREATE TABLE dbo.tblsafeguids (guid varchar(50) NOT NULL PRIMARY KEY);
CREATE TABLE dbo.tsysassetlinks (
    Vendor varchar(300) NOT NULL PRIMARY KEY,
    Assetlink varchar(1024) NULL
);
CREATE TABLE dbo.TsysSerials (
    Product varchar(255) NOT NULL PRIMARY KEY,
    Regkey varchar(400) NULL,
    Enabled bit NULL
);
CREATE TABLE dbo.tsysActiveScanDomains (
    Domainname varchar(500) NOT NULL PRIMARY KEY,
    Netbiosname varchar(255) NOT NULL
);
CREATE TABLE dbo.tsysActiveScanOU (OU varchar(800) NOT NULL PRIMARY KEY);
CREATE TABLE dbo.tsysDomainPasswords (
    Domain varchar(300) NOT NULL PRIMARY KEY,
    Username varchar(510) NULL,
    Password nvarchar(500) NULL
);
GO

CREATE TABLE dbo.tsysreports (
    Reporttitle varchar(300) NOT NULL,
    Reportquery varchar(200) NOT NULL PRIMARY KEY
);
CREATE TABLE dbo.Tsysreporthomepage (
    HomepageID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    HomepageQuery varchar(200) NULL,
    Sortorder numeric(18, 0) NULL,
    Priority numeric(18, 0) NULL,
    Showcolor bit NULL,
    Showpercentage bit NULL
);
CREATE TABLE dbo.tsysreportsoftware (
    HomepageID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    HomepageQuery varchar(200) NULL,
    Sortorder numeric(18, 0) NULL,
    Priority numeric(18, 0) NULL,
    Showcolor bit NULL,
    Showpercentage bit NULL
);
CREATE TABLE dbo.tsysreporthardware (
    HomepageID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    HomepageQuery varchar(200) NULL,
    Sortorder numeric(18, 0) NULL,
    Priority numeric(18, 0) NULL,
    Showcolor bit NULL,
    Showpercentage bit NULL
);
CREATE TABLE dbo.tsysreportserver (
    HomepageID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    HomepageQuery varchar(200) NULL,
    Sortorder numeric(18, 0) NULL,
    Priority numeric(18, 0) NULL,
    Showcolor bit NULL,
    Showpercentage bit NULL
);
CREATE TABLE dbo.tsysreportgeneral (
    HomepageID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    HomepageQuery varchar(200) NULL,
    Sortorder numeric(18, 0) NULL,
    Priority numeric(18, 0) NULL,
    Showcolor bit NULL,
    Showpercentage bit NULL
);
CREATE TABLE dbo.tblLicenses (
    LicenseidID numeric(10, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    softwareName varchar(850) NULL,
    softwareVersion varchar(50) NULL,
    Nrlicenses numeric(18, 0) NULL,
    Priceperlicense money NULL
);
CREATE TABLE dbo.tblOsLicenses (
    OSLicenseidID numeric(10, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    OS varchar(850) NULL,
    Nrlicenses numeric(18, 0) NULL,
    Priceperlicense money NULL
);
GO

-- The console's record of every change it makes; the console only adds rows to it.
CREATE TABLE dbo.TsysChangeRecord (
    RecordID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    ChangedUTC datetime NOT NULL,
    Login nvarchar(300) NULL,
    WindowsAccount nvarchar(300) NULL,
    Tablename varchar(100) NOT NULL,
    Action varchar(30) NOT NULL,
    Rowkey nvarchar(max) NULL,
    Changes nvarchar(max) NULL
);
GO

CREATE TABLE dbo.tblComputers (
    Computername varchar(300) NOT NULL PRIMARY KEY,
    Domain varchar(300) NULL,
    Lastseen datetime NULL
);
-- What the scanning service knows about a computer goes with it.
CREATE TABLE dbo.tblOperatingsystem (
    Computername varchar(300) NOT NULL PRIMARY KEY
        REFERENCES dbo.tblComputers (Computername) ON DELETE CASCADE,
    Description varchar(500) NULL,
    Caption varchar(500) NULL
);
CREATE TABLE dbo.tblComputersystem (
    Computername varchar(300) NOT NULL PRIMARY KEY
        REFERENCES dbo.tblComputers (Computername) ON DELETE CASCADE,
    Manufacturer varchar(300) NULL,
    Model varchar(300) NULL,
    TotalPhysicalMemory bigint NULL
);
CREATE TABLE dbo.tblProcessor (
    Computername varchar(300) NOT NULL
        REFERENCES dbo.tblComputers (Computername) ON DELETE CASCADE,
    DeviceID varchar(50) NOT NULL,
    Name varchar(300) NULL,
    MaxClockSpeed int NULL,
    PRIMARY KEY (Computername, DeviceID)
);
CREATE TABLE dbo.tblSoftware (
    SoftwareID numeric(18, 0) IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    ComputerName varchar(300) NOT NULL
        REFERENCES dbo.tblComputers (Computername) ON DELETE CASCADE,
    softwareName varchar(850) NULL,
    softwareVersion varchar(50) NULL
);
CREATE INDEX tblSoftware_ComputerName ON dbo.tblSoftware (ComputerName);
-- The software found is counted by name and version (850 + 50 bytes: within the 900 of a key).
CREATE INDEX tblSoftware_softwareName ON dbo.tblSoftware (softwareName, softwareVersion);
GO

CREATE VIEW dbo.web30ProcessorCapacity AS
SELECT Computername, COUNT(*) AS NrOfProcessors, MAX(MaxClockSpeed) AS MaxClockSpeed
FROM dbo.tblProcessor
GROUP BY Computername;
GO

-- The version of these tables, which setup and the console read: a program refuses a database
-- newer than the one it knows. Raised whenever the tables change in a way older programs can't use.
CREATE VIEW dbo.tsysSchemaVersion AS SELECT 1 AS SchemaVersion;
GO

CREATE VIEW dbo.GUI30notapproved AS
SELECT softwareName, COUNT(DISTINCT ComputerName) AS Total
FROM dbo.tblSoftware
WHERE softwareName <> '' AND softwareName NOT IN (SELECT Software FROM dbo.tblApprovedSoftware)
GROUP BY softwareName;
GO
