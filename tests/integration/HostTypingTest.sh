#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Typing a value into a fader's field in a real window, with real key strokes (xdotool), where a
# user types it: in the Standalone, or in the LV2 inside jalv.gtk3 (its editor embedded in the
# host's window, which keeps the keyboard for itself).
#
#   HostTypingTest.sh standalone <Standalone> <editor snapshot tool>
#   HostTypingTest.sh jalv <LV2 bundle folder> <LV2 URI> <editor snapshot tool>
#
# On the drive fader's value: "1.5" + Return sets it; "0.7" + Escape, "loud" + Return and
# "9" + Return (out of range) leave it at 1.5. The Standalone's value is read from the state it
# stores when closed; jalv's from its dump of the messages between editor and plug-in (-d).
# In jalv the plug-in must also have told the host all 23 values before anything was touched.
# Each run has its own HOME, its own JACK server (jalv) and a window manager inside the display
# (JUCE needs one to take the keyboard focus in a window of its own). Reports a skip (77) only
# when there is no display or a program it needs is missing.
# Setting VANTREL3_SCREENSHOT_DIR keeps a screenshot of the host's window there.
set -euo pipefail

mode="$1"
shift
here="$(dirname "$0")"
compare="/usr/bin/python3 $here/compare_window.py"

source "$here/HostWindowHelpers.sh"
source "$here/StandaloneClose.sh"

[ -n "${DISPLAY:-}" ] || skip "no display: run under xvfb-run"
needed=(xdotool import openbox)
[ "$mode" = jalv ] && needed+=(jalv.gtk3 jackd)
for program in "${needed[@]}"; do
    command -v "$program" >/dev/null || skip "$program is not installed"
done

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME" "$work/reference-home"

# A window manager, unless the display has one: openbox gives up at once if another runs.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

# Waits (at most 20 s) for a visible window of process $1 and sets `window`.
wait_for_window() {
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || fail "the host exited before showing a window"
        sleep 0.2
    done
    fail "no window within 20 s"
}

# Sets dx, dy: where the editor (as drawn headless at its first size) lies in the window.
locate_editor() {
    local snapshot_tool="$1" found=""
    HOME="$work/reference-home" XDG_CONFIG_HOME="$work/reference-home/config" "$snapshot_tool" "$work/reference.png"
    for _ in $(seq 1 40); do
        sleep 0.5
        import -window "$window" "$work/window.png" 2>/dev/null || continue
        found=$($compare locate "$work/window.png" "$work/reference.png") && break
    done
    [ -n "$found" ] || fail "the editor does not show in the host's window"
    read -r dx dy _ <<<"$found"
    if [ -n "${VANTREL3_SCREENSHOT_DIR:-}" ]; then
        mkdir -p "$VANTREL3_SCREENSHOT_DIR"
        cp "$work/window.png" "$VANTREL3_SCREENSHOT_DIR/$mode-window.png"
    fi
}

