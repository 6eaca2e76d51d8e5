# SPDX-License-Identifier: GPL-3.0-or-later
# Runs after JUCE's LV2 helper has written the plug-in's description (dsp.ttl): adds the project's
# licence and the plug-in's class, which JUCE does not write, so that hosts can show the licence
# and list the plug-in among distortions (the class matching the VST3's "Fx|Distortion").
#
#   cmake -DTTL=<bundle>/dsp.ttl -P Vantrel3Lv2Description.cmake
#
# Only the plug-in's "a lv2:Plugin ;" line is replaced; every other byte stays as JUCE wrote it.
# Running it again on its own output changes nothing. A description without that line (a JUCE
# that writes something else) fails the build rather than shipping an unclassified plug-in.
set(plain_class "\ta lv2:Plugin ;\n")
set(our_class "\ta lv2:Plugin , lv2:DistortionPlugin ;\n\tdoap:license <http://spdx.org/licenses/GPL-3.0-or-later> ;\n")

if(NOT EXISTS "${TTL}")
    message(FATAL_ERROR "No LV2 description at ${TTL}")
endif()
file(READ "${TTL}" text)

string(FIND "${text}" "${our_class}" done)
if(NOT done EQUAL -1)
    return()
endif()

string(FIND "${text}" "${plain_class}" first)
string(FIND "${text}" "${plain_class}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${TTL} does not hold exactly one '\ta lv2:Plugin ;' line to add the class and licence to")
endif()
if(NOT text MATCHES "@prefix doap: +<http://usefulinc.com/ns/doap#> \\.")
    message(FATAL_ERROR "${TTL} declares no doap: prefix for the licence")
endif()

string(REPLACE "${plain_class}" "${our_class}" text "${text}")
file(WRITE "${TTL}" "${text}")
