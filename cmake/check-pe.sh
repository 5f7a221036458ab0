#!/bin/sh
# Checks a Windows deliverable: a PE file of the given format (pei-i386, pei-x86-64) and kind
# ("gui" program or "dll") that loads on the minimum Windows a list file describes. The list's
# line "windows <major>.<minor>" is that Windows' version, which the file's header must not
# exceed; its other lines name, as dll!function, the system functions known to exist there, and
# the file may import no other. For a DLL an optional sixth argument names a file of
# "ordinal name" lines: the export table must be exactly that, with undecorated names.
#
#   check-pe.sh OBJDUMP FILE FORMAT KIND MINIMUM-LIST [EXPORTS]
set -eu
objdump=$1
file=$2
format=$3
kind=$4
minimum=$5
expected_exports=${6:-}

headers=$("$objdump" -p "$file")
fail() {
    echo "$file: $*" >&2
    exit 1
}

echo "$headers" | grep -q "file format $format\$" || fail "not a $format file"
is_dll=$(echo "$headers" | awk '/^Characteristics/ { flags = 1; next } flags && !/^\t/ { exit } flags && /^\tDLL$/ { print "yes" }')
case $kind in
gui)
    [ -z "$is_dll" ] && echo "$headers" | grep -Eq '^Subsystem[[:space:]]+00000002' || fail "not a GUI-subsystem program"
    ;;
dll) [ -n "$is_dll" ] || fail "not a DLL" ;;
*) fail "unknown kind $kind" ;;
esac

# Windows refuses to load a file whose header asks for a newer Windows than itself.
windows=$(sed -n 's/^windows \([0-9]*\.[0-9]*\)$/\1/p' "$minimum")
[ -n "$windows" ] || fail "$minimum names no Windows version"
asked=$(echo "$headers" | awk '/^MajorSubsystemVersion/ { major = $2 } /^MinorSubsystemVersion/ { minor = $2 } END { print major "." minor }')
awk -v asked="$asked" -v windows="$windows" 'BEGIN {
        split(asked, a, "."); split(windows, w, ".")
        exit !(a[1] < w[1] || (a[1] == w[1] && a[2] <= w[2])) }' ||
    fail "its header asks for Windows $asked, newer than $windows"

# Every imported function as dll!name (a function imported by ordinal as dll!#ordinal).
imports=$(echo "$headers" | awk '
    /^[[:space:]]*DLL Name: / { dll = tolower($3); next }
    /^[[:space:]]*$/ { dll = "" }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll "!" ($3 == "<none>" ? "#" $2 : $3) }' | sort -u)
[ -n "$imports" ] || fail "imports nothing"
unknown=$(echo "$imports" | grep -vxF -f "$minimum" || true)
[ -z "$unknown" ] || fail "imports functions that $minimum does not list for Windows $windows:
$unknown
Bind a function that Windows lacks at run time by name. Add one to the list only after checking
that it exists there (the \"Minimum supported client\" of Microsoft's reference page, or for
msvcrt.dll that Windows' own export table)."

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
echo "$file: $format $kind for Windows $windows and later; imports only functions $minimum lists:"
echo "$imports" | sed 's/^/  /'
