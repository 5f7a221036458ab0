#!/usr/bin/env bash
# Start-up of orvconsole.exe under Wine against the native console, on the 500-computer demo
# inventory that ./scripts/demo.sh and ./scripts/demo.sh --windows prepare beside each program:
# from the start of the process, through Enter in the login dialog, to the main window on the
# screen. Both run on the same virtual display, one after the other, with Wine's server kept
# running as Windows keeps its own services. Prints the medians and their ratio.
#
# Usage: bench/console_startup.sh [runs] [preset]   (default 5 runs of the win64 build;
# win64-release times the optimized console that ships, beside a copy of the win64 demo's files)
#
# With --first-paint, the native console from Enter in the login dialog to the main window's
# first paint (its banner's colour on the screen, watched by bench_first_paint), on demo
# inventories of 10,000, 100,000 and 1,000,000 computers, against the same on 500 computers:
# prints the medians and their ratios. The inventories are made once and kept in
# $ORV_BENCH_INVENTORIES (~/.cache/orvalis/bench-inventories unless set), as the benchmark
# programs keep theirs. $BENCH_DISPLAY names the virtual display to start (":99"), if not a
# free-looking one.
#
# Usage: bench/console_startup.sh --first-paint [runs]   (default 5)
set -euo pipefail

cd "$(dirname "$0")/.."
source scripts/virtual_display.sh
now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

if [ "${1:-}" = --first-paint ]; then
    runs=${2:-5}
    probe=build/native/bench/bench_first_paint
    for program in build/native/console/orvconsole build/native/schema/orvdemo "$probe"; do
        if [ ! -x "$program" ]; then
            echo "console_startup: build the native preset first ($program)" >&2
            exit 1
        fi
    done
    inventories=${ORV_BENCH_INVENTORIES:-$HOME/.cache/orvalis/bench-inventories}
    mkdir -p "$inventories"
    folder=$(mktemp -d)
    start_virtual_display "${BENCH_DISPLAY:-}"
    trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null || true; rm -rf "$folder"' EXIT
    # The main window fills the virtual screen; its banner is this blue where the login dialog
    # never lies.
    banner=(1000 10 588BC4)

    # A console of its own for each inventory: orv.ini beside the program names the database.
    console_for() {
        local computers=$1 software=$(($1 * 10 < 1000000 ? $1 * 10 : 1000000))
        local database=$inventories/demo-$computers-$software.db
        if [ ! -f "$database" ]; then
            rm -f "$database.part"
            build/native/schema/orvdemo "$database.part" --computers "$computers" --software-rows "$software" >&2
            mv "$database.part" "$database"
        fi
        mkdir -p "$folder/$computers"
        cp build/native/console/orvconsole "$folder/$computers/"
        printf '[Orvalis]\r\nDatabase=%s\r\nServer=(embedded)\r\nIntegrated=1\r\nCredentialKeyText=bench\r\n' \
            "$database" >"$folder/$computers/orv.ini"
        echo "$folder/$computers/orvconsole"
    }

    # One start in milliseconds from Enter in the login dialog to the main window's first paint.
    first_paint_ms() {
        local pid dialog painted pressed
        XDG_CONFIG_HOME=$folder/user "$1" >/dev/null 2>&1 &
        pid=$!
        dialog=$(timeout 60 xdotool search --sync --onlyvisible --name "^$console_title\$" | head -n 1)
        "$probe" "${banner[@]}" 120 >"$folder/painted" &
        painted=$!
        sleep 0.1 # the probe connected and watching
        pressed=$(now_ms)
        xdotool windowfocus --sync "$dialog" key Return
        wait "$painted"
        echo $(($(cat "$folder/painted") - pressed))
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
        sleep 0.2 # the screen black again
    }

    reference=$(console_for 500)
    first_paint_ms "$reference" >/dev/null # warms the file cache; not counted
    reference_times=()
    for _ in $(seq "$runs"); do
        reference_times+=("$(first_paint_ms "$reference")")
    done
    reference_median=$(printf '%s\n' "${reference_times[@]}" | median)
    echo "500 computers: ${reference_times[*]} ms, median $reference_median ms"
    for computers in 10000 100000 1000000; do
        console=$(console_for "$computers")
        first_paint_ms "$console" >/dev/null
        times=()
        for _ in $(seq "$runs"); do
            times+=("$(first_paint_ms "$console")")
        done
        computers_median=$(printf '%s\n' "${times[@]}" | median)
        awk -v n="$computers" -v t="${times[*]}" -v m="$computers_median" -v r="$reference_median" \
            'BEGIN { printf "%d computers: %s ms, median %d ms; ratio to 500 computers: %.2f\n", n, t, m, m / r }'
    done
    exit 0
fi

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
start_virtual_display
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null; wait 2>/dev/null || true' EXIT
/usr/lib/wine/wineserver -p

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
