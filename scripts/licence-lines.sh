#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and CMake file of the project starts with its licence line (after the
# shebang of a script). With --check (the default) this lists the files that lack it and fails;
# with --fix it adds the line to them. Build folders and the fuzzers' seed corpus are left out.
set -euo pipefail

mode="${1:---check}"
root="${2:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

list_files() {
    find . \( -path './build*' -o -path './.git' -o -path './tests/fuzz/corpus' \) -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name 'CMakeLists.txt' \
        -o -name '*.sh' -o -name '*.py' -o -path './.ci/*' \) -print | sort
}

# The comment marker a file's licence line uses.
marker_for() {
    case "$1" in
        *.cpp | *.h) echo "//" ;;
        *) echo "#" ;;
    esac
}

# The line the licence line must stand on: 2 after a shebang, else 1.
expected_line() {
    if [ "$(head -c 2 "$1")" = "#!" ]; then echo 2; else echo 1; fi
}

missing=()
while IFS= read -r file; do
    line="$(marker_for "$file") SPDX-License-Identifier: GPL-3.0-or-later"
    at=$(expected_line "$file")
    # A shebang that the licence line pushed down to the second line no longer works.
    if [ "$(sed -n "${at}p" "$file")" = "$line" ] && [ "$(sed -n 2p "$file" | head -c 2)" != "#!" ]; then
        continue
    fi
    if [ "$mode" = "--fix" ] && [ "$(sed -n 2p "$file" | head -c 2)" = "#!" ]; then
        missing+=("$file (its shebang must be the first line: fix it by hand)")
    elif [ "$mode" = "--fix" ]; then
        if [ ! -s "$file" ]; then
            echo "$line" > "$file"
        elif [ "$at" = 2 ]; then
            sed -i "1a $line" "$file"
        else
            sed -i "1i $line" "$file"
        fi
        echo "added: $file"
    else
        missing+=("$file")
    fi
done < <(list_files)

if [ ${#missing[@]} -gt 0 ]; then
    echo "These files lack the line 'SPDX-License-Identifier: GPL-3.0-or-later' at the top"
    echo "(after a shebang); add it with: bash scripts/licence-lines.sh --fix"
    printf '  %s\n' "${missing[@]}"
    exit 1
fi
