#!/bin/sh
# Starts or stops a TDS test server for the Windows tests, which cannot start a host program
# themselves under Wine: "start STATE_DIR [server options]" leaves it running in the background
# and writes its port to STATE_DIR/port; "stop STATE_DIR" ends it.
set -eu
action=$1
state=$2
shift 2
case "$action" in
start)
    mkdir -p "$state"
    # The output of an earlier run must not pass for this one's before the new server writes.
    rm -f "$state/port" "$state/pid" "$state/server.out"
    here=$(dirname "$0")
    # The server stops when its standard input closes: the sleep that feeds it is what stop ends.
    # Nothing of it keeps the caller's output open, so that CTest does not wait for it.
    setsid sh -c 'echo $$ > "$1/pid"; exec sleep 86400' sh "$state" < /dev/null 2> /dev/null \
        | /usr/bin/python3 -B "$here/../common/testing/tds_test_server.py" "$@" \
            > "$state/server.out" 2> "$state/server.err" &
    for _ in $(seq 100); do
        if [ -s "$state/server.out" ]; then
            sed -n 's/^port //p' "$state/server.out" | head -n 1 > "$state/port"
            echo "TDS test server on port $(cat "$state/port")"
            exit 0
        fi
        sleep 0.1
    done
    echo "the TDS test server did not start:" >&2
    cat "$state/server.err" >&2
    exit 1
    ;;
stop)
    [ -s "$state/pid" ] && kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/pid" "$state/port"
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR [server options]" >&2
    exit 2
    ;;
esac
