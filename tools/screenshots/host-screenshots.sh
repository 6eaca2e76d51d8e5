#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the editor in real hosts, for the documentation: the LV2 in jalv.gtk3 and in
# Ardour 7's own plug-in window, each saved as the host's window only (frame included).
#
#   host-screenshots.sh <LV2 bundle folder (Vantrel3.lv2)> <output folder>
#
# Writes editor-jalv.png and editor-ardour.png into the output folder. Needs Xvfb, openbox,
# xdotool, imagemagick's import, jackd (jackd2), jalv.gtk3, Ardour 7 (ardour, ardour7-lua) and
# python3-pil (for /usr/bin/python3); pngquant makes the pictures smaller when installed.
# Everything runs inside a private virtual display with its own window manager, a private dummy
# JACK server and a temporary HOME (the editor opens at its default size); the bundle is copied
# first, so the given folder is only read. Every wait is bounded and every process started here
# is stopped, by its id, on the way out.
set -euo pipefail

[ $# -eq 2 ] || {
    echo "usage: $0 <LV2 bundle folder> <output folder>" >&2
    exit 2
}
lv2_bundle=$(realpath "$1")
out=$(realpath -m "$2")
uri="https://plugins.corvane.dev/vantrel3"

for program in Xvfb openbox xdotool /usr/bin/import jackd jack_wait jalv.gtk3 ardour ardour7-lua; do
    command -v "$program" >/dev/null || {
        echo "$program is not installed" >&2
        exit 1
    }
done
/usr/bin/python3 -c "import PIL" 2>/dev/null || {
    echo "python3-pil is not installed" >&2
    exit 1
}
[ -f "$lv2_bundle/manifest.ttl" ] || {
    echo "$lv2_bundle is not an LV2 bundle" >&2
    exit 1
}

work=$(mktemp -d)
pids=()
stop() {
    kill "$1" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null || true
}
cleanup() {
    # Last started first: the hosts before the JACK server, the window manager before the display.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        stop "${pids[i]}"
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 30 "$log" >&2; }
    done
    exit 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$work/lv2" "$out"
cp -r "$lv2_bundle" "$work/lv2/"
export LV2_PATH="$work/lv2"

# A display of our own: Xvfb picks a free number and writes it once it takes connections.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 1 100); do
    display=$(cat "$work/display" 2>/dev/null || true)
    [ -n "$display" ] && break
    kill -0 "${pids[-1]}" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
done
[ -n "$display" ] || fail "no virtual display within 10 s"
display=":$display"
export DISPLAY="$display"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

server="vantrel3-shots-$$"
export JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids+=($!)
timeout 10 jack_wait -s "$server" -w >/dev/null 2>&1 || fail "the JACK server did not start"

# Waits (at most $2 s) for a visible window of process $1 whose name matches $3; sets `window`.
wait_for_window() {
    local pid="$1" seconds="$2" name="$3" id
    window=""
    for _ in $(seq 1 $((seconds * 5))); do
        kill -0 "$pid" 2>/dev/null || fail "the host exited before showing the editor"
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            if xdotool getwindowname "$id" 2>/dev/null | grep -q -- "$name"; then
                window="$id"
                return 0
            fi
        done
        sleep 0.2
    done
    fail "no window named '$name' within $seconds s"
}

# Prints "yes" when the picture $1 shows a painted editor: at least the editor's smallest size,
# and no single colour over a quarter of it (an editor not painted yet is one flat colour, while
# the host's frame, menu or tool bar is a small part of the window).
painted() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
area = image.width * image.height
flattest = max(count for count, _ in image.getcolors(area))
print("yes" if image.width >= 478 and image.height >= 380 and flattest < area / 4 else "no")
PY
}

