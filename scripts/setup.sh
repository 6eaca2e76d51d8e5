#!/usr/bin/env bash
# Installs what is missing, builds Release, installs the VST3 and LV2 bundles for the current user
# (~/.vst3, ~/.lv2) and renders a demo through the plug-in's own processor into out/demo.wav.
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

mkdir -p out
build/tools/render/vantrel3-render --output out/demo.wav --seconds 8
