#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets Vantrel3 up for the user who runs it: installs the Debian packages that are missing (through
# sudo when not run as root), builds Release, installs the VST3 and LV2 bundles into this user's
# ~/.vst3 and ~/.lv2, and renders a demo phrase through every machine and factory preset into out/.
# Run through sudo, it installs the packages as root and does everything else as the user who
# called sudo, so that the build folder and the plug-ins are theirs. Apart from the package
# manager it writes only inside the checkout and the user's home.
#
# Settings, from the environment:
#   VANTREL3_BUILD_DIR     the build folder (default: build)
#   VANTREL3_JOBS          compile and render jobs at once (default: the number of cores)
#   VANTREL3_PREBUILT=1    take the build folder as it is, without configuring or building it
#                          (one built already, for instance by scripts/test.sh)
#   VANTREL3_DEMO_SECONDS  length of each demo render (default: 6)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${VANTREL3_BUILD_DIR:-build}"
jobs="${VANTREL3_JOBS:-$(nproc)}"
prebuilt="${VANTREL3_PREBUILT:-0}"
seconds="${VANTREL3_DEMO_SECONDS:-6}"

if [ "${1:-}" != "--packages-done" ]; then
    bash scripts/install-deps.sh
fi

# Through sudo, the rest runs as the user who asked for it.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    echo "Building and installing as $SUDO_USER"
    exec sudo -u "$SUDO_USER" -H env "VANTREL3_BUILD_DIR=$build_dir" "VANTREL3_JOBS=$jobs" \
        "VANTREL3_PREBUILT=$prebuilt" "VANTREL3_DEMO_SECONDS=$seconds" \
        bash scripts/setup.sh --packages-done
fi

for folder in . "$build_dir" out; do
    if [ -e "$folder" ] && [ ! -w "$folder" ]; then
        echo "$PWD/$folder belongs to another user (an earlier run as root?) and $(id -un) cannot write it." >&2
        echo "Remove it (sudo rm -rf '$PWD/$folder') or give it to $(id -un), then run this again." >&2
        exit 1
    fi
done

if [ "$prebuilt" != 1 ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build_dir" --parallel "$jobs" --target Vantrel3_VST3 Vantrel3_LV2 Vantrel3_Standalone vantrel3_render
fi

artefacts="$build_dir/Vantrel3_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Vantrel3.vst3" "$HOME/.lv2/Vantrel3.lv2"
cp -R "$artefacts/VST3/Vantrel3.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Vantrel3.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Vantrel3.vst3 and $HOME/.lv2/Vantrel3.lv2"
echo "Standalone: $artefacts/Standalone/Vantrel3"

# A short demo phrase through every machine and every factory preset, one file each, rendered
# side by side on every core.
render="$build_dir/tools/render/vantrel3-render"
mkdir -p out
"$render" --quiet --force --demo "$seconds" --set powerPower=off -o out/demo.wav > /dev/null

launch() {
    "$render" --quiet --force --jobs 1 --demo "$seconds" "$@" > /dev/null &
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n; done
}

for machine in A B C D E F; do
    launch --machine "$machine" -o "out/machine-$machine.wav"
done

while IFS= read -r preset; do
    launch --preset "$preset" -o "out/preset-$(basename "$preset" | tr ' ' '-').wav"
done < <("$render" --list-presets | grep '^Factory/')

while (($(jobs -rp | wc -l) > 0)); do wait -n; done
echo "Rendered the demo phrase (out/demo.wav) through every machine (out/machine-*.wav) and every"
echo "factory preset (out/preset-*.wav) in $PWD/out"
