#!/usr/bin/env python3
"""orvalis-setup.exe (amd64) run silently under Wine, checked from the host.

A test-only odbcinst.ini registers a driver under a SQL Server driver's name, so the installer
composes its SQL Server connection strings as on Windows and orvsetup.dll maps them to that driver.

SilentInstall: SQLite's ODBC driver, with the SQLite schema standing in for the SQL Server one.
SQLite opens a relative database name in the working directory of the installer's process, which
is the test's folder. The probes that only SQL Server can answer (version, database list, rights)
give their failure results there.

OverTheWire: FreeTDS, reaching a TDS test server that the test starts on the host, which keeps the
server's databases and logs every statement: the bundled SQL Server schema, CREATE DATABASE and
every probe go over SQL Server's own protocol."""

import argparse
import configparser
import contextlib
import json
import os
import re
import pathlib
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ARGS = None
# SQLite's ODBC driver under the name of the SQL Server driver orvsetup.dll prefers.
SQL_SERVER_DRIVER = "[ODBC Driver 18 for SQL Server]\nDriver=libsqlite3odbc.so\n"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalis"
SERVER = r"ORVTEST\SQL2019"
# FreeTDS under the SQL Server driver names the mapping looks for.
FREETDS_DRIVERS = "".join(f"[{name}]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n"
                          for name in ("ODBC Driver 17 for SQL Server", "SQL Server"))
# What orvsetup.dll asks a server and the installer asks a database.
VERSION_PROBE = ("SELECT SERVERPROPERTY('productversion') as  pVersion, SERVERPROPERTY('productlevel') as pLevel, "
                 "SERVERPROPERTY('edition') as pEdition, SERVERPROPERTY('IsIntegratedSecurityOnly') as pWinOnly, "
                 "SERVERPROPERTY('InstanceName') as pInstance, SERVERPROPERTY('MachineName') as pMachineName, "
                 "SERVERPROPERTY('ServerName') as pServerName")
DATABASE_LIST = "SELECT name FROM master.dbo.sysdatabases WHERE name = @P1"
CURRENT_USER = "SELECT CURRENT_USER as CUser"
INVENTORY_CHECK = "SELECT Total FROM GUI30notapproved WHERE 1 = 0"
SCHEMA_VERSION_CHECK = ("DECLARE @v int IF OBJECT_ID('dbo.tsysSchemaVersion') IS NOT NULL "
                        "SELECT @v = MAX(SchemaVersion) FROM dbo.tsysSchemaVersion "
                        "IF @v > 1 RAISERROR('Orvalis schema version %d', 16, 1, @v)")


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def batched_schema(script):
    """The SQLite schema as ExecuteSQLScript can run it through SQLite's ODBC driver, which takes
    one statement per call and counts a semicolon inside a comment as the end of one: comment
    lines left out, and a GO line after every statement."""
    batches, statement = [], ""
    for line in script.splitlines(keepends=True):
        if line.lstrip().startswith("--"):
            continue
        statement += line
        if sqlite3.complete_statement(statement):
            batches.append(statement + "GO\n")
            statement = ""
    return "".join(batches) + statement


