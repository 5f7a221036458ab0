"""The TDS test server through a real driver (FreeTDS over unixODBC, from pyodbc), and on raw
sockets where a driver hides what is on the wire."""

import datetime
import decimal
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

TESTING = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVER = os.path.join(TESTING, "tds_test_server.py")
SCHEMA = os.path.join(TESTING, "..", "..", "schema", "sqlserver.sql")
sys.path.insert(0, TESTING)

from tds import engine, wire, windows_login  # noqa: E402

try:
    import pyodbc
except ImportError:
    pyodbc = None

DRIVER = next((path for path in ("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                                 "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/odbc/libtdsodbc.so")
               if os.path.exists(path)), None)
needs_driver = unittest.skipUnless(pyodbc and DRIVER, "needs python3-pyodbc and FreeTDS (tdsodbc)")


class Server:
    """The server in a child process, its request log in a temporary directory."""

    def __init__(self, *arguments, rules=None):
        self.directory = tempfile.TemporaryDirectory()
        self.log_path = os.path.join(self.directory.name, "requests.jsonl")
        command = [sys.executable, "-B", SERVER, "--log", self.log_path, *arguments]
        if rules is not None:
            expect = os.path.join(self.directory.name, "expect.json")
            with open(expect, "w", encoding="utf-8") as file:
                json.dump(rules, file)
            command += ["--expect", expect]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            reason = self.process.stderr.read()
            self.close()
            raise AssertionError(f"the server did not start: {reason}")
        self.port = int(line.split()[1])

    def control(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def expect(self, *rules):
        answer = self.control({"expect": list(rules)})
        if answer != "ok":
            raise AssertionError(answer)

    def log(self):
        with open(self.log_path, encoding="utf-8") as file:
            return [json.loads(line) for line in file]

    def statements(self):
        """The texts of the batches and RPCs, without what drivers ask on their own."""
        return [entry["text"] for entry in self.log()
                if entry["kind"] in ("batch", "rpc") and not entry["text"].startswith("sp_datatype_info")
                and entry.get("rpc") != "sp_unprepare"]

    def connect(self, version="7.4", timeout=5, autocommit=True, password="Orvalis-Test-1", **keywords):
        text = (f"Driver={DRIVER};Server=127.0.0.1,{self.port};Database=orvalis;UID=sa;PWD={password};"
                f"TDS_Version={version};ClientCharset=UTF-8")
        text += "".join(f";{key}={value}" for key, value in keywords.items())
        connection = pyodbc.connect(text, timeout=timeout, autocommit=autocommit)
        connection.timeout = 10  # an answer the driver misreads fails the test instead of hanging it
        return connection

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # the server ends with its standard input
            self.process.wait(5)
        for stream in (self.process.stdout, self.process.stderr):
            stream.close()
        self.directory.cleanup()


def rows(cursor):
    return [tuple(row) for row in cursor.fetchall()]


class ServerTestCase(unittest.TestCase):
    def start(self, *arguments, rules=None):
        server = Server(*arguments, rules=rules)
        self.addCleanup(server.close)
        return server

    def connect(self, server, **options):
        connection = server.connect(**options)
        self.addCleanup(connection.close)
        return connection


@needs_driver
class LogonTest(ServerTestCase):
    def test_logs_on_and_says_what_it_is(self):
        server = self.start("--product-version", "15.0.4153.1")
        connection = self.connect(server)
        self.assertEqual(connection.getinfo(pyodbc.SQL_DBMS_NAME), "Microsoft SQL Server")
        cursor = connection.cursor()
        self.assertEqual(cursor.execute("SELECT SERVERPROPERTY('ProductVersion')").fetchval(), "15.0.4153.1")
        self.assertEqual(cursor.execute("SELECT DB_NAME()").fetchval(), "orvalis")
        login = server.log()[0]
        self.assertEqual((login["kind"], login["text"], login["database"], login["error"]),
                         ("login", "sa", "orvalis", None))

    def test_wrong_login_or_password_fails_as_sql_server_says(self):
        server = self.start("--login", "inventory", "--password", "S3cret!")
        for user, password in (("inventory", "s3cret!"), ("sa", "S3cret!")):
            with self.subTest(user=user), self.assertRaises(pyodbc.Error) as failure:
                pyodbc.connect(f"Driver={DRIVER};Server=127.0.0.1,{server.port};UID={user};PWD={password};"
                               "TDS_Version=7.4", timeout=5)
            self.assertIn(f"Login failed for user '{user}'. (18456)", str(failure.exception))
        text = f"Driver={DRIVER};Server=127.0.0.1,{server.port};UID=inventory;PWD=S3cret!;TDS_Version=7.4"
        pyodbc.connect(text, timeout=5).close()

    def test_encryption_is_refused_either_way(self):
        requiring = self.start("--require-encryption")
        for keywords in ({}, {"Encryption": "off"}):
            with self.subTest(client=keywords), self.assertRaises(pyodbc.Error):
                requiring.connect(**keywords)
        self.assertTrue(requiring.log())
        self.assertTrue(all(entry["kind"] == "login" and entry["error"] for entry in requiring.log()))
        plain = self.start()
        with self.assertRaises(pyodbc.Error):
            plain.connect(Encryption="require")  # the client refuses a server that cannot encrypt
        self.assertEqual(plain.log(), [])

    def test_a_silent_server_runs_into_the_login_timeout(self):
        server = self.start("--silent")
        started = time.monotonic()
        with self.assertRaises(pyodbc.Error):
            server.connect(timeout=1)
        self.assertLess(time.monotonic() - started, 5)

    def test_the_client_follows_the_version_the_server_acknowledges(self):
        # Before 7.2 FreeTDS makes transactions with statements, from 7.2 on with requests of their own.
        for version, begins in (("7.1", "BEGIN TRANSACTION"), ("7.2", "begin"), ("7.3", "begin")):
            with self.subTest(version=version):
                server = self.start("--tds-version", version, "--schema", SCHEMA)
                connection = self.connect(server, autocommit=False)
                cursor = connection.cursor()
                cursor.execute("INSERT INTO [tsysadmins] ([Domain]) VALUES (?); SELECT SCOPE_IDENTITY()", "D")
                self.assertEqual(cursor.fetchval(), 1)
                connection.rollback()
                self.assertEqual(cursor.execute("SELECT COUNT(*) FROM [tsysadmins]").fetchval(), 0)
                self.assertIn(begins, [entry.get("text") for entry in server.log()])

    def test_code_page_probe(self):
        probe = ("SELECT CAST(COLLATIONPROPERTY(CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS nvarchar(128)), "
                 "'CodePage') AS int)")
        for arguments, code_page in (((), 1252), (("--collation", "utf8"), 65001)):
            with self.subTest(code_page=code_page):
                connection = self.connect(self.start(*arguments))
                self.assertEqual(connection.cursor().execute(probe).fetchval(), code_page)


TYPES = [  # type, the rule's JSON value, what the driver hands back
    ("int", -2147483648, -2147483648),
    ("bigint", 2**62, 2**62),
    ("smallint", -32768, -32768),
    ("tinyint", 255, 255),
    ("bit", True, True),
    ("varchar(20)", "Größe", "Größe"),
    ("nvarchar(20)", "Привет, мир", "Привет, мир"),
    ("datetime", "2024-02-29 23:59:59.997", datetime.datetime(2024, 2, 29, 23, 59, 59, 997000)),
    ("money", "12.3456", decimal.Decimal("12.3456")),
    ("money", "922337203685477.5807", decimal.Decimal("922337203685477.5807")),
    ("money", "-922337203685477.5808", decimal.Decimal("-922337203685477.5808")),
    ("decimal(10,3)", "-1234567.891", decimal.Decimal("-1234567.891")),
    ("numeric(38,0)", "9" * 38, decimal.Decimal("9" * 38)),
    ("float", 0.1, 0.1),
]


@needs_driver
class TypesTest(ServerTestCase):
    def test_rule_values_reach_the_client_with_their_types_and_nulls(self):
        columns = [{"name": f"c{index}", "type": sql_type} for index, (sql_type, _, _) in enumerate(TYPES)]
        rule = {"text": "SELECT every type", "columns": columns,
                "rows": [[value for _, value, _ in TYPES], [None] * len(TYPES)]}
        for version in ("7.2", "7.4"):  # rows with NULLs go as NBCROW from 7.3 on
            with self.subTest(version=version):
                server = self.start("--tds-version", version, rules=[rule])
                rows = self.connect(server).cursor().execute("SELECT every type").fetchall()
                for index, (sql_type, _, expected) in enumerate(TYPES):
                    self.assertEqual(rows[0][index], expected, sql_type)
                self.assertEqual(list(rows[1]), [None] * len(TYPES))

    def test_parameters_keep_their_values_through_the_tables(self):
        server = self.start("--schema", SCHEMA)
        cursor = self.connect(server).cursor()
        seen = datetime.datetime(2024, 5, 6, 7, 8, 9, 123000)
        cursor.execute("INSERT INTO [tblComputers] ([Computername], [Domain], [Lastseen]) VALUES (?, ?, ?)",
                       "PC-1", None, seen)
        cursor.execute("INSERT INTO [tblComputersystem] ([Computername], [TotalPhysicalMemory]) VALUES (?, ?)",
                       "PC-1", 2**40)
        for price in (decimal.Decimal("12.3456"), decimal.Decimal("922337203685477.5807"), None):
            cursor.execute("INSERT INTO [tblLicenses] ([softwareName], [Nrlicenses], [Priceperlicense]) "
                           "VALUES (?, ?, ?)", "Office", 999999999999999999, price)
        cursor.execute("INSERT INTO [tblApprovedSoftware] ([Software]) VALUES (?)", "Архиватор 7-Zip")
        cursor.execute("INSERT INTO [TsysConfig] ([Config], [activescanning]) VALUES (?, ?)", "ALL", True)

        self.assertEqual(rows(cursor.execute("SELECT * FROM [tblComputers]")), [("PC-1", None, seen)])
        self.assertEqual(cursor.execute("SELECT [TotalPhysicalMemory] FROM [tblComputersystem]").fetchval(), 2**40)
        self.assertEqual(rows(cursor.execute("SELECT [Nrlicenses], [Priceperlicense] FROM [tblLicenses]")),
                         [(999999999999999999, decimal.Decimal("12.3456")),
                          (999999999999999999, decimal.Decimal("922337203685477.5807")),
                          (999999999999999999, None)])
        self.assertEqual(cursor.execute("SELECT [Software] FROM [tblApprovedSoftware]").fetchval(),
                         "Архиватор 7-Zip")
        self.assertEqual(tuple(cursor.execute("SELECT * FROM [TsysConfig]").fetchone()), ("ALL", 9524, 10, True))
        logged = {p["type"].split("(")[0] for e in server.log() if e["kind"] == "rpc" for p in e.get("params", [])}
        self.assertLessEqual({"nvarchar", "datetime2", "bigint", "numeric", "bit"}, logged)

    def test_varchar_loses_what_its_code_page_lacks(self):
        for arguments, expected in (((), "??????"), (("--collation", "utf8"), "Привет")):
            with self.subTest(arguments=arguments):
                server = self.start("--schema", SCHEMA, *arguments)
                cursor = self.connect(server).cursor()
                cursor.execute("INSERT INTO [tblsafeguids] ([guid]) VALUES (?)", "Привет")
                cursor.execute("INSERT INTO [tsysassetlinks] ([Vendor]) VALUES ('Привет')")
                cursor.execute("INSERT INTO [tblApprovedSoftware] ([Software]) VALUES (N'Привет')")
                self.assertEqual(cursor.execute("SELECT [guid] FROM [tblsafeguids]").fetchval(), expected)
                self.assertEqual(cursor.execute("SELECT [Vendor] FROM [tsysassetlinks]").fetchval(), expected)
                software = cursor.execute("SELECT [Software] FROM [tblApprovedSoftware]").fetchval()
                self.assertEqual(software, "Привет")


@needs_driver
class StatementsTest(ServerTestCase):
    def setUp(self):
        self.server = self.start("--schema", SCHEMA)
        self.connection = self.connect(self.server)
        self.cursor = self.connection.cursor()

    def test_identity_read_back_in_the_same_batch_only(self):
        insert = "INSERT INTO [TsysFiles] ([Searchfile], [Enabled]) VALUES (?, ?); SELECT SCOPE_IDENTITY()"
        self.assertEqual(self.cursor.execute(insert, "a.exe", True).fetchval(), 1)
        self.assertEqual(self.cursor.execute(insert, "b.exe", False).fetchval(), 2)
        self.assertIsNone(self.cursor.execute("SELECT SCOPE_IDENTITY()").fetchval())
        self.cursor.execute("INSERT INTO [TsysFiles] DEFAULT VALUES")
        self.assertEqual(rows(self.cursor.execute("SELECT * FROM [TsysFiles]")),
                         [(1, "a.exe", True), (2, "b.exe", False), (3, None, None)])

    def test_update_and_delete_count_what_they_match(self):
        for name in ("PC-1", "pc-2", "PC-3"):
            self.cursor.execute("INSERT INTO [tblComputers] ([Computername]) VALUES (?)", name)
        self.cursor.execute("UPDATE [tblComputers] SET [Domain] = ? WHERE [Computername] = ? AND [Domain] IS NULL",
                            "CORP", "pc-1 ")  # compared as SQL Server does: case and trailing blanks aside
        self.assertEqual(self.cursor.rowcount, 1)
        self.cursor.execute("UPDATE [tblComputers] SET [Domain] = ? WHERE [Computername] = ? AND [Domain] IS NULL",
                            "CORP", "PC-1")
        self.assertEqual(self.cursor.rowcount, 0)
        self.cursor.execute("DELETE FROM [tblComputers] WHERE [Domain] IS NULL")
        self.assertEqual(self.cursor.rowcount, 2)
        self.assertEqual(rows(self.cursor.execute("SELECT [Computername], [Domain] FROM dbo.TBLCOMPUTERS")),
                         [("PC-1", "CORP")])

    def test_sql_server_errors_with_their_numbers_and_the_tables_unchanged(self):
        self.cursor.execute("INSERT INTO [tblComputers] ([Computername]) VALUES ('PC-1')")
        cases = [
            ("INSERT INTO [tblComputers] ([Computername]) VALUES (?)", ["pc-1"], 2627,
             "Violation of PRIMARY KEY constraint 'PK_tblComputers'. Cannot insert duplicate key in object "
             "'dbo.tblComputers'. The duplicate key value is (pc-1)."),
            ("INSERT INTO [tsysActiveScanDomains] ([Domainname]) VALUES (?)", ["corp.local"], 515,
             "Cannot insert the value NULL into column 'Netbiosname', table 'orvalis.dbo.tsysActiveScanDomains'; "
             "column does not allow nulls. INSERT fails."),
            ("INSERT INTO [tblsafeguids] ([guid]) VALUES (?)", ["x" * 51], 8152, "String or binary data would be "
             "truncated."),
            ("INSERT INTO [TsysConfig] ([Config], [Listenport]) VALUES (?, ?)", ["A", 2**31], 8115,
             "Arithmetic overflow error converting expression to data type int."),
            ("INSERT INTO [tblLicenses] ([Priceperlicense]) VALUES (?)", [decimal.Decimal("922337203685477.5808")],
             8115, "Arithmetic overflow error converting expression to data type money."),
            ("INSERT INTO [tblLicenses] ([Nrlicenses]) VALUES (?)", [10**18], 8115,
             "Arithmetic overflow error converting"),
            ("INSERT INTO [TsysFiles] ([VersionID]) VALUES (?)", [7], 544, "Cannot insert explicit value for identity "
             "column in table 'TsysFiles' when IDENTITY_INSERT is set to OFF."),
            ("INSERT INTO [tblProcessor] ([Computername], [DeviceID]) VALUES (?, ?)", ["PC-9", "CPU0"], 547,
             "conflicted with the FOREIGN KEY constraint"),
            ("UPDATE [tblComputers] SET [Nonesuch] = ? WHERE [Computername] = ?", [1, "PC-1"], 207,
             "Invalid column name 'Nonesuch'."),
        ]
        for statement, params, number, message in cases:
            with self.subTest(number=number), self.assertRaises(pyodbc.Error) as failure:
                self.cursor.execute(statement, *params)
            self.assertIn(message, str(failure.exception))
            self.assertIn(f"({number})", str(failure.exception))
            self.assertEqual(self.server.log()[-1]["error"], number)
        self.assertEqual(self.cursor.execute("SELECT COUNT(*) FROM [tblLicenses]").fetchval(), 0)
        self.assertEqual(self.cursor.execute("SELECT COUNT(*) FROM [tblComputers]").fetchval(), 1)

    def test_trailing_blanks_beyond_the_length_are_dropped_silently(self):
        self.cursor.execute("INSERT INTO [TsysConfig] ([Config]) VALUES (?)", "ab    ")
        self.assertEqual(self.cursor.execute("SELECT [Config] FROM [TsysConfig]").fetchval(), "ab ")

    def test_deleting_a_computer_takes_what_was_scanned_with_it(self):
        self.cursor.execute("INSERT INTO [tblComputers] ([Computername]) VALUES ('PC-1')")
        self.cursor.execute("INSERT INTO [tblProcessor] ([Computername], [DeviceID]) VALUES ('pc-1', 'CPU0')")
        self.cursor.execute("DELETE FROM [tblComputers] WHERE [Computername] = ?", "PC-1")
        self.assertEqual(self.cursor.rowcount, 1)
        self.assertEqual(self.cursor.execute("SELECT COUNT(*) FROM [tblProcessor]").fetchval(), 0)

    def test_transactions_are_undone_and_hold_other_connections_back(self):
        writer = self.connect(self.server, autocommit=False)
        cursor = writer.cursor()
        cursor.execute("INSERT INTO [tsysadmins] ([Domain], [AdminName]) VALUES (?, ?)", "CORP", "undone")
        writer.rollback()
        cursor.execute("INSERT INTO [tsysadmins] ([Domain], [AdminName]) VALUES (?, ?)", "CORP", "kept")
        self.assertEqual(cursor.execute("SELECT @@TRANCOUNT").fetchval(), 1)
        self.connection.timeout = 1
        reader = self.connection.cursor()
        with self.assertRaises(pyodbc.OperationalError):  # it waits for the writer's transaction
            reader.execute("SELECT [AdminName] FROM [tsysadmins]")
        writer.commit()
        self.assertEqual(rows(reader.execute("SELECT [ID], [AdminName] FROM [tsysadmins]")), [(2, "kept")])

    def test_unexpected_statements_are_refused_and_logged(self):
        for statement in ("SELECT * FROM [GUI30notapproved]", "EXEC sp_who", "SELECT [x] FROM [nowhere]"):
            with self.subTest(statement=statement), self.assertRaises(pyodbc.Error) as failure:
                self.cursor.execute(statement)
            self.assertIn(f"Unexpected statement: {statement} (50000)", str(failure.exception))
        self.assertEqual([e["text"] for e in self.server.log() if e.get("unexpected")],
                         ["SELECT * FROM [GUI30notapproved]", "EXEC sp_who", "SELECT [x] FROM [nowhere]"])


@needs_driver
class DatabasesTest(ServerTestCase):
    """--databases: databases kept apart, as an installer finds and makes them."""

    def open(self, server, database):
        connection = pyodbc.connect(f"Driver={DRIVER};Server=127.0.0.1,{server.port};Database={database};UID=sa;"
                                    "PWD=Orvalis-Test-1;TDS_Version=7.4", timeout=5, autocommit=True)
        self.addCleanup(connection.close)
        return connection

    def test_a_database_exists_once_created_and_holds_the_tables_made_in_it(self):
        server = self.start("--database", "master", "--databases", "archive", "--schema", SCHEMA)
        with self.assertRaises(pyodbc.Error) as failure:
            self.open(server, "inventory")
        self.assertIn("Login failed for user 'sa'. (18456)", str(failure.exception))
        self.assertEqual((server.log()[-1]["database"], server.log()[-1]["error"]), ("inventory", 4060))

        master = self.open(server, "master").cursor()
        listed = "SELECT name FROM master.dbo.sysdatabases WHERE name = ?"
        self.assertEqual(rows(master.execute(listed, "INVENTORY")), [])
        master.execute("CREATE DATABASE [inventory]")
        self.assertEqual(rows(master.execute(listed, "INVENTORY")), [("inventory",)])
        with self.assertRaises(pyodbc.Error) as failure:
            master.execute("CREATE DATABASE inventory")
        self.assertIn("Database 'inventory' already exists. Choose a different database name. (1801)",
                      str(failure.exception))

        # A new database is empty; the schema's tables and views are made in it over the wire,
        # and the named ones (archive) got them from --schema.
        inventory = self.open(server, "inventory").cursor()
        check = "SELECT Total FROM GUI30notapproved WHERE 1 = 0"
        with self.assertRaises(pyodbc.Error) as failure:
            inventory.execute(check)
        self.assertIn("Invalid object name 'GUI30notapproved'. (208)", str(failure.exception))
        with open(SCHEMA, encoding="utf-8") as schema:
            for batch in (b for b in schema.read().split("\nGO\n") if b.strip()):
                inventory.execute(batch)
        self.assertEqual(rows(inventory.execute(check)), [])
        self.assertEqual([column[0] for column in inventory.description], ["Total"])
        inventory.execute("INSERT INTO [tsysadmins] ([Domain], [AdminName]) VALUES ('CORP', 'admin')")
        self.assertEqual(rows(inventory.execute("SELECT [AdminName] FROM [tsysadmins]")), [("admin",)])
        with self.assertRaises(pyodbc.Error) as failure:
            inventory.execute("CREATE TABLE dbo.TsysConfig (Config varchar(3) NOT NULL)")
        self.assertIn("There is already an object named 'TsysConfig' in the database. (2714)", str(failure.exception))
        archive = self.open(server, "archive").cursor()
        self.assertEqual(rows(archive.execute("SELECT [AdminName] FROM [tsysadmins]")), [])
        self.assertEqual(rows(archive.execute(check)), [])
        with self.assertRaises(pyodbc.Error) as failure:
            master.execute("SELECT [AdminName] FROM [tsysadmins]")
        self.assertIn("Invalid object name 'tsysadmins'. (208)", str(failure.exception))


@needs_driver
class RulesTest(ServerTestCase):
    def test_rules_match_text_parameters_and_times_newest_first(self):
        server = self.start(rules=[{"match": r"^UPDATE \[Jobs\]", "count": 3}])
        cursor = self.connect(server).cursor()
        # The rule names the text the server receives: FreeTDS numbers the markers.
        server.expect({"text": "UPDATE [Jobs] SET [State] = @P1 WHERE [Id] = @P2", "params": ["done", 7],
                       "times": 1, "count": 1})
        statement = "UPDATE [Jobs] SET [State] = ? WHERE [Id] = ?"
        self.assertEqual(cursor.execute(statement, "done", 8).rowcount, 3)
        self.assertEqual(cursor.execute(statement, "done", 7).rowcount, 1)
        self.assertEqual(cursor.execute(statement, "done", 7).rowcount, 3)
        self.assertEqual(server.control({"clear": True}), "ok")
        with self.assertRaises(pyodbc.Error):
            cursor.execute(statement, "done", 7)
        self.assertTrue(server.control({"expect": [{"text": "x", "colums": []}]}).startswith("error: "))
        self.assertTrue(server.control({"expect": [{"text": "x", "columns": [{"name": "a", "type": "text"}]}]})
                        .startswith("error: "))

    def test_several_results_and_messages(self):
        server = self.start(rules=[{"text": "EXEC report", "return_status": 0, "results": [
            {"count": 2},
            {"columns": [{"name": "Total", "type": "int"}], "rows": [[5]], "infos": [{"message": "counted"}]},
            {"errors": [{"number": 2627, "class": 14, "message": "Violation of PRIMARY KEY constraint 'PK_x'."},
                        {"number": 3621, "class": 0, "message": "The statement has been terminated."}]}]}])
        cursor = self.connect(server).cursor()
        self.assertEqual(cursor.execute("EXEC report").rowcount, 2)
        self.assertTrue(cursor.nextset())
        self.assertEqual(rows(cursor), [(5,)])
        with self.assertRaises(pyodbc.Error) as failure:
            cursor.nextset()
        self.assertIn("(2627)", str(failure.exception))

    def test_slow_and_silent_statements_end_with_the_query_timeout(self):
        server = self.start(rules=[{"text": "UPDATE slow", "delay": 30}, {"text": "UPDATE never", "silent": True}])
        connection = self.connect(server)
        connection.timeout = 1
        cursor = connection.cursor()
        for statement in ("UPDATE slow", "UPDATE never"):
            with self.subTest(statement=statement):
                started = time.monotonic()
                with self.assertRaises(pyodbc.OperationalError) as failure:
                    cursor.execute(statement)
                self.assertIn("HYT00", str(failure.exception))
                self.assertLess(time.monotonic() - started, 5)
                self.assertEqual(cursor.execute("SELECT @@TRANCOUNT").fetchval(), 0)  # the connection still works
        log = server.log()
        ended = [(entry["answer"], log[index + 1]["kind"]) for index, entry in enumerate(log) if "answer" in entry]
        self.assertEqual(ended, [("cancelled", "attention"), ("silent", "attention")])

    def test_a_dropped_connection_fails_the_statement(self):
        server = self.start(rules=[{"text": "UPDATE lost", "drop": True}])
        with self.assertRaises(pyodbc.Error) as failure:
            self.connect(server).cursor().execute("UPDATE lost")
        self.assertIn("Unexpected EOF from the server", str(failure.exception))

    def test_a_restart_closes_every_connection_and_refuses_the_port_for_a_while(self):
        server = self.start(rules=[{"text": "SHUTDOWN", "restart": 1.5}])
        bystander = self.connect(server).cursor()
        with self.assertRaises(pyodbc.Error):
            self.connect(server).cursor().execute("SHUTDOWN")
        with self.assertRaises(pyodbc.Error):
            bystander.execute("SELECT 1")
        with self.assertRaises(pyodbc.Error) as refused:
            server.connect(timeout=1)
        self.assertIn("Unable to connect", str(refused.exception))
        # Back after its pause; a loaded machine may take longer to get there than the pause says.
        deadline = time.monotonic() + 10
        while True:
            time.sleep(0.5)
            try:
                connection = self.connect(server)
                break
            except pyodbc.Error:
                if time.monotonic() > deadline:
                    raise
        self.assertEqual(connection.cursor().execute("SELECT 1").fetchval(), 1)
        self.assertEqual([(entry["text"], entry.get("answer")) for entry in server.log()
                          if entry["kind"] == "batch" and entry["text"] in ("SHUTDOWN", "SELECT 1")],
                         [("SHUTDOWN", "restarted"), ("SELECT 1", None)])


# Runs statements through a Windows login, in a process that loads the GSS-API stand-in first;
# prints each one's first value, or "error" and the driver's message.
WINDOWS_CLIENT = """
import sys, pyodbc
connection = pyodbc.connect(sys.argv[1], timeout=5, autocommit=True)
for statement in sys.argv[2:]:
    try:
        print(connection.cursor().execute(statement).fetchval())
    except pyodbc.Error as error:
        print("error", error)
"""


@needs_driver
class WindowsLoginTest(ServerTestCase):
    def windows_client(self, server, *statements):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        text = f"Driver={DRIVER};Server=127.0.0.1,{server.port};Trusted_Connection=Yes;TDS_Version=7.4"
        done = subprocess.run([sys.executable, "-c", WINDOWS_CLIENT, text, *statements], capture_output=True,
                              text=True, timeout=30,
                              env={**os.environ, **windows_login.stand_in_environment(folder.name)})
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.splitlines()

    def test_a_windows_only_server_takes_sql_server_logins_after_a_restart_into_mixed_mode(self):
        server = self.start("--windows-only", rules=[{"text": "EXEC write LoginMode", "login_mode": 2, "count": 1},
                                                     {"text": "EXEC restart", "restart": 0.5}])
        with self.assertRaises(pyodbc.Error) as failure:
            server.connect()
        self.assertIn("Login failed for user 'sa'. Reason: An attempt to login using SQL authentication failed. "
                      "Server is configured for Windows authentication only. (18456)", str(failure.exception))
        mode = "SELECT SERVERPROPERTY('IsIntegratedSecurityOnly')"
        answers = self.windows_client(server, mode, "SELECT SERVERPROPERTY('MachineName')", "EXEC write LoginMode",
                                      mode, "EXEC restart")
        # The mode written takes effect when the server starts again, as LoginMode in the registry.
        self.assertEqual(answers[:2], ["1", engine.MACHINE_NAME])
        self.assertEqual(answers[3], "1")
        self.assertTrue(answers[4].startswith("error"))
        self.assertEqual({(entry["text"], entry["error"], entry.get("windows")) for entry in server.log()
                          if entry["kind"] == "login"}, {("sa", 18456, None), ("", None, True)})

        deadline = time.monotonic() + 10
        while True:
            time.sleep(0.5)
            try:
                connection = self.connect(server)
                break
            except pyodbc.Error:
                if time.monotonic() > deadline:
                    raise
        self.assertEqual(connection.cursor().execute(mode).fetchval(), 0)
        self.assertEqual(self.windows_client(server, mode), ["0"])


class RawClient:
    """TDS 7.4 by hand, for what a driver does not show: packets, attentions, cursors."""

    def __init__(self, port, packet_size=4096):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
        self.packet_size = packet_size
        self.send(wire.PRELOGIN, bytes.fromhex("00000b0006 01001100 01ff") + bytes(6) + b"\x02")
        self.receive()
        self.send(wire.LOGIN7, self.login7("sa", "Orvalis-Test-1", packet_size))
        self.login_answer = self.receive()

    @staticmethod
    def login7(user, password, packet_size):
        def obfuscated(text):
            return bytes((((b << 4) & 0xF0) | (b >> 4)) ^ 0xA5 for b in text.encode("utf-16-le"))

        fields = [b"", user.encode("utf-16-le"), obfuscated(password)] + [b""] * 6
        offset, header, data = 94, b"", b""
        for field in fields:
            header += struct.pack("<HH", offset + len(data), len(field) // 2)
            data += field
        header += bytes(6 + 16)  # client id; SSPI, attached file and new password, all empty
        fixed = struct.pack("<IIIIIIBBBBiI", 94 + len(data), 0x74000004, packet_size, 0, 0, 0, 0, 0, 0, 0, 0, 0)
        return fixed + header + data

    def send(self, kind, payload):
        for packet in wire.packets(kind, payload, self.packet_size):
            self.sock.sendall(packet)

    def receive_packets(self):
        packets = []
        while not packets or not packets[-1][0] & wire.STATUS_EOM:
            header = self._exactly(wire.HEADER_SIZE)
            _, status, length, _, number, _ = struct.unpack(">BBHHBB", header)
            packets.append((status, number, length, self._exactly(length - wire.HEADER_SIZE)))
        return packets

    def receive(self):
        return b"".join(body for *_, body in self.receive_packets())

    def _exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise ConnectionError("the server closed the connection")
            data += chunk
        return data

    def batch(self, text):
        self.send(wire.SQL_BATCH, struct.pack("<IIHQI", 22, 18, 2, 0, 1) + text.encode("utf-16-le"))

    def close(self):
        self.sock.close()


def done_status(payload):
    """The status of the DONE that ends an answer."""
    return struct.unpack_from("<H", payload, len(payload) - 12)[0]


class WireTest(ServerTestCase):
    def client(self, server, **options):
        client = RawClient(server.port, **options)
        self.addCleanup(client.close)
        return client

    def test_answers_are_split_into_packets_of_the_size_the_client_asked_for(self):
        rows = [[f"row {index} " + "x" * 90] for index in range(100)]
        server = self.start(rules=[{"text": "SELECT many", "columns": [{"name": "t", "type": "varchar(100)"}],
                                    "rows": rows}])
        client = self.client(server, packet_size=512)
        self.assertIn(b"5\x001\x002\x00", client.login_answer)  # ENVCHANGE: the packet size is now 512
        client.batch("SELECT many")
        packets = client.receive_packets()
        self.assertGreater(len(packets), 10)
        self.assertTrue(all(length <= 512 for _, _, length, _ in packets))
        self.assertTrue(all(length == 512 for _, _, length, _ in packets[:-1]))
        self.assertEqual([status for status, *_ in packets], [0] * (len(packets) - 1) + [wire.STATUS_EOM])
        self.assertEqual([number for _, number, *_ in packets], [n % 256 for n in range(1, len(packets) + 1)])
        payload = b"".join(body for *_, body in packets)
        self.assertIn("row 99 ".encode("cp1252") + b"x" * 90, payload)
        self.assertEqual(done_status(payload), wire.DONE_COUNT)

    def test_an_attention_ends_a_silent_statement_and_the_connection_goes_on(self):
        server = self.start(rules=[{"text": "UPDATE never", "silent": True}])
        client = self.client(server)
        client.batch("UPDATE never")
        time.sleep(0.2)
        client.send(wire.ATTENTION, b"")
        self.assertEqual(done_status(client.receive()), wire.DONE_ATTN)
        client.batch("SELECT @@TRANCOUNT")
        self.assertEqual(done_status(client.receive()), wire.DONE_COUNT)

    def test_server_cursors_are_refused(self):
        client = self.client(self.start())
        statement = "SELECT 1".encode("utf-16-le")
        params = (b"\x00\x01\x26\x04\x00" + b"\x00\x00\xe7\x40\x1f" + wire.COLLATION_CP1252
                  + struct.pack("<H", len(statement)) + statement)
        client.send(wire.RPC, struct.pack("<IIHQI", 22, 18, 2, 0, 1) + b"\xff\xff\x02\x00\x00\x00" + params)
        answer = client.receive()
        self.assertIn("Server cursors are not supported by this test server (sp_cursoropen)".encode("utf-16-le"),
                      answer)
        self.assertEqual(answer[0], wire.TOKEN_ERROR)


if __name__ == "__main__":
    unittest.main()
