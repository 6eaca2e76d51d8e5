# SPDX-License-Identifier: GPL-3.0-or-later
# VANTREL3_SANITIZE=address builds every target with AddressSanitizer and UndefinedBehaviorSanitizer,
# VANTREL3_SANITIZE=thread with ThreadSanitizer. The flags go on every target that compiles code
# (JUCE's modules included) so that the whole program is instrumented.
#
# VANTREL3_FUZZ=ON (clang only) adds libFuzzer's coverage instrumentation to the same targets and
# builds the fuzz targets in tests/fuzz. It is meant to be combined with VANTREL3_SANITIZE=address:
# one instrumented build then runs both the unit tests and the fuzzers.
option(VANTREL3_FUZZ "Build the libFuzzer targets (clang; combine with VANTREL3_SANITIZE=address)" OFF)

if(VANTREL3_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VANTREL3_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
endif()

function(vantrel3_apply_sanitizers target)
    if(VANTREL3_SANITIZE STREQUAL "address")
        set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    elseif(VANTREL3_SANITIZE STREQUAL "thread")
        set(flags -fsanitize=thread -fno-omit-frame-pointer)
    elseif(VANTREL3_SANITIZE STREQUAL "")
        set(flags)
    else()
        message(FATAL_ERROR "VANTREL3_SANITIZE must be empty, 'address' or 'thread'")
    endif()

    if(VANTREL3_FUZZ)
        list(APPEND flags -fsanitize=fuzzer-no-link)
    endif()

    if(flags)
        target_compile_options(${target} PRIVATE ${flags})
        target_link_options(${target} PRIVATE ${flags})
    endif()
endfunction()
