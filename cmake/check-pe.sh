#!/bin/sh
# Checks a Windows deliverable: a 32-bit (i386) PE file of the given kind ("gui" program or
# "dll") that imports nothing but DLLs every Windows has, so that it runs on a bare system.
set -eu
objdump=$1
file=$2
kind=$3

headers=$("$objdump" -p "$file")
fail() {
    echo "$file: $*" >&2
    exit 1
}

echo "$headers" | grep -q 'file format pei-i386' || fail "not a PE32 i386 file"
case $kind in
gui) echo "$headers" | grep -Eq '^Subsystem[[:space:]]+00000002' || fail "not a GUI-subsystem program" ;;
dll) echo "$headers" | grep -Eq '^Characteristics.*' && echo "$headers" | grep -q 'DLL' || fail "not a DLL" ;;
*) fail "unknown kind $kind" ;;
esac

system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|winhttp|netapi32|activeds|ws2_32|msvcrt|odbc32|version|secur32|userenv|shlwapi|rpcrt4|crypt32|bcrypt)\.dll$'
imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || fail "imports no DLL at all"
for dll in $imports; do
    echo "$dll" | grep -Eq "$system_dlls" || fail "imports $dll, which is not a system DLL"
done
echo "$file: PE32 i386, $kind, imports: $(echo $imports)"
