#!/usr/bin/env bash
# Start-up of orvconsole.exe under Wine against the native console, on the 500-computer demo
# inventory that ./scripts/demo.sh and ./scripts/demo.sh --windows prepare beside each program:
# from the start of the process, through Enter in the login dialog, to the main window on the
# screen. Both run on the same virtual display, one after the other, with Wine's server kept
# running as Windows keeps its own services. Prints the medians and their ratio.
#
# Usage: bench/console_startup.sh [runs] [preset]   (default 5 runs of the win64 build;
# win64-release times the optimized console that ships, beside a copy of the win64 demo's files)
set -euo pipefail

cd "$(dirname "$0")/.."
runs=${1:-5}
native=build/native/console/orvconsole
windows=build/${2:-win64}/console/orvconsole.exe
if [ "$(dirname "$windows")" != build/win64/console ] && [ -f build/win64/console/orvalis-demo.db ]; then
    cp -n build/win64/console/orvalis-demo.db build/win64/console/orv.ini "$(dirname "$windows")/"
fi
# The font engine that paints everything under Wine (see scripts/demo.sh).
windows_options=(-platform windows:fontengine=freetype)
for program in "$native" "$windows"; do
    if [ ! -f "$(dirname "$program")/orvalis-demo.db" ]; then
        echo "console_startup: run ./scripts/demo.sh and ./scripts/demo.sh --windows first" >&2
        exit 1
    fi
done

# As in the demo: orv.ini beside each program, no user's own copy read before it.
export XDG_CONFIG_HOME=$PWD/build/native/demo-user-settings
export WINEPREFIX=$PWD/build/win64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
source scripts/virtual_display.sh
start_virtual_display
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null; wait 2>/dev/null || true' EXIT
/usr/lib/wine/wineserver -p

now_ms() { date +%s%3N; }

# One start-up in milliseconds: the dialog answered with Enter as soon as it shows, then the
# wait for the larger window of the same title.
startup_ms() {
    local started pid
    started=$(now_ms)
    "$@" >/dev/null 2>&1 &
    pid=$!
    log_on
    until [ -n "$(main_window)" ]; do
        sleep 0.01
    done
    echo $(($(now_ms) - started))
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A first start of each warms the file cache and Wine's prefix; it is not counted.
startup_ms "$native" >/dev/null
startup_ms /usr/lib/wine/wine64 "$windows" "${windows_options[@]}" >/dev/null
native_times=() windows_times=()
for _ in $(seq "$runs"); do
    native_times+=("$(startup_ms "$native")")
    windows_times+=("$(startup_ms /usr/lib/wine/wine64 "$windows" "${windows_options[@]}")")
done
native_median=$(printf '%s\n' "${native_times[@]}" | median)
windows_median=$(printf '%s\n' "${windows_times[@]}" | median)
echo "native console:        ${native_times[*]} ms, median $native_median ms"
echo "orvconsole.exe (Wine): ${windows_times[*]} ms, median $windows_median ms"
awk -v w="$windows_median" -v n="$native_median" 'BEGIN { printf "ratio: %.2f\n", w / n }'
