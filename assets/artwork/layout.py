# SPDX-License-Identifier: GPL-3.0-or-later
"""Where every control sits on the panel and the geometry of every picture the editor embeds.

All coordinates are base pixels of the 1914 x 1522 panel. The editor places its controls at
exactly these rectangles, so the panel artwork (slots, scales, captions, recesses) is drawn
around them and the control pictures are drawn so that they line up with that artwork.
"""

from collections import namedtuple

PANEL_WIDTH = 1914
PANEL_HEIGHT = 1522

Rect = namedtuple("Rect", "x y w h")

# Faders: (asset name, caption, slider bounds, value-label bounds, frame height).
# The shift fader's frames are two rows shorter than its bounds.
FADERS = [
    ("bitrateFaderStrip", "BITS", Rect(166, 296, 143, 474), Rect(150, 224, 200, 40), 474),
    ("sampleRatioFaderStrip", "SAMPLE RATE", Rect(376, 296, 142, 474), Rect(358, 224, 200, 40), 474),
    ("shiftFaderStrip", "SHIFT", Rect(587, 296, 142, 474), Rect(565, 224, 200, 40), 472),
    ("driveFaderStrip", "DRIVE", Rect(799, 296, 142, 474), Rect(770, 224, 200, 40), 474),
    ("widthFaderStrip", "WIDTH", Rect(1008, 296, 142, 474), Rect(977, 224, 200, 40), 474),
]

# Rotary knobs: (asset name, bounds). Each frame has the size of the bounds.
KNOBS = [
    ("lowPassCutoffKnobStrip", Rect(1329, 276, 153, 153)),
    ("lowPassResonanceKnobStrip", Rect(1592, 201, 155, 154)),
    ("highPassCutoffKnobStrip", Rect(1328, 643, 154, 152)),
    ("highPassResonanceKnobStrip", Rect(1592, 565, 155, 151)),
    ("inputGainKnobStrip", Rect(1325, 935, 166, 151)),
    ("outputGainKnobStrip", Rect(1325, 1168, 165, 151)),
    ("mixKnobStrip", Rect(1590, 885, 173, 149)),
]

# Machine keys A to F: (letter, bounds). Neighbours overlap; every key's cap sits inside the
# part of its rectangle that no neighbour covers.
KEYS = [
    ("A", Rect(248, 831, 167, 178)),
    ("B", Rect(390, 831, 178, 178)),
    ("C", Rect(544, 831, 178, 178)),
    ("D", Rect(697, 831, 178, 178)),
    ("E", Rect(848, 831, 178, 178)),
    ("F", Rect(999, 831, 178, 178)),
]

LPF_SWITCH = Rect(1736, 427, 75, 75)
HPF_SWITCH = Rect(1458, 535, 75, 75)
POWER_SWITCH = Rect(920, 1269, 137, 137)
MACHINE_POWER_SWITCH = Rect(128, 847, 117, 146)
DISK_DRIVE = Rect(141, 1082, 618, 173)

PRESET_BROWSER = Rect(170, 1316, 350, 40)
PREVIOUS_PRESET = Rect(548, 1324, 20, 25)
NEXT_PRESET = Rect(578, 1324, 20, 25)
SAVE_PRESET = Rect(649, 1314, 44, 44)
DELETE_PRESET = Rect(721, 1314, 44, 44)

# The meter's strips draw 156 x 274 at the meter's origin; its own bounds run past the panel.
METER = Rect(1599, 1097, 156, 274)
METER_FRAMES = 15
METER_SEGMENTS = METER_FRAMES - 1
# Columns of the two bars inside a meter frame (inclusive): nothing lit may leave them.
METER_LEFT_COLUMNS = (37, 75)
METER_RIGHT_COLUMNS = (77, 116)

STRIP_FRAMES = 129

Asset = namedtuple("Asset", "name width frame_height frames transparent")


def _assets():
    table = [Asset("backgroundPanel", PANEL_WIDTH, PANEL_HEIGHT, 1, False)]
    for name, _, bounds, _, frame_height in FADERS:
        table.append(Asset(name, bounds.w, frame_height, STRIP_FRAMES, True))
    for name, bounds in KNOBS:
        table.append(Asset(name, bounds.w, bounds.h, STRIP_FRAMES, True))
    table.append(Asset("filterSwitchPicture", 75, 75, 2, True))
    for letter, bounds in KEYS:
        table.append(Asset("type%sButtonPicture" % letter, bounds.w, 178, 2, True))
    table += [
        Asset("powerSwitchPicture", 137, 117, 2, True),
        Asset("machinePowerSwitchPicture", 117, 146, 2, True),
        Asset("diskDrivePicture", 618, 173, 2, True),
        Asset("savePresetIcon", 44, 44, 1, True),
        Asset("deletePresetIcon", 44, 44, 1, True),
        Asset("previousPresetIcon", 20, 25, 1, True),
        Asset("nextPresetIcon", 20, 25, 1, True),
        Asset("meterBarStripLeft", METER.w, METER.h, METER_FRAMES, True),
        Asset("meterBarStripRight", METER.w, METER.h, METER_FRAMES, True),
    ]
    return table


# Every picture the editor embeds, in the order of the embedding list.
ASSETS = _assets()
ASSETS_BY_NAME = {asset.name: asset for asset in ASSETS}

# Two-state pictures whose lit state is the top frame (the switches); the machine keys are lit
# in their bottom frame.
LIT_ON_TOP = ["filterSwitchPicture", "powerSwitchPicture", "machinePowerSwitchPicture", "diskDrivePicture"]
LIT_AT_BOTTOM = ["type%sButtonPicture" % letter for letter, _ in KEYS]


def file_name(asset_name):
    """The file the generator writes for a picture."""
    return asset_name + ".png"


# The big pictures are also embedded reduced, so a small window decodes a small source instead of
# the full-size one: (suffix of the name, divisor of every side).
REDUCTIONS = (("Half", 2), ("Quarter", 4))


def reduced_names(asset_name):
    """The pictures embedded beside `asset_name` at a reduced size (none for the small ones)."""
    asset = ASSETS_BY_NAME[asset_name]
    if asset.name != "backgroundPanel" and asset.frames != STRIP_FRAMES:
        return []
    return [asset_name + suffix for suffix, _ in REDUCTIONS]


def reduced_frame_size(asset_name, divisor):
    """One frame's size in a reduced picture: each side divided and rounded to the nearest whole
    pixel (halves to even, as the editor rounds the size a frame lands on the screen)."""
    asset = ASSETS_BY_NAME[asset_name]
    return round(asset.width / divisor), round(asset.frame_height / divisor)


def all_file_names():
    """Every file the generator writes."""
    return [file_name(name) for asset in ASSETS for name in [asset.name] + reduced_names(asset.name)]


def meter_segment_rows(index):
    """Rows (top, bottom exclusive) of LED segment `index` (0 = lowest) inside a meter frame."""
    pitch = 18.8
    bottom = METER.h - 8 - index * pitch
    return int(round(bottom - 14)), int(round(bottom))
