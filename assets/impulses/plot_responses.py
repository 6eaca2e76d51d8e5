#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Plots the magnitude responses of the six generated machine impulse responses into a PNG.

usage: /usr/bin/python3 assets/impulses/plot_responses.py <folder with impulseTypeA..F.wav> <out.png>

Each curve is the first channel's magnitude at the file's own rate, in dB, on a log frequency
axis (20 Hz to 24 kHz). Needs numpy and PIL (python3-numpy, python3-pil).
"""
import struct
import sys

import numpy as np
from PIL import Image, ImageDraw

NAMES = ["A", "B", "C", "D", "E", "F"]
COLOURS = [(31, 119, 180), (174, 199, 232), (214, 39, 40), (255, 152, 150), (44, 160, 44), (152, 223, 138)]
LABELS = {
    "A": "A  reel-to-reel, slow",
    "B": "B  reel-to-reel, fast",
    "C": "C  valve recorder, slow",
    "D": "D  valve recorder, fast",
    "E": "E  sampler, low rate",
    "F": "F  sampler, high rate",
}


def read_first_channel(path):
    data = open(path, "rb").read()
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    channels, rate = fmt[1], fmt[2]
    raw = np.frombuffer(samples, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
    values = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
    values = np.where(values >= 1 << 23, values - (1 << 24), values) / float(1 << 23)
    return values.reshape(-1, channels)[:, 0], rate


def main(folder, output):
    width, height, left, right, top, bottom = 1200, 640, 80, 30, 30, 60
    image = Image.new("RGB", (width, height), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    low, high, floor, ceiling = 20.0, 24000.0, -24.0, 18.0

    def x_of(f):
        return left + (np.log10(f) - np.log10(low)) / (np.log10(high) - np.log10(low)) * (width - left - right)

    def y_of(db):
        return top + (ceiling - db) / (ceiling - floor) * (height - top - bottom)

    for f in [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000]:
        draw.line([(x_of(f), top), (x_of(f), height - bottom)], fill=(225, 225, 225))
        draw.text((x_of(f) - 12, height - bottom + 8), f"{f // 1000}k" if f >= 1000 else str(f), fill=(60, 60, 60))
    for db in range(int(floor), int(ceiling) + 1, 6):
        draw.line([(left, y_of(db)), (width - right, y_of(db))], fill=(225, 225, 225))
        draw.text((left - 40, y_of(db) - 6), f"{db:+d} dB", fill=(60, 60, 60))
    draw.text((width // 2 - 60, height - 22), "frequency (Hz)", fill=(0, 0, 0))

    for index, name in enumerate(NAMES):
        h, rate = read_first_channel(f"{folder}/impulseType{name}.wav")
        size = 1 << 18
        spectrum = np.abs(np.fft.rfft(h, size))
        freqs = np.fft.rfftfreq(size, 1.0 / rate)
        keep = (freqs >= low) & (freqs <= min(high, rate / 2))
        db = 20 * np.log10(np.maximum(spectrum[keep], 1e-9))
        points = [(x_of(f), y_of(max(floor, min(ceiling, d)))) for f, d in zip(freqs[keep][::7], db[::7])]
        draw.line(points, fill=COLOURS[index], width=3)
        draw.rectangle([width - 250, top + 12 + index * 20, width - 230, top + 22 + index * 20], fill=COLOURS[index])
        draw.text((width - 222, top + 10 + index * 20), LABELS[name], fill=(0, 0, 0))

    draw.text((left, 8), "Machine impulse responses: magnitude at each file's own rate (gain includes the make-up for the machine's trims)", fill=(0, 0, 0))
    image.save(output)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
