#!/usr/bin/env bash
# Installs every package the project builds, tests and runs with, from Debian 12's archive.
# Idempotent: packages already present are left alone, and apt is not touched when none is
# missing. Runs as root, or through sudo. No i386 packages are needed.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config file
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 wine64
    nsis osslsigncode wixl msitools p7zip-full
    # Qt and SQLite for Windows, built from Debian's sources (tclsh makes SQLite's amalgamation)
    dpkg-dev make tcl xz-utils
    # console
    qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc libpam0g-dev
    # databases
    unixodbc-dev libsqliteodbc tdsodbc sqlite3 libsqlite3-dev
    # scan-request client
    libcurl4-openssl-dev curl
    # tests, fuzzing and screenshots
    googletest clang libclang-rt-14-dev xvfb xdotool imagemagick python3-sqlglot python3-pyodbc
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
