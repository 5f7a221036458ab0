#!/usr/bin/env python3
"""orvalis.msi run silently under Wine with msiexec, checked from the host: a per-machine
installation with its settings, an upgrade over an older package that keeps what was set, a
downgrade refused, an uninstallation, and Windows Installer's exit statuses.

Wine's exit status reaches the host cut to eight bits (1603 would read 67): msiexec runs from a
batch file that prints its whole status."""

import argparse
import configparser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# The entry of an installation by orvalis-setup.exe.
SETUP_ENTRY = UNINSTALL_KEY + r"\Orvalis"
# Windows Installer's exit statuses.
SUCCESS, INSTALL_FAILURE, UNKNOWN_PRODUCT = 0, 1603, 1605


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


class MsiPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp(prefix="orv-msi-"))
        cls.drive = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c"
        cls.folder = cls.drive / "Program Files/Orvalis"
        cls.runner = cls.work / "run-msiexec.cmd"
        cls.runner.write_text("@start /wait msiexec.exe %*\r\n@echo status=%ERRORLEVEL%\r\n")
        # No installation of orvalis-setup.exe that the installer's tests left, which the package
        # would refuse to install over.
        subprocess.run([ARGS.wine, "reg", "delete", SETUP_ENTRY, "/f"], capture_output=True)
        cls.older = cls.work / "orvalis-older.msi"
        subprocess.run([ARGS.build_msi, cls.older, ARGS.older_version, *ARGS.contents], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        # Each test starts on a machine without Orvalis, and leaves it so for the installer's tests.
        self.remove_everything()
        self.addCleanup(self.remove_everything)

    def wine(self, *arguments):
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        return subprocess.run([ARGS.wine, *arguments], cwd=self.work, env=env, capture_output=True, text=True,
                              errors="replace", timeout=180)

    def msiexec(self, *arguments):
        """msiexec's whole exit status."""
        output = self.wine("cmd", "/c", windows_path(self.runner), *arguments).stdout
        status = [line for line in output.splitlines() if line.startswith("status=")]
        self.assertEqual(len(status), 1, output)
        return int(status[0].split("=")[1])

    def install(self, package, *properties):
        return self.msiexec("/i", windows_path(package), "/qn", *properties)

    def remove_everything(self):
        for entry in self.entries():
            self.msiexec("/x", entry["key"], "/qn")
        shutil.rmtree(self.folder, ignore_errors=True)

    def entries(self):
        """Every entry of an installed Orvalis package in the list of installed programs."""
        query = self.wine("reg", "query", UNINSTALL_KEY, "/s").stdout
        entries, entry = [], None
        for line in query.splitlines():
            if line.startswith("HKEY_"):
                entry = {"key": line.rsplit("\\", 1)[1]}
                entries.append(entry)
            elif entry is not None and line.startswith("    "):
                value = line.split(None, 2)
                entry[value[0]] = value[2] if len(value) == 3 else ""
        return [entry for entry in entries if entry.get("DisplayName") == "Orvalis" and entry.get("WindowsInstaller")]

    def settings(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(self.folder / "orv.ini", encoding="cp1252")
        return {section: dict(parser[section]) for section in parser.sections()}

    def shortcuts(self):
        """The console's shortcuts in the Start menus: all users' on Windows, where Wine's Windows
        Installer puts it into the user's."""
        return set(self.drive.glob("**/Start Menu/Programs/Orvalis Configuration.lnk"))

    def installed(self):
        return sorted(path.name for path in self.folder.iterdir()) if self.folder.exists() else []

    def test_installs_per_machine_with_its_settings_then_uninstalls_all_but_them(self):
        shortcuts = self.shortcuts()
        self.assertEqual(self.install(ARGS.package, r"SERVER=ORVTEST\SQL2019", "DATABASENAME=Inventory"), SUCCESS)
        self.assertEqual(self.installed(), ["orv.ini", "orvconsole.exe", "orvtrigger.exe"])
        for program, source in ("orvconsole.exe", ARGS.contents[0]), ("orvtrigger.exe", ARGS.contents[1]):
            self.assertEqual((self.folder / program).read_bytes(), pathlib.Path(source).read_bytes())
            if ARGS.check_signature:
                roots = [ARGS.signing_roots] if ARGS.signing_roots else []
                check = subprocess.run([ARGS.check_signature, self.folder / program, *roots], capture_output=True,
                                       text=True)
                self.assertEqual(check.returncode, 0, check.stderr)
        self.assertEqual(self.settings(), {"Orvalis": {"Server": r"ORVTEST\SQL2019", "Database": "Inventory",
                                                       "Integrated": "1"}})
        self.assertEqual(len(self.shortcuts() - shortcuts), 1)
        [entry] = self.entries()
        shown = {key: entry.get(key) for key in ("DisplayVersion", "Publisher", "HelpLink", "URLInfoAbout",
                                                 "InstallLocation")}
        self.assertEqual(shown, {"DisplayVersion": ARGS.version, "Publisher": ARGS.publisher,
                                 "HelpLink": ARGS.support_url, "URLInfoAbout": ARGS.support_url,
                                 "InstallLocation": "C:\\Program Files\\Orvalis\\"})
        # The size (ARPSIZE) is left out: Wine writes 0 whatever the package says.
        self.assertEqual(entry["UninstallString"], f"MsiExec.exe /X{entry['key']}")

        self.assertEqual(self.msiexec("/x", windows_path(ARGS.package), "/qn"), SUCCESS)
        # The settings stay, as an administrator set them, for the next installation.
        self.assertEqual(self.installed(), ["orv.ini"])
        self.assertEqual(self.entries(), [])
        self.assertEqual(self.shortcuts(), shortcuts)

    def test_without_properties_the_defaults_are_written_and_the_console_asks_for_the_server(self):
        self.assertEqual(self.install(ARGS.package), SUCCESS)
        self.assertEqual(self.settings(), {"Orvalis": {"Database": "Orvalis", "Integrated": "1"}})

    def test_an_upgrade_replaces_the_older_package_and_changes_only_the_settings_it_is_given(self):
        self.assertEqual(self.install(self.older, "SERVER=first", "DATABASENAME=Inventory"), SUCCESS)
        [older] = self.entries()
        # An administrator's own changes after the installation, a SQL Server login among them.
        (self.folder / "orv.ini").write_bytes(b"[Orvalis]\r\nServer=first\r\nDatabase=Inventory\r\nIntegrated=0\r\n"
                                              b"Username=sa\r\nCredentialKeyText=service key\r\n")
        administrators = self.settings()

        cases = [((), administrators["Orvalis"]),
                 (("SERVER=second",), {**administrators["Orvalis"], "Server": "second"}),
                 (("DATABASENAME=Other",), {**administrators["Orvalis"], "Server": "second", "Database": "Other"})]
        for properties, expected in cases:
            with self.subTest(properties=properties):
                self.assertEqual(self.install(ARGS.package, *properties), SUCCESS)
                [entry] = self.entries()
                self.assertEqual(entry["DisplayVersion"], ARGS.version)
                self.assertNotEqual(entry["key"], older["key"])
                self.assertEqual(self.settings(), {"Orvalis": expected})
        self.assertEqual(self.installed(), ["orv.ini", "orvconsole.exe", "orvtrigger.exe"])

    def test_a_downgrade_is_refused_and_leaves_the_installation_as_it_was(self):
        self.assertEqual(self.install(ARGS.package, "SERVER=first"), SUCCESS)
        before = self.entries()
        self.assertEqual(self.install(self.older, "SERVER=older"), INSTALL_FAILURE)
        self.assertEqual(self.entries(), before)
        self.assertEqual(self.settings()["Orvalis"]["Server"], "first")

    def test_an_installation_of_the_setup_program_is_refused_and_left_as_it_is(self):
        self.wine("reg", "add", SETUP_ENTRY, "/v", "InstallLocation", "/d", r"C:\Program Files\Orvalis", "/f")
        self.addCleanup(self.wine, "reg", "delete", SETUP_ENTRY, "/f")
        self.assertEqual(self.install(ARGS.package, "SERVER=first"), INSTALL_FAILURE)
        self.assertEqual((self.entries(), self.installed()), ([], []))

    def test_uninstalling_what_is_not_installed_ends_with_windows_installers_status(self):
        # (Wine's msiexec differs from Windows' for a package: 0 where it is not installed, 2 where
        # it cannot be opened, which Windows answers with 1605 and 1619.)
        self.assertEqual(self.msiexec("/x", "{00000000-0000-0000-0000-000000000000}", "/qn"), UNKNOWN_PRODUCT)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--publisher", required=True)
    parser.add_argument("--support-url", required=True)
    # An older package of the same contents, made by the same script.
    parser.add_argument("--build-msi", required=True)
    parser.add_argument("--older-version", required=True)
    parser.add_argument("--contents", nargs=5, required=True,
                        metavar=("CONSOLE", "TRIGGER", "ICON", "MANUFACTURER", "SUPPORT_URL"))
    parser.add_argument("--check-signature")
    parser.add_argument("--signing-roots")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
