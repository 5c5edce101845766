#!/usr/bin/env python3
"""Draws the program's icon (a white medical cross on a rounded teal square) as PNG files in
resources/icons/, one per size of the desktop's icon theme. Run once; the PNG files are kept in the
repository."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons")
SUPERSAMPLE = 4


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y):
    """Colour of a point in the unit square, as (r, g, b, a)."""
    if not inside_rounded(x, y, 0.03, 0.03, 0.97, 0.97, 0.2):
        return (0, 0, 0, 0)
    # The cross.
    arm = 0.13
    if (abs(x - 0.5) <= arm and 0.18 <= y <= 0.82) or (abs(y - 0.5) <= arm and 0.18 <= x <= 0.82):
        return (255, 255, 255, 255)
    # A soft vertical gradient from light to darker teal.
    shade = y
    return (int(20 + 10 * shade), int(150 - 40 * shade), int(160 - 30 * shade), 255)


def draw(size):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3]:
                row += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], int(round(alpha))])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, size):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(draw(size), 9)) + chunk(
        b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(png)


# The sizes of the freedesktop hicolor theme; the program itself uses the largest.
for size in (16, 32, 48, 64, 128, 256):
    write_png(f"qarn-{size}.png", size)
