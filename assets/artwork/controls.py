# SPDX-License-Identifier: GPL-3.0-or-later
"""The control pictures: fader and knob strips, keys, switches, the disk drive, preset icons and
the meter bars. Each function returns one RGBA image holding all frames stacked top to bottom.
"""

import math

import numpy as np
from PIL import Image, ImageFilter

import layout
from paint import (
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
    rgba_image,
    sdf_circle,
    sdf_round_rect,
    sdf_segment,
    shade,
    shadow_layer,
    text_mask,
)

ORANGE = np.array([1.0, 0.52, 0.08], dtype=np.float32)
ORANGE_HOT = np.array([1.0, 0.86, 0.45], dtype=np.float32)

# Fader geometry shared with the panel's slots and scales (base pixels, frame coordinates).
FADER_CAP_W = 96
FADER_CAP_H = 58
FADER_END_MARGIN = 46


def fader_travel(frame_height):
    """Centre row of the cap at the lowest (frame 0) and highest (frame 128) position."""
    return frame_height - FADER_END_MARGIN, FADER_END_MARGIN


def stack(frames):
    width, height = frames[0].size
    strip = Image.new("RGBA", (width, height * len(frames)), (0, 0, 0, 0))
    for index, frame in enumerate(frames):
        strip.paste(frame, (0, index * height))
    return strip


def _fader_cap_sprite():
    """The cap with its cast shadow, supersampled, centred in a padded square sprite."""
    pad = 20
    w, h = FADER_CAP_W + 2 * pad, FADER_CAP_H + 2 * pad
    xs, ys = grid(w, h)
    cx, cy = w / 2, h / 2
    d = sdf_round_rect(xs, ys, cx, cy, FADER_CAP_W / 2, FADER_CAP_H / 2, 7)
    alpha = coverage(d)
    height = bevel(d, 7.0) * 0.9
    rel_y = (ys - cy) / (FADER_CAP_H / 2)
    inner = np.clip(d - 7.0, 0, None) > 0
    # A shallow saddle across the top, with fine grip grooves above and below the line.
    height += np.where(inner, -2.5 * (1 - rel_y**2), 0)
    grooves = (np.abs(rel_y) > 0.28) & (np.abs(rel_y) < 0.78) & inner
    height += np.where(grooves, 0.35 * np.cos((ys - cy) * math.pi / 2.2), 0)
    diffuse_term, spec = lighting(height, ambient=0.35, diffuse=0.8, specular=0.35, shininess=22)
    albedo = np.empty(xs.shape + (3,), np.float32)
    albedo[:] = (0.13, 0.13, 0.14)
    line = coverage(1.6 - np.abs(ys - cy)) * coverage(d - 6.0)
    albedo = albedo * (1 - line[..., None]) + np.array([0.93, 0.92, 0.88]) * line[..., None]
    rgb = shade(albedo, diffuse_term, spec)
    sprite = shadow_layer(alpha, SHADOW_OFFSET, 4.0, 0.7)
    sprite.alpha_composite(rgba_image(rgb, alpha))
    return sprite


def fader_strip(width, frame_height):
    sprite = _fader_cap_sprite()
    bottom, top = fader_travel(frame_height)
    frames = []
    for k in range(layout.STRIP_FRAMES):
        centre_y = bottom + (top - bottom) * k / (layout.STRIP_FRAMES - 1)
        frame = Image.new("RGBA", (width * SS, frame_height * SS), (0, 0, 0, 0))
        x = int(round(width * SS / 2 - sprite.width / 2))
        y = int(round(centre_y * SS - sprite.height / 2))
        frame.alpha_composite(sprite, (x, y)) if y >= 0 else frame.paste(sprite, (x, y), sprite)
        frames.append(downsample(frame))
    return stack(frames)


KNOB_RADIUS = 52.0


def knob_angle(k):
    """Pointer angle in radians, clockwise from straight up: -135 degrees at frame 0."""
    return math.radians(-135.0 + 270.0 * k / (layout.STRIP_FRAMES - 1))


