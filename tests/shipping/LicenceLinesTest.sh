#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/licence-lines.sh on a scratch tree: --check names exactly the files without the licence
# line where it belongs (first line, or after a shebang) and leaves build folders alone; --fix
# adds it there, after which the check passes and every shebang stays first.
#   LicenceLinesTest.sh <scripts/licence-lines.sh>
set -euo pipefail
checker="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/ShellTestHelpers.sh"

cpp_line='// SPDX-License-Identifier: GPL-3.0-or-later'
hash_line='# SPDX-License-Identifier: GPL-3.0-or-later'

# Each case: file | its text | whether the check must name it.
cases=(
    "src/with.cpp|$cpp_line
int a;|no"
    "src/without.h|#pragma once|yes"
    "src/wrong-marker.cpp|$hash_line
int b;|yes"
    "src/second-line.cpp|#include <x>
$cpp_line|yes"
    "scripts/after-shebang.sh|#!/usr/bin/env bash
$hash_line|no"
    "scripts/before-shebang.sh|$hash_line
#!/usr/bin/env bash|yes"
    "tools/doc.py|\"\"\"A module.\"\"\"|yes"
    "CMakeLists.txt|project(x)|yes"
    "cmake/Module.cmake|$hash_line|no"
    "src/empty.h||yes"
    "build-asan/generated.cpp|int c;|no"
    "notes.txt|plain text|no"
)

expected=()
for row in "${cases[@]}"; do
    IFS='|' read -r -d '' file text named <<< "$row" || true
    named="${named%$'\n'}"
    mkdir -p "$scratch/$(dirname "$file")"
    printf '%s' "$text" > "$scratch/$file"
    [ -n "$text" ] && printf '\n' >> "$scratch/$file"
    [ "$named" = yes ] && expected+=("./$file")
done

if bash "$checker" --check "$scratch" > "$scratch/check.log"; then
    fail "the check passed a tree with files lacking the line"
fi
named=$(grep '^  \./' "$scratch/check.log" | sed 's/^  //' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$named" = "$wanted" ] || fail "the check named (<) other files than those lacking the line (>):
$(diff <(echo "$named") <(echo "$wanted"))"

# --fix adds the line everywhere but to the script whose shebang is not first: that one it names.
if bash "$checker" --fix "$scratch" > "$scratch/fix.log"; then
    fail "--fix passed over a shebang that is not the first line"
fi
grep -q 'before-shebang.sh (its shebang must be the first line' "$scratch/fix.log" || fail "--fix did not name the misplaced shebang: $(cat "$scratch/fix.log")"
rm "$scratch/scripts/before-shebang.sh"
bash "$checker" --check "$scratch" > "$scratch/check.log" || fail "the check still fails after --fix: $(cat "$scratch/check.log")"
[ "$(head -1 "$scratch/scripts/after-shebang.sh")" = "#!/usr/bin/env bash" ] || fail "--fix moved a shebang"
[ "$(sed -n 2p "$scratch/src/without.h")" = "#pragma once" ] || fail "--fix lost the first line of a file"
[ "$(head -1 "$scratch/build-asan/generated.cpp")" = "int c;" ] || fail "--fix touched a build folder"

finish
echo "licence lines: ${#cases[@]} cases pass"
