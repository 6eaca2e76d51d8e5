# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the shell tests: `fail` records a failure with its reason and the test goes on, so one
# run names every fault; `finish` ends the test, failed when anything failed.

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
}