def knob_strip(width, height):
    xs, ys = grid(width, height)
    cx, cy = width / 2, height / 2
    r = np.hypot(xs - cx, ys - cy)
    R = KNOB_RADIUS
    d = R - r
    alpha = coverage(d)
    # Skirt: a cone rising from the rim; cap: a raised, slightly domed top with a rounded shoulder.
    rn = r / R
    skirt = bevel(d, 2.5) + np.clip((1.0 - rn) / 0.24, 0, 1) * 7.0
    cap_d = 0.72 * R - r
    cap = bevel(cap_d, 3.5) * 1.6 + np.clip(cap_d, 0, None) * 0.05
    h = skirt + np.where(cap_d > 0, cap, 0)
    # Fine knurling on the skirt edge is rotation-symmetric enough to leave static.
    diffuse_term, spec = lighting(h, ambient=0.3, diffuse=0.85, specular=0.55, shininess=28)
    # Spun finish on the top: a bow-tie sheen aligned with the light, the same in every frame.
    phi = np.arctan2(ys - cy, xs - cx)
    light_phi = math.atan2(-0.62, -0.48)
    sheen = 0.07 * np.abs(np.cos(phi - light_phi)) ** 10 * coverage(cap_d - 1.0)
    sheen += 0.025 * (np.sin(r * 7.0) * 0.5 + 0.5) * coverage(cap_d - 1.0)
    spec = spec + sheen
    body = np.array([0.055, 0.055, 0.06], dtype=np.float32)
    white = np.array([0.95, 0.95, 0.92], dtype=np.float32)
    shadow = shadow_layer(alpha, (SHADOW_OFFSET[0] + 1, SHADOW_OFFSET[1] + 1), 5.0, 0.75)
    frames = []
    for k in range(layout.STRIP_FRAMES):
        a = knob_angle(k)
        sx, sy = math.sin(a), -math.cos(a)
        line = coverage(sdf_segment(xs, ys, cx + sx * 0.2 * R, cy + sy * 0.2 * R, cx + sx * 0.93 * R,
                                    cy + sy * 0.93 * R, 2.6))
        albedo = body + (white - body) * line[..., None]
        rgb = shade(albedo, diffuse_term, spec)
        frame = shadow.copy()
        frame.alpha_composite(rgba_image(rgb, alpha))
        frames.append(downsample(frame))
    return stack(frames)


def _key_state(width, letter, lit):
    size = 178
    cap = 128
    xs, ys = grid(width, size)
    cx, cy = width / 2, size / 2
    d = sdf_round_rect(xs, ys, cx, cy, cap / 2, cap / 2, 12)
    alpha = coverage(d)
    # Slightly dished top inside a rounded edge.
    rr = ((xs - cx) ** 2 + (ys - cy) ** 2) / (cap / 2) ** 2
    h = bevel(d, 10.0) * 1.1 - 1.5 * np.clip(1 - rr, 0, 1) * np.clip((d - 6.0) / 10.0, 0, 1)
    diffuse_term, spec = lighting(h, ambient=0.38, diffuse=0.7, specular=0.25 if not lit else 0.35, shininess=18)
    letter_mask = text_mask((width * SS, size * SS), (cx, cy + 2), letter, caption_font(64), anchor="mm")
    glyph = np.asarray(letter_mask, dtype=np.float32) / 255
    if lit:
        # Backlit red key: the plastic glows from inside, the letter is brightest.
        base = np.array([0.78, 0.07, 0.04], dtype=np.float32)
        inner = np.clip(1 - ((xs - cx) ** 2 + (ys - cy) ** 2) / (cap * cap * 0.6), 0, 1)
        albedo = base[None, None, :] * (0.85 + 0.3 * inner[..., None])
        rgb = shade(albedo, diffuse_term, spec)
        rgb += np.array([0.35, 0.03, 0.0]) * inner[..., None]
        rgb = rgb * (1 - glyph[..., None]) + np.array([1.0, 0.78, 0.66]) * glyph[..., None]
        picture = glow_layer(alpha, 9.0, 0.55, (255, 40, 20))
        picture.alpha_composite(shadow_layer(alpha, SHADOW_OFFSET, 4.0, 0.45))
    else:
        albedo = np.empty(xs.shape + (3,), np.float32)
        albedo[:] = (0.52, 0.52, 0.5)
        albedo = albedo * (1 - glyph[..., None]) + np.array([0.1, 0.1, 0.1]) * glyph[..., None]
        rgb = shade(albedo, diffuse_term, spec)
        picture = shadow_layer(alpha, SHADOW_OFFSET, 4.5, 0.7)
    picture.alpha_composite(rgba_image(rgb, alpha))
    return downsample(picture)


