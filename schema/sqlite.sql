-- The inventory database on the embedded engine (SQLite). The same tables and views as
-- sqlserver.sql; identity columns are INTEGER PRIMARY KEY, which SQLite numbers itself. Texts are
-- compared as SQL Server's default collation compares them: without regard to case or trailing blanks.

-- Scanner settings
CREATE TABLE TsysConfig (
    Config VARCHAR(3) NOT NULL PRIMARY KEY,
    Listenport INT NOT NULL DEFAULT 9524,
    ConcurrentThreads INT NOT NULL DEFAULT 10,
    activescanning BIT NOT NULL DEFAULT 0
);
CREATE TABLE TsysWaittime (
    CFGname VARCHAR(100) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Waitdays INT NOT NULL DEFAULT 1
);
CREATE TABLE TsysDonotscan (Computername VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE);
CREATE TABLE TsysScanSchedule (
    Computername VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Domain VARCHAR(300),
    ScaneveryXdays INT
);
CREATE TABLE tsysactions (
    Description VARCHAR(300),
    Action VARCHAR(2000) NOT NULL,
    Icon VARCHAR(50),
    sortorder NUMERIC(18, 0),
    enabled BIT,
    confirmation BIT
);
CREATE TABLE TsysFiles (
    VersionID INTEGER PRIMARY KEY,
    Searchfile VARCHAR(1000),
    Enabled BIT
);
CREATE TABLE TsysRegistry (
    RegID INTEGER PRIMARY KEY,
    Rootkey VARCHAR(50),
    RegPath VARCHAR(1000),
    Regvalue VARCHAR(200),
    Enabled BIT
);
CREATE TABLE tsysadmins (
    ID INTEGER PRIMARY KEY,
    Domain VARCHAR(300),
    AdminName VARCHAR(300)
);
CREATE TABLE tblApprovedSoftware (Software NVARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE);
CREATE TABLE tblsafeguids (guid VARCHAR(50) NOT NULL PRIMARY KEY COLLATE NOCASE);
CREATE TABLE tsysassetlinks (
    Vendor VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Assetlink VARCHAR(1024)
);
CREATE TABLE TsysSerials (
    Product VARCHAR(255) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Regkey VARCHAR(400),
    Enabled BIT
);
CREATE TABLE tsysActiveScanDomains (
    Domainname VARCHAR(500) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Netbiosname VARCHAR(255) NOT NULL
);
CREATE TABLE tsysActiveScanOU (OU VARCHAR(800) NOT NULL PRIMARY KEY COLLATE NOCASE);
CREATE TABLE tsysDomainPasswords (
    Domain VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Username VARCHAR(510),
    Password NVARCHAR(500)
);

-- Report lists
CREATE TABLE tsysreports (
    Reporttitle VARCHAR(300) NOT NULL,
    Reportquery VARCHAR(200) NOT NULL PRIMARY KEY COLLATE NOCASE
);
CREATE TABLE Tsysreporthomepage (
    HomepageID INTEGER PRIMARY KEY,
    HomepageQuery VARCHAR(200),
    Sortorder NUMERIC(18, 0),
    Priority NUMERIC(18, 0),
    Showcolor BIT,
    Showpercentage BIT
);
CREATE TABLE tsysreportsoftware (
    HomepageID INTEGER PRIMARY KEY,
    HomepageQuery VARCHAR(200),
    Sortorder NUMERIC(18, 0),
    Priority NUMERIC(18, 0),
    Showcolor BIT,
    Showpercentage BIT
);
CREATE TABLE tsysreporthardware (
    HomepageID INTEGER PRIMARY KEY,
    HomepageQuery VARCHAR(200),
    Sortorder NUMERIC(18, 0),
    Priority NUMERIC(18, 0),
    Showcolor BIT,
    Showpercentage BIT
);
CREATE TABLE tsysreportserver (
    HomepageID INTEGER PRIMARY KEY,
    HomepageQuery VARCHAR(200),
    Sortorder NUMERIC(18, 0),
    Priority NUMERIC(18, 0),
    Showcolor BIT,
    Showpercentage BIT
);
CREATE TABLE tsysreportgeneral (
    HomepageID INTEGER PRIMARY KEY,
    HomepageQuery VARCHAR(200),
    Sortorder NUMERIC(18, 0),
    Priority NUMERIC(18, 0),
    Showcolor BIT,
    Showpercentage BIT
);

