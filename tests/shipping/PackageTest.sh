#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: made from the build with CPack, it holds exactly the
# intended files, lintian finds no error, apt installs it, lilv lists the LV2 and JUCE's hosting
# loads both formats from /usr/lib, the installed renderer renders, and removing the package
# leaves nothing of it behind. Needs root and apt (skipped, exit 77, without them); a machine that
# has the package installed already is left alone (skipped too).
#   PackageTest.sh <CPackConfig.cmake> <version> <host tests binary> <LV2 URI>
set -euo pipefail
config="$1"
version="$2"
host_tests="$3"
uri="$4"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi
for tool in apt-get dpkg dpkg-deb dpkg-shlibdeps lintian lv2ls cpack; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not available"
        exit 77
    fi
done
if dpkg-query -W -f='${Status}' vantrel3 2>/dev/null | grep -q "ok installed"; then
    echo "SKIP: vantrel3 is installed on this machine already; the test does not touch it"
    exit 77
fi

scratch=$(mktemp -d)
installed=0
cleanup() {
    if [ $installed = 1 ]; then
        apt-get -o DPkg::Lock::Timeout=600 purge -y -qq vantrel3 > /dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

source "$(dirname "$0")/ShellTestHelpers.sh"
step() {
    echo "--- $1 ($SECONDS s)"
}

step "making the package"
cpack --config "$config" -B "$scratch/package" > "$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    exit 1
}
deb="$scratch/package/vantrel3_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    echo "FAIL: no $(basename "$deb"); made: $(ls "$scratch/package")" >&2
    exit 1
fi

step "its files"
vst3_module="usr/lib/vst3/Vantrel3.vst3/Contents/$(uname -m)-linux/Vantrel3.so"
intended=(
    usr/bin/vantrel3-render
    "$vst3_module"
    usr/lib/lv2/Vantrel3.lv2/libVantrel3.so
    usr/lib/lv2/Vantrel3.lv2/manifest.ttl
    usr/lib/lv2/Vantrel3.lv2/dsp.ttl
    usr/lib/lv2/Vantrel3.lv2/ui.ttl
    usr/share/man/man1/vantrel3-render.1.gz
    usr/share/doc/vantrel3/copyright
    usr/share/doc/vantrel3/changelog.gz
    usr/share/doc/vantrel3/CHANGELOG.md
    usr/share/doc/vantrel3/README.md
    usr/share/doc/vantrel3/THIRD-PARTY-NOTICES.md
    usr/share/doc/vantrel3/docs/architecture.md
    usr/share/doc/vantrel3/docs/development.md
    usr/share/doc/vantrel3/docs/performance.md
    usr/share/doc/vantrel3/docs/editor-screenshot.png
    usr/share/doc/vantrel3/docs/impulse-responses.png
    usr/share/doc/vantrel3/docs/panel-preview.png
)
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort > "$scratch/files"
printf '%s\n' "${intended[@]}" | sort > "$scratch/intended"
if ! cmp -s "$scratch/files" "$scratch/intended"; then
    fail "the package's files differ from the intended ones (< package, > intended):
$(diff "$scratch/files" "$scratch/intended")"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libfftw3-single3 libsoxr0; do
    grep -q "$library" <<< "$depends" || fail "Depends lacks $library (computed from the binaries): $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

step "lintian"
lintian --tag-display-limit 0 "$deb" > "$scratch/lintian.log" 2>&1 || true
if grep -q '^E: ' "$scratch/lintian.log"; then
    fail "lintian reports errors:
$(grep '^E: ' "$scratch/lintian.log")"
fi
echo "lintian: $(grep -c '^E: ' "$scratch/lintian.log") errors, $(grep -c '^W: ' "$scratch/lintian.log") warnings"

# What of the package's paths exists before it is installed (the shared folders), so that the
# removal can be checked to leave exactly that.
dpkg-deb -c "$deb" | awk '{ sub(/^\.\//, "/", $6); sub(/\/$/, "", $6); print $6 }' | grep -v '^/$' | sort > "$scratch/paths"
while IFS= read -r path; do
    [ -e "$path" ] && echo "$path"
done < "$scratch/paths" > "$scratch/before"

step "installing"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" > "$scratch/apt.log" 2>&1 || {
    cat "$scratch/apt.log" >&2
    exit 1
}

LV2_PATH=/usr/lib/lv2 lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri from /usr/lib/lv2"

step "hosting the installed plug-ins"
VANTREL3_VST3_BUNDLE=/usr/lib/vst3/Vantrel3.vst3 VANTREL3_LV2_BUNDLE=/usr/lib/lv2/Vantrel3.lv2 \
    "$host_tests" --gtest_brief=1 \
    --gtest_filter='*HostedPluginTest.ListsTheParametersByNamePlusTheHostBypass/*:*HostedPluginTest.ProcessesAudioFadingInFromSilence/*:LV2Metadata.*' \
    > "$scratch/host.log" 2>&1 || fail "JUCE's hosting could not load the installed plug-ins:
$(tail -30 "$scratch/host.log")"
grep -q "PASSED.* 5 tests" "$scratch/host.log" || fail "the host tests did not run the five cases: $(tail -5 "$scratch/host.log")"

step "rendering with the installed renderer"
mkdir -p "$scratch/home"
HOME="$scratch/home" /usr/bin/vantrel3-render --quiet --demo 1 --machine C -o "$scratch/demo.wav" > /dev/null \
    || fail "/usr/bin/vantrel3-render failed"
[ -s "$scratch/demo.wav" ] || fail "/usr/bin/vantrel3-render wrote no file"
[ "$(/usr/bin/vantrel3-render --version)" = "vantrel3-render $version" ] || fail "--version is not $version"

step "removing"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq vantrel3 > "$scratch/apt.log" 2>&1 || fail "removal failed: $(cat "$scratch/apt.log")"
installed=0
while IFS= read -r path; do
    [ -e "$path" ] && echo "$path"
done < "$scratch/paths" > "$scratch/after"
if ! cmp -s "$scratch/before" "$scratch/after"; then
    fail "removing the package left paths behind (> left):
$(diff "$scratch/before" "$scratch/after")"
fi
dpkg-query -W vantrel3 > /dev/null 2>&1 && fail "dpkg still knows the package after the purge"

step "done"
finish