def key_picture(width, letter):
    """Top: the key unlit grey; bottom: lit red."""
    return stack([_key_state(width, letter, False), _key_state(width, letter, True)])


def _lamp_state(lit):
    size = 75
    xs, ys = grid(size, size)
    c = size / 2
    d_bezel = sdf_circle(xs, ys, c, c, 29.0)
    d_lens = sdf_circle(xs, ys, c, c, 23.0)
    alpha = coverage(d_bezel)
    bezel_h = bevel(d_bezel, 3.0) + np.clip(d_bezel, 0, 6) * 0.3
    r = np.hypot(xs - c, ys - c)
    dome = np.sqrt(np.maximum(23.0**2 - r**2, 0)) * 0.45
    h = np.where(d_lens > 0, dome - 1.5, bezel_h)
    h = np.where((d_lens <= 0) & (d_lens > -1.5), 0.5, h)
    diffuse_term, spec = lighting(h, ambient=0.35, diffuse=0.75, specular=0.7, shininess=40)
    chrome = np.array([0.55, 0.55, 0.56], dtype=np.float32)
    lens_mask = coverage(d_lens)[..., None]
    if lit:
        t = np.clip(r / 23.0, 0, 1)[..., None]
        lens = ORANGE_HOT * (1 - t) + ORANGE * t
        rgb_lens = lens * (0.85 + 0.25 * diffuse_term[..., None]) + spec[..., None] * 0.6
        picture = glow_layer(coverage(d_lens), 6.0, 0.8, (255, 120, 20))
        picture.alpha_composite(shadow_layer(alpha, SHADOW_OFFSET, 3.0, 0.5))
    else:
        lens = np.array([0.2, 0.19, 0.18], dtype=np.float32)
        rgb_lens = shade(lens, diffuse_term, spec)
        picture = shadow_layer(alpha, SHADOW_OFFSET, 3.0, 0.7)
    rgb_bezel = shade(chrome, diffuse_term, spec)
    rgb = rgb_bezel * (1 - lens_mask) + rgb_lens * lens_mask
    picture.alpha_composite(rgba_image(rgb, alpha))
    return downsample(picture)


def lamp_button_picture():
    """Circular lamp button: top lit orange, bottom dark."""
    return stack([_lamp_state(True), _lamp_state(False)])


