#!/bin/sh
# Checks a Windows deliverable: a PE file of the given format (pei-i386, pei-x86-64) and kind
# ("gui" program, "installer" or "dll") that loads on the minimum Windows a list file describes. The list's
# line "windows <major>.<minor>" is that Windows' version, which the file's header must not
# exceed; its other lines name, as dll!function, the system functions known to exist there, and
# the file may import no other. For a DLL an optional sixth argument names a file of
# "ordinal name" lines: the export table must be exactly that, with undecorated names. A program
# carries a manifest, well-formed XML, that runs it asInvoker, names Windows 10 and 11 among the
# systems it supports and makes it per-monitor DPI aware (PerMonitorV2), as Qt 6 makes itself. An
# installer is a GUI program whose manifest asks for administrator rights, which it needs to write
# Program Files, and names Windows 10 and 11; its installer system draws its own dialogs.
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
gui | installer)
    [ -z "$is_dll" ] && echo "$headers" | grep -Eq '^Subsystem[[:space:]]+00000002' || fail "not a GUI-subsystem program"
    ;;
dll) [ -n "$is_dll" ] || fail "not a DLL" ;;
*) fail "unknown kind $kind" ;;
esac

# The manifest Windows reads before it starts a program: resource type 24 (RT_MANIFEST), name 1,
# taken byte for byte from the resource section at the address objdump reports for it.
if [ "$kind" != dll ]; then
    leaf=$(echo "$headers" | awk '
        /^The \.rsrc Resource Directory section:/ { resources = 1; next }
        resources && / Entry: ID: / { at = index($0, "Entry:"); if (at == 7) type = $4; else if (at == 9) name = $4 }
        resources && / Leaf: Addr: / && type == "0x000018," && name == "0x000001," { sub(/,/, "", $4); sub(/,/, "", $6); print $4, $6 }')
    [ -n "$leaf" ] || fail "carries no manifest"
    section=$(echo "$headers" | awk '/Resource Directory \[\.rsrc\]/ { print "0x" $3 }')
    resources=$(mktemp)
    trap 'rm -f "$resources"' EXIT
    "${objdump%objdump}objcopy" -O binary --only-section=.rsrc "$file" "$resources"
    set -- $leaf
    manifest=$(tail -c +$(($1 - section + 1)) "$resources" | head -c $(($2)))
    echo "$manifest" | python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parseString(sys.stdin.buffer.read())' ||
        fail "its manifest is no well-formed XML, which Windows refuses to start"
    if [ "$kind" = installer ]; then
        echo "$manifest" | grep -Eq '<requestedExecutionLevel[[:space:]]+level="requireAdministrator"' ||
            fail "its manifest does not ask for the administrator rights an installer needs"
    else
        echo "$manifest" | grep -Eq '<requestedExecutionLevel[[:space:]]+level="asInvoker"' ||
            fail "its manifest does not run it with the rights of whoever starts it (asInvoker)"
        echo "$manifest" | grep -Eq '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' ||
            fail "its manifest does not make it per-monitor DPI aware (PerMonitorV2)"
    fi
    echo "$manifest" | grep -Fq '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' ||
        fail "its manifest does not name Windows 10 and 11 among the systems it supports"
fi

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
case $kind in
gui) echo "$file: manifest asInvoker, Windows 10 and 11 supported, PerMonitorV2" ;;
installer) echo "$file: manifest requireAdministrator, Windows 10 and 11 supported" ;;
esac
echo "$file: $format $kind for Windows $windows and later; imports only functions $minimum lists:"
echo "$imports" | sed 's/^/  /'
