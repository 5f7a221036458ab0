-- Brings an inventory that an older version of Orvalis made up to the tables of schema/sqlserver.sql:
-- setup runs it over an existing inventory. Each step adds only what is missing and changes nothing
-- the inventory holds, so that it may run any number of times; none of them changes what older
-- programs read, so the schema version stays.

-- The console's record of every change it makes; the console only adds rows to it.
IF OBJECT_ID('dbo.TsysChangeRecord') IS NULL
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
