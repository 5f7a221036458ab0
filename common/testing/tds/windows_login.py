"""Windows authentication through FreeTDS on a host without a Kerberos realm: FreeTDS asks GSS-API
for its token, and gssapi_stand_in/ beside this package is a GSS-API library that hands one out at
once, which the test server takes as the client's Windows account. Built with the host's C
compiler for the test that needs it; a process loads it first with LD_LIBRARY_PATH.

    windows_login.py FOLDER     builds it into FOLDER, for a test run that cannot build it itself"""

import os
import pathlib
import subprocess
import sys

SOURCES = pathlib.Path(__file__).resolve().parent.parent / "gssapi_stand_in"


def build(folder):
    """Builds the stand-in as libgssapi_krb5.so.2 in folder."""
    library = pathlib.Path(folder) / "libgssapi_krb5.so.2"
    library.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["cc", "-shared", "-fPIC", "-o", str(library), "-Wl,-soname,libgssapi_krb5.so.2",
                    f"-Wl,--version-script={SOURCES / 'gssapi_stand_in.map'}", str(SOURCES / "gssapi_stand_in.c")],
                   check=True, capture_output=True)


def stand_in_environment(folder):
    """Builds the stand-in into folder and returns the environment variables that load it."""
    build(folder)
    paths = [str(folder), *filter(None, [os.environ.get("LD_LIBRARY_PATH")])]
    return {"LD_LIBRARY_PATH": os.pathsep.join(paths)}


if __name__ == "__main__":
    build(sys.argv[1])
