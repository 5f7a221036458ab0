INSERT INTO TsysConfig (Config) VALUES ('ORV');
INSERT INTO TsysWaittime (CFGname, Waitdays) VALUES ('BIOS', 7), ('SOFTWARE', 1);
INSERT INTO tblsafeguids (guid) VALUES ('{A}');
INSERT INTO tsysadmins (Domain, AdminName) VALUES ('ACME', 'ann');