-- Licence tracking
CREATE TABLE tblLicenses (
    LicenseidID INTEGER PRIMARY KEY,
    softwareName VARCHAR(850),
    softwareVersion VARCHAR(50),
    Nrlicenses NUMERIC(18, 0),
    Priceperlicense MONEY
);
CREATE TABLE tblOsLicenses (
    OSLicenseidID INTEGER PRIMARY KEY,
    OS VARCHAR(850),
    Nrlicenses NUMERIC(18, 0),
    Priceperlicense MONEY
);

-- The console's record of every change it makes; the console only adds rows to it.
CREATE TABLE TsysChangeRecord (
    RecordID INTEGER PRIMARY KEY,
    ChangedUTC DATETIME NOT NULL,
    Login NVARCHAR(300),
    WindowsAccount NVARCHAR(300),
    Tablename VARCHAR(100) NOT NULL,
    Action VARCHAR(30) NOT NULL,
    Rowkey NVARCHAR,
    Changes NVARCHAR
);

-- Inventory, filled by the scanning service
CREATE TABLE tblComputers (
    Computername VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Domain VARCHAR(300),
    Lastseen DATETIME
);
CREATE TABLE tblOperatingsystem (
    Computername VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Description VARCHAR(500),
    Caption VARCHAR(500)
);
CREATE TABLE tblComputersystem (
    Computername VARCHAR(300) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Manufacturer VARCHAR(300),
    Model VARCHAR(300),
    TotalPhysicalMemory BIGINT
);
CREATE TABLE tblProcessor (
    Computername VARCHAR(300) NOT NULL COLLATE NOCASE,
    DeviceID VARCHAR(50) NOT NULL,
    Name VARCHAR(300),
    MaxClockSpeed INT,
    PRIMARY KEY (Computername, DeviceID)
);
CREATE TABLE tblSoftware (
    SoftwareID INTEGER PRIMARY KEY,
    ComputerName VARCHAR(300) NOT NULL COLLATE NOCASE,
    softwareName VARCHAR(850),
    softwareVersion VARCHAR(50)
);
CREATE INDEX tblSoftware_ComputerName ON tblSoftware (ComputerName);
-- The software found is counted by name and version.
CREATE INDEX tblSoftware_softwareName ON tblSoftware (softwareName, softwareVersion);

-- What the scanning service knows about a computer goes with it.
CREATE TRIGGER tblComputers_delete AFTER DELETE ON tblComputers
BEGIN
    DELETE FROM tblOperatingsystem WHERE Computername = OLD.Computername;
    DELETE FROM tblComputersystem WHERE Computername = OLD.Computername;
    DELETE FROM tblProcessor WHERE Computername = OLD.Computername;
    DELETE FROM tblSoftware WHERE ComputerName = OLD.Computername;
END;

CREATE VIEW web30ProcessorCapacity AS
SELECT Computername, COUNT(*) AS NrOfProcessors, MAX(MaxClockSpeed) AS MaxClockSpeed
FROM tblProcessor
GROUP BY Computername;

-- The version of these tables, as in sqlserver.sql.
CREATE VIEW tsysSchemaVersion AS SELECT 1 AS SchemaVersion;

CREATE VIEW GUI30notapproved AS
SELECT softwareName, COUNT(DISTINCT ComputerName) AS Total
FROM tblSoftware
WHERE RTRIM(softwareName) <> ''
  AND RTRIM(softwareName) COLLATE NOCASE NOT IN (SELECT RTRIM(Software) FROM tblApprovedSoftware)
GROUP BY RTRIM(softwareName) COLLATE NOCASE;
