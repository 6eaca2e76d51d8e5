#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor's corner grip in a real host: the LV2 inside jalv.gtk3 (its editor embedded in the
# host's window), dragged with the mouse (xdotool) from the window's bottom-right corner.
#
#   HostGripTest.sh <LV2 bundle folder> <LV2 URI> <editor snapshot tool>
#
# The editor's window must grow by the drag, stay on the panel's shape, and show the whole panel:
# the window's screenshot must hold the editor as drawn headless at the size it now remembers.
# Runs with its own HOME, JACK server and window manager. Reports a skip (77) only when there is
# no display or a program it needs is missing.
set -euo pipefail

bundles="$1"
uri="$2"
snapshot_tool="$3"
here="$(dirname "$0")"
compare="/usr/bin/python3 $here/compare_window.py"

source "$here/HostWindowHelpers.sh"

[ -n "${DISPLAY:-}" ] || skip "no display: run under xvfb-run"
for program in xdotool import openbox jalv.gtk3 jackd; do
    command -v "$program" >/dev/null || skip "$program is not installed"
done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"

# A window manager inside the display, as the desktop has.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

server="vantrel3-grip-$$-$RANDOM"
export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
LV2_PATH="$bundles" jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
pid=$!
pids+=("$pid")

# The editor's own X window is the last visible window of the host's process.
window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "jalv exited before showing a window"
    sleep 0.2
done
[ -n "$window" ] || fail "no window within 20 s"
sleep 3

# Prints "x y width height" of the editor's window on the screen.
geometry() {
    xdotool getwindowgeometry "$window" | awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] }
        /Geometry/ { split($2, s, "x"); print x, y, s[1], s[2] }'
}
read -r x y width height < <(geometry)
echo "editor before: ${width} x ${height} at ${x}, ${y}"

# A drag along the panel's diagonal from just inside the grip.
gx=$((x + width - 5))
gy=$((y + height - 5))
xdotool mousemove "$gx" "$gy"
sleep 0.3
xdotool mousedown 1
for step in 40 80 120 160 200; do
    xdotool mousemove $((gx + step)) $((gy + step * 1522 / 1914))
    sleep 0.2
done
xdotool mouseup 1
# The new size is written to the settings 3 s after the last change.
sleep 4

read -r _ _ new_width new_height < <(geometry)
echo "editor after: ${new_width} x ${new_height}"
[ "$new_width" -gt $((width + 100)) ] || fail "the grip did not make the editor wider (${width} -> ${new_width})"
[ $((new_width * 1522 - new_height * 1914)) -le 1914 ] && [ $((new_height * 1914 - new_width * 1522)) -le 1914 ] ||
    fail "${new_width} x ${new_height} is off the panel's shape"

# The whole panel shows at the new size: the editor drawn headless at the size it remembers is
# found in the window's screenshot.
"$snapshot_tool" "$work/reference.png"
import -window "$window" "$work/window.png"
$compare locate "$work/window.png" "$work/reference.png" >/dev/null || fail "the resized window does not show the whole panel"
if [ -n "${VANTREL3_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$VANTREL3_SCREENSHOT_DIR"
    cp "$work/window.png" "$VANTREL3_SCREENSHOT_DIR/jalv-resized-window.png"
fi
echo "the grip resized the editor in jalv from ${width} x ${height} to ${new_width} x ${new_height}"
