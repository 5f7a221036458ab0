#!/usr/bin/env python3
"""orvalis-setup.exe (amd64) run silently under Wine, checked from the host.

SQLite's ODBC driver is registered under a SQL Server driver's name in a test-only odbcinst.ini,
so the installer composes its SQL Server connection strings as on Windows, orvsetup.dll maps them
to that driver, and the SQLite schema stands in for the SQL Server one. SQLite opens a relative
database name in the working directory of the installer's process, which is the test's folder.
The probes that only SQL Server can answer (version, database list, rights) give their failure
results here; the tests of orvsetup.dll cover those answers."""

import argparse
import configparser
import contextlib
import os
import pathlib
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
# SQLite's ODBC driver under the name of the SQL Server driver orvsetup.dll prefers.
SQL_SERVER_DRIVER = "[ODBC Driver 18 for SQL Server]\nDriver=libsqlite3odbc.so\n"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalis"
SERVER = r"ORVTEST\SQL2019"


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


class SilentInstall(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="orv-installer-"))
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.folder = self.work / "Orvalis"
        self.database = self.work / "inventory.db"
        self.schema = self.work / "schema.sql"
        self.schema.write_text(batched_schema(pathlib.Path(ARGS.sqlite_schema).read_text()))
        self.drivers = self.work / "odbc"
        self.drivers.mkdir()
        (self.drivers / "odbcinst.ini").write_text(SQL_SERVER_DRIVER)
        self.shortcut = (pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c/ProgramData/Microsoft/Windows"
                         / "Start Menu/Programs/Orvalis Configuration.lnk")

    def wine(self, *arguments, environment=None):
        # No display: the message boxes of a silent run return at once instead of waiting.
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        env.update(ODBCSYSINI=str(self.drivers), **(environment or {}))
        return subprocess.run([ARGS.wine, *arguments], cwd=self.work, env=env, capture_output=True,
                              text=True, errors="replace", timeout=180)

    def install(self, *options, password=None):
        defaults = {"/SERVER=": SERVER, "/DATABASE=": self.database.name, "/SCHEMA=": windows_path(self.schema)}
        given = [option for option in defaults if any(o.startswith(option) for o in options)]
        arguments = [o + v for o, v in defaults.items() if o not in given] + list(options)
        environment = {"ORV_SQL_PASSWORD": password} if password is not None else None
        return self.wine(ARGS.installer, "/S", *arguments, "/D=" + windows_path(self.folder),
                         environment=environment).returncode

    def uninstall(self):
        # The uninstaller runs from a copy of itself and the first process returns at once: the
        # copy has finished when it has removed the original.
        self.wine(str(self.folder / "uninstall.exe"), "/S")
        deadline = time.monotonic() + 120
        while (self.folder / "uninstall.exe").exists():
            self.assertLess(time.monotonic(), deadline, "the uninstaller did not finish")
            time.sleep(0.2)

    def installed(self):
        return sorted(path.name for path in self.folder.iterdir())

    def log_lines(self):
        return (self.folder / "orvalis-setup.log").read_text(encoding="cp1252").splitlines()

    def settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.read(self.folder / "orv.ini", encoding="cp1252")
        return {section: dict(parser[section]) for section in parser.sections()}

    def registered(self):
        return self.wine("reg", "query", UNINSTALL_KEY).returncode == 0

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

    def programs(self):
        """Each program setup installs, with the product version its version resource gives."""
        trigger = {"orvtrigger.exe": "none"}
        return {"orvconsole.exe": ARGS.version, **trigger} if ARGS.with_console else trigger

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
        self.assertEqual(self.shortcut.exists(), ARGS.with_console)

        (self.folder / "notes.txt").write_text("the administrator's own file")
        tables = database_objects(self.database)
        self.uninstall()
        self.assertEqual(self.installed(), ["notes.txt", "orv.ini"])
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
                          "The database inventory.db holds an inventory already: setup keeps it as it is.",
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


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--sqlite-schema", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--with-console", action="store_true")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