# Waits (at most 30 s) until the window shows the painted editor and two captures a second apart
# agree, then saves it, with the window manager's frame, as $1; a palette PNG when pngquant is
# there.
save_window() {
    local target="$1" previous="" current settled=no
    for _ in $(seq 1 30); do
        sleep 1
        /usr/bin/import -frame -window "$window" "$work/shot.png" 2>/dev/null || continue
        if [ "$(painted "$work/shot.png")" != yes ]; then
            previous=""
            continue
        fi
        current=$(md5sum <"$work/shot.png")
        if [ "$current" = "$previous" ]; then
            settled=yes
            break
        fi
        previous="$current"
    done
    [ "$settled" = yes ] || fail "window $window did not show a painted, settled editor within 30 s"
    if command -v pngquant >/dev/null; then
        pngquant --force --quality 70-95 --output "$target" "$work/shot.png" ||
            cp "$work/shot.png" "$target"
    else
        cp "$work/shot.png" "$target"
    fi
    echo "$target: $(/usr/bin/identify -format '%w x %h' "$target")"
}

# jalv.gtk3: its window holds the plug-in's own editor.
jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=("$jalv_pid")
wait_for_window "$jalv_pid" 30 "Vantrel3"
save_window "$out/editor-jalv.png"
stop "$jalv_pid"
unset 'pids[-1]'

# Ardour: a session made headless beforehand (a track "Tape" with the plug-in on it), whose
# stored window state asks for the plug-in's window to be open, so the GUI opens it on loading.
# Ardour's settings say it has been run before (no first-run wizard) and that it uses the JACK
# server already running (no Audio/MIDI set-up dialog).
ardour_config="$XDG_CONFIG_HOME/ardour7"
mkdir -p "$ardour_config"
touch "$ardour_config/.a7"
cat >"$ardour_config/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config/>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="256" n-periods="2" input-latency="0" output-latency="0" input-channels="0" output-channels="0" active="1" use-buffered-io="0" midi-option="" lru="1"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML
cat >"$ardour_config/ui_config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <UI>
    <Option name="try-autostart-engine" value="1"/>
  </UI>
</Ardour>
XML

cat >"$work/make-session.lua" <<'LUA'
local folder, name, uri = arg[1], arg[2], arg[3]
AudioEngine:set_backend("JACK", "", "")
assert(create_session(folder, name, 48000), "cannot create the session")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Tape", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
for track in tracks:iter() do
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
  assert(not plugin:isnil(), "no plug-in " .. uri)
  assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot insert the plug-in")
end
Session:save_state("", false, false, false, false, false)
close_session()
LUA
timeout 120 ardour7-lua "$work/make-session.lua" "$work/session" shots "$uri" >"$work/ardour-lua.log" 2>&1 ||
    fail "ardour7-lua could not make the session"
session_file="$work/session/shots.ardour"
[ -f "$session_file" ] || fail "no session file"

# The plug-in's window is "P-<route id>-<processor id>" in the session's UI state.
/usr/bin/python3 - "$session_file" "$uri" <<'PY' || fail "the session has no track with the plug-in"
import sys
import xml.etree.ElementTree as ET
path, uri = sys.argv[1:3]
tree = ET.parse(path)
root = tree.getroot()
route = next(r for r in root.iter("Route") if r.get("name") == "Tape")
plugin = next(p for p in route.iter("Processor") if p.get("unique-id") == uri)
extra = root.find("Extra")
if extra is None:
    extra = ET.SubElement(root, "Extra")
ui = extra.find("UI")
if ui is None:
    ui = ET.SubElement(extra, "UI")
ET.SubElement(ui, "Window", {"name": "P-%s-%s" % (route.get("id"), plugin.get("id")),
                             "visible": "1", "x-off": "40", "y-off": "40"})
tree.write(path, xml_declaration=True, encoding="UTF-8")
PY

ardour -n -a "$session_file" >"$work/ardour.log" 2>&1 &
ardour_pid=$!
pids+=("$ardour_pid")
# Ardour runs through a wrapper script that execs the program, so the id stays the same.
wait_for_window "$ardour_pid" 90 "Vantrel3"
save_window "$out/editor-ardour.png"
