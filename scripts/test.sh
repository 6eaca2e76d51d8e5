#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The LV2 manifest is written at build time by a helper that constructs the processor, which
# creates the preset folder in the documents of whoever builds. Give the build its own HOME so that
# a test build never touches the real user's documents.
build_home="$PWD/build/home"
mkdir -p "$build_home"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
HOME="$build_home" cmake --build build --parallel 2

HOME="$build_home" ctest --test-dir build --output-on-failure --parallel 2 --timeout 600
