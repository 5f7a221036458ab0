#!/usr/bin/env bash
# Runs the console on the embedded demo inventory: installs what is missing, builds, makes the
# demo database if it is absent, points orv.ini beside the console at it with integrated
# authentication and a demo key for stored domain passwords, and starts orvconsole (Enter in the
# login dialog logs on). Without a display it logs on under Xvfb by itself and saves a screenshot
# of the main window instead.
#
# --windows does the same with orvconsole.exe, the Windows build, under Wine.
set -euo pipefail

cd "$(dirname "$0")/.."
./scripts/install-deps.sh

windows=false
case "${1:-}" in
--windows) windows=true ;;
"") ;;
*)
    echo "usage: $0 [--windows]" >&2
    exit 2
    ;;
esac

cmake --preset native >/dev/null
cmake --build --preset native --target orvconsole orvdemo
preset=native
console_dir=build/native/console
console=("$console_dir/orvconsole")
if $windows; then
    ORV_WINDOWS_QT_DIR=$(./scripts/build-windows-qt.sh)
    export ORV_WINDOWS_QT_DIR
    cmake --preset win64 >/dev/null
    cmake --build --preset win64 --target orvconsole
    preset=win64
    console_dir=build/win64/console
    export WINEPREFIX=$PWD/build/win64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    # Under Wine, Qt's GDI font engine leaves the text of line edits unpainted; FreeType's paints
    # everything. On Windows itself the default engine is the right one.
    console=(/usr/lib/wine/wine64 "$console_dir/orvconsole.exe" -platform windows:fontengine=freetype)
fi

database=orvalis-demo.db
if [ ! -f "$console_dir/$database" ]; then
    build/native/schema/orvdemo "$console_dir/$database"
fi

settings="$console_dir/orv.ini"
# A key for the demo only: a real installation sets the one its scanning service decrypts with.
credential_key=orvalis-demo-credential-key
wanted=$(printf '[Orvalis]\r\nDatabase=%s\r\nServer=(embedded)\r\nIntegrated=1\r\nCredentialKeyText=%s\r\n' \
    "$database" "$credential_key")
if [ -f "$settings" ] && [ "$(cat "$settings")" != "$wanted" ]; then
    cp "$settings" "$settings.bak"
    echo "demo: your orv.ini is kept as $settings.bak"
fi
printf '%s' "$wanted" >"$settings"
# The console reads a user's own copy of its settings before this file; the demo's user has none.
export XDG_CONFIG_HOME=$PWD/build/$preset/demo-user-settings

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    if $windows; then
        ./cmake/wine-prefix.sh
    fi
    exec "${console[@]}"
fi

# No display: a virtual one, a synthetic Enter in the login dialog, and a picture of the result.
source scripts/virtual_display.sh
start_virtual_display
running=
cleanup() {
    [ -n "$running" ] && kill "$running" 2>/dev/null
    if $windows; then
        /usr/lib/wine/wineserver -k 2>/dev/null || true
    fi
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null || true
}
trap cleanup EXIT

if $windows; then
    ./cmake/wine-prefix.sh
fi
"${console[@]}" &
running=$!
log_on
main=
for _ in $(seq 100); do
    main=$(main_window)
    [ -n "$main" ] && break
    sleep 0.2
done
if [ -z "$main" ]; then
    echo "demo: the main window did not appear" >&2
    exit 1
fi
sleep 2 # let the Computers page paint its rows
screenshot="$PWD/build/$preset/orvconsole-demo.png"
import -window root "$screenshot"
echo "demo: screenshot of the main window: $screenshot"
echo "demo: no display found; run this from a desktop session to use the console interactively."