def _rocker_state(width, height, bezel_w, bezel_h, horizontal, on):
    xs, ys = grid(width, height)
    cx, cy = width / 2, height / 2
    d_bezel = sdf_round_rect(xs, ys, cx, cy, bezel_w / 2, bezel_h / 2, 8)
    rw, rh = bezel_w - 14, bezel_h - 14
    d_rocker = sdf_round_rect(xs, ys, cx, cy, rw / 2, rh / 2, 5)
    alpha = coverage(d_bezel)
    # The rocker tilts about its middle; the pressed half sinks into the bezel.
    along = ((xs - cx) / (rw / 2)) if horizontal else ((ys - cy) / (rh / 2))
    tilt = along * 5.0 if on else -along * 5.0
    rocker_h = 6.0 + tilt + bevel(d_rocker, 3.0)
    bezel_height = bevel(d_bezel, 3.0) + 2.0
    inside = d_rocker > 0
    gap = (d_rocker <= 0) & (d_rocker > -2.0)
    h = np.where(inside, rocker_h, np.where(gap, -2.0, bezel_height))
    diffuse_term, spec = lighting(h, ambient=0.35, diffuse=0.75, specular=0.35, shininess=20)
    rocker_mask = coverage(d_rocker)[..., None]
    bezel_rgb = shade((0.09, 0.09, 0.1), diffuse_term, spec)
    # Marks: "I" on the half that switches on, "O" on the other.
    f = caption_font(min(rw, rh) * 0.42)
    first = (cx - rw / 4, cy) if horizontal else (cx, cy - rh / 4)
    second = (cx + rw / 4, cy) if horizontal else (cx, cy + rh / 4)
    marks = np.asarray(text_mask((width * SS, height * SS), first, "I", f), np.float32) / 255
    marks += np.asarray(text_mask((width * SS, height * SS), second, "O", f), np.float32) / 255
    marks = np.clip(marks, 0, 1)[..., None]
    if on:
        t = np.clip(np.abs((ys - cy) / (rh / 2)) * 0.5 + np.abs((xs - cx) / (rw / 2)) * 0.5, 0, 1)[..., None]
        lit = ORANGE_HOT * (1 - t) + ORANGE * t
        rocker_rgb = lit * (0.75 + 0.3 * diffuse_term[..., None]) + spec[..., None] * 0.5
        rocker_rgb = rocker_rgb * (1 - marks * 0.55)
        picture = glow_layer(coverage(d_rocker), 7.0, 0.7, (255, 120, 20))
        picture.alpha_composite(shadow_layer(alpha, SHADOW_OFFSET, 3.5, 0.55))
    else:
        rocker_rgb = shade((0.2, 0.19, 0.18), diffuse_term, spec)
        rocker_rgb = rocker_rgb * (1 - marks) + shade((0.75, 0.74, 0.7), diffuse_term, spec) * marks
        picture = shadow_layer(alpha, SHADOW_OFFSET, 3.5, 0.7)
    rgb = bezel_rgb * (1 - rocker_mask) + rocker_rgb * rocker_mask
    picture.alpha_composite(rgba_image(rgb, alpha))
    return downsample(picture)


def power_switch_picture():
    """Horizontal rocker. Its 137 x 117 frames are stretched onto a 137 x 137 button, so each
    state is drawn square and squeezed to frame height, to look round again once stretched."""
    states = []
    for on in (True, False):
        square = _rocker_state(137, 137, 118, 78, True, on)
        states.append(square.resize((137, 117), Image.LANCZOS))
    return stack(states)


def machine_power_switch_picture():
    """Vertical rocker: top lit orange, bottom dark."""
    return stack([_rocker_state(117, 146, 74, 120, False, True), _rocker_state(117, 146, 74, 120, False, False)])


