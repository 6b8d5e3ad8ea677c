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


def corners(x, y):
    # The mask of the rounded corners: a white disc of radius 4 in an 8 x 8
    # square, its edge smoothed by 4 x 4 samples per pixel. The skin takes one
    # quarter for each corner and tints it with the colour of the shape.
    inside = 0
    for sy in range(4):
        for sx in range(4):
            dx = x + (sx + 0.5) / 4 - 4
            dy = y + (sy + 0.5) / 4 - 4
            inside += 1 if dx * dx + dy * dy <= 16 else 0
    return (255, 255, 255, round(255 * inside / 16))


IMAGES = [
    ("Corners.png", 8, 8, corners),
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
