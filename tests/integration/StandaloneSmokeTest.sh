#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The built Standalone in a real window, with a fresh HOME:
#   1. it opens with the editor at 957 x 761, and its screenshot matches the editor drawn
#      headless (vantrel3_editor_snapshot) to within a small tolerance;
#   2. a click on the machine key C lights it and puts out key A, and a drag on the mix knob
#      turns it;
#   3. closed with its close button, it exits cleanly, having stored its state and the editor's
#      size ratio;
#   4. started again, it shows key C and the mix knob as they were left, which only the restored
#      parameters can bring back.
# Setting VANTREL3_SCREENSHOT_DIR keeps the first screenshot there as standalone-window.png.
# Needs a display: without DISPLAY it reports a skip (exit code 77, see SKIP_RETURN_CODE).
set -euo pipefail

standalone="$1"
snapshot_tool="$2"
compare="/usr/bin/python3 $(dirname "$0")/compare_window.py"
# shellcheck source=StandaloneClose.sh
source "$(dirname "$0")/StandaloneClose.sh"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run"
    exit 77
fi

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/reference-home"

# The editor as a first opening draws it, with a HOME and settings of its own.
HOME="$work/reference-home" XDG_CONFIG_HOME="$work/reference-home/config" "$snapshot_tool" "$work/reference.png"

start() {
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" "$standalone" >>"$work/log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the Standalone exited before showing a window:"
            cat "$work/log"
            exit 1
        fi
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "no window within 20 s"
        exit 1
    fi
}

# Takes a screenshot of the window into $1 once the editor shows in it (a window that is mapped
# but not yet painted does not match), and sets dx, dy: the editor's place in the window.
shoot() {
    local found=""
    for _ in $(seq 1 30); do
        sleep 0.5
        import -window "$window" "$1"
        if found=$($compare locate "$1" "$work/reference.png"); then
            break
        fi
    done
    read -r dx dy difference <<<"${found:-0 0 999}"
    echo "$(basename "$1"): $(/usr/bin/convert "$1" -format "%wx%h" info:), editor at ($dx, $dy), difference $difference"
}

# The window centre of a base rectangle (x y w h) at ratio 0.5.
centre() {
    echo "$((dx + ($1 + $3 / 2) / 2)) $((dy + ($2 + $4 / 2) / 2))"
}

# The region of a base rectangle at ratio 0.5, in window pixels.
region() {
    echo "$((dx + $1 / 2)) $((dy + $2 / 2)) $(($3 / 2)) $(($4 / 2))"
}

quit() {
    if ! close_standalone "$window" "$pid"; then
        echo "the Standalone did not quit within 10 s"
        exit 1
    fi
    local status=0
    wait "$pid" || status=$?
    pid=""
    echo "exit status $status"
    [ "$status" -eq 0 ] || exit "$status"
}

key_a="248 831 167 178"
key_c="544 831 178 178"
mix_knob="1590 885 173 149"

start
shoot "$work/opened.png"
if ! $compare locate "$work/opened.png" "$work/reference.png" >/dev/null; then
    echo "the window does not show the editor as drawn headless at 957 x 761"
    exit 1
fi
if [ -n "${VANTREL3_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$VANTREL3_SCREENSHOT_DIR"
    cp "$work/opened.png" "$VANTREL3_SCREENSHOT_DIR/standalone-window.png"
fi

read -r x y <<<"$(centre $key_c)"
xdotool mousemove --window "$window" "$x" "$y" click 1

read -r x y <<<"$(centre $mix_knob)"
xdotool mousemove --window "$window" "$x" "$y" mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove --window "$window" "$x" "$((y + 5 * step))"
    sleep 0.02
done
xdotool mouseup 1
xdotool mousemove --window "$window" 2 2
sleep 1
import -window "$window" "$work/changed.png"

for name in key_a key_c mix_knob; do
    # shellcheck disable=SC2046
    if ! $compare changed "$work/opened.png" "$work/changed.png" $(region ${!name}) >/dev/null; then
        echo "$name looks the same after the click and the drag"
        exit 1
    fi
done
echo "the click and the drag changed keys A and C and the mix knob"

quit

settings="$work/home/config/Vantrel3/Vantrel3.settings"
if ! grep -q 'name="sizeRatio" val="0.5"' "$settings" 2>/dev/null; then
    echo "the editor did not store its size ratio in $settings"
    exit 1
fi

start
shoot "$work/restarted.png"
for name in key_a key_c mix_knob; do
    # shellcheck disable=SC2046
    if $compare changed "$work/changed.png" "$work/restarted.png" $(region ${!name}) >/dev/null; then
        echo "$name differs after the restart: its parameter was not restored"
        exit 1
    fi
done
echo "the restarted Standalone shows the keys and the knob as they were left"
quit