def _disk_state(active):
    """The drive at work holds its disk with the BUSY light lit; stopped, its slot is empty."""
    disk_inside = active
    w, h = 618, 173
    xs, ys = grid(w, h)
    d_body = sdf_round_rect(xs, ys, w / 2, h / 2, w / 2 - 6, h / 2 - 6, 9)
    alpha = coverage(d_body)
    # Moulded plastic front: fine horizontal texture, a styling groove along the bottom.
    rng = np.random.default_rng(53)
    streaks = rng.standard_normal((h * SS, 1)).astype(np.float32) * 0.5
    grain = rng.standard_normal((h * SS, w * SS)).astype(np.float32) * 0.05
    height = bevel(d_body, 5.0) + streaks * 0.05 + grain
    height -= 1.5 * coverage(1.0 - np.abs(ys - 146)) * coverage(np.minimum(xs - 24, 594 - xs))
    # Slot with its bezel, the activity light, the eject button and the two fixing screws.
    slot = sdf_round_rect(xs, ys, 300, 80, 175, 11, 4)
    slot_bezel = sdf_round_rect(xs, ys, 300, 80, 186, 20, 8)
    height -= np.clip(slot_bezel, 0, 2.5) * 0.8
    disk_level = 1.5 if disk_inside else -1.0
    height = np.where(slot > 0, height + disk_level - 2.0, height)
    led = sdf_round_rect(xs, ys, 520, 118, 11, 5, 2)
    eject = sdf_round_rect(xs, ys, 548, 80, 24, 10, 4)
    eject_height = 6.0 if disk_inside else 3.5
    height += np.where(eject > 0, bevel(eject, 2.0) * 0.6 + eject_height * coverage(eject), 0)
    screws = []
    for sx in (26.0, 592.0):
        d_screw = sdf_circle(xs, ys, sx, h / 2, 7.0)
        slot_line = sdf_segment(xs, ys, sx - 5, h / 2 + 2, sx + 5, h / 2 - 2, 1.0)
        dome = np.sqrt(np.maximum(49.0 - (xs - sx) ** 2 - (ys - h / 2) ** 2, 0)) * 0.5
        height = np.where(d_screw > 0, height + dome - 1.5 * coverage(slot_line), height)
        screws.append(coverage(d_screw))
    diffuse_term, spec = lighting(height, ambient=0.35, diffuse=0.75, specular=0.2, shininess=14)
    rgb = shade((0.16, 0.16, 0.165), diffuse_term, spec)
    for screw in screws:
        rgb = rgb * (1 - screw[..., None]) + shade((0.36, 0.36, 0.37), diffuse_term, spec * 2) * screw[..., None]
    slot_mask = coverage(slot)[..., None]
    if not disk_inside:
        # The empty slot: its dust flap hangs from the top edge, catching a line of light.
        depth = np.clip((ys - 69) / 22, 0, 1)
        inside = np.empty(xs.shape + (3,), np.float32)
        inside[:] = 0.055
        inside *= (1.0 - 0.7 * depth)[..., None]
        inside += 0.12 * coverage(1.0 - np.abs(ys - 71))[..., None]
    else:
        # The back edge of an inserted disk: dark blue plastic with a paler label.
        inside = np.empty(xs.shape + (3,), np.float32)
        inside[:] = (0.08, 0.1, 0.18)
        label = coverage(sdf_round_rect(xs, ys, 225, 83, 70, 5, 1))[..., None]
        inside = inside * (1 - label) + np.array([0.78, 0.76, 0.68]) * label
        inside = inside * (0.7 + 0.3 * diffuse_term[..., None]) + spec[..., None]
        inside += 0.2 * coverage(1.0 - np.abs(ys - 71))[..., None]
    rgb = rgb * (1 - slot_mask) + inside * slot_mask
    led_mask = coverage(led)[..., None]
    if active:
        centre = np.clip(1 - np.hypot((xs - 520) / 11, (ys - 118) / 5), 0, 1)[..., None]
        led_rgb = np.array([1.0, 0.86, 0.25]) + np.array([0.0, 0.14, 0.6]) * centre
    else:
        led_rgb = shade((0.26, 0.24, 0.1), diffuse_term, spec)
    rgb = rgb * (1 - led_mask) + led_rgb * led_mask
    # Printed legends on the bezel.
    small = caption_font(13)
    legend = np.asarray(text_mask((w * SS, h * SS), (520, 140), "BUSY", small, spacing=1.0), np.float32) / 255
    legend += np.asarray(text_mask((w * SS, h * SS), (78, 80), "3.5\"", caption_font(15)), np.float32) / 255
    legend += np.asarray(text_mask((w * SS, h * SS), (78, 98), "2HD", small, spacing=1.0), np.float32) / 255
    legend = np.clip(legend, 0, 1)[..., None]
    rgb = rgb * (1 - legend) + np.array([0.62, 0.61, 0.57]) * legend
    picture = shadow_layer(alpha, SHADOW_OFFSET, 4.0, 0.6)
    picture.alpha_composite(rgba_image(rgb, alpha))
    if active:
        picture.alpha_composite(glow_layer(coverage(led), 4.0, 0.9, (255, 210, 50)))
    return downsample(picture)


def disk_drive_picture():
    """Top (shown while the switch is on): a disk in the slot and the activity light lit;
    bottom: the slot empty and the light dark."""
    return stack([_disk_state(True), _disk_state(False)])


def _icon(width, height, shape_sdf, albedo):
    xs, ys = grid(width, height)
    d = shape_sdf(xs, ys)
    alpha = coverage(d)
    diffuse_term, spec = lighting(bevel(d, 1.8), ambient=0.4, diffuse=0.7, specular=0.3, shininess=16)
    rgb = shade(albedo, diffuse_term, spec)
    picture = shadow_layer(alpha, (1.0, 1.5), 1.2, 0.6)
    picture.alpha_composite(rgba_image(rgb, alpha))
    return downsample(picture)


