#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the asset generators and the tests need. Does nothing
# when everything is already there. Run by a normal user it installs through sudo; without sudo it
# names the command to run as root and stops.
set -euo pipefail

packages=(
    # compiler and build tools
    g++ cmake ninja-build pkg-config git
    # JUCE 7.0.5 with its VST3/LV2 SDKs and every -dev library it needs
    juce-modules-source
    # the machines' convolution (FFT) and response resampling
    libfftw3-dev libsoxr-dev
    # tests, benchmarks, formatting, fuzzing and sanitizer runtimes
    libgtest-dev libbenchmark-dev clang-format clang-14 libclang-rt-14-dev
    # asset generators: pictures, palette quantisation, font
    python3 python3-pil python3-numpy pngquant python3-fonttools fonts-dejavu-core fonts-urw-base35
    # a display for the Standalone and editor tests, screenshots, sound checks
    xvfb xauth xdotool imagemagick sox
    # the renderer's manual page, made from its --help
    help2man
    # the Debian package: run-time dependencies from the binaries (dpkg-shlibdeps), its checks
    dpkg-dev lintian
    # the package test lists the installed LV2 plug-ins; the set-up test runs as another user
    lilv-utils util-linux
    # the Standalone's JACK support (JUCE builds against the JACK headers and loads libjack at run time)
    libjack-jackd2-dev
    # the plug-in in real hosts for the host tests: a private dummy JACK server, jalv.gtk3 (LV2),
    # Ardour 7 and its headless Lua interpreter (ardour7-lua), and a window manager inside the
    # virtual display
    jackd2 jalv ardour openbox
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Missing packages: ${missing[*]}"
install=(apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo > /dev/null; then
    echo "Installing them through sudo (it may ask for your password)."
    as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
    echo "Installing packages needs root, and sudo is not installed. Run this as root, then again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" "${install[@]}"
