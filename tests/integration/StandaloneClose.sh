# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Standalone's window tests.

# close_standalone WINDOW PID: clicks the close button at the right end of the window's title bar,
# which quits the way a user does and stores the plug-in's state on the way (SIGINT would end the
# loop without storing it), then waits up to 10 s for the process to end. Fails if it does not.
close_standalone() {
    local window="$1" process="$2" width
    width=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, size, "x"); print size[1] }')
    xdotool mousemove --window "$window" $((width - 20)) 13 click 1
    for _ in $(seq 1 100); do
        kill -0 "$process" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$process" 2>/dev/null
}