def save_icon():
    def floppy(xs, ys):
        body = sdf_round_rect(xs, ys, 22, 22, 16, 16, 2.5)
        shutter = sdf_round_rect(xs, ys, 22, 11.5, 7.5, 5.5, 1)
        label = sdf_round_rect(xs, ys, 22, 29.5, 10.5, 6.5, 1)
        return np.minimum(body, np.minimum(-shutter, -label))

    return _icon(44, 44, floppy, (0.62, 0.62, 0.6))


def delete_icon():
    def cross(xs, ys):
        a = sdf_segment(xs, ys, 11, 11, 33, 33, 3.6)
        b = sdf_segment(xs, ys, 33, 11, 11, 33, 3.6)
        return np.maximum(a, b)

    return _icon(44, 44, cross, (0.62, 0.62, 0.6))


def _triangle_sdf(points):
    def sdf(xs, ys):
        d = None
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            # Distance to the edge line, positive on the inner side (points are clockwise).
            nx, ny = ay - by, bx - ax
            length = math.hypot(nx, ny)
            e = ((xs - ax) * nx + (ys - ay) * ny) / length
            d = e if d is None else np.minimum(d, e)
        return d

    return sdf


def previous_icon():
    return _icon(20, 25, _triangle_sdf([(4.0, 12.5), (15.5, 4.0), (15.5, 21.0)]), ORANGE)


def next_icon():
    return _icon(20, 25, _triangle_sdf([(4.5, 4.0), (16.0, 12.5), (4.5, 21.0)]), ORANGE)


SEGMENT_COLOURS = [(0.3, 1.0, 0.38)] * 9 + [(1.0, 0.8, 0.18)] * 3 + [(1.0, 0.22, 0.16)] * 2


def meter_segment_sdf(xs, ys, columns, index):
    """Distance field of one LED segment inside a meter frame, two pixels in from the bar edges."""
    top, bottom = layout.meter_segment_rows(index)
    left, right = columns[0] + 2, columns[1] - 1
    return sdf_round_rect(xs, ys, (left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2, 2)


def meter_strip(columns):
    """Frame 0 fully transparent; frame k lights the k lowest segments. Nothing leaves `columns`."""
    w, h = layout.METER.w, layout.METER.h
    xs, ys = grid(w, h)
    inside_columns = ((xs >= columns[0]) & (xs < columns[1] + 1)).astype(np.float32)
    frames = [Image.new("RGBA", (w, h), (0, 0, 0, 0))]
    rgb = np.zeros(xs.shape + (3,), np.float32)
    alpha = np.zeros(xs.shape, np.float32)
    glow = np.zeros(xs.shape, np.float32)
    glow_rgb = np.zeros(xs.shape + (3,), np.float32)
    for k in range(1, layout.METER_FRAMES):
        index = k - 1
        d = meter_segment_sdf(xs, ys, columns, index)
        cover = coverage(d)
        colour = np.array(SEGMENT_COLOURS[index], np.float32)
        # Hot core fading to the colour at the edges of the segment.
        core = np.clip(d / 5.0, 0, 1)[..., None]
        seg_rgb = colour * (0.78 + 0.22 * core) + (1 - colour) * 0.18 * core**2
        rgb = rgb * (1 - cover[..., None]) + seg_rgb * cover[..., None]
        alpha = np.maximum(alpha, cover)
        halo = np.asarray(glow_layer(cover, 2.5, 1.0, (255, 255, 255)).getchannel("A"), np.float32) / 255
        glow_rgb = np.where((halo > glow)[..., None], colour, glow_rgb)
        glow = np.maximum(glow, halo)
        total_alpha = np.maximum(alpha, glow * 0.55) * inside_columns
        total_rgb = np.where((alpha > 0)[..., None], rgb, glow_rgb)
        frames.append(downsample(rgba_image(total_rgb, total_alpha)))
    return stack(frames)
