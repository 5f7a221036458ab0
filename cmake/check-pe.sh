#!/bin/sh
# Checks a Windows deliverable: a 32-bit (i386) PE file of the given kind ("gui" program or
# "dll") that imports nothing but DLLs every Windows has, so that it runs on a bare system.
# For a DLL an optional fourth argument names a file of "ordinal name" lines: the export table
# must be exactly that, with undecorated names.
set -eu
objdump=$1
file=$2
kind=$3
expected_exports=${4:-}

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

if [ -n "$expected_exports" ]; then
    base=$(echo "$headers" | sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p')
    [ -n "$base" ] || fail "exports nothing"
    exports=$(echo "$headers" | awk -v base="$base" '
        /^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
        table && NF == 0 { table = 0 }
        table { gsub(/[][]/, " "); print $1 + base, $2 }' | sort -n)
    if echo "$exports" | awk '{ print $2 }' | grep -Eq '^_|@'; then
        fail "has decorated export names: $(echo $exports)"
    fi
    [ "$exports" = "$(grep -v '^#' "$expected_exports" | sort -n)" ] ||
        fail "export table differs from $expected_exports: $(echo $exports)"
    echo "$file: exports as listed in $expected_exports"
fi
echo "$file: PE32 i386, $kind, imports: $(echo $imports)"
