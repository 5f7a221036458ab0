# Sourced by the scripts that run the console on a virtual display: the display itself, and the
# console's windows found by their title.

console_title="Orvalis configuration utility"

# Starts Xvfb on the display given, or else on a free-looking one, exports DISPLAY and waits
# until it answers; the caller stops it through $xvfb.
start_virtual_display() {
    local display=${1:-":$((90 + RANDOM % 100))"}
    Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=$display
    for _ in $(seq 300); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return
        sleep 0.1
    done
}

# Presses Enter in the login dialog as soon as it shows.
log_on() {
    local dialog
    dialog=$(timeout 60 xdotool search --sync --onlyvisible --name "^$console_title\$" | head -n 1)
    xdotool windowfocus --sync "$dialog" key Return
}

# The main window, if it shows: it carries the dialog's title and is the larger of the two.
main_window() {
    local window
    for window in $(xdotool search --onlyvisible --name "^$console_title\$" 2>/dev/null); do
        # A window may close between the search and this question (the login dialog does).
        local WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
        if [ "$WIDTH" -gt 400 ] && [ "$HEIGHT" -gt 300 ]; then
            echo "$window"
            return
        fi
    done
}
