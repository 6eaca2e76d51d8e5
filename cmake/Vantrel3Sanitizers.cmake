# VANTREL3_SANITIZE=address builds every target with AddressSanitizer and UndefinedBehaviorSanitizer,
# VANTREL3_SANITIZE=thread with ThreadSanitizer. The flags go on every target that compiles code
# (JUCE's modules included) so that the whole program is instrumented.
function(vantrel3_apply_sanitizers target)
    if(VANTREL3_SANITIZE STREQUAL "address")
        set(flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    elseif(VANTREL3_SANITIZE STREQUAL "thread")
        set(flags -fsanitize=thread -fno-omit-frame-pointer)
    elseif(VANTREL3_SANITIZE STREQUAL "")
        return()
    else()
        message(FATAL_ERROR "VANTREL3_SANITIZE must be empty, 'address' or 'thread'")
    endif()
    target_compile_options(${target} PRIVATE ${flags})
    target_link_options(${target} PRIVATE ${flags})
endfunction()
