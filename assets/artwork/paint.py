# SPDX-License-Identifier: GPL-3.0-or-later
"""Drawing helpers shared by the panel and the control pictures.

Shapes are described by signed distance fields on a supersampled grid, turned into a height
field and lit by one fixed light from the upper left. Because the light never moves, a control
whose pointer or cap moves keeps the same highlights and shadows in every frame.
"""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# Supersampling factor: vector work is done at this multiple of the base size, then averaged.
SS = 2

# Light from the upper left, a little in front of the panel (x right, y down, z towards viewer).
LIGHT = np.array([-0.48, -0.62, 0.62], dtype=np.float32)
LIGHT /= np.linalg.norm(LIGHT)
HALF_VECTOR = LIGHT + np.array([0.0, 0.0, 1.0], dtype=np.float32)
HALF_VECTOR /= np.linalg.norm(HALF_VECTOR)

# Offset and softness of cast shadows, in base pixels (away from the light).
SHADOW_OFFSET = (3.0, 5.0)

FONT_DIRS = ["/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts/truetype/dejavu"]


def font(name, size):
    """A caption font at `size` base pixels (scaled for the supersampled canvas)."""
    for folder in FONT_DIRS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, int(round(size * SS)))
    raise FileNotFoundError("caption font %s not installed" % name)


def caption_font(size):
    return font("NimbusSans-Bold.otf", size)


def narrow_font(size):
    return font("NimbusSansNarrow-Bold.otf", size)


def logo_font(size):
    return font("NimbusSans-BoldItalic.otf", size)


def grid(width, height, scale=SS):
    """Pixel-centre coordinates, in base pixels, of a supersampled width x height area."""
    ys, xs = np.mgrid[0 : height * scale, 0 : width * scale].astype(np.float32)
    return (xs + 0.5) / scale, (ys + 0.5) / scale


def sdf_round_rect(xs, ys, cx, cy, half_w, half_h, radius):
    """Signed distance, positive inside, to a rounded rectangle."""
    qx = np.abs(xs - cx) - (half_w - radius)
    qy = np.abs(ys - cy) - (half_h - radius)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0)
    return radius - outside


def sdf_circle(xs, ys, cx, cy, radius):
    return radius - np.hypot(xs - cx, ys - cy)


def sdf_segment(xs, ys, ax, ay, bx, by, half_width):
    """Signed distance, positive inside, to a stroke of `half_width` from (ax, ay) to (bx, by)."""
    px, py = xs - ax, ys - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return half_width - np.hypot(px - t * dx, py - t * dy)


def coverage(sdf, scale=SS):
    """Antialiased coverage (0..1) from a distance field sampled `scale` times per base pixel."""
    return np.clip(sdf * scale + 0.5, 0.0, 1.0)


def bevel(sdf, width):
    """Height of a rounded edge: rises like a quarter circle over `width` pixels, then flat."""
    d = np.clip(sdf, 0.0, width)
    return np.sqrt(np.maximum(width * width - (width - d) ** 2, 0.0))


def normals(height, scale=SS):
    gy, gx = np.gradient(height * scale)
    n = np.stack([-gx, -gy, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return n


def lighting(height, ambient=0.32, diffuse=0.8, specular=0.5, shininess=30.0, scale=SS):
    """Diffuse factor and specular term of a height field under the fixed light."""
    n = normals(height, scale)
    flat = float(LIGHT[2])
    ndl = np.clip(n @ LIGHT, 0.0, 1.0)
    # Normalised so that a flat surface facing the viewer gets ambient + diffuse exactly.
    diffuse_term = ambient + diffuse * ndl / flat
    spec = specular * np.clip(n @ HALF_VECTOR, 0.0, 1.0) ** shininess
    return diffuse_term, spec


def shade(albedo, diffuse_term, spec):
    """Lit colour: albedo (H x W x 3 or a triple) times light plus the white specular."""
    albedo = np.asarray(albedo, dtype=np.float32)
    return albedo * diffuse_term[..., None] + spec[..., None]


def rgba_image(rgb, alpha):
    """An RGBA image from float colour (0..1) and alpha (0..1) arrays."""
    data = np.concatenate([np.clip(rgb, 0, 1), np.clip(alpha, 0, 1)[..., None]], axis=-1)
    return Image.fromarray((data * 255 + 0.5).astype(np.uint8), "RGBA")


def colour_layer(size, colour, alpha):
    """A single-colour RGBA image whose alpha is the 0..1 array (or L image) `alpha`."""
    if isinstance(alpha, Image.Image):
        mask = alpha
    else:
        mask = Image.fromarray((np.clip(alpha, 0, 1) * 255 + 0.5).astype(np.uint8), "L")
    layer = Image.new("RGBA", size, tuple(int(c) for c in colour) + (0,))
    layer.putalpha(mask)
    return layer


def shadow_layer(alpha, offset, blur, opacity, scale=SS, colour=(0, 0, 0)):
    """A soft cast shadow of the shape `alpha` (0..1 array), moved by `offset` base pixels."""
    h, w = alpha.shape
    mask = Image.fromarray((alpha * 255 * opacity + 0.5).astype(np.uint8), "L")
    moved = Image.new("L", (w, h), 0)
    moved.paste(mask, (int(round(offset[0] * scale)), int(round(offset[1] * scale))))
    if blur > 0:
        moved = moved.filter(ImageFilter.GaussianBlur(blur * scale))
    return colour_layer((w, h), colour, moved)


def glow_layer(alpha, blur, opacity, colour, scale=SS):
    h, w = alpha.shape
    mask = Image.fromarray((alpha * 255 * opacity + 0.5).astype(np.uint8), "L")
    mask = mask.filter(ImageFilter.GaussianBlur(blur * scale))
    return colour_layer((w, h), colour, mask)


def downsample(image, scale=SS):
    """Averages scale x scale blocks (premultiplied, so edges against transparency stay clean)."""
    return image.reduce(scale) if scale > 1 else image


def text_mask(size, position, text, typeface, anchor="mm", scale=SS, spacing=0.0):
    """Coverage (L image) of `text` at a base-pixel `position` on a supersampled canvas."""
    mask = Image.new("L", size, 0)
    draw = ImageDraw.Draw(mask)
    x, y = position[0] * scale, position[1] * scale
    if spacing == 0.0:
        draw.text((x, y), text, font=typeface, fill=255, anchor=anchor)
        return mask
    # Letter-spaced caption: lay the characters out one by one around the anchor.
    widths = [typeface.getlength(c) for c in text]
    total = sum(widths) + spacing * scale * (len(text) - 1)
    start = {"l": x, "m": x - total / 2, "r": x - total}[anchor[0]]
    for c, advance in zip(text, widths):
        draw.text((start, y), c, font=typeface, fill=255, anchor="l" + anchor[1])
        start += advance + spacing * scale
    return mask


def text_width(text, typeface, spacing=0.0, scale=SS):
    """Width in base pixels of a caption set with `typeface`."""
    return (sum(typeface.getlength(c) for c in text) + spacing * scale * (len(text) - 1)) / scale
