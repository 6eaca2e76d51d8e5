#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generators and the tests need (as root).
# Does nothing when everything is already there.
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
    # the Standalone's JACK support (JUCE builds against the JACK headers and loads libjack at run time)
    libjack-jackd2-dev
    # the plug-in in real hosts for the host tests: a private dummy JACK server, jalv.gtk3 (LV2),
    # Ardour 7 and its headless Lua interpreter (ardour7-lua), a window manager inside the virtual
    # display, and lv2ls to check the LV2 bundle is found
    jackd2 jalv ardour openbox lilv-utils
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

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
