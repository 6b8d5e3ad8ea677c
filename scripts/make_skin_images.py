#!/usr/bin/env python3
"""Writes the small PNG images of the updater's built-in skin (Panel/Skin/Images).

Only the standard library is used: each image is an RGBA picture computed
pixel by pixel and stored as one zlib-compressed IDAT chunk. Run it from the
repository root after changing a picture; the output is deterministic.
"""

import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def background(x, y):
    # A dark blue-grey vertical gradient with a faint grain.
    shade = 40 + y * 40 // 63
    grain = (x * 7 + y * 13) % 5
    return (shade + grain, shade + 6 + grain, shade + 18 + grain, 255)


def button(x, y):
    # Two states side by side (normal, pressed), 24 x 24 each, with a 1-pixel rim.
    state = x // 24
    lx = x % 24
    rim = lx in (0, 23) or y in (0, 23)
    if rim:
        return (20, 24, 30, 255)
    base = 150 - y * 3 if state == 0 else 110 - y * 2
    return (base, base + 10, base + 40, 255)


def button_mask(x, y):
    # Rounded corners: transparent outside a radius of 4 from each corner.
    lx = x % 24
    cx = min(lx, 23 - lx)
    cy = min(y, 23 - y)
    inside = not (cx < 4 and cy < 4 and (4 - cx) ** 2 + (4 - cy) ** 2 > 16)
    return (255, 255, 255, 255 if inside else 0)


def frame(x, y):
    # The window edge: a light line over a dark one.
    return (200, 205, 215, 255) if x < 1 or y < 1 else (30, 32, 38, 255)


IMAGES = [
    ("Background.png", 64, 64, background),
    ("Button.png", 48, 24, button),
    ("ButtonMask.png", 48, 24, button_mask),
    ("Frame.png", 8, 8, frame),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "Panel", "Skin", "Images")
    os.makedirs(folder, exist_ok=True)
    for name, width, height, pixel in IMAGES:
        write_png(os.path.join(folder, name), width, height, pixel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
