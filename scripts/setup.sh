#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Release, installs the VST3 and LV2 bundles for the current user
# (~/.vst3, ~/.lv2) and renders a demo phrase through every machine and factory preset into out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel 2 --target Vantrel3_VST3 Vantrel3_LV2 Vantrel3_Standalone vantrel3_render

artefacts=build/Vantrel3_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vantrel3.vst3" "$HOME/.lv2/Vantrel3.lv2"
cp -R "$artefacts/VST3/Vantrel3.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vantrel3.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Vantrel3.vst3 and $HOME/.lv2/Vantrel3.lv2"
echo "Standalone: $artefacts/Standalone/Vantrel3"

# A short demo phrase through every machine and every factory preset, one file each, rendered
# side by side on every core.
render=build/tools/render/vantrel3-render
seconds=6
mkdir -p out
"$render" --quiet --force --demo "$seconds" --set powerPower=off -o out/demo.wav > /dev/null

workers=$(nproc)
launch() {
    "$render" --quiet --force --demo "$seconds" "$@" > /dev/null &
    while (( $(jobs -rp | wc -l) >= workers )); do wait -n; done
}

for machine in A B C D E F; do
    launch --machine "$machine" -o "out/machine-$machine.wav"
done

while IFS= read -r preset; do
    launch --preset "$preset" -o "out/preset-$(basename "$preset" | tr ' ' '-').wav"
done < <("$render" --list-presets | grep '^Factory/')

while (( $(jobs -rp | wc -l) > 0 )); do wait -n; done
echo "Rendered the demo phrase (out/demo.wav) through every machine (out/machine-*.wav) and every"
echo "factory preset (out/preset-*.wav) in $PWD/out"
