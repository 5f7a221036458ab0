#!/bin/sh
# Checks that the files an installer installs (orvalis-setup.exe, and the setup library it loads,
# or orvalis.msi) were signed before they were packed: each is taken out of the installer (7-Zip
# reads NSIS archives, msiextract Windows Installer packages) and its signature checked as the
# deliverables' own are (cmake/check-signature.sh, with the options given to it: --timestamped,
# --roots FILE). Every other program or DLL in it is checked too, so that none is left unsigned.
#
#   check-packed-signatures.sh CHECK-SIGNATURE [--timestamped] [--roots FILE] INSTALLER FILE...
set -eu
check=$1
shift
timestamped= roots=
while :; do
    case $1 in
    --timestamped) timestamped=--timestamped && shift ;;
    --roots) roots=$2 && shift 2 ;;
    *) break ;;
    esac
done
installer=$1
shift

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
case $installer in
*.msi) msiextract -C "$unpacked" "$installer" >/dev/null ;;
*) 7z x -y -o"$unpacked" "$installer" >/dev/null ;;
esac
for file in "$@"; do
    [ -f "$unpacked/$file" ] || { echo "$installer: holds no $file" >&2 && exit 1; }
done
find "$unpacked" -type f \( -iname '*.exe' -o -iname '*.dll' \) | while read -r file; do
    "$check" $timestamped "$file" $roots || exit 1
done
