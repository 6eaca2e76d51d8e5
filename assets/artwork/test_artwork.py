#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the pictures and the font the build generated, and that generating is reproducible.

Run by ctest with VANTREL3_ARTWORK_DIR (the generated pictures) and VANTREL3_FONT_FILE set.
"""

import filecmp
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, HERE)

import layout  # noqa: E402

PYTHON = os.environ.get("VANTREL3_ASSET_PYTHON", "/usr/bin/python3")


def artwork_dir():
    return os.environ["VANTREL3_ARTWORK_DIR"]


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise AssertionError("%s is not a PNG stream" % path)
    chunks = []
    position = 8
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position : position + 8])
        chunks.append((kind, data[position + 8 : position + 8 + length]))
        position += 12 + length
    return chunks


def frames_of(name):
    """The picture as an RGBA float array split into its frames (frame, row, column, channel)."""
    asset = layout.ASSETS_BY_NAME[name]
    image = np.asarray(Image.open(os.path.join(artwork_dir(), layout.file_name(name))).convert("RGBA"), np.float32) / 255
    return image.reshape(asset.frames, asset.frame_height, asset.width, 4)


def lit_pixels(frame, kind):
    """Number of visible pixels in the colour of a lit lamp: warm orange/yellow or key red."""
    r, g, b, a = (frame[..., i] for i in range(4))
    visible = a > 0.5
    if kind == "red":
        return int(np.sum(visible & (r > 0.7) & (g < 0.35) & (b < 0.3)))
    return int(np.sum(visible & (r > 0.85) & (g > 0.4) & (b < 0.45)))


class PictureTests(unittest.TestCase):
    def test_png_headers_and_frame_geometry(self):
        """Every picture: 8-bit palette PNG, not interlaced, exact size, tRNS only when transparent."""
        for asset in layout.ASSETS:
            with self.subTest(asset=asset.name):
                chunks = png_chunks(os.path.join(artwork_dir(), layout.file_name(asset.name)))
                kinds = [kind for kind, _ in chunks]
                self.assertEqual(kinds[0], b"IHDR")
                width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
                self.assertEqual((width, height), (asset.width, asset.frames * asset.frame_height))
                self.assertEqual(depth, 8)
                self.assertEqual(colour_type, 3)
                self.assertEqual(interlace, 0)
                self.assertIn(b"PLTE", kinds)
                self.assertEqual(b"tRNS" in kinds, asset.transparent)

    def test_reduced_pictures_keep_every_frame_at_the_reduced_size(self):
        """The half and quarter pictures: 8-bit palette like the rest, the same number of frames,
        each frame the full frame's size divided and rounded, transparency where the full has it."""
        for asset in layout.ASSETS:
            for (_, divisor), name in zip(layout.REDUCTIONS, layout.reduced_names(asset.name)):
                with self.subTest(picture=name):
                    chunks = png_chunks(os.path.join(artwork_dir(), layout.file_name(name)))
                    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[0][1][:10])
                    frame_width, frame_height = layout.reduced_frame_size(asset.name, divisor)
                    self.assertEqual((width, height), (frame_width, frame_height * asset.frames))
                    self.assertEqual((depth, colour_type), (8, 3))
                    self.assertEqual(b"tRNS" in [kind for kind, _ in chunks], asset.transparent)

    def test_build_embeds_exactly_the_pictures_the_generator_draws(self):
        with open(os.path.join(HERE, "CMakeLists.txt")) as f:
            text = f.read()
        listed = re.search(r"set\(picture_names(.*?)\)", text, re.S).group(1).split()
        self.assertEqual(listed, [asset.name for asset in layout.ASSETS])
        reduced = re.search(r"set\(reduced_picture_names(.*?)\)", text, re.S).group(1).split()
        self.assertEqual(reduced, [asset.name for asset in layout.ASSETS if layout.reduced_names(asset.name)])

    def test_lit_state_is_in_the_half_the_buttons_show_when_on(self):
        """Switches are lit in their top frame, machine keys in their bottom frame."""
        cases = [(name, 0, "warm") for name in layout.LIT_ON_TOP] + [(name, 1, "red") for name in layout.LIT_AT_BOTTOM]
        for name, lit_frame, kind in cases:
            with self.subTest(picture=name):
                frames = frames_of(name)
                lit = lit_pixels(frames[lit_frame], kind)
                dark = lit_pixels(frames[1 - lit_frame], kind)
                self.assertGreater(lit, 30)
                self.assertLess(dark, lit / 10)

    def test_disk_drive_holds_its_disk_in_the_lit_frame(self):
        """The on state (top, as for every switch) is a working drive: disk inside, light lit.
        Off is the empty slot with the light dark."""
        frames = frames_of("diskDrivePicture")
        # The slot's middle: the disk's paler edge and label, or the black of an empty slot.
        slot = frames[:, 70:90, 150:450, :3].mean(axis=(1, 2, 3))
        self.assertLess(slot[1], 0.05)
        self.assertGreater(slot[0], slot[1] + 0.03)
        lit = [lit_pixels(frame, "warm") for frame in frames]
        self.assertGreater(lit[0], 30)
        self.assertLess(lit[1], lit[0] / 10)

    def test_meter_strips(self):
        for name, columns in (("meterBarStripLeft", layout.METER_LEFT_COLUMNS), ("meterBarStripRight", layout.METER_RIGHT_COLUMNS)):
            with self.subTest(strip=name):
                frames = frames_of(name)
                alpha = frames[..., 3]
                self.assertEqual(alpha[0].max(), 0.0, "frame 0 must be fully transparent")
                full = alpha[layout.METER_FRAMES - 1] > 0
                used_columns = np.nonzero(full.any(axis=0))[0]
                self.assertGreaterEqual(used_columns.min(), columns[0])
                self.assertLessEqual(used_columns.max(), columns[1])
                self.assertGreater(used_columns.max() - used_columns.min(), 30)
                # Each frame lights one more segment, bottom up: the lit top edge climbs, the
                # bottom edge stays.
                tops, bottoms = [], []
                for k in range(1, layout.METER_FRAMES):
                    rows = np.nonzero((alpha[k] > 0.5).any(axis=1))[0]
                    tops.append(rows.min())
                    bottoms.append(rows.max())
                self.assertTrue(all(b < a for a, b in zip(tops, tops[1:])), tops)
                self.assertEqual(len(set(bottoms)), 1)
                self.assertGreater(bottoms[0], layout.METER.h - 20)
                self.assertLess(tops[-1], 20)
                # The top segments are red, the bottom one green.
                top_rows = slice(*layout.meter_segment_rows(layout.METER_SEGMENTS - 1))
                bottom_rows = slice(*layout.meter_segment_rows(0))
                mid = slice(columns[0] + 8, columns[1] - 8)
                top_colour = frames[-1, top_rows, mid, :3].mean(axis=(0, 1))
                bottom_colour = frames[-1, bottom_rows, mid, :3].mean(axis=(0, 1))
                self.assertEqual(int(np.argmax(top_colour)), 0)
                self.assertEqual(int(np.argmax(bottom_colour)), 1)

    def test_fader_caps_travel_from_bottom_to_top(self):
        for name, _, bounds, _, frame_height in layout.FADERS:
            with self.subTest(strip=name):
                frames = frames_of(name)
                # The cap's centre: the middle of its opaque rows in the slot column.
                centres = []
                for k in (0, 32, 64, 96, 128):
                    rows = np.nonzero(frames[k, :, bounds.w // 2, 3] > 0.95)[0]
                    centres.append((rows.min() + rows.max()) / 2)
                self.assertTrue(all(b < a for a, b in zip(centres, centres[1:])), centres)
                self.assertGreater(centres[0], frame_height * 0.8)
                self.assertLess(centres[-1], frame_height * 0.2)

    def test_knob_pointer_sweeps_clockwise_and_shading_stays(self):
        for name, bounds in layout.KNOBS:
            with self.subTest(strip=name):
                frames = frames_of(name)
                cy, cx = bounds.h / 2, bounds.w / 2
                # The pointer is where a frame is much brighter than the knob's usual look there.
                usual = np.median(frames[..., :3].mean(axis=-1), axis=0)
                angles = []
                for k in (0, 32, 64, 96, 128):
                    ys, xs = np.nonzero(frames[k, ..., :3].mean(axis=-1) - usual > 0.3)
                    self.assertGreater(len(xs), 40, "pointer not found in frame %d" % k)
                    # Clockwise angle from straight up, in degrees.
                    angles.append(math.degrees(math.atan2(xs.mean() + 0.5 - cx, cy - (ys.mean() + 0.5))))
                expected = [-135, -67.5, 0, 67.5, 135]
                for got, want in zip(angles, expected):
                    self.assertAlmostEqual(got, want, delta=8)
                # Outside the pointer's reach (rim, shadow, corners) every frame is the same picture.
                yy, xx = np.mgrid[0 : bounds.h, 0 : bounds.w]
                still = np.hypot(xx + 0.5 - cx, yy + 0.5 - cy) > 53
                for k in (1, 64, 128):
                    self.assertTrue(np.array_equal(frames[0][still], frames[k][still]), "frame %d differs" % k)

    def test_preset_arrows_point_their_way(self):
        def mass_centre_x(name):
            alpha = frames_of(name)[0, ..., 3]
            return (alpha.sum(axis=0) * (np.arange(alpha.shape[1]) + 0.5)).sum() / alpha.sum()

        # A triangle's mass sits on the side of its base, away from its tip.
        self.assertGreater(mass_centre_x("previousPresetIcon"), 10.5)
        self.assertLess(mass_centre_x("nextPresetIcon"), 9.5)
        with open(os.path.join(artwork_dir(), "previousPresetIcon.png"), "rb") as a, open(
            os.path.join(artwork_dir(), "nextPresetIcon.png"), "rb"
        ) as b:
            self.assertNotEqual(a.read(), b.read())

    def test_value_labels_sit_on_the_red_display(self):
        panel = np.asarray(Image.open(os.path.join(artwork_dir(), "backgroundPanel.png")).convert("RGB"), np.float32)
        for _, caption, _, label, _ in layout.FADERS:
            with self.subTest(label=caption):
                r, g, b = panel[label.y : label.y + label.h, label.x : label.x + label.w].reshape(-1, 3).mean(axis=0)
                self.assertGreater(r, 2 * g)
                self.assertGreater(r, 2 * b)
                self.assertLess(r, 110, "too bright behind the red-orange value text")

    def test_each_fader_prints_a_scale_of_its_own(self):
        # The printed numbers left of each slot, as a mask of legend-coloured pixels: one scale
        # copied onto all five faders gives five equal masks.
        panel = np.asarray(Image.open(os.path.join(artwork_dir(), "backgroundPanel.png")).convert("L"), np.float32)
        masks = {}
        for _, caption, bounds, _, _ in layout.FADERS:
            cx = int(bounds.x + bounds.w / 2)
            region = panel[bounds.y : bounds.y + bounds.h, cx - 120 : cx - 72]
            masks[caption] = region > 110
            with self.subTest(fader=caption):
                self.assertGreater(masks[caption].sum(), 100, "no scale printed")
        captions = list(masks)
        for i, first in enumerate(captions):
            for second in captions[i + 1 :]:
                with self.subTest(first=first, second=second):
                    self.assertGreater(np.count_nonzero(masks[first] != masks[second]), 100)


class FontTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        from fontTools.ttLib import TTFont

        path = os.environ["VANTREL3_FONT_FILE"]
        with open(path, "rb") as f:
            cls.header = f.read(4)
        cls.font = TTFont(path)

    def test_truetype_outlines_and_metrics(self):
        self.assertEqual(self.header, b"\x00\x01\x00\x00")
        self.assertIn("glyf", self.font)
        self.assertNotIn("CFF ", self.font)
        self.assertEqual(self.font["head"].unitsPerEm, 1000)
        self.assertEqual(self.font.getGlyphOrder()[0], ".notdef")

    def test_names(self):
        names = self.font["name"]
        self.assertEqual(names.getDebugName(1), "01 Digit")
        self.assertEqual(names.getDebugName(2), "Regular")

    def test_covers_printable_ascii_with_drawn_glyphs(self):
        cmap = self.font.getBestCmap()
        glyf = self.font["glyf"]
        for code in range(0x20, 0x7F):
            with self.subTest(char=chr(code)):
                self.assertIn(code, cmap)
                glyph = glyf[cmap[code]]
                if code == 0x20:
                    self.assertEqual(glyph.numberOfContours, 0)
                else:
                    self.assertGreater(glyph.numberOfContours, 0)
                self.assertEqual(self.font["hmtx"][cmap[code]][0], self.font["hmtx"][cmap[0x30]][0])

    def test_distinct_characters_have_distinct_shapes(self):
        cmap = self.font.getBestCmap()
        glyf = self.font["glyf"]
        shapes = {}
        for code in range(0x21, 0x7F):
            glyph = glyf[cmap[code]]
            key = tuple(map(tuple, glyph.getCoordinates(glyf)[0]))
            self.assertNotIn(key, shapes, "%r looks like %r" % (chr(code), shapes.get(key)))
            shapes[key] = chr(code)


class ReproducibilityTests(unittest.TestCase):
    def test_two_runs_write_identical_files(self):
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            for folder in (first, second):
                subprocess.run([PYTHON, os.path.join(HERE, "generate_artwork.py"), "--out", folder], check=True)
                subprocess.run([PYTHON, os.path.join(HERE, "generate_font.py"), os.path.join(folder, "font.ttf")], check=True)
            names = layout.all_file_names() + ["font.ttf"]
            self.assertEqual(sorted(os.listdir(first)), sorted(names))
            match, mismatch, errors = filecmp.cmpfiles(first, second, names, shallow=False)
            self.assertEqual(mismatch + errors, [])
            self.assertEqual(len(match), len(names))


if __name__ == "__main__":
    unittest.main()
