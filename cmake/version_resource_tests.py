#!/usr/bin/env python3
"""The version resource check (cmake/check-version-resource.py) on a Windows file that carries the
project's version resource and on broken copies of it: it passes the file as built, and fails,
saying why and without a traceback, on any other value and on files it cannot read.

    version_resource_tests.py WINDOWS-FILE OBJCOPY VERSION PRODUCT COMPANY COPYRIGHT"""

import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent / "check-version-resource.py"
SAMPLE = OBJCOPY = None
EXPECTED = []


class VersionResourceCheck(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="orv-version-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def check(self, path, *expected):
        result = subprocess.run([sys.executable, CHECK, path, *expected], capture_output=True, text=True)
        return result.returncode, result.stderr

    def test_the_file_as_built_passes_and_every_value_that_differs_fails_naming_it(self):
        self.assertEqual(self.check(SAMPLE, *EXPECTED), (0, ""))
        version, product, company, copyright_text = EXPECTED
        cases = [((version + "1", product, company, copyright_text), "FileVersion is "),
                 ((version, "Other", company, copyright_text), "ProductName is "),
                 ((version, product, "Other", copyright_text), "CompanyName is "),
                 ((version, product, company, "Other"), "LegalCopyright is ")]
        for expected, named in cases:
            with self.subTest(expected=expected):
                status, said = self.check(SAMPLE, *expected)
                self.assertEqual(status, 1)
                self.assertIn(named, said)

    def test_files_it_cannot_read_fail_with_a_reason(self):
        without = self.folder / "without-resources.exe"
        subprocess.run([OBJCOPY, "--remove-section=.rsrc", SAMPLE, without], check=True)
        truncated = self.folder / "truncated.exe"
        truncated.write_bytes(pathlib.Path(SAMPLE).read_bytes()[:1024])
        text = self.folder / "text.exe"
        text.write_text("not a program")
        for path in without, truncated, text, self.folder / "missing.exe":
            with self.subTest(path.name):
                status, said = self.check(path, *EXPECTED)
                self.assertEqual(status, 1)
                self.assertTrue(said.startswith(f"{path}: "), said)
                self.assertNotIn("Traceback", said)


if __name__ == "__main__":
    SAMPLE, OBJCOPY, *EXPECTED = sys.argv[1:7]
    del sys.argv[1:7]
    unittest.main(verbosity=2)