def schema_objects(connection):
    return set(connection.execute("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))


def database_objects(path):
    with contextlib.closing(sqlite3.connect(path)) as connection:
        return schema_objects(connection)


class InstallerTest(unittest.TestCase):
    """A folder of the test's own, the drivers the installer finds, and the installer run in it."""

    DRIVERS = ""

    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="orv-installer-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.folder = self.work / "Orvalis"
        self.drivers = self.work / "odbc"
        self.drivers.mkdir()
        (self.drivers / "odbcinst.ini").write_text(self.DRIVERS)
        self.environment = {"ODBCSYSINI": str(self.drivers)}

    def defaults(self):
        """The options every install of the test is given unless it gives them itself."""
        return {}

    def wine(self, *arguments, environment=None):
        # No display: the message boxes of a silent run return at once instead of waiting.
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        env.update(self.environment, **(environment or {}))
        return subprocess.run([ARGS.wine, *arguments], cwd=self.work, env=env, capture_output=True,
                              text=True, errors="replace", timeout=180)

    def install(self, *options, password=None, folder_given=True, without=()):
        """Without folder_given, setup chooses the folder itself; without names defaults left out."""
        defaults = self.defaults()
        given = [option for option in defaults if any(o.startswith(option) for o in options)] + list(without)
        arguments = [o + v for o, v in defaults.items() if o not in given] + list(options)
        if folder_given:
            arguments.append("/D=" + windows_path(self.folder))
        environment = {"ORV_SQL_PASSWORD": password} if password is not None else None
        return self.wine(ARGS.installer, "/S", *arguments, environment=environment).returncode

    def install_from_command_line(self, line):
        """The installer run silently by cmd.exe from a batch file with line as the rest of its
        command line exactly as typed, quotes and all, which a list of arguments cannot give."""
        batch = self.work / "install.cmd"
        batch.write_text(f'"{windows_path(ARGS.installer)}" /S {line}\r\nexit /b %ERRORLEVEL%\r\n')
        return self.wine("cmd", "/c", windows_path(batch)).returncode

    def files(self, folder=None):
        """Every file under the folder with its bytes, the log aside."""
        folder = folder or self.folder
        return {path.relative_to(folder): path.read_bytes() for path in folder.rglob("*")
                if path.is_file() and path.name != "orvalis-setup.log"}

    def uninstall(self):
        # The uninstaller runs from a copy of itself and the first process returns at once: the
        # copy has finished when it has removed the original.
        self.wine(str(self.folder / "uninstall.exe"), "/S")
        deadline = time.monotonic() + 120
        while (self.folder / "uninstall.exe").exists():
            self.assertLess(time.monotonic(), deadline, "the uninstaller did not finish")
            time.sleep(0.2)

    def uninstall_in_place(self):
        """The uninstaller run in the folder itself, to the end, with its exit status."""
        return self.wine(str(self.folder / "uninstall.exe"), "/S", "_?=" + windows_path(self.folder)).returncode

    def installed(self):
        return sorted(path.name for path in self.folder.iterdir())

    def uninstall_entry(self):
        """The values of the entry in the list of installed programs, or None without one."""
        query = self.wine("reg", "query", UNINSTALL_KEY)
        if query.returncode != 0:
            return None
        values = (line.split(None, 2) for line in query.stdout.splitlines() if line.startswith("    "))
        return {value[0]: value[2] if len(value) == 3 else "" for value in values}

    def log_lines(self):
        return (self.folder / "orvalis-setup.log").read_text(encoding="utf-8").splitlines()

    def settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.read(self.folder / "orv.ini", encoding="cp1252")
        return {section: dict(parser[section]) for section in parser.sections()}

    def programs(self):
        """Each program setup installs, with the product version its version resource gives."""
        trigger = {"orvtrigger.exe": ARGS.version}
        return {"orvconsole.exe": ARGS.version, **trigger} if ARGS.with_console else trigger

    def assertEntryDescribesTheInstallation(self, entry):
        """What the list of installed programs shows beside the name: publisher, version, icon,
        support link and the folder's size in KiB, which the entry's other values are returned without."""
        entry = dict(entry)
        size = int(entry.pop("EstimatedSize"), 16)
        on_disk = sum(path.stat().st_size for path in self.folder.iterdir()) // 1024
        self.assertLessEqual(abs(size - on_disk), 8, entry)
        shown = {"Publisher": ARGS.publisher, "DisplayVersion": ARGS.version,
                 "DisplayIcon": windows_path(self.folder / "uninstall.exe") + ",0",
                 "HelpLink": ARGS.support_url, "URLInfoAbout": ARGS.support_url}
        self.assertEqual({key: entry.pop(key, None) for key in shown}, shown)
        return entry

    def assertSignedAsBuilt(self):
        """The installed programs, and the uninstaller setup wrote, carry the build's signature."""
        if not ARGS.check_signature:
            return
        roots = [ARGS.signing_roots] if ARGS.signing_roots else []
        for program in [*self.programs(), "uninstall.exe"]:
            check = subprocess.run([ARGS.check_signature, self.folder / program, *roots], capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stderr)

    def assertLogHas(self, *texts):
        """Each text in a line of its own, in this order, and every line a dated entry."""
        lines = self.log_lines()
        for line in lines:
            self.assertIn(" -  ", line)
        position = 0
        for text in texts:
            found = next((i for i in range(position, len(lines)) if text in lines[i]), None)
            self.assertIsNotNone(found, f"'{text}' not in the log after line {position}:\n" + "\n".join(lines))
            position = found + 1


class SilentInstall(InstallerTest):
    DRIVERS = SQL_SERVER_DRIVER

    def setUp(self):
        super().setUp()
        self.database = self.work / "inventory.db"
        self.schema = self.work / "schema.sql"
        self.schema.write_text(batched_schema(pathlib.Path(ARGS.sqlite_schema).read_text()))
        self.shortcut = (pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c/ProgramData/Microsoft/Windows"
                         / "Start Menu/Programs/Orvalis Configuration.lnk")

    def defaults(self):
        return {"/SERVER=": SERVER, "/DATABASE=": self.database.name, "/SCHEMA=": windows_path(self.schema)}

    def registered(self):
        return self.wine("reg", "query", UNINSTALL_KEY).returncode == 0

    def user_settings(self):
        """Where the console keeps the settings of the user who runs it, in the Wine prefix."""
        local = self.wine("cmd", "/c", "echo %LOCALAPPDATA%").stdout.strip()
        return pathlib.Path(self.wine("winepath", "-u", local).stdout.strip()) / "Orvalis" / "orv.ini"

    def test_installs_then_uninstalls_what_it_installed_and_nothing_else(self):
        self.wine("reg", "delete", UNINSTALL_KEY, "/f")
        self.shortcut.unlink(missing_ok=True)

        self.assertEqual(self.install(), 0)
        self.assertEqual(self.installed(), sorted([*self.programs(), "orv.ini", "orvalis-setup.log", "uninstall.exe"]))
        self.assertEqual(self.settings(), {"Orvalis": {"database": "inventory.db", "server": SERVER, "integrated": "1"}})
        with contextlib.closing(sqlite3.connect(":memory:")) as reference:
            reference.executescript(pathlib.Path(ARGS.sqlite_schema).read_text())
            self.assertEqual(database_objects(self.database), schema_objects(reference))
        self.assertLogHas("Orvalis ", "GetOSEditionString: ", "GetCurrentUserAndDomain: ",
                          f"SQL Server {SERVER}, database inventory.db, as the Windows login ",
                          f"Connecting to {SERVER}: OK.",
                          # SQLite knows no server properties: the probe's box goes to the log.
                          "Error while trying to get SQL Edition. Reason : ", "GetSQLEditionString: ",
                          "DatabaseExists(inventory.db): 0", "Opening database inventory.db: OK.",
                          "Looking for the inventory in inventory.db: [SQLite]no such table", "SQLSysAdminRights: 0",
                          "holds no inventory: setup creates its tables",
                          f"Running {windows_path(self.schema)} in inventory.db: OK.",
                          *(f"Installed {windows_path(self.folder / program)}, product version: {version}"
                            for program, version in self.programs().items()),
                          "Wrote ", "Registered the uninstaller", "Setup finished")
        self.assertTrue(self.registered())
        self.assertEntryDescribesTheInstallation(self.uninstall_entry())
        self.assertSignedAsBuilt()
        self.assertEqual(self.shortcut.exists(), ARGS.with_console)

        (self.folder / "notes.txt").write_text("the administrator's own file")
        tables = database_objects(self.database)
        # The copies of users who cannot write the folder's orv.ini: the uninstalling
        # administrator's own and another user's.
        own_settings = self.user_settings()
        colleague = own_settings.parents[4] / "colleague"
        other_settings = colleague / "AppData/Local/Orvalis/orv.ini"
        self.addCleanup(shutil.rmtree, own_settings.parent, ignore_errors=True)
        self.addCleanup(shutil.rmtree, colleague, ignore_errors=True)
        for user_settings in own_settings, other_settings:
            user_settings.parent.mkdir(parents=True, exist_ok=True)
            user_settings.write_bytes(b"[Orvalis]\r\nServer=the user's own\r\n")
        self.uninstall()
        self.assertEqual(self.installed(), ["notes.txt", "orv.ini"])
        for user_settings in own_settings, other_settings:
            self.assertEqual(user_settings.read_bytes(), b"[Orvalis]\r\nServer=the user's own\r\n")
        self.assertFalse(self.registered())
        self.assertFalse(self.shortcut.exists())
        self.assertEqual(database_objects(self.database), tables)

        # With nothing else left the folder goes too.
        (self.folder / "notes.txt").unlink()
        self.assertEqual(self.install(), 0)
        (self.folder / "orv.ini").unlink()
        self.uninstall()
        self.assertFalse(self.folder.exists())

    def test_sql_login_is_written_without_its_password_and_keeps_other_settings(self):
        self.folder.mkdir()
        (self.folder / "orv.ini").write_text(
            "[Orvalis]\r\nCredentialKeyText=service key\r\nUsername=previous\r\n[Other]\r\nKept=yes\r\n")
        # Quotes and semicolons that would, unquoted, name another database.
        password = 'Pa";Initial Catalog=hijacked.db;x="'
        self.assertEqual(self.install("/AUTH=sql", "/USER=inventory_admin", password=password), 0)
        self.assertEqual(self.settings(), {
            "Orvalis": {"credentialkeytext": "service key", "username": "inventory_admin", "database": "inventory.db",
                        "server": SERVER, "integrated": "0"},
            "Other": {"kept": "yes"}})
        self.assertIn(("view", "GUI30notapproved"), database_objects(self.database))
        self.assertFalse((self.work / "hijacked.db").exists())
        self.assertLogHas(f"SQL Server {SERVER}, database inventory.db, as the SQL Server login inventory_admin",
                          f"Connecting to {SERVER} with the SQL Server login inventory_admin: OK.", "Setup finished")
        for path in self.folder.iterdir():
            self.assertNotIn(b"hijacked", path.read_bytes(), path.name)

    def test_a_second_install_keeps_the_inventory_and_appends_to_the_log(self):
        self.assertEqual(self.install(), 0)
        with contextlib.closing(sqlite3.connect(self.database)) as connection, connection:
            connection.execute("INSERT INTO TsysConfig (Config, Listenport) VALUES ('ORV', 9600)")
        self.assertEqual(self.install(), 0)
        with contextlib.closing(sqlite3.connect(self.database)) as connection:
            self.assertEqual(connection.execute("SELECT Config, Listenport FROM TsysConfig").fetchall(), [("ORV", 9600)])
        self.assertLogHas("setup (amd64-unicode) started", "Setup finished", "setup (amd64-unicode) started",
                          "Looking for the inventory in inventory.db: OK.",
                          "The database inventory.db holds an inventory already: setup keeps it, adding only the "
                          "tables of this version it lacks.",
                          "Setup finished")
        self.assertFalse(any("Running " in line for line in self.log_lines()[-8:]))

    def test_a_failure_ends_with_status_2_and_installs_no_program(self):
        (self.work / "a-folder").mkdir()
        broken_schema = self.work / "broken.sql"
        broken_schema.write_text("CREATE TABLE first (v INTEGER)\nGO\nINSERT INTO nowhere VALUES (1)\nGO\n")
        cases = [
            (["/SERVER="], SQL_SERVER_DRIVER, "Setup failed: No SQL Server is given."),
            (["/AUTH=kerberos"], SQL_SERVER_DRIVER, "Setup failed: The authentication is neither windows nor sql."),
            (["/AUTH=sql"], SQL_SERVER_DRIVER, "Setup failed: SQL Server authentication needs a login name."),
            # The SQL Server driver is missing here, as a server that can't be reached.
            ([], "", f"Setup failed: Setup cannot connect to SQL Server {SERVER}: "),
            # SQLite can't open a folder, and knows no CREATE DATABASE.
            (["/DATABASE=a-folder"], SQL_SERVER_DRIVER, "Setup failed: The database a-folder cannot be created: "),
            ([f"/SCHEMA={windows_path(broken_schema)}"], SQL_SERVER_DRIVER,
             "Setup failed: The inventory tables cannot be created in inventory.db: [SQLite]no such table: nowhere"),
        ]
        for options, drivers, failure in cases:
            with self.subTest(options=options, drivers=drivers):
                shutil.rmtree(self.folder, ignore_errors=True)
                (self.drivers / "odbcinst.ini").write_text(drivers)
                self.assertEqual(self.install(*options), 2)
                self.assertEqual(self.installed(), ["orvalis-setup.log"])
                self.assertIn(failure, self.log_lines()[-1])

    def test_a_folder_setup_cannot_take_ends_with_status_2_and_creates_nothing(self):
        self.wine("reg", "delete", UNINSTALL_KEY, "/f")
        default_folder = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c/Program Files/Orvalis"
        self.assertFalse(default_folder.exists())
        quoted = self.work / "quoted dir"
        defaults = " ".join(f'{option}"{value}"' for option, value in self.defaults().items())
        # NSIS itself takes neither and would install into its default folder.
        for line in (f"{defaults} /D=Q:\\Orvalis", f'{defaults} /D="{windows_path(quoted)}"'):
            with self.subTest(line=line):
                self.assertEqual(self.install_from_command_line(line), 2)
                self.assertFalse(default_folder.exists())
                self.assertFalse(quoted.exists())
                self.assertFalse(self.database.exists())
                self.assertIsNone(self.uninstall_entry())

        # One installation per computer: another folder is refused, and the installation stays.
        self.assertEqual(self.install(), 0)
        files, entry = self.files(), self.uninstall_entry()
        other = self.work / "Other"
        self.assertEqual(self.install(f"/D={windows_path(other)}", folder_given=False), 2)
        self.assertFalse(other.exists())
        self.assertEqual((self.files(), self.uninstall_entry()), (files, entry))
        self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                         f"Setup failed: Orvalis {ARGS.version} is installed in {windows_path(self.folder)}, and setup "
                         "installs only there: one installation per computer. Uninstall it first to install into "
                         f"{windows_path(other)}.")
        # Its own folder, also written with a final backslash, is no other.
        self.assertEqual(self.install(f"/D={windows_path(self.folder)}\\", folder_given=False), 0)

    def test_a_downgrade_is_refused_unless_allowed(self):
        self.assertEqual(self.install(), 0)
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "99.0.0.0", "/f")
        files = self.files()
        self.assertEqual(self.install(), 2)
        self.assertEqual(self.files(), files)
        self.assertEqual(self.uninstall_entry()["DisplayVersion"], "99.0.0.0")
        self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                         f"Setup failed: Orvalis 99.0.0.0, newer than this setup's {ARGS.version}, is installed in "
                         f"{windows_path(self.folder)}: setup replaces it with the older version only when run with "
                         "/DOWNGRADE.")
        self.assertEqual(self.install("/DOWNGRADE"), 0)
        self.assertEqual(self.uninstall_entry()["DisplayVersion"], ARGS.version)

    def test_installs_with_temporary_and_installation_folders_outside_the_ansi_code_page(self):
        # A profile named with letters that Windows-1252 lacks; setup unpacks its library and
        # script into the temporary folder and lets go of both there.
        temporary = self.work / "Łukasz Temp"
        temporary.mkdir()
        self.addCleanup(self.restore_temporary_folder, self.wine("reg", "query", r"HKCU\Environment").stdout)
        for name in ("TEMP", "TMP"):
            self.wine("reg", "add", r"HKCU\Environment", "/v", name, "/d", windows_path(temporary), "/f")
        self.folder = self.work / "Łódź" / "Orvalis"

        self.assertEqual(self.install(), 0)
        self.assertEqual(sorted(path.name for path in self.folder.iterdir()),
                         sorted([*self.programs(), "orv.ini", "orvalis-setup.log", "uninstall.exe"]))
        self.assertIn(("view", "GUI30notapproved"), database_objects(self.database))
        self.assertLogHas(f"Installation folder: {windows_path(self.folder)}",
                          "Error while trying to get SQL Edition. Reason : ",
                          *(f"Installed {windows_path(self.folder / program)}, product version: {version}"
                            for program, version in self.programs().items()),
                          "Setup finished")
        self.assertEqual(list(temporary.iterdir()), [])

    def restore_temporary_folder(self, query):
        for line in query.splitlines():
            name, kind, value = (line.split(None, 2) + ["", "", ""])[:3]
            if name in ("TEMP", "TMP"):
                self.wine("reg", "add", r"HKCU\Environment", "/v", name, "/t", kind, "/d", value, "/f")

    def test_an_interactive_upgrade_shows_the_library_s_box_once(self):
        # SQLite cannot tell the server's version: the page's asking shows the library's box, and
        # the installation, which asks again, writes the reason into the log instead.
        wizard = Wizard(self)
        self.assertEqual(self.install(), 0)
        wizard.start()
        wizard.wait_for_windows(1)
        wizard.press("Return")  # Install: over an installation the database page comes first
        for box in ("the library's Error box", "what setup found"):
            with self.subTest(box=box):
                wizard.wait_for_windows(2)
                wizard.press("Return")
                wizard.wait_for_windows(1)
        wait_until(lambda: self.log_lines()[-1].endswith(" -  Setup finished")
                   and sum("Setup finished" in line for line in self.log_lines()) == 2, "finished installation")
        wizard.press("Return")  # Next, to the last page
        time.sleep(1)
        wizard.press("Return")  # Finish
        self.assertEqual(wizard.process.wait(60), 0)
        started = max(i for i, line in enumerate(self.log_lines()) if " setup (amd64-unicode) started" in line)
        self.assertLogHas("Error while trying to get SQL Edition. Reason : ", "Setup finished")
        self.assertEqual(sum("Error while trying to get SQL Edition" in line for line in self.log_lines()[started:]), 1)

    def start_program(self, program):
        """The installed program running on the test's display, where it waits for a person: the
        client at its usage box, the console at its login. Returns once Wine has mapped its file."""
        environment = {**os.environ, **self.environment}
        process = subprocess.Popen([ARGS.wine, str(self.folder / program)], cwd=self.work, env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_program, process)
        deadline = time.monotonic() + 60
        while str(self.folder / program) not in pathlib.Path(f"/proc/{process.pid}/maps").read_text():
            self.assertIsNone(process.poll(), f"{program} ended")
            self.assertLess(time.monotonic(), deadline, f"{program} did not start")
            time.sleep(0.2)
        return process

    def test_a_running_program_stops_setup_and_the_uninstaller_before_they_change_anything(self):
        # Every Wine process of the test on the display: the first to start Wine's desktop decides
        # for the later ones, and without a display there the client's box would return at once.
        display = VirtualDisplay()
        self.addCleanup(display.close)
        self.environment["DISPLAY"] = display.name
        names = {"orvconsole.exe": "Orvalis Configuration (orvconsole.exe)",
                 "orvtrigger.exe": "The scan-request client (orvtrigger.exe)"}
        for program in self.programs():
            with self.subTest(program=program):
                shutil.rmtree(self.folder, ignore_errors=True)
                self.assertEqual(self.install(), 0)
                files = {path.name: path.read_bytes() for path in self.folder.iterdir() if path.suffix != ".log"}
                entry = self.uninstall_entry()
                running = self.start_program(program)

                self.assertEqual(self.install(), 2)
                self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                                 f"Setup failed: {names[program]} is running from {windows_path(self.folder)}: "
                                 "close it and run setup again.")
                # Before the database step: the server was not even asked.
                started = max(i for i, line in enumerate(self.log_lines()) if " setup (amd64-unicode) started" in line)
                self.assertFalse(any("Connecting" in line for line in self.log_lines()[started:]))
                self.assertEqual(self.uninstall_in_place(), 2)
                self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                                 f"Uninstall failed: {names[program]} is running from {windows_path(self.folder)}: "
                                 "close it and uninstall again.")
                self.assertEqual({path.name: path.read_bytes() for path in self.folder.iterdir()
                                  if path.suffix != ".log"}, files)
                self.assertEqual(self.uninstall_entry(), entry)

                stop_program(running)
                self.assertEqual(self.install(), 0)


