# SPDX-License-Identifier: GPL-3.0-or-later
# Every library of the project is compiled with hidden visibility: linked into a plug-in module,
# none of its functions or data (embedded pictures, responses, preset bytes) may become visible to
# the host or to other plug-ins in the same process.
function(vantrel3_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
