#!/usr/bin/env bash
# Starts the built Standalone with a fresh HOME, waits for its window, takes a screenshot, checks
# that the window shows something, then asks the application to quit and expects a clean exit.
# Needs a display: without DISPLAY it reports a skip (exit code 77, see SKIP_RETURN_CODE).
set -euo pipefail

standalone="$1"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: run under xvfb-run"
    exit 77
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/home"

HOME="$work/home" "$standalone" >"$work/log" 2>&1 &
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

# A window that is mapped but not yet painted is uniform: give it a moment and retry a few times.
colours=0
for _ in $(seq 1 20); do
    sleep 0.5
    import -window "$window" "$work/shot.png"
    colours=$(/usr/bin/convert "$work/shot.png" -format "%k" info:)
    [ "$colours" -gt 16 ] && break
done

size=$(/usr/bin/convert "$work/shot.png" -format "%wx%h" info:)
echo "window $window: $size, $colours colours"

if [ "$colours" -le 16 ]; then
    echo "the window looks blank"
    exit 1
fi

# JUCE applications quit through their normal shutdown path on SIGINT.
kill -INT "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done

if kill -0 "$pid" 2>/dev/null; then
    echo "the Standalone did not quit within 10 s"
    exit 1
fi

status=0
wait "$pid" || status=$?
echo "exit status $status"
exit "$status"