def stop_program(process):
    if process.poll() is None:
        process.terminate()
        process.wait(10)


def current_user_rule(user):
    return {"text": CURRENT_USER, "columns": [{"name": "CUser", "type": "nvarchar(128)"}], "rows": [[user]]}


def configuration_rule(name, value):
    return {"match": r"FROM master\.sys\.configurations WHERE name = ", "params": [name],
            "columns": [{"name": "v", "type": "int"}], "rows": [[value]]}


# The mixed-mode switch on a default instance up to its restart, as the server answers it when
# the registry write and the restart through the command file work.
SWITCH_RULES = [
    {"match": r"^EXEC master\.\.xp_regwrite ", "login_mode": 2, "return_status": 0},
    configuration_rule("show advanced options", 0),
    configuration_rule("xp_cmdshell", 0),
    {"match": r"^EXEC master\.dbo\.sp_configure "},
    {"match": r"^EXEC master\.\.xp_cmdshell 'echo @Echo Off", "restart": 1},
]
SETTINGS_KEY = r"SOFTWARE\Microsoft\Microsoft SQL Server\MSSQL.1\MSSQLServer"


class TdsServer:
    """A TDS test server on loopback with the databases and rules of one test, logging every request."""

    def __init__(self, folder, *arguments, rules=()):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="tds-", dir=folder))
        self.log_path = folder / "requests.jsonl"
        expect = folder / "rules.json"
        expect.write_text(json.dumps(list(rules)))
        errors = folder / "server.err"
        with open(errors, "w") as error_output:
            self.process = subprocess.Popen(
                [sys.executable, "-B", ARGS.tds_server, "--database", "master", "--log", str(self.log_path),
                 "--expect", str(expect), *arguments],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=error_output, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            self.close()
            raise AssertionError("the TDS test server did not start: " + errors.read_text())
        self.address = "127.0.0.1," + line.split()[1]

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()  # it ends with its standard input
            self.process.wait(10)
        self.process.stdout.close()

    def requests(self):
        with open(self.log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log]

    def statements(self):
        return [entry["text"] for entry in self.requests() if entry["kind"] in ("batch", "rpc")]

    def clear_log(self):
        self.log_path.write_text("")

    def objects(self, database):
        """The tables of a database, each with its columns, and its views."""
        self.process.stdin.write(json.dumps({"objects": database}) + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer.startswith("objects "):
            raise AssertionError("the TDS test server did not list the objects: " + answer)
        return json.loads(answer.split(" ", 1)[1])


class Wizard:
    """The installer run with its windows on a virtual display of its own, driven with keys as a
    person would, to the box open or else to the wizard. Made before the
    test's first Wine process, which puts them all on the display: the first to start Wine's
    desktop decides for the later ones."""

    def __init__(self, test):
        self.test = test
        self.display = VirtualDisplay()
        test.addCleanup(self.display.close)
        test.environment["DISPLAY"] = self.display.name
        self.process = None
        self.wizard = None  # its window, once shown

    def start(self, *arguments, environment=None):
        env = {**os.environ, **self.test.environment, **(environment or {})}
        self.process = subprocess.Popen([ARGS.wine, ARGS.installer, *arguments], cwd=self.test.work, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.test.addCleanup(stop_program, self.process)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env={**os.environ, "DISPLAY": self.display.name},
                              capture_output=True, text=True, timeout=30)

    def windows(self):
        found = self.xdotool("search", "--onlyvisible", "--classname", "orvalis-setup.exe").stdout.split()
        return sorted(int(window) for window in found)

    def wait_for_windows(self, count):
        """Until the wizard shows count windows (the wizard, and a box over it), settled."""
        wait_until(lambda: len(self.windows()) == count, f"{count} windows of setup")
        time.sleep(1)
        if self.wizard is None:
            self.wizard = self.windows()[0]

    def press(self, *keys):
        """The keys go to a box when one is open (its window need not be the newest one: a box of
        the process asking the server has a window number of its own), else to the wizard."""
        boxes = [window for window in self.windows() if window != self.wizard]
        self.xdotool("windowfocus", "--sync", str(boxes[-1] if boxes else self.wizard), "key", *keys)


def wait_until(condition, what, seconds=90):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} after {seconds} s")
        time.sleep(0.2)


class SilentServer:
    """A server on loopback that takes connections and never answers, counting them."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.address = f"127.0.0.1,{self.listener.getsockname()[1]}"
        self.connections = 0
        self.closed = 0  # by the client
        self.accepted = []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        with contextlib.suppress(OSError):
            while True:
                connection = self.listener.accept()[0]
                self.accepted.append(connection)
                self.connections += 1
                threading.Thread(target=self.read, args=(connection,), daemon=True).start()

    def read(self, connection):
        with contextlib.suppress(OSError):
            while connection.recv(4096):
                pass
            self.closed += 1

    def close(self):
        self.listener.close()
        for connection in self.accepted:
            connection.close()


class VirtualDisplay:
    """An X server without a screen, on a display number of its own choice, reachable through its
    socket only: there a message box waits for OK, as it would before a person."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-nolisten", "tcp", "-screen", "0",
                                         "800x600x24"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            self.name = ":" + numbers.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class OverTheWire(InstallerTest):
    DRIVERS = FREETDS_DRIVERS
    DATABASE = "Inv]entory"

    def setUp(self):
        super().setUp()
        # Under a Microsoft driver's name FreeTDS is not told the protocol version, and guessing it
        # tries older ones after a login that gets no answer.
        self.environment["TDSVER"] = "7.4"
        # The Windows account's logins go through FreeTDS's GSS-API, which a stand-in serves here.
        self.environment.update(windows_login.stand_in_environment(self.work))

    def start_server(self, *arguments, rules=(current_user_rule("dbo"),)):
        server = TdsServer(self.work, *arguments, rules=rules)
        self.addCleanup(server.close)
        self.server = server
        return server

    def defaults(self):
        return {"/SERVER=": self.server.address, "/DATABASE=": self.DATABASE, "/AUTH=": "sql", "/USER=": "sa"}

    def install(self, *options, password="Orvalis-Test-1", **keywords):
        return super().install(*options, password=password, **keywords)

    @staticmethod
    def schema_batches(path=None):
        """The bundled script cut at its GO lines, each piece as it goes to the server."""
        script = pathlib.Path(path or ARGS.sqlserver_schema).read_text()
        return [batch for batch in re.split(r"^GO$", script, flags=re.MULTILINE) if batch.strip()]

    @classmethod
    def upgrade_batches(cls):
        return cls.schema_batches(ARGS.sqlserver_upgrade)

    def test_creates_the_database_and_its_tables_then_installs(self):
        server = self.start_server("--databases", "")
        self.assertEqual(self.install(), 0)

        self.assertEqual(server.statements(), [VERSION_PROBE, DATABASE_LIST, CURRENT_USER,
                                               "CREATE DATABASE [Inv]]entory]", *self.schema_batches()])
        requests = server.requests()
        listing = next(entry for entry in requests if entry.get("text") == DATABASE_LIST)
        self.assertEqual([parameter["value"] for parameter in listing["params"]], [self.DATABASE])
        # The database refuses the login until it is created; the script runs in it.
        logins = [(entry["database"], entry["error"]) for entry in requests if entry["kind"] == "login"]
        created = next(i for i, entry in enumerate(requests) if entry.get("text", "").startswith("CREATE DATABASE"))
        self.assertIn((self.DATABASE, 4060), logins)
        self.assertEqual(requests[created + 1]["kind"], "login")
        self.assertEqual((requests[created + 1]["database"], requests[created + 1]["error"]), (self.DATABASE, None))
        self.assertTrue(all(entry["error"] is None for entry in requests[created:]))

        self.assertEqual(self.installed(), sorted([*self.programs(), "orv.ini", "orvalis-setup.log", "uninstall.exe"]))
        self.assertEqual(self.settings(), {"Orvalis": {"database": self.DATABASE, "server": server.address,
                                                       "username": "sa", "integrated": "0"}})
        address = server.address
        self.assertLogHas(f"SQL Server {address}, database {self.DATABASE}, as the SQL Server login sa",
                          f"Connecting to {address} with the SQL Server login sa: OK.", f"Connecting to {address}: OK.",
                          "GetSQLEditionString:  Developer Edition (64-bit) RTM ver. 16.0.1000.6",
                          f"DatabaseExists({self.DATABASE}): 0",
                          f"Opening database {self.DATABASE}: [FreeTDS][SQL Server]", "SQLSysAdminRights: 1",
                          f"SQL Server {address}:  Developer Edition (64-bit) RTM ver. 16.0.1000.6.",
                          f"The database {self.DATABASE} does not exist yet: setup creates it and its tables.",
                          "CREATE DATABASE [Inv]]entory]: OK.", f"sqlserver.sql in {self.DATABASE}: OK.",
                          *(f"Installed {windows_path(self.folder / program)}, product version: {version}"
                            for program, version in self.programs().items()),
                          "Wrote ", "Setup finished")
        self.assertFalse(any("Warning" in line for line in self.log_lines()))

    def test_a_second_install_finds_the_inventory_and_keeps_it_and_the_other_settings(self):
        server = self.start_server("--databases", "")
        self.assertEqual(self.install(), 0)
        with open(self.folder / "orv.ini", "a", newline="") as settings:
            settings.write("CredentialKeyText=service key\r\n[Other]\r\nKept=yes\r\n")
        server.clear_log()

        self.assertEqual(self.install(), 0)
        self.assertEqual(server.statements(),
                         [VERSION_PROBE, DATABASE_LIST, INVENTORY_CHECK, SCHEMA_VERSION_CHECK, CURRENT_USER,
                          *self.upgrade_batches()])
        self.assertEqual(self.settings(), {
            "Orvalis": {"database": self.DATABASE, "server": server.address, "username": "sa", "integrated": "0",
                        "credentialkeytext": "service key"},
            "Other": {"kept": "yes"}})
        self.assertLogHas("Setup finished", f"DatabaseExists({self.DATABASE}): 1",
                          f"Opening database {self.DATABASE}: OK.",
                          f"Looking for the inventory in {self.DATABASE}: OK.",
                          f"The database {self.DATABASE} holds an inventory already: setup keeps it, adding only "
                          "the tables of this version it lacks.",
                          "Setup finished")

    def test_an_upgrade_replaces_the_programs_and_their_entry_and_keeps_the_settings_and_the_inventory(self):
        server = self.start_server("--databases", "")
        self.assertEqual(self.install(), 0)
        # As an older version left it: its version and a value this one does not write in the
        # entry, its own programs, and settings that the console and an administrator added.
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "3.4.0.0", "/f")
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "Comments", "/d", "an older version's", "/f")
        for program in self.programs():
            (self.folder / program).write_bytes(b"MZ an older version")
        with open(self.folder / "orv.ini", "a", newline="") as settings:
            settings.write("CredentialKeyText=service key\r\n[Other]\r\nKept=yes\r\n")
        server.clear_log()

        # Without /D= into the installed version's folder, and without /DATABASE= in the database
        # its console uses.
        self.assertEqual(self.install(folder_given=False, without=("/DATABASE=",)), 0)
        self.assertEqual(server.statements(),
                         [VERSION_PROBE, DATABASE_LIST, INVENTORY_CHECK, SCHEMA_VERSION_CHECK, CURRENT_USER,
                          *self.upgrade_batches()])
        folder = windows_path(self.folder)
        self.assertEqual(self.assertEntryDescribesTheInstallation(self.uninstall_entry()), {
            "DisplayName": "Orvalis", "InstallLocation": folder,
            "UninstallString": f'"{folder}\\uninstall.exe"', "QuietUninstallString": f'"{folder}\\uninstall.exe" /S',
            "NoModify": "0x1", "NoRepair": "0x1"})
        for program in self.programs():
            self.assertNotEqual((self.folder / program).read_bytes(), b"MZ an older version")
        self.assertEqual(self.settings(), {
            "Orvalis": {"database": self.DATABASE, "server": server.address, "username": "sa", "integrated": "0",
                        "credentialkeytext": "service key"},
            "Other": {"kept": "yes"}})
        self.assertLogHas("Setup finished", f"Installed already: Orvalis 3.4.0.0 in {folder}",
                          f"The database {self.DATABASE} holds an inventory already: setup keeps it, adding only "
                          "the tables of this version it lacks.",
                          *(f"Installed {folder}\\{program}, product version: {version}"
                            for program, version in self.programs().items()),
                          "Setup finished")

    def test_an_upgrade_adds_the_tables_an_older_inventory_lacks_as_a_new_one_has_them_and_nothing_else(self):
        # An inventory of the version before the change record, with a row of its own.
        current = pathlib.Path(ARGS.sqlserver_schema).read_text()
        older = re.sub(r"-- The console's record of every change.*?\nGO\n", "", current, flags=re.S)
        self.assertNotIn("TsysChangeRecord", older)
        (self.work / "older.sql").write_text(older)
        (self.work / "data.sql").write_text("INSERT INTO TsysConfig (Config, Listenport) VALUES ('ORV', 9600)\n")
        server = self.start_server("--databases", self.DATABASE, "--schema", str(self.work / "older.sql"),
                                   "--data", str(self.work / "data.sql"))
        new = TdsServer(self.work, "--databases", "New", "--schema", ARGS.sqlserver_schema)
        self.addCleanup(new.close)
        untouched = server.objects(self.DATABASE)

        # Twice: the second finds the table there and adds nothing.
        for run in ("upgrade", "again"):
            with self.subTest(run=run):
                server.clear_log()
                self.assertEqual(self.install(), 0)
                self.assertEqual(server.statements(), [VERSION_PROBE, DATABASE_LIST, INVENTORY_CHECK,
                                                       SCHEMA_VERSION_CHECK, CURRENT_USER, *self.upgrade_batches()])
                self.assertEqual([entry["error"] for entry in server.requests() if entry["kind"] == "batch"][-1], None)
                self.assertLogHas(f"The database {self.DATABASE} holds an inventory already",
                                  f"Adding the tables the inventory in {self.DATABASE} lacks: OK.", "Setup finished")
                upgraded = server.objects(self.DATABASE)
                self.assertEqual(upgraded, new.objects("New"))
                self.assertEqual({name: columns for name, columns in upgraded["tables"].items()
                                  if name != "TsysChangeRecord"}, untouched["tables"])
        self.assertFalse(any("Warning" in line for line in self.log_lines()))

    def test_an_upgrade_the_login_may_not_make_goes_on_warned_with_the_inventory_as_it_was(self):
        refused = {"match": "^-- Brings an inventory", "errors": [
            {"number": 262, "class": 14, "message": "CREATE TABLE permission denied in database 'Inv]entory'."}]}
        server = self.start_server("--databases", "", rules=[current_user_rule("dbo"), refused])
        self.assertEqual(self.install(), 0)
        before = server.objects(self.DATABASE)
        self.assertEqual(self.install(), 0)
        self.assertEqual(server.objects(self.DATABASE), before)
        warning = (f"Warning: the tables this version adds could not be added to the inventory in {self.DATABASE}, "
                   "so the console records no changes there until its login may add them: ")
        self.assertLogHas(f"The database {self.DATABASE} holds an inventory already", warning, "Setup finished")
        self.assertIn("CREATE TABLE permission denied", next(line for line in self.log_lines() if warning in line))

    def test_a_login_that_is_not_a_system_administrator_installs_warned_where_it_creates_the_database(self):
        # A member of dbcreator may create a database; an existing one takes the tables from a
        # login that may create them. The warning is about creating the database only.
        cases = [("", [CURRENT_USER, "CREATE DATABASE [Inv]]entory]"], True),
                 (self.DATABASE, [INVENTORY_CHECK, CURRENT_USER], False)]
        for databases, sent, warned in cases:
            with self.subTest(databases=databases):
                shutil.rmtree(self.folder, ignore_errors=True)
                server = self.start_server("--databases", databases,
                                           rules=[current_user_rule("inventory_admin")])
                self.assertEqual(self.install(), 0)
                self.assertEqual(server.statements(), [VERSION_PROBE, DATABASE_LIST, *sent, *self.schema_batches()])
                warning = (f"Warning: the SQL Server login sa is not a system administrator of {server.address}. "
                           f"Creating the database {self.DATABASE} needs a login that may create databases")
                self.assertEqual(any(warning in line for line in self.log_lines()), warned)
                self.assertLogHas("SQLSysAdminRights: 0", "Setup finished")
                server.close()


    def test_mixedmode_switches_a_windows_only_server_then_installs_with_the_sql_server_login(self):
        server = self.start_server("--windows-only", "--databases", "",
                                   rules=[current_user_rule("dbo"), *SWITCH_RULES])
        self.assertEqual(self.install("/MIXEDMODE"), 0)

        statements = server.statements()
        restored = ("EXEC master.dbo.sp_configure 'xp_cmdshell', 0 RECONFIGURE "
                    "EXEC master.dbo.sp_configure 'show advanced options', 0 RECONFIGURE")
        self.assertEqual(statements.count(VERSION_PROBE), 4)  # asked, the switch's, its check, the server's
        self.assertLess(statements.index(restored), statements.index("CREATE DATABASE [Inv]]entory]"))
        self.assertEqual(statements[-len(self.schema_batches()):], self.schema_batches())
        write = next(entry for entry in server.requests()
                     if entry.get("text", "").startswith("EXEC master..xp_regwrite"))
        self.assertEqual([parameter["value"] for parameter in write["params"]], [SETTINGS_KEY])
        # The SQL Server login is refused until the switch; the Windows account asks and switches.
        logins = [("windows" if entry.get("windows") else entry["text"], entry["error"])
                  for entry in server.requests() if entry["kind"] == "login"]
        self.assertEqual(logins[:3], [("sa", 18456), ("windows", None), ("windows", None)])
        self.assertEqual(logins[-1], ("sa", None))

        address = server.address
        self.assertLogHas(f"Connecting to {address} with the SQL Server login sa: [FreeTDS][SQL Server]Login failed",
                          f"Connecting to {address} with the Windows account that runs setup: OK.",
                          "MSSQL_MixedModeAvailable: 0",
                          f"Switching {address} to mixed-mode authentication: the SQL Server service restarts",
                          "MSSQL_SetMixedModeAuth: 1", f"Connecting to {address}: OK.",
                          "CREATE DATABASE [Inv]]entory]: OK.", "Setup finished")
        self.assertEqual(self.settings()["Orvalis"]["integrated"], "0")

    def test_a_switch_that_fails_stops_setup_with_its_reason_in_the_log_without_waiting_at_a_box(self):
        refused = {"match": r"^EXEC master\.\.xp_regwrite ", "errors": [
            {"number": 229, "class": 14, "message": "The EXECUTE permission was denied on the object 'xp_regwrite', "
                                                    "database 'mssqlsystemresource', schema 'sys'."}]}
        never_back = {"match": r"^EXEC master\.\.xp_cmdshell 'echo @Echo Off", "restart": 3600}
        still_windows_only = {"match": r"^EXEC master\.\.xp_regwrite ", "return_status": 0}
        address = "127.0.0.1,"  # the port differs from server to server
        cases = [
            # Without the consent the server is left as it is.
            ([], [], "Run setup with /MIXEDMODE to let it switch the server", []),
            (["/MIXEDMODE"], [refused], "could not be switched to mixed-mode authentication.",
             ["Error while trying to set mixed mode authentication. Reason : [FreeTDS][SQL Server]The EXECUTE "
              "permission was denied on the object 'xp_regwrite'", "MSSQL_SetMixedModeAuth: 0"]),
            # A server that does not come back counts as switched; setup then cannot reach it.
            (["/MIXEDMODE"], [never_back], "Setup cannot connect to SQL Server " + address,
             ["Error while trying to get SQL Edition. Reason : ", "MSSQL_SetMixedModeAuth: 1"]),
            # Still Windows-only after the restart through the command file: the service is
            # restarted through the service manager of the server's machine (here there is no such
            # service), and the last check decides.
            (["/MIXEDMODE"], [still_windows_only], "could not be switched to mixed-mode authentication.",
             ["MSSQL_SetMixedModeAuth: 0"]),
        ]
        # On a display a box of the library would wait for OK, and the install with it.
        display = VirtualDisplay()
        self.addCleanup(display.close)
        self.environment["DISPLAY"] = display.name
        for options, rules, failure, logged in cases:
            with self.subTest(options=options, rules=rules):
                shutil.rmtree(self.folder, ignore_errors=True)
                server = self.start_server("--windows-only", "--databases", "", rules=[*rules, *SWITCH_RULES])
                self.assertEqual(self.install(*options), 2)
                self.assertEqual(self.installed(), ["orvalis-setup.log"])
                self.assertLogHas("MSSQL_MixedModeAvailable: 0", *logged, "Setup failed: ")
                self.assertIn(failure, self.log_lines()[-1])
                sent = server.statements()
                self.assertFalse(any(text.startswith("CREATE DATABASE") for text in sent))
                if not options:
                    self.assertEqual(sent, [VERSION_PROBE])
                server.close()

    def test_a_silent_upgrade_starts_from_the_settings_of_the_installation(self):
        # Each first installation, then one without the switches that the installation answers.
        cases = [
            (["/AUTH=sql", "/USER=sa"], "", ("sa", None)),
            # The console's Windows logon with the name of a SQL Server login used before: both stay.
            (["/AUTH=windows"], "Username=sa\r\n", ("windows", None)),
        ]
        for options, added, login in cases:
            with self.subTest(options=options):
                shutil.rmtree(self.folder, ignore_errors=True)
                server = self.start_server("--databases", "")
                self.assertEqual(self.install(*options, without=("/AUTH=", "/USER=")), 0)
                with open(self.folder / "orv.ini", "a", newline="") as settings:
                    settings.write(added)
                before = (self.folder / "orv.ini").read_bytes()
                server.clear_log()

                self.assertEqual(self.install(folder_given=False, without=self.defaults()), 0)
                self.assertEqual((self.folder / "orv.ini").read_bytes(), before)
                logins = [("windows" if entry.get("windows") else entry["text"], entry["error"])
                          for entry in server.requests() if entry["kind"] == "login"]
                self.assertEqual(set(logins), {login})
                self.assertLogHas(f"SQL Server {server.address}, database {self.DATABASE}, as the ", "Setup finished")

                if login[0] == "sa":
                    # Its password missing, it is refused before anything is asked.
                    server.clear_log()
                    self.assertEqual(self.install(folder_given=False, without=self.defaults(), password=None), 2)
                    self.assertEqual(server.requests(), [])
                    self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                                     "Setup failed: SQL Server authentication needs the password of the login sa in "
                                     "the environment variable ORV_SQL_PASSWORD.")
                    self.assertEqual((self.folder / "orv.ini").read_bytes(), before)
                server.close()

    def test_a_newer_schema_is_refused_naming_both_versions(self):
        newer = {"text": SCHEMA_VERSION_CHECK,
                 "errors": [{"number": 50000, "class": 16, "message": "Orvalis schema version 2"}]}
        self.start_server("--databases", "", rules=[current_user_rule("dbo"), newer])
        self.assertEqual(self.install(), 0)
        files = self.files()
        self.assertEqual(self.install(), 2)
        self.assertEqual(self.files(), files)
        self.assertEqual(self.log_lines()[-1].split(" -  ", 1)[1],
                         f"Setup failed: The database {self.DATABASE} holds an inventory of schema version 2, newer "
                         f"than version 1, the newest this setup of Orvalis {ARGS.version} knows: install a newer "
                         "Orvalis, or choose another database.")

    def test_a_server_that_never_answers_costs_one_login_time_out(self):
        self.server = SilentServer()
        self.addCleanup(self.server.close)
        self.assertEqual(self.install(), 2)
        self.assertEqual(self.server.connections, 1)
        failure = self.log_lines()[-1]
        self.assertIn(f"Setup failed: Setup cannot connect to SQL Server {self.server.address}: ", failure)
        self.assertIn("server,port", failure)
        self.assertIn("SQL Server Browser", failure)
        self.assertIn("firewall", failure)

    def test_an_interactive_upgrade_starts_from_the_settings_of_the_installation(self):
        wizard = Wizard(self)
        server = self.start_server("--databases", "")
        self.assertEqual(self.install(), 0)
        before = (self.folder / "orv.ini").read_bytes()
        server.clear_log()

        # Only the password is typed in again, as the variable a silent setup reads gives it here.
        wizard.start(environment={"ORV_SQL_PASSWORD": "Orvalis-Test-1"})
        wizard.wait_for_windows(1)
        wizard.press("Return")  # Install: over an installation the database page comes first
        wizard.wait_for_windows(2)
        wizard.press("Return")  # OK to what setup found
        wait_until(lambda: self.log_lines()[-1].endswith(" -  Setup finished")
                   and sum("Setup finished" in line for line in self.log_lines()) == 2, "finished installation")
        wizard.press("Return")  # Next, to the last page
        time.sleep(1)
        wizard.press("Return")  # Finish
        self.assertEqual(wizard.process.wait(60), 0)
        self.assertEqual((self.folder / "orv.ini").read_bytes(), before)
        logins = {(entry["text"], entry["error"]) for entry in server.requests() if entry["kind"] == "login"}
        self.assertEqual(logins, {("sa", None)})

    def test_cancel_while_setup_asks_a_server_that_never_answers_ends_the_asking_at_once(self):
        wizard = Wizard(self)
        self.start_server("--databases", "")
        self.assertEqual(self.install(), 0)
        # The installation's server, gone silent since.
        silent = SilentServer()
        self.addCleanup(silent.close)
        settings = (self.folder / "orv.ini").read_text().replace(self.server.address, silent.address)
        (self.folder / "orv.ini").write_text(settings)
        files = self.files()

        wizard.start(environment={"ORV_SQL_PASSWORD": "Orvalis-Test-1"})
        wizard.wait_for_windows(1)
        wizard.press("Return")  # Install: over an installation the database page comes first
        wait_until(lambda: silent.connections == 1, "connection to the server")
        # The window takes the key while the login waits, and the asking ends long before its time-out.
        wizard.press("Escape")
        wait_until(lambda: silent.closed == 1, "end of the asking", seconds=10)
        wizard.wait_for_windows(1)
        wizard.press("Escape")  # now it asks whether to quit
        wizard.wait_for_windows(2)
        wizard.press("Return")  # Yes
        self.assertEqual(wizard.process.wait(60), 1)
        self.assertEqual(silent.connections, 1)
        self.assertEqual(self.files(), files)

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--sqlite-schema", required=True)
    parser.add_argument("--sqlserver-schema", required=True)
    parser.add_argument("--sqlserver-upgrade", required=True)
    parser.add_argument("--tds-server", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--with-console", action="store_true")
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--support-url", required=True)
    # With the signatures' roots, the installed programs and the uninstaller setup wrote are
    # checked as the build's files are.
    parser.add_argument("--check-signature")
    parser.add_argument("--signing-roots")
    ARGS, rest = parser.parse_known_args()
    sys.path.insert(0, os.path.dirname(ARGS.tds_server))
    from tds import windows_login  # noqa: E402
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
