# SPDX-License-Identifier: GPL-3.0-or-later
"""Picture checks for the Standalone's window test.

  locate <window.png> <reference.png>
      Finds where the reference (the editor drawn headless) sits in the window's screenshot and
      prints "dx dy difference" (difference: mean absolute difference per channel, 0..255, at the
      best place). Exits 1 when even the best place differs by more than the tolerance.

  changed <before.png> <after.png> <x> <y> <w> <h>
      Exits 0 when the region differs between the two screenshots, 1 when it looks the same.
"""

import sys

import numpy as np
from PIL import Image

# Fonts and the value labels (the rate depends on the audio device) may differ a little; a wrong
# layout, a missing picture or a blank window differs by far more.
TOLERANCE = 6.0
CHANGE = 2.0


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), np.float32)


def locate(window, reference):
    wh, ww = window.shape[:2]
    rh, rw = reference.shape[:2]
    if wh < rh or ww < rw:
        print("window %dx%d is smaller than the editor %dx%d" % (ww, wh, rw, rh))
        return 1

    def coarse(dx, dy):
        return np.abs(window[dy:dy + rh:8, dx:dx + rw:8] - reference[::8, ::8]).mean()

    # Every fourth place first, then every place around the best of those.
    places = [(dx, dy) for dy in range(0, wh - rh + 1, 4) for dx in range(0, ww - rw + 1, 4)]
    best = min((coarse(dx, dy), dx, dy) for dx, dy in places)
    _, bx, by = best
    around = [(dx, dy) for dy in range(max(0, by - 4), min(wh - rh, by + 4) + 1)
              for dx in range(max(0, bx - 4), min(ww - rw, bx + 4) + 1)]
    best = min((coarse(dx, dy), dx, dy) for dx, dy in around)
    _, dx, dy = best
    difference = float(np.abs(window[dy:dy + rh, dx:dx + rw] - reference).mean())
    print("%d %d %.2f" % (dx, dy, difference))
    return 0 if difference <= TOLERANCE else 1


def changed(before, after, x, y, w, h):
    region = (slice(y, y + h), slice(x, x + w))
    difference = float(np.abs(before[region] - after[region]).mean())
    print("%.2f" % difference)
    return 0 if difference > CHANGE else 1


def main(argv):
    if len(argv) == 4 and argv[1] == "locate":
        return locate(load(argv[2]), load(argv[3]))
    if len(argv) == 8 and argv[1] == "changed":
        return changed(load(argv[2]), load(argv[3]), *map(int, argv[4:8]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
