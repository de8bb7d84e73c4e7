#!/usr/bin/env python3
"""Draws the pictures of the drawing-editor tools and of their probe scene as PNG files.

  resources/QOR/Icons/cursor/cursor_hand8.png, cursor_hand16.png   the hand cursors
  resources/Game3D/Line/Images/OkImg_Line2D.png                     a solid line
  resources/Game3D/Line/Images/OkImg_LineXX2D.png                   a dotted line
  resources/Game3D/Line/Images/OkImg_Arrow2D.png                    an arrow head
  tests/unreferenced/draw/fixtures/Pictures/*.png                   the probe scene's buttons

Run from anywhere: python3 tools/editor-pictures/make-pictures.py. Pure Python (zlib only),
so the pictures come out byte for byte the same on every machine.
"""
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parents[2]

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def write_png(path, rows):
    """rows: top row first, each a list of (r, g, b, a)."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def from_art(art):
    colours = {".": CLEAR, "#": BLACK, "o": WHITE}
    return [[colours[ch] for ch in line] for line in art]


HAND16 = [
    "......##........",
    "...##.#o##......",
    "..#oo##o#o##....",
    "..#oo##o#o#o#...",
    "...#oo#o#o#o#...",
    "...#oooooooo#.##",
    ".##.#ooooooo##o#",
    "#oo##oooooooo#o#",
    "#ooo#oooooooooo#",
    ".#ooooooooooooo#",
    "..#oooooooooooo#",
    "..#ooooooooooo#.",
    "...#oooooooooo#.",
    "....#oooooooo#..",
    ".....#ooooooo#..",
    ".....#########..",
]

HAND8 = [
    "..#.#...",
    ".#o#o##.",
    ".#o#o#o#",
    "##ooooo#",
    "#oooooo#",
    ".#ooooo#",
    "..#ooo#.",
    "..#####.",
]


def line(width, height, dash=0):
    """A white line across the picture, its edges soft; with dash, dashes and gaps that long."""
    edge = {0: 0, height - 1: 0, 1: 128, height - 2: 128}
    rows = []
    for y in range(height):
        alpha = edge.get(y, 255)
        row = []
        for x in range(width):
            on = not dash or (x // dash) % 2 == 0
            row.append((255, 255, 255, alpha if on else 0))
        rows.append(row)
    return rows


def arrow(size):
    """A white arrow head pointing right, filling the picture's height."""
    rows = []
    half = size / 2
    for y in range(size):
        row = []
        for x in range(size):
            # inside the triangle (0, 0), (0, size), (size, half)
            reach = size * (1 - abs(y + 0.5 - half) / half)
            row.append(WHITE if x + 0.5 <= reach else CLEAR)
        rows.append(row)
    return rows


def disc(size, fill, ring):
    """A filled circle with a ring, on a clear square."""
    rows = []
    r = size / 2
    for y in range(size):
        row = []
        for x in range(size):
            d = ((x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2) ** 0.5
            row.append(ring if r - 4 <= d < r else fill if d < r - 4 else CLEAR)
        rows.append(row)
    return rows


def main():
    cursor = ROOT / "resources/QOR/Icons/cursor"
    write_png(cursor / "cursor_hand16.png", from_art(HAND16))
    write_png(cursor / "cursor_hand8.png", from_art(HAND8))
    lines = ROOT / "resources/Game3D/Line/Images"
    write_png(lines / "OkImg_Line2D.png", line(64, 8))
    write_png(lines / "OkImg_LineXX2D.png", line(64, 8, dash=8))
    write_png(lines / "OkImg_Arrow2D.png", arrow(32))
    probe = ROOT / "tests/unreferenced/draw/fixtures/Pictures"
    write_png(probe / "DiscNormal.png", disc(64, (200, 200, 200, 255), (120, 120, 120, 255)))
    write_png(probe / "DiscHover.png", disc(64, (90, 155, 201, 255), (40, 90, 140, 255)))
    write_png(probe / "DiscPressed.png", disc(64, (255, 128, 0, 255), (170, 80, 0, 255)))


if __name__ == "__main__":
    main()
