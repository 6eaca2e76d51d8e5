#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What each shipped binary exports: a plug-in module only its format's entry points, a program
# nothing of its own. Two plug-ins in one host process must never bind to each other's symbols.
# Not counted: the linker's own markers, and the system libraries' data a program copies in
# (versioned, such as std::cout@GLIBCXX_3.4).
#   ExportedSymbolsTest.sh "<binary>=<entry point> <entry point>..." ...
set -euo pipefail

failures=0
for row in "$@"; do
    binary="${row%%=*}"
    read -r -a allowed <<< "${row#*=}" || true

    if [ ! -f "$binary" ]; then
        echo "FAIL: $binary does not exist" >&2
        failures=$((failures + 1))
        continue
    fi

    exported=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | grep -v '@' \
        | grep -vx -e __bss_start -e _edata -e _end -e _IO_stdin_used -e __data_start -e data_start -e _init -e _fini \
        | sort -u || true)
    count=0
    extra=()
    while IFS= read -r symbol; do
        [ -n "$symbol" ] || continue
        count=$((count + 1))
        keep=0
        for name in "${allowed[@]}"; do
            [ "$symbol" = "$name" ] && keep=1
        done
        [ $keep = 1 ] || extra+=("$symbol")
    done <<< "$exported"

    if [ ${#extra[@]} -gt 0 ]; then
        echo "FAIL: $(basename "$binary") exports ${#extra[@]} symbol(s) beyond its entry points:" >&2
        printf '  %s\n' "${extra[@]:0:40}" >&2
        failures=$((failures + 1))
    fi

    # A module that lost an entry point cannot be loaded at all.
    for name in "${allowed[@]}"; do
        if ! grep -qx "$name" <<< "$exported"; then
            echo "FAIL: $(basename "$binary") does not export $name" >&2
            failures=$((failures + 1))
        fi
    done
    echo "$(basename "$binary"): $count exported symbol(s)"
done

[ $failures -eq 0 ]
