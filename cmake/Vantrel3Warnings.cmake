# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for the project's own code. JUCE's module sources are compiled with JUCE's own
# settings; our targets get JUCE's recommended warning set plus a few of our own.
function(vantrel3_enable_warnings target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports false positives from JUCE's ListenerList.h: a local iterator's address
        # is stored and removed again before the function returns.
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
