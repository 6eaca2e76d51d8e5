# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the tests that drive a host's real window: `skip` reports a skip (77); sourcing makes
# a work folder and a list `pids` of the processes the test starts, ended by their ids (the last
# started first) and the folder removed when the test exits; `fail` ends the test and shows the
# tail of every log in the work folder.

skip() {
    echo "skipped: $*"
    exit 77
}

work=$(mktemp -d)
pids=()
cleanup() {
    # Each process started here, by its id, the host before the server it uses.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        for _ in $(seq 1 50); do
            kill -0 "${pids[i]}" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 40 "$log"; }
    done
    exit 1
}
