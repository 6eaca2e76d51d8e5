#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws every editor picture and writes it as an 8-bit palette PNG.

    generate_artwork.py --out DIR [--jobs N]      all pictures into DIR
    generate_artwork.py --out DIR --preview FILE [--font TTF]
        also a panel preview with one frame of every control (and FILE-half.png at ratio 0.5)

Pictures are drawn in RGBA and quantised to a 256-colour palette by pngquant. Everything is
seeded and pngquant runs single-threaded, so two runs give byte-identical files. The background
and the film strips are also written at a half and a quarter of their size (<name>Half.png,
<name>Quarter.png), each frame reduced on its own, for windows shown that small.
"""

import argparse
import io
import os
import subprocess
import sys
import time
from multiprocessing import Pool

sys.dont_write_bytecode = True  # keep the source folder clean
# One thread per worker process: the workers already use every core.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import controls  # noqa: E402
import layout  # noqa: E402
import panel  # noqa: E402
from PIL import Image  # noqa: E402


def _render(name):
    """The RGBA (or, for the background, RGB) picture of one asset, all frames stacked."""
    if name == "backgroundPanel":
        return panel.render_background()
    for fader, _, bounds, _, frame_height in layout.FADERS:
        if fader == name:
            return controls.fader_strip(bounds.w, frame_height)
    for knob, bounds in layout.KNOBS:
        if knob == name:
            return controls.knob_strip(bounds.w, bounds.h)
    for letter, bounds in layout.KEYS:
        if name == "type%sButtonPicture" % letter:
            return controls.key_picture(bounds.w, letter)
    simple = {
        "filterSwitchPicture": controls.lamp_button_picture,
        "powerSwitchPicture": controls.power_switch_picture,
        "machinePowerSwitchPicture": controls.machine_power_switch_picture,
        "diskDrivePicture": controls.disk_drive_picture,
        "savePresetIcon": controls.save_icon,
        "deletePresetIcon": controls.delete_icon,
        "previousPresetIcon": controls.previous_icon,
        "nextPresetIcon": controls.next_icon,
        "meterBarStripLeft": lambda: controls.meter_strip(layout.METER_LEFT_COLUMNS),
        "meterBarStripRight": lambda: controls.meter_strip(layout.METER_RIGHT_COLUMNS),
    }
    return simple[name]()


def _widen_to_8_bits(data):
    """pngquant packs small palettes into 1, 2 or 4 bits per pixel; the editor's pictures are
    always 8-bit, so such a stream is written again with one byte per pixel (same palette)."""
    if data[24] == 8:
        return data
    image = Image.open(io.BytesIO(data))
    options = {"bits": 8, "compress_level": 9}
    if "transparency" in image.info:
        options["transparency"] = image.info["transparency"]
    out = io.BytesIO()
    image.save(out, "PNG", **options)
    return out.getvalue()


def quantise(image, dither):
    """256-colour palette PNG bytes of `image` through pngquant (deterministic settings)."""
    source = io.BytesIO()
    image.save(source, "PNG", compress_level=1)
    command = ["pngquant", "--strip", "--speed", "3", "256"]
    if not dither:
        command.insert(1, "--nofs")
    environment = dict(os.environ, OMP_NUM_THREADS="1")
    result = subprocess.run(command + ["-"], input=source.getvalue(), stdout=subprocess.PIPE, check=True, env=environment)
    return _widen_to_8_bits(result.stdout)


def reduce_frames(image, asset, frame_size):
    """Each frame of `image` shrunk on its own to `frame_size` by area averaging (on premultiplied
    pixels for RGBA, so edges against transparency stay clean), stacked again."""
    width, height = frame_size
    reduced = Image.new(image.mode, (width, height * asset.frames))
    for k in range(asset.frames):
        frame = image.crop((0, k * asset.frame_height, asset.width, (k + 1) * asset.frame_height))
        reduced.paste(frame.resize(frame_size, Image.BOX), (0, k * height))
    return reduced


def _write(out_dir, name, data):
    path = os.path.join(out_dir, layout.file_name(name))
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def build_asset(job):
    name, out_dir = job
    started = time.monotonic()
    image = _render(name)
    asset = layout.ASSETS_BY_NAME[name]
    expected = (asset.width, asset.frame_height * asset.frames)
    if image.size != expected:
        raise RuntimeError("%s drawn at %s, expected %s" % (name, image.size, expected))
    # Strips stay undithered so a control's unmoving parts are the same pixels in every frame.
    dither = asset.frames <= 2
    _write(out_dir, name, quantise(image, dither))
    # The reductions start from the drawing itself, not from its 256-colour version.
    for (_, divisor), reduced_name in zip(layout.REDUCTIONS, layout.reduced_names(name)):
        reduced = reduce_frames(image, asset, layout.reduced_frame_size(name, divisor))
        _write(out_dir, reduced_name, quantise(reduced, dither))
    return name, time.monotonic() - started


def _frame(out_dir, name, index):
    asset = layout.ASSETS_BY_NAME[name]
    image = Image.open(os.path.join(out_dir, layout.file_name(name))).convert("RGBA")
    h = asset.frame_height
    return image.crop((0, index * h, asset.width, (index + 1) * h))


def write_preview(out_dir, path, font_path=None):
    """The panel with one frame of every control drawn where the editor draws it, and, given
    the value font, example texts in the value labels (orange-red, 28 pixels, centred)."""
    background = Image.open(os.path.join(out_dir, layout.file_name("backgroundPanel"))).convert("RGBA")
    frames = [0, 40, 64, 100, 128]
    for i, (name, _, bounds, _, _) in enumerate(layout.FADERS):
        background.alpha_composite(_frame(out_dir, name, frames[i]), (bounds.x, bounds.y))
    for i, (name, bounds) in enumerate(layout.KNOBS):
        background.alpha_composite(_frame(out_dir, name, (0, 64, 128, 32, 96, 77, 50)[i]), (bounds.x, bounds.y))

    def button(name, state, bounds):
        frame = _frame(out_dir, name, state).resize((bounds.w, bounds.h), Image.BICUBIC)
        background.alpha_composite(frame, (bounds.x, bounds.y))

    for letter, bounds in layout.KEYS:
        button("type%sButtonPicture" % letter, 1 if letter == "C" else 0, bounds)
    button("filterSwitchPicture", 0, layout.LPF_SWITCH)
    button("filterSwitchPicture", 1, layout.HPF_SWITCH)
    button("powerSwitchPicture", 0, layout.POWER_SWITCH)
    button("machinePowerSwitchPicture", 0, layout.MACHINE_POWER_SWITCH)
    button("diskDrivePicture", 0, layout.DISK_DRIVE)
    button("previousPresetIcon", 0, layout.PREVIOUS_PRESET)
    button("nextPresetIcon", 0, layout.NEXT_PRESET)
    button("savePresetIcon", 0, layout.SAVE_PRESET)
    button("deletePresetIcon", 0, layout.DELETE_PRESET)
    background.alpha_composite(_frame(out_dir, "meterBarStripLeft", 11), (layout.METER.x, layout.METER.y))
    background.alpha_composite(_frame(out_dir, "meterBarStripRight", 9), (layout.METER.x, layout.METER.y))
    if font_path:
        from PIL import ImageDraw, ImageFont

        draw = ImageDraw.Draw(background)
        typeface = ImageFont.truetype(font_path, 28)
        for (_, _, _, label, _), text in zip(layout.FADERS, ("24", "1 Hz", "0.10", "0.10", "0.10")):
            centre = (label.x + label.w / 2, label.y + label.h / 2)
            draw.text(centre, text, font=typeface, fill=(255, 69, 0), anchor="mm")
    preview = background.convert("RGB")
    preview.save(path)
    half = preview.resize((layout.PANEL_WIDTH // 2, layout.PANEL_HEIGHT // 2), Image.LANCZOS)
    half.save(os.path.splitext(path)[0] + "-half.png")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="folder for the pictures")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", nargs="*", help="draw only these assets")
    parser.add_argument("--preview", help="also write a panel preview PNG here")
    parser.add_argument("--font", help="value font for the preview's labels")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = args.only or [asset.name for asset in layout.ASSETS]
    # Biggest jobs first so the workers finish together.
    names.sort(key=lambda n: -layout.ASSETS_BY_NAME[n].frames * layout.ASSETS_BY_NAME[n].width)
    names.sort(key=lambda n: n != "backgroundPanel")
    started = time.monotonic()
    jobs = [(name, args.out) for name in names]
    if args.jobs > 1:
        with Pool(args.jobs) as pool:
            results = pool.map(build_asset, jobs, chunksize=1)
    else:
        results = [build_asset(job) for job in jobs]
    if os.environ.get("VANTREL3_ARTWORK_VERBOSE"):
        for name, seconds in results:
            print("%-28s %5.2f s" % (name, seconds))
        print("total %.1f s" % (time.monotonic() - started))
    if args.preview:
        write_preview(args.out, args.preview, args.font)


if __name__ == "__main__":
    main()
