#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test, in three stages:
#   1. Release: every target, every test under a virtual display (plug-in formats, editor,
#      Standalone, allocation counting).
#   2. clang AddressSanitizer + UndefinedBehaviorSanitizer with libFuzzer coverage: the unit tests
#      and each fuzz target for a bounded time.
#   3. clang ThreadSanitizer: the unit tests, including the one that overlaps state, parameter and
#      meter access with processing.
# Build folders can be moved with VANTREL3_BUILD_DIR, VANTREL3_ASAN_DIR and VANTREL3_TSAN_DIR; builds
# and tests run VANTREL3_JOBS at once (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

release_dir="${VANTREL3_BUILD_DIR:-build}"
asan_dir="${VANTREL3_ASAN_DIR:-build-asan}"
tsan_dir="${VANTREL3_TSAN_DIR:-build-tsan}"
jobs="${VANTREL3_JOBS:-$(nproc)}"
timings=()

# Runs one named stage and records how long it took.
stage() {
    local name="$1"
    shift
    local start=$SECONDS
    echo "=== $name"
    "$@"
    timings+=("$name: $((SECONDS - start)) s")
}

stage "install dependencies" bash scripts/install-deps.sh

# The LV2 manifest is written at build time by a helper that constructs the processor, which
# creates the preset folder in the documents of whoever builds. Give the build its own HOME so that
# a test build never touches the real user's documents.
build_home="$PWD/$release_dir/home"
mkdir -p "$build_home"

release_build() {
    cmake -S . -B "$release_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    HOME="$build_home" cmake --build "$release_dir" --parallel "$jobs"
}

# The editor and Standalone tests need a display: a virtual one, 24-bit so screenshots are true.
release_tests() {
    HOME="$build_home" xvfb-run -a -s "-screen 0 1920x1200x24" \
        ctest --test-dir "$release_dir" --output-on-failure --parallel "$jobs" --timeout 600
}

stage "release build" release_build
stage "release tests" release_tests

# Sanitizer builds compile JUCE with the same instrumentation as our code but build only the test
# executables (no plug-in formats, no benchmarks).
sanitizer_configure() {
    CC=clang-14 CXX=clang++-14 cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVANTREL3_BUILD_BENCHMARKS=OFF "${@:2}"
}

asan_build() {
    sanitizer_configure "$asan_dir" -DVANTREL3_SANITIZE=address -DVANTREL3_FUZZ=ON
    HOME="$build_home" cmake --build "$asan_dir" --parallel "$jobs" --target vantrel3_tests vantrel3_fuzzers
}

asan_tests() {
    ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --test-dir "$asan_dir" --output-on-failure --parallel "$jobs" --timeout 900
    echo "Fuzzing figures:"
    grep -h -E "^(Test command|stat::number_of_executed_units)" "$asan_dir/Testing/Temporary/LastTest.log" \
        | grep -A1 "vantrel3_fuzz" | grep -E "fuzz_|executed_units" || true
}

stage "asan+ubsan+fuzz build" asan_build
stage "asan+ubsan tests and fuzzing" asan_tests

tsan_build() {
    sanitizer_configure "$tsan_dir" -DVANTREL3_SANITIZE=thread
    HOME="$build_home" cmake --build "$tsan_dir" --parallel "$jobs" --target vantrel3_tests
}

tsan_tests() {
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" \
        ctest --test-dir "$tsan_dir" --output-on-failure --parallel "$jobs" --timeout 900
}

stage "tsan build" tsan_build
stage "tsan tests" tsan_tests

echo "=== stage times"
printf '%s\n' "${timings[@]}"
echo "total: $SECONDS s"
