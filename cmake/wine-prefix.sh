#!/bin/sh
# Creates (or refreshes) the Wine prefix named by WINEPREFIX and waits until Wine has settled,
# so that the Windows tests after it start in a complete prefix and never race to create it.
set -eu
wine=${1:-/usr/lib/wine/wine64}
"$wine" wineboot --init
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
"$wineserver" --wait
