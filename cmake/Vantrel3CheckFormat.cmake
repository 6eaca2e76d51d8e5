# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when any C++ source of the project differs from its clang-format output.
file(GLOB_RECURSE sources
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h"
    "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h"
    "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
    "${SOURCE_DIR}/benchmarks/*.cpp" "${SOURCE_DIR}/benchmarks/*.h"
    "${SOURCE_DIR}/assets/*.cpp" "${SOURCE_DIR}/assets/*.h")
execute_process(
    COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources}
    WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Formatting differs from .clang-format; run: clang-format -i <files>")
endif()
