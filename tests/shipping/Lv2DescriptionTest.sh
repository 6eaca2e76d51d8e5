#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The step after JUCE's LV2 generator: it adds the licence and the distortion class to the plug-in
# in dsp.ttl and changes nothing else, gives the same file when run again, and refuses a
# description it cannot place them in. Then the built bundle: lilv reads the class and licence.
#   Lv2DescriptionTest.sh <the step's cmake script> <built LV2 bundle> <plug-in URI>
set -euo pipefail
step="$1"
bundle="$2"
uri="$3"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/ShellTestHelpers.sh"

# A description laid out as JUCE writes it, around the plug-in's class line.
juce_like() {
    printf '@prefix doap:  <http://usefulinc.com/ns/doap#> .\n'
    printf '@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n\n'
    printf '<urn:test>\n\ta %s ;\n\tdoap:name "Test; [x]" ;\n' "$1"
    printf '\tlv2:port [\n\t\ta lv2:InputPort , lv2:AudioPort ;\n\t] .\n'
}

run_step() {
    cmake -DTTL="$1" -P "$step" > "$scratch/step.log" 2>&1
}

# Each case: name | the description given | whether the step must accept it.
cases=(
    "plain plug-in|$(juce_like lv2:Plugin)|yes"
    "no class line|$(juce_like lv2:InstrumentPlugin)|no"
    "two class lines|$(juce_like lv2:Plugin)
$(juce_like lv2:Plugin)|no"
    "no doap prefix|$(juce_like lv2:Plugin | sed 1d)|no"
)

for row in "${cases[@]}"; do
    name="${row%%|*}"
    rest="${row#*|}"
    text="${rest%|*}"
    accepted="${rest##*|}"
    file="$scratch/dsp.ttl"
    printf '%s\n' "$text" > "$file"
    cp "$file" "$scratch/original.ttl"

    if [ "$accepted" = no ]; then
        if run_step "$file"; then
            fail "$name: the step accepted a description it cannot classify"
        fi
        cmp -s "$file" "$scratch/original.ttl" || fail "$name: a refused description was changed"
        continue
    fi

    run_step "$file" || fail "$name: the step failed: $(cat "$scratch/step.log")"
    grep -q $'^\ta lv2:Plugin , lv2:DistortionPlugin ;$' "$file" || fail "$name: no distortion class"
    grep -q $'^\tdoap:license <http://spdx.org/licenses/GPL-3.0-or-later> ;$' "$file" || fail "$name: no licence"

    # Undoing the two changes gives back every byte JUCE wrote.
    sed -e $'s/^\ta lv2:Plugin , lv2:DistortionPlugin ;$/\ta lv2:Plugin ;/' -e '/^\tdoap:license /d' "$file" > "$scratch/undone.ttl"
    cmp -s "$scratch/undone.ttl" "$scratch/original.ttl" || fail "$name: other lines changed: $(diff "$scratch/original.ttl" "$file")"

    cp "$file" "$scratch/once.ttl"
    run_step "$file" || fail "$name: a second run failed"
    cmp -s "$file" "$scratch/once.ttl" || fail "$name: a second run changed the file again"
done

# The built bundle, read by lilv as a host reads it. lilv learns the plug-in classes from the LV2
# core vocabulary bundle (lv2core.ttl), which JUCE's LV2 SDK carries.
lv2_path="$scratch/lv2"
mkdir -p "$lv2_path"
cp -R "$bundle" "$lv2_path/"
core_ttl=$(find /usr/share/juce/modules -path '*/lv2/core/lv2core.ttl' -print -quit)
[ -n "$core_ttl" ] || fail "the LV2 core vocabulary, lv2core.ttl (from juce-modules-source), was not found"
cp -R "$(dirname "$core_ttl")" "$lv2_path/core.lv2"
info=$(LV2_PATH="$lv2_path" lv2info "$uri" 2>&1) || fail "lv2info could not read the bundle: $info"
grep -q "Class: *Distortion" <<< "$info" || fail "lilv does not see the distortion class: $(grep Class <<< "$info")"
grep -q 'doap:license <http://spdx.org/licenses/GPL-3.0-or-later>' "$bundle/dsp.ttl" || fail "the built description has no licence"

finish
echo "LV2 description step: ${#cases[@]} cases and the built bundle pass"
