# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a parameter value from the state the Standalone stored in its settings file.

  standalone_state.py <Vantrel3.settings> <parameter id>
      Prints the parameter's value as stored; exits 1 when the file holds no state or the state
      no such parameter.

The settings file is XML; its "filterState" value is the plug-in's state bytes in JUCE's own
base64 form ("<size>.<characters>", six bits per character, least significant bits first). The
bytes are a value tree whose parameter nodes hold an "id" and a "value" property; a double
property is written as a byte count (itself a byte count and little-endian bytes), a type byte
(4) and the eight bytes of the double.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
DOUBLE_MARKER = 4


def decode_juce_base64(text):
    size_text, characters = text.split(".", 1)
    data = bytearray(int(size_text))
    bit = 0
    for character in characters:
        digit = ALPHABET.index(character)
        for i in range(6):
            if bit >= len(data) * 8:
                break
            if digit & (1 << i):
                data[bit >> 3] |= 1 << (bit & 7)
            bit += 1
    return bytes(data)


def read_value(state, parameter_id):
    key = parameter_id.encode() + b"\0value\0"
    at = state.find(key)
    if at < 0:
        return None
    at += len(key)
    count_bytes = state[at]
    at += 1 + count_bytes
    if state[at] != DOUBLE_MARKER:
        return None
    return struct.unpack_from("<d", state, at + 1)[0]


def main():
    settings, parameter_id = sys.argv[1], sys.argv[2]
    for element in ElementTree.parse(settings).getroot().iter("VALUE"):
        if element.get("name") == "filterState":
            value = read_value(decode_juce_base64(element.get("val")), parameter_id)
            if value is not None:
                print(value)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
