#!/usr/bin/env python3
"""The signing and the signature check the build uses (cmake/sign.sh, cmake/check-signature.sh),
on copies of a Windows file with certificates made for the test: what the check accepts, what it
refuses, and the time-stamp from an RFC 3161 server on loopback (openssl ts answering).

    signature_tests.py WINDOWS-FILE"""

import http.server
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = pathlib.Path(__file__).resolve().parent
SIGN = HERE / "sign.sh"
CHECK = HERE / "check-signature.sh"
SAMPLE = None


def openssl(*arguments, folder):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)


def make_root(folder, name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-keyout", f"{name}.key",
            "-out", f"{name}.pem", "-subj", f"/CN={name}", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign", folder=folder)


def issue(folder, root, name, usage):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.csr",
            "-subj", f"/CN={name}", folder=folder)
    (folder / f"{name}.ext").write_text(
        f"basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage={usage}\n")
    openssl("x509", "-req", "-days", "30", "-in", f"{name}.csr", "-CA", f"{root}.pem", "-CAkey", f"{root}.key",
            "-set_serial", str(int.from_bytes(os.urandom(8), "big")), "-extfile", f"{name}.ext", "-out", f"{name}.pem",
            folder=folder)


class TimeStampServer(http.server.ThreadingHTTPServer):
    """Answers each time-stamp request with openssl ts, as a time-stamping authority would."""

    def __init__(self, folder, name):
        config = folder / f"{name}.cnf"
        config.write_text(f"""[tsa]
default_tsa = this
[this]
serial = {folder / name}.serial
crypto_device = builtin
signer_cert = {folder / name}.pem
signer_key = {folder / name}.key
signer_digest = sha256
default_policy = 1.2.3.4.1
other_policies = 1.2.3.4.2
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
""")
        (folder / f"{name}.serial").write_text("01\n")

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                reply = subprocess.run(["openssl", "ts", "-reply", "-config", str(config), "-queryfile", "/dev/stdin",
                                        "-out", "/dev/stdout"], input=query, capture_output=True).stdout
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *arguments):
                pass

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}/"


class Signatures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="orv-signatures-"))
        make_root(cls.folder, "root")
        issue(cls.folder, "root", "signer", "codeSigning")
        issue(cls.folder, "root", "stamper", "critical,timeStamping")
        make_root(cls.folder, "stranger")
        issue(cls.folder, "stranger", "stranger_signer", "codeSigning")
        issue(cls.folder, "stranger", "stranger_stamper", "critical,timeStamping")
        cls.roots = cls.folder / "root.pem"
        cls.unsigned = cls.folder / "unsigned.exe"
        subprocess.run(["osslsigncode", "remove-signature", "-in", SAMPLE, "-out", cls.unsigned], capture_output=True)
        if not cls.unsigned.exists():  # the sample was not signed
            shutil.copyfile(SAMPLE, cls.unsigned)
        cls.servers = [TimeStampServer(cls.folder, "stamper"), TimeStampServer(cls.folder, "stranger_stamper")]

    @classmethod
    def tearDownClass(cls):
        for server in cls.servers:
            server.shutdown()
            server.server_close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def signed(self, name, signer="signer", *options, environment=None):
        """A signed copy of the sample through sign.sh, or None when sign.sh failed."""
        copy = self.folder / name
        shutil.copyfile(self.unsigned, copy)
        certificate = self.folder / (signer if signer.endswith(".p12") else f"{signer}.pem")
        key = [] if signer.endswith(".p12") else ["--key", self.folder / f"{signer}.key"]
        env = {**os.environ, **(environment or {})}
        signing = subprocess.run([SIGN, *key, *options, certificate, copy], env=env, capture_output=True, text=True)
        return copy if signing.returncode == 0 else None

    def check(self, path, *options):
        """The check's exit status and what it said."""
        result = subprocess.run([CHECK, *options, path, self.roots], capture_output=True, text=True)
        return result.returncode, (result.stdout + result.stderr).strip().splitlines()[-1]

    def test_a_file_signed_under_the_roots_passes_and_every_other_fails_saying_why(self):
        altered = self.signed("altered.exe")
        data = bytearray(altered.read_bytes())
        data[len(data) // 3] ^= 0x01  # in the code, which the signature's digest covers
        altered.write_bytes(data)
        sha1 = self.folder / "sha1.exe"
        subprocess.run(["osslsigncode", "sign", "-h", "sha1", "-certs", self.folder / "signer.pem",
                        "-key", self.folder / "signer.key", "-in", self.unsigned, "-out", sha1], check=True,
                       capture_output=True)
        cases = [
            (self.signed("good.exe"), 0, "signed by /CN=signer"),
            (self.unsigned, 1, "is not signed"),
            (altered, 1, "its signature does not verify"),
            (self.signed("stranger.exe", "stranger_signer"), 1, "its signature does not verify"),
            (sha1, 1, "is not signed with SHA-256"),
            (self.folder / "missing.exe", 1, "no such file"),
        ]
        for path, status, said in cases:
            with self.subTest(path.name):
                self.assertEqual(self.check(path), (status, f"{path}: {said}"))

    def test_a_time_stamp_is_asked_for_when_a_server_is_given_and_checked_under_the_roots(self):
        stamped = self.signed("stamped.exe", "signer", "--timestamp", self.servers[0].url)
        self.assertIsNotNone(stamped)
        self.assertEqual(self.check(stamped, "--timestamped"), (0, f"{stamped}: signed by /CN=signer"))
        cases = [
            (self.signed("plain.exe"), "its signature carries no time-stamp"),
            (self.signed("strange_stamp.exe", "signer", "--timestamp", self.servers[1].url),
             "its time-stamp does not verify"),
        ]
        for path, said in cases:
            with self.subTest(path.name):
                self.assertEqual(self.check(path, "--timestamped"), (1, f"{path}: {said}"))
        # A server that does not answer fails the signing rather than leaving the file unstamped.
        self.assertIsNone(self.signed("no_server.exe", "signer", "--timestamp", "http://127.0.0.1:9/"))

    def test_a_pkcs12_certificate_takes_its_password_from_the_environment_only(self):
        openssl("pkcs12", "-export", "-in", "signer.pem", "-inkey", "signer.key", "-out", "signer.p12",
                "-passout", "pass:pfx secret", folder=self.folder)
        signed = self.signed("pkcs12.exe", "signer.p12", environment={"ORV_SIGNING_PASSWORD": "pfx secret"})
        self.assertEqual(self.check(signed), (0, f"{signed}: signed by /CN=signer"))
        self.assertIsNone(self.signed("wrong.exe", "signer.p12", environment={"ORV_SIGNING_PASSWORD": "wrong"}))
        self.assertEqual(self.check(self.folder / "wrong.exe"), (1, f"{self.folder / 'wrong.exe'}: is not signed"))


if __name__ == "__main__":
    SAMPLE = sys.argv.pop(1)
    unittest.main(verbosity=2)
