# SPDX-License-Identifier: GPL-3.0-or-later
# What a shipped binary exposes, where `cmake --install` puts everything, the renderer's manual
# page and the Debian package (`cmake --build build --target package`).
include(GNUInstallDirs)

# Only the formats' entry points leave the plug-in modules: every library of ours is compiled with
# hidden visibility (see the root CMakeLists.txt), and these version scripts also keep JUCE's and
# the C++ library's template instances inside each module.
target_link_options(Vantrel3_VST3 PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")
target_link_options(Vantrel3_LV2 PRIVATE "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")
set_property(TARGET Vantrel3_VST3 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")
set_property(TARGET Vantrel3_LV2 APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/lv2-exports.map")

# JUCE's helper writes the LV2 description after each link (its post-build step comes first);
# this one adds the licence and the plug-in's class to it.
get_target_property(VANTREL3_LV2_BUNDLE_DIR Vantrel3_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(VANTREL3_VST3_BUNDLE_DIR Vantrel3_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
add_custom_command(TARGET Vantrel3_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DTTL=${VANTREL3_LV2_BUNDLE_DIR}/dsp.ttl"
        -P "${PROJECT_SOURCE_DIR}/cmake/Vantrel3Lv2Description.cmake"
    VERBATIM)

# The renderer's manual page is made from its own --help and --version, so the page and the
# program's option table never drift apart.
find_program(VANTREL3_HELP2MAN help2man)
set(VANTREL3_MANUAL_PAGE "${PROJECT_BINARY_DIR}/man/vantrel3-render.1.gz")
if(VANTREL3_HELP2MAN)
    set(page "${PROJECT_BINARY_DIR}/man/vantrel3-render.1")
    add_custom_command(
        OUTPUT "${VANTREL3_MANUAL_PAGE}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man/home"
        COMMAND "${CMAKE_COMMAND}" -E env "HOME=${PROJECT_BINARY_DIR}/man/home"
            "${VANTREL3_HELP2MAN}" --no-info --section 1
            --name "render audio files through the Vantrel3 tape and lo-fi effect"
            --include "${PROJECT_SOURCE_DIR}/packaging/vantrel3-render.h2m"
            --output "${page}" "$<TARGET_FILE:vantrel3_render>"
        COMMAND gzip -9nf "${page}"
        DEPENDS vantrel3_render "${PROJECT_SOURCE_DIR}/packaging/vantrel3-render.h2m"
        COMMENT "Making the manual page vantrel3-render(1)"
        VERBATIM)
    add_custom_target(vantrel3_manual_page ALL DEPENDS "${VANTREL3_MANUAL_PAGE}")
else()
    message(WARNING "help2man not found: no manual page for vantrel3-render (install help2man)")
endif()

# The Debian changelog of this (native) package, from the entry for this version in CHANGELOG.md.
file(STRINGS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" VANTREL3_RELEASE_HEADING
    REGEX "^## ${PROJECT_VERSION} \\([0-9]+-[0-9]+-[0-9]+\\)$")
if(NOT VANTREL3_RELEASE_HEADING)
    message(FATAL_ERROR "CHANGELOG.md has no heading '## ${PROJECT_VERSION} (YYYY-MM-DD)' for this version")
endif()
string(REGEX REPLACE "^.*\\((.*)\\)$" "\\1" VANTREL3_RELEASE_DATE "${VANTREL3_RELEASE_HEADING}")
execute_process(COMMAND date -R -u -d "${VANTREL3_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VANTREL3_RELEASE_STAMP OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(VANTREL3_MAINTAINER "Corvane <plugins@corvane.dev>")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/packaging/changelog" CONTENT
"vantrel3 (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}; the changes are listed in
    /usr/share/doc/vantrel3/CHANGELOG.md.

 -- ${VANTREL3_MAINTAINER}  ${VANTREL3_RELEASE_STAMP}
")
add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
    COMMAND gzip -9nkf "${PROJECT_BINARY_DIR}/packaging/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog"
    VERBATIM)
add_custom_target(vantrel3_debian_changelog ALL DEPENDS "${PROJECT_BINARY_DIR}/packaging/changelog.gz")

#==================================================================================================
# Install rules. The plug-in folders are the ones hosts search: <prefix>/lib/vst3 and lib/lv2.
set(VANTREL3_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/vantrel3")

install(DIRECTORY "${VANTREL3_VST3_BUNDLE_DIR}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${VANTREL3_LV2_BUNDLE_DIR}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(TARGETS vantrel3_render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# install(DIRECTORY) leaves the bundles' modules alone when asked to strip: strip them here too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/vst3/Vantrel3.vst3/*.so\"
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/lv2/Vantrel3.lv2/*.so\")
        foreach(module IN LISTS modules)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

if(VANTREL3_HELP2MAN)
    install(FILES "${VANTREL3_MANUAL_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
install(FILES
        "${PROJECT_SOURCE_DIR}/README.md"
        "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
        "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.md"
        "${PROJECT_SOURCE_DIR}/packaging/copyright"
        "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
    DESTINATION "${VANTREL3_DOC_DIR}")
install(FILES
        "${PROJECT_SOURCE_DIR}/docs/architecture.md"
        "${PROJECT_SOURCE_DIR}/docs/development.md"
        "${PROJECT_SOURCE_DIR}/docs/performance.md"
        "${PROJECT_SOURCE_DIR}/docs/editor-screenshot.png"
        "${PROJECT_SOURCE_DIR}/docs/impulse-responses.png"
        "${PROJECT_SOURCE_DIR}/docs/panel-preview.png"
    DESTINATION "${VANTREL3_DOC_DIR}/docs")

#==================================================================================================
# The Debian package: vantrel3_<version>_<arch>.deb under /usr, its run-time dependencies worked
# out from the binaries by dpkg-shlibdeps (Debian's dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel3)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "${VANTREL3_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tape machine and lo-fi sampler effect plug-in (VST3, LV2)")
set(CPACK_PACKAGE_DESCRIPTION "Vantrel3 colours a stereo or mono signal the way old samplers and tape
machines do: six machine types (a magnetic-hysteresis tape model with each
machine's own impulse response), a lo-fi stage (bit depth, drive,
sample-and-hold rate reduction), resonant low- and high-pass filters, dry/wet
mix and a two-band stereo width control. This package holds the VST3 and LV2
plug-ins and the command-line renderer vantrel3-render.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://plugins.corvane.dev/vantrel3")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)