# Double-clicks the drive fader's value (base rectangle 770, 224, 200, 40 at ratio 0.5), types
# $1 and presses the key $2, then the key $3 if given (to close a field left open).
type_drive() {
    local x=$((dx + (770 + 100) / 2)) y=$((dy + (224 + 20) / 2))
    xdotool mousemove --window "$window" "$x" "$y" click --repeat 2 --delay 80 1
    sleep 0.7
    xdotool type --delay 60 "$1"
    xdotool key "$2"
    sleep 0.5
    if [ $# -ge 3 ]; then
        xdotool key "$3"
        sleep 0.5
    fi
}

# The steps, with the key strokes that close a field a refusal left open.
type_every_case() {
    type_drive "1.5" Return
    after_taken
    type_drive "0.7" Escape
    type_drive "loud" Return Escape
    type_drive "9" Return Escape
}

case "$mode" in
    standalone)
        standalone="$1"
        snapshot_tool="$2"
        "$standalone" >"$work/standalone.log" 2>&1 &
        pid=$!
        pids+=("$pid")
        wait_for_window "$pid"
        locate_editor "$snapshot_tool"

        after_taken() { :; }

        # How many pixels of the editor differ clearly between two screenshots (a thin frame is
        # a few hundred pixels, far too few to move a mean).
        changed_pixels() {
            /usr/bin/python3 - "$work/$1.png" "$work/$2.png" "$dx" "$dy" <<'PY'
import sys
import numpy as np
from PIL import Image
a, b = (np.asarray(Image.open(p).convert("RGB"), np.int16) for p in sys.argv[1:3])
x, y = int(sys.argv[3]), int(sys.argv[4])
region = (slice(y, y + 761), slice(x, x + 957))
print(int((np.abs(a[region] - b[region]).max(axis=2) > 40).sum()))
PY
        }
        type_every_case

        # The keyboard between controls: Tab brings the focus mark up and moves it, a click puts
        # it away. The window gets the keyboard back first, as a click on its title bar does.
        xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
        sleep 0.5
        import -window "$window" "$work/before-tab.png"
        xdotool key Tab
        sleep 0.5
        import -window "$window" "$work/tab-1.png"
        xdotool key Tab
        sleep 0.5
        import -window "$window" "$work/tab-2.png"
        xdotool mousemove --window "$window" $((dx + 8)) $((dy + 8)) click 1
        sleep 0.5
        import -window "$window" "$work/clicked.png"
        [ "$(changed_pixels before-tab tab-1)" -gt 200 ] || fail "Tab showed no focus mark"
        [ "$(changed_pixels tab-1 tab-2)" -gt 200 ] || fail "a second Tab did not move the focus mark"
        [ "$(changed_pixels before-tab clicked)" -lt 20 ] || fail "a click left the focus mark on the panel"
        echo "Tab showed and moved the focus mark; a click put it away"

        # The close button quits the way a user does, storing the state on the way.
        close_standalone "$window" "$pid" || fail "the Standalone did not quit within 10 s"
        value=$(/usr/bin/python3 "$here/standalone_state.py" "$HOME/.config/Vantrel3.settings" driveKnob) ||
            fail "no stored state"
        echo "stored drive: $value"
        /usr/bin/python3 -c "import sys; sys.exit(abs($value - 1.5) > 1e-6)" || fail "the drive is $value, not 1.5"
        ;;

    jalv)
        bundles="$1"
        uri="$2"
        snapshot_tool="$3"
        server="vantrel3-typing-$$-$RANDOM"
        export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1
        jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
        pids+=($!)
        # Line-buffered, so each message is in the log as it happens.
        LV2_PATH="$bundles" stdbuf -oL jalv.gtk3 -d "$uri" >"$work/jalv.log" 2>&1 &
        pid=$!
        pids+=("$pid")
        wait_for_window "$pid"
        locate_editor "$snapshot_tool"

        # Before anything is touched the plug-in has told the host every parameter's value (JUCE
        # answers no patch:Get; a host that heard nothing shows its own idea of each value).
        announced=$( (grep -o 'patch:property <[^>]*>' "$work/jalv.log" || true) | sort -u | wc -l)
        [ "$announced" -eq 23 ] || fail "the plug-in told the host $announced of its 23 values at load"
        echo "the plug-in told jalv all 23 values at load"

        # The drive values the plug-in told the host since the typing began, one a line (the
        # editor runs inside the plug-in, which reports each change in a patch:Set).
        log_start=$(wc -l <"$work/jalv.log")
        sent_drive_values() {
            tail -n +$((log_start + 1)) "$work/jalv.log" | grep -A1 'vantrel3:driveKnob>' |
                grep -o 'patch:value "[-0-9.e]*' | grep -o '[-0-9.e]*$' || true
        }
        after_taken() {
            sent_drive_values | grep -qx '1.5\(0*\)' || fail "typing 1.5 sent no drive of 1.5 to the plug-in"
        }
        type_every_case
        others=$(sent_drive_values | grep -vx '1.5\(0*\)' || true)
        [ -z "$others" ] || fail "Escape or a refused text sent drive values: $others"
        ;;

    *)
        echo "unknown mode $mode"
        exit 2
        ;;
esac

echo "typing in the $mode: 1.5 + Return taken; Escape, a word and an out-of-range value left it"
