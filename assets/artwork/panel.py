# SPDX-License-Identifier: GPL-3.0-or-later
"""The background panel: a dark painted-metal front with every caption, scale, recess and slot
the controls sit in. Controls are drawn by their own pictures on top of it.
"""

import math

import numpy as np
from PIL import Image, ImageFilter

import controls
import layout
from layout import PANEL_HEIGHT, PANEL_WIDTH, Rect
from paint import (
    HALF_VECTOR,
    SHADOW_OFFSET,
    SS,
    bevel,
    caption_font,
    colour_layer,
    coverage,
    downsample,
    glow_layer,
    grid,
    lighting,
    logo_font,
    narrow_font,
    rgba_image,
    sdf_circle,
    sdf_round_rect,
    sdf_segment,
    shade,
    shadow_layer,
    text_mask,
    text_width,
)

LEGEND = (226, 222, 208)
LEGEND_DIM = (168, 165, 156)
DISPLAY_TEXT = (255, 92, 58)
SEED = 20240517


def brushed_metal(width, height, seed):
    """Dark grey painted metal with a faint horizontal brush grain and uneven sheen (0..1 RGB)."""
    rng = np.random.default_rng(seed)
    pad = 96
    noise = rng.standard_normal((height, width + pad)).astype(np.float32)
    # Long horizontal streaks: a running mean along each row.
    c = np.cumsum(noise, axis=1)
    streaks = (c[:, pad:] - c[:, :-pad]) / math.sqrt(pad)
    streaks += rng.standard_normal((height, 1)).astype(np.float32) * 0.6
    fine = rng.standard_normal((height, width)).astype(np.float32)
    blotch_small = rng.standard_normal((height // 32 + 2, width // 32 + 2)).astype(np.float32)
    blotch_img = Image.fromarray(((blotch_small * 0.25 + 0.5).clip(0, 1) * 255).astype(np.uint8), "L")
    blotch = np.asarray(blotch_img.resize((width, height), Image.BICUBIC), np.float32) / 255 - 0.5
    lum = 0.205 + 0.009 * streaks + 0.006 * fine + 0.03 * blotch
    # Light from the upper left falls off towards the lower right, and a little at every edge.
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float32)
    u, v = xs / width, ys / height
    lum *= 1.1 - 0.16 * (0.55 * u + 0.45 * v)
    edge = np.minimum(np.minimum(u, 1 - u) * width, np.minimum(v, 1 - v) * height)
    lum *= 0.93 + 0.07 * np.clip(edge / 160.0, 0, 1)
    tint = np.array([0.98, 1.0, 1.04], np.float32)
    return lum[..., None] * tint


class Panel:
    """Collects supersampled overlay layers drawn at base-pixel positions on the panel."""

    def __init__(self):
        self.overlay = Image.new("RGBA", (PANEL_WIDTH * SS, PANEL_HEIGHT * SS), (0, 0, 0, 0))

    def put(self, layer, x, y):
        self.overlay.alpha_composite(layer, (int(round(x * SS)), int(round(y * SS))))

    def area(self, x, y, w, h):
        """Grid of absolute base coordinates covering the area (x, y, w, h)."""
        xs, ys = grid(w, h)
        return xs + x, ys + y

    def relief(self, x, y, w, h, height, strength=1.0, specular=0.2):
        """Lights a height field drawn on the metal: brighter where it faces the light."""
        ambient, diffuse = 0.45, 0.55
        diffuse_term, spec = lighting(height, ambient=ambient, diffuse=diffuse, specular=specular, shininess=20)
        factor = (diffuse_term / (ambient + diffuse) - 1.0) * strength
        # Only what differs from the flat metal around it: flat areas stay untouched.
        flat_spec = specular * float(HALF_VECTOR[2]) ** 20
        white = np.clip(factor, 0, None) * 1.6 + np.clip(spec - flat_spec, 0, None)
        black = np.clip(-factor, 0, None)
        self.put(rgba_image(np.ones(height.shape + (3,)) * 0.0, black), x, y)
        self.put(rgba_image(np.ones(height.shape + (3,)), np.clip(white, 0, 1)), x, y)

    def recess(self, rect, radius, depth=4.0, floor=0.35):
        """A pocket pressed into the panel: darker floor, shadowed upper-left inner walls."""
        m = 14
        x, y, w, h = rect.x - m, rect.y - m, rect.w + 2 * m, rect.h + 2 * m
        xs, ys = self.area(x, y, w, h)
        d = sdf_round_rect(xs, ys, rect.x + rect.w / 2, rect.y + rect.h / 2, rect.w / 2, rect.h / 2, radius)
        inside = coverage(d)
        self.put(colour_layer((w * SS, h * SS), (0, 0, 0), inside * floor), x, y)
        # Cast shadow of the upper and left rims onto the floor.
        outside = 1.0 - inside
        shadow = shadow_layer(outside, (depth * 0.8, depth * 1.2), depth * 0.9, 0.8)
        shadow_alpha = np.asarray(shadow.getchannel("A"), np.float32) / 255 * inside
        self.put(colour_layer((w * SS, h * SS), (0, 0, 0), shadow_alpha), x, y)
        self.relief(x, y, w, h, -bevel(d, 2.0) * depth / 2.0, strength=1.4)

    def text(self, position, text, typeface, colour=LEGEND, anchor="mm", spacing=0.0, glow=None, emboss=True):
        """Screen-printed caption: ink with a hairline of shadow below right, optionally lit."""
        width = int(text_width(text, typeface, spacing)) + 40
        height = int(typeface.size / SS * 1.6) + 40
        x = position[0] - {"l": 20, "m": width / 2, "r": width - 20}[anchor[0]]
        y = position[1] - height / 2
        local = (position[0] - x, height / 2)
        mask = text_mask((width * SS, height * SS), local, text, typeface, anchor="%sm" % anchor[0], spacing=spacing)
        ink = np.asarray(mask, np.float32) / 255
        if glow is not None:
            self.put(glow_layer(ink, glow[1], glow[2], glow[0]), x, y)
        elif emboss:
            self.put(shadow_layer(ink, (0.6, 0.8), 0.4, 0.55), x, y)
        self.put(colour_layer((width * SS, height * SS), colour, ink), x, y)

    def stroke(self, points, width, colour=LEGEND, alpha=1.0):
        """A printed polyline (base coordinates)."""
        xs_all = [p[0] for p in points]
        ys_all = [p[1] for p in points]
        x, y = int(min(xs_all) - width - 4), int(min(ys_all) - width - 4)
        w, h = int(max(xs_all) - x + width + 5), int(max(ys_all) - y + width + 5)
        xs, ys = self.area(x, y, w, h)
        d = None
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            s = sdf_segment(xs, ys, ax, ay, bx, by, width / 2)
            d = s if d is None else np.maximum(d, s)
        ink = coverage(d) * alpha
        self.put(colour_layer((w * SS, h * SS), colour, ink), x, y)

    def screw(self, cx, cy, radius=9.0, angle=0.4):
        m = 16
        x, y = cx - radius - m, cy - radius - m
        size = int(2 * (radius + m))
        xs, ys = self.area(x, y, size, size)
        d = sdf_circle(xs, ys, cx, cy, radius)
        alpha = coverage(d)
        r = np.hypot(xs - cx, ys - cy)
        dome = np.sqrt(np.maximum(radius**2 - r**2, 0)) * 0.55
        ux, uy = math.cos(angle), math.sin(angle)
        slot = np.maximum(
            sdf_segment(xs, ys, cx - ux * radius * 0.7, cy - uy * radius * 0.7, cx + ux * radius * 0.7, cy + uy * radius * 0.7, 1.3),
            sdf_segment(xs, ys, cx + uy * radius * 0.7, cy - ux * radius * 0.7, cx - uy * radius * 0.7, cy + ux * radius * 0.7, 1.3),
        )
        height = dome - 3.0 * coverage(slot)
        diffuse_term, spec = lighting(height, ambient=0.3, diffuse=0.75, specular=0.55, shininess=24)
        rgb = shade((0.5, 0.5, 0.52), diffuse_term, spec)
        rgb *= 1 - 0.6 * coverage(slot)[..., None]
        # The countersunk hole around the head.
        ring = coverage(sdf_circle(xs, ys, cx, cy, radius + 2.0))
        self.put(colour_layer((size * SS, size * SS), (0, 0, 0), ring * 0.55), x, y)
        self.put(shadow_layer(alpha, (1.2, 1.8), 1.5, 0.6), x, y)
        self.put(rgba_image(rgb, alpha), x, y)


def panel_edges(base):
    """A raised rim around the whole front: lit along the top and left, shaded bottom and right."""
    h, w, _ = base.shape
    ramp = np.clip(1 - np.arange(12, dtype=np.float32) / 12, 0, 1)
    base[:12, :, :] += 0.1 * ramp[:, None, None]
    base[:, :12, :] += 0.07 * ramp[None, :, None]
    base[h - 12 :, :, :] *= 1 - 0.45 * ramp[::-1, None, None]
    base[:, w - 12 :, :] *= 1 - 0.4 * ramp[None, ::-1, None]
    base[:2, :, :] *= 0.6
    base[:, :2, :] *= 0.6
    base[h - 2 :, :, :] *= 0.5
    base[:, w - 2 :, :] *= 0.5


def draw_logo_plate(panel):
    plate = Rect(128, 38, 468, 92)
    m = 20
    x, y, w, h = plate.x - m, plate.y - m, plate.w + 2 * m, plate.h + 2 * m
    xs, ys = panel.area(x, y, w, h)
    d = sdf_round_rect(xs, ys, plate.x + plate.w / 2, plate.y + plate.h / 2, plate.w / 2, plate.h / 2, 6)
    alpha = coverage(d)
    rng = np.random.default_rng(SEED + 1)
    grain = rng.standard_normal((1, w * SS)).astype(np.float32)
    height = bevel(d, 3.0) * 1.2
    diffuse_term, spec = lighting(height, ambient=0.35, diffuse=0.75, specular=0.3, shininess=18)
    albedo = np.empty(xs.shape + (3,), np.float32)
    albedo[:] = (0.085, 0.085, 0.09)
    albedo += 0.012 * grain[..., None]
    rgb = shade(albedo, diffuse_term, spec)
    panel.put(shadow_layer(alpha, SHADOW_OFFSET, 5.0, 0.75), x, y)
    panel.put(rgba_image(rgb, alpha), x, y)
    panel.text((plate.x + 30, plate.y + 42), "Vantrel3", logo_font(56), colour=(236, 234, 226), anchor="lm")
    panel.stroke([(plate.x + 30, plate.y + 74), (plate.x + 170, plate.y + 74)], 3, colour=(255, 132, 24))
    panel.text((plate.x + 182, plate.y + 74), "TAPE  SAMPLER  CHARACTER", narrow_font(14), colour=LEGEND_DIM, anchor="lm", spacing=1.5)
    panel.screw(plate.x + plate.w - 20, plate.y + plate.h / 2, 6.5, 1.1)


def draw_maker_logo(panel):
    # Emblem: a ring holding three tape-loop waves, then the maker's name, letter-spaced.
    cx, cy = 1538, 84
    xs, ys = panel.area(cx - 36, cy - 36, 72, 72)
    ring = coverage(3.2 - np.abs(np.hypot(xs - cx, ys - cy) - 28))
    panel.put(colour_layer((72 * SS, 72 * SS), LEGEND, ring), cx - 36, cy - 36)
    for i, dy in enumerate((-10, 0, 10)):
        points = [(cx - 18 + t, cy + dy + 5 * math.sin((t + 6 * i) / 36 * 2 * math.pi)) for t in range(0, 37, 2)]
        panel.stroke(points, 3.0)
    panel.text((1582, 84), "CORVANE", caption_font(42), anchor="lm", spacing=7)
    panel.text((1584, 118), "AUDIO ENGINEERING", narrow_font(14), colour=LEGEND_DIM, anchor="lm", spacing=4.2)


def draw_display(panel):
    bezel = Rect(132, 146, 1064, 136)
    glass = Rect(140, 154, 1048, 120)
    panel.recess(bezel, 10, depth=5.0, floor=0.55)
    xs, ys = panel.area(glass.x, glass.y, glass.w, glass.h)
    d = sdf_round_rect(xs, ys, glass.x + glass.w / 2, glass.y + glass.h / 2, glass.w / 2, glass.h / 2, 5)
    alpha = coverage(d)
    v = (ys - glass.y) / glass.h
    rgb = np.empty(xs.shape + (3,), np.float32)
    rgb[..., 0] = 0.16 - 0.07 * v
    rgb[..., 1] = 0.018 - 0.008 * v
    rgb[..., 2] = 0.016 - 0.008 * v
    # Faint backlight behind each channel and a glass reflection across the upper half.
    for _, _, _, label, _ in layout.FADERS:
        lx, ly = label.x + label.w / 2, label.y + label.h / 2 - 20
        rgb[..., 0] += 0.07 * np.exp(-(((xs - lx) / 110) ** 2) - ((ys - ly) / 60) ** 2)
    reflection = np.clip(1 - (ys - glass.y) / 60 - (xs - glass.x) / 4000, 0, 1) * 0.05
    rgb += reflection[..., None]
    panel.put(rgba_image(rgb, alpha), glass.x, glass.y)
    font = caption_font(24)
    for index, (_, caption, _, label, _) in enumerate(layout.FADERS):
        cx = label.x + label.w / 2
        panel.text((cx, 190), caption, font, colour=DISPLAY_TEXT, spacing=2.5, glow=((255, 40, 20), 5.0, 0.65))
        panel.stroke([(cx - 60, 212), (cx + 60, 212)], 1.2, colour=(150, 30, 20), alpha=0.8)
        if index > 0:
            previous = layout.FADERS[index - 1][3]
            sx = (previous.x + previous.w + label.x) / 2
            panel.stroke([(sx, 166), (sx, 262)], 1.5, colour=(70, 10, 8))
    # The glass edge catches the light at the bottom.
    panel.stroke([(glass.x + 6, glass.y + glass.h + 0.5), (glass.x + glass.w - 6, glass.y + glass.h + 0.5)], 1.2, (255, 255, 255), 0.12)


# Each fader's printed scale: (position along the travel, 0 = bottom .. 1 = top, text). The
# faders map their parameter's range linearly onto the travel, so a value v of a range lo..hi sits
# at (v - lo) / (hi - lo). The sample-rate fader's top is the host's rate, which the panel cannot
# know: it is marked MIN and MAX, and its value label shows the rate.
FADER_SCALES = {
    "bitrateFaderStrip": [(0.0, "4"), (0.25, "9"), (0.5, "14"), (0.75, "19"), (1.0, "24")],
    "sampleRatioFaderStrip": [(0.0, "MIN"), (1.0, "MAX")],
    "shiftFaderStrip": [(0.0, "-24"), (0.25, "-12"), (0.5, "0"), (0.75, "+12"), (1.0, "+24")],
    "driveFaderStrip": [(0.0, "0"), (1 / 3, "0.7"), (2 / 3, "1.4"), (1.0, "2.1")],
    "widthFaderStrip": [(0.0, "-1"), (0.25, "-0.5"), (0.5, "0"), (0.75, "+0.5"), (1.0, "+1")],
}


def scale_ticks(marks):
    """Long ticks at the marks and short ones between them: ten steps along the travel at least."""
    positions = [position for position, _ in marks]
    ticks = [(position, True) for position in positions]
    for low, high in zip(positions, positions[1:]):
        between = max(1, round(10 * (high - low)) - 1) if len(positions) == 2 else 1
        for i in range(1, between + 1):
            ticks.append((low + (high - low) * i / (between + 1), False))
    return sorted(ticks)


def draw_fader_slot(panel, bounds, frame_height, marks):
    cx = bounds.x + bounds.w / 2
    bottom, top = controls.fader_travel(frame_height)
    y0, y1 = bounds.y + top - 18, bounds.y + bottom + 18
    panel.recess(Rect(cx - 6, y0, 12, y1 - y0), 6, depth=4.0, floor=0.85)
    number_font = narrow_font(15)
    for position, long in scale_ticks(marks):
        y = bounds.y + bottom + (top - bottom) * position
        length = 16 if long else 10
        panel.stroke([(cx - 54 - length, y), (cx - 54, y)], 2.0 if long else 1.4)
        panel.stroke([(cx + 54, y), (cx + 54 + length, y)], 2.0 if long else 1.4)
    for position, text in marks:
        panel.text((cx - 76, bounds.y + bottom + (top - bottom) * position), text, number_font, colour=LEGEND_DIM, anchor="rm")


def knob_centre(bounds):
    return bounds.x + bounds.w / 2, bounds.y + bounds.h / 2


def draw_knob_scale(panel, bounds, ends=None):
    cx, cy = knob_centre(bounds)
    for i in range(11):
        a = math.radians(-135 + 27 * i)
        sx, sy = math.sin(a), -math.cos(a)
        long = i in (0, 5, 10)
        r0, r1 = 60.0, 68.0 if long else 65.0
        panel.stroke([(cx + sx * r0, cy + sy * r0), (cx + sx * r1, cy + sy * r1)], 2.2 if long else 1.5)
    if ends:
        font = narrow_font(15)
        for text, sign in zip(ends, (-1, 1)):
            panel.text((cx + sign * 62, cy + 70), text, font, colour=LEGEND_DIM)


def filter_glyph(panel, x, y, low_pass):
    """A small response curve: flat then falling (low pass) or rising then flat (high pass)."""
    points = []
    for i in range(0, 41):
        t = i / 40
        if low_pass:
            level = 1.0 if t < 0.55 else 1.0 - ((t - 0.55) / 0.45) ** 1.6
            bump = 0.18 * math.exp(-(((t - 0.55) / 0.07) ** 2))
        else:
            level = 1.0 if t > 0.45 else 1.0 - ((0.45 - t) / 0.45) ** 1.6
            bump = 0.18 * math.exp(-(((t - 0.45) / 0.07) ** 2))
        points.append((x + t * 52, y + 10 - (level + bump) * 20))
    panel.stroke(points, 2.8)


def section_frame(panel):
    """One printed outline around the right-hand column, divided into three sections."""
    left, right, top, bottom = 1296, 1886, 150, 1442
    titles = {150: "LOW PASS", 516: "HIGH PASS", 862: "I/O SECTION"}
    font = caption_font(22)
    for y, title in titles.items():
        tw = text_width(title, font, 2.0)
        glyph = title != "I/O SECTION"
        gap_end = left + 22 + tw + (72 if glyph else 14)
        panel.stroke([(left + 8, y), (left + 14, y)], 2.0, alpha=0.7)
        panel.stroke([(gap_end, y), (right - 8, y)], 2.0, alpha=0.7)
        panel.text((left + 22, y), title, font, anchor="lm", spacing=2.0)
        if glyph:
            filter_glyph(panel, left + 30 + tw, y, title == "LOW PASS")
    panel.stroke([(left, top + 8), (left, bottom - 8)], 2.0, alpha=0.7)
    panel.stroke([(right, top + 8), (right, bottom - 8)], 2.0, alpha=0.7)
    panel.stroke([(left + 8, bottom), (right - 8, bottom)], 2.0, alpha=0.7)
    for cx, cy, a0 in ((left + 8, top + 8, 180), (right - 8, top + 8, 270), (right - 8, bottom - 8, 0), (left + 8, bottom - 8, 90)):
        arc = [(cx + 8 * math.cos(math.radians(a0 + t)), cy + 8 * math.sin(math.radians(a0 + t))) for t in range(0, 91, 10)]
        panel.stroke(arc, 2.0, alpha=0.7)


def draw_filters_and_io(panel):
    section_frame(panel)
    font = caption_font(20)
    knobs = dict(layout.KNOBS)
    for name, caption, ends in (
        ("lowPassCutoffKnobStrip", "CUT OFF", None),
        ("lowPassResonanceKnobStrip", "RES", None),
        ("highPassCutoffKnobStrip", "CUT OFF", None),
        ("highPassResonanceKnobStrip", "RES", None),
        ("inputGainKnobStrip", "INPUT", ("-INF", "+10")),
        ("outputGainKnobStrip", "OUTPUT", ("-INF", "+10")),
        ("mixKnobStrip", "MIX", ("DRY", "WET")),
    ):
        bounds = knobs[name]
        draw_knob_scale(panel, bounds, ends)
        cx, cy = knob_centre(bounds)
        panel.text((cx, cy + 91), caption, font, spacing=2.0)
    small = caption_font(16)
    panel.text((layout.LPF_SWITCH.x - 6, layout.LPF_SWITCH.y + 37.5), "ON", small, anchor="rm", spacing=1.5)
    panel.text((layout.HPF_SWITCH.x + 81, layout.HPF_SWITCH.y + 37.5), "ON", small, anchor="lm", spacing=1.5)


def draw_meter_window(panel):
    m = layout.METER
    left, right = layout.METER_LEFT_COLUMNS, layout.METER_RIGHT_COLUMNS
    window = Rect(m.x + left[0] - 6, m.y + 1, right[1] - left[0] + 13, m.h - 2)
    panel.recess(window, 4, depth=3.0, floor=0.9)
    xs, ys = panel.area(m.x, m.y, m.w, m.h)
    lx, ly = xs - m.x, ys - m.y
    for columns in (left, right):
        for index in range(layout.METER_SEGMENTS):
            d = controls.meter_segment_sdf(lx, ly, columns, index)
            colour = np.array(controls.SEGMENT_COLOURS[index], np.float32)
            cover = coverage(d)
            top, _ = layout.meter_segment_rows(index)
            sheen = np.clip(1 - (ly - top) / 6.0, 0, 1) * 0.08
            rgb = colour * 0.16 + sheen[..., None]
            panel.put(rgba_image(rgb, cover), m.x, m.y)
    font = narrow_font(14)
    for segment, label in ((14, "0"), (11, "-3"), (8, "-6"), (4, "-12"), (1, "-24")):
        top, bottom = layout.meter_segment_rows(segment - 1)
        panel.text((window.x - 8, m.y + (top + bottom) / 2), label, font, colour=LEGEND_DIM, anchor="rm")
    panel.text((m.x + (left[0] + left[1]) / 2, m.y + m.h + 16), "L", caption_font(16))
    panel.text((m.x + (right[0] + right[1]) / 2, m.y + m.h + 16), "R", caption_font(16))


def draw_machine_row(panel):
    keys = layout.KEYS
    x0 = keys[0][1].x - 16
    x1 = keys[-1][1].x + keys[-1][1].w + 16
    panel.recess(Rect(x0, 814, x1 - x0, 212), 10, depth=5.0, floor=0.45)
    cx = (x0 + x1) / 2
    font = caption_font(24)
    title = "MACHINE"
    tw = text_width(title, font, 4.0)
    panel.text((cx, 797), title, font, spacing=4.0)
    panel.stroke([(x0 + 4, 797), (cx - tw / 2 - 16, 797)], 2.0, alpha=0.7)
    panel.stroke([(cx + tw / 2 + 16, 797), (x1 - 4, 797)], 2.0, alpha=0.7)
    s = layout.MACHINE_POWER_SWITCH
    panel.text((s.x + s.w / 2, s.y - 10), "ON", caption_font(16), spacing=1.5)


def draw_lower_left(panel):
    disk = layout.DISK_DRIVE
    panel.recess(Rect(disk.x - 8, disk.y - 8, disk.w + 16, disk.h + 16), 8, depth=4.0, floor=0.5)
    row = Rect(156, 1302, 628, 70)
    panel.recess(row, 8, depth=3.5, floor=0.35)
    b = layout.PRESET_BROWSER
    xs, ys = panel.area(b.x, b.y, b.w, b.h)
    d = sdf_round_rect(xs, ys, b.x + b.w / 2, b.y + b.h / 2, b.w / 2, b.h / 2, 3)
    panel.put(colour_layer((b.w * SS, b.h * SS), (10, 10, 12), coverage(d)), b.x, b.y)
    panel.recess(b, 3, depth=2.5, floor=0.0)
    panel.text((row.x + 4, row.y - 13), "PRESET", caption_font(15), colour=LEGEND_DIM, anchor="lm", spacing=2.0)
    # Under each preset button its pressed look: the symbol pushed in and darker.
    for rect, picture in (
        (layout.PREVIOUS_PRESET, controls.previous_icon()),
        (layout.NEXT_PRESET, controls.next_icon()),
        (layout.SAVE_PRESET, controls.save_icon()),
        (layout.DELETE_PRESET, controls.delete_icon()),
    ):
        pressed = np.asarray(picture, np.float32) / 255
        pressed[..., :3] *= 0.55
        pressed[..., 3] = np.where(pressed[..., 3] > 0.5, pressed[..., 3], 0)
        image = rgba_image(pressed[..., :3], pressed[..., 3]).resize((rect.w * SS, rect.h * SS), Image.BICUBIC)
        panel.put(image, rect.x + 1, rect.y + 1)
    p = layout.POWER_SWITCH
    panel.text((p.x + p.w + 14, p.y + p.h / 2), "POWER", caption_font(26), anchor="lm", spacing=3.0)


def draw_vents(panel):
    for row in range(7):
        y = 1098 + row * 20
        panel.recess(Rect(842, y, 410, 9), 4.5, depth=3.0, floor=0.9)


def draw_module_seam(panel):
    """The front is two modules side by side: a narrow gap between them, held by two screws."""
    x = 1270
    panel.recess(Rect(x - 2, -20, 4, PANEL_HEIGHT + 40), 2, depth=2.5, floor=0.8)
    for y in (26, PANEL_HEIGHT - 26):
        panel.screw(x - 22, y, 8.0, 0.9 + 0.001 * y)
        panel.screw(x + 22, y, 8.0, 1.7 - 0.001 * y)


def draw_wear(panel):
    """A few faint hairline scratches, mostly along the brushing, as on a unit that has been used."""
    rng = np.random.default_rng(SEED + 3)
    for _ in range(70):
        x, y = rng.uniform(30, PANEL_WIDTH - 30), rng.uniform(30, PANEL_HEIGHT - 30)
        length = rng.uniform(12, 90)
        angle = rng.normal(0, 0.5)
        bend = rng.normal(0, 3)
        points = [(x + t * length * math.cos(angle), y + t * length * math.sin(angle) + bend * t * t) for t in np.linspace(0, 1, 6)]
        panel.stroke(points, rng.uniform(0.6, 1.1), colour=(255, 255, 255), alpha=rng.uniform(0.04, 0.1))


def draw_footer(panel):
    panel.text((60, 1470), "VANTREL3  TAPE AND SAMPLER CHARACTER UNIT", narrow_font(15), colour=LEGEND_DIM, anchor="lm", spacing=2.0)
    panel.text((1854, 1470), "SERIAL 3-0417", narrow_font(15), colour=LEGEND_DIM, anchor="rm", spacing=2.0)


def render_background():
    """The whole 1914 x 1522 panel, opaque."""
    base = brushed_metal(PANEL_WIDTH, PANEL_HEIGHT, SEED)
    panel_edges(base)
    panel = Panel()
    for x, y in ((26, 26), (PANEL_WIDTH - 26, 26), (26, PANEL_HEIGHT - 26), (PANEL_WIDTH - 26, PANEL_HEIGHT - 26)):
        panel.screw(x, y, 10.0, 0.3 + 0.01 * x)
    draw_wear(panel)
    draw_module_seam(panel)
    draw_logo_plate(panel)
    draw_maker_logo(panel)
    draw_display(panel)
    for name, _, bounds, _, frame_height in layout.FADERS:
        draw_fader_slot(panel, bounds, frame_height, FADER_SCALES[name])
    draw_machine_row(panel)
    draw_lower_left(panel)
    draw_vents(panel)
    draw_filters_and_io(panel)
    draw_meter_window(panel)
    draw_footer(panel)
    overlay = downsample(panel.overlay)
    base_image = rgba_image(np.clip(base, 0, 1), np.ones(base.shape[:2], np.float32))
    base_image.alpha_composite(overlay)
    # Fine sensor-like grain over everything, so flat fills do not look computer-drawn.
    rng = np.random.default_rng(SEED + 2)
    rgb = np.asarray(base_image.convert("RGB"), np.float32)
    rgb += rng.standard_normal(rgb.shape[:2]).astype(np.float32)[..., None] * 1.6
    return Image.fromarray(np.clip(rgb + 0.5, 0, 255).astype(np.uint8), "RGB")
