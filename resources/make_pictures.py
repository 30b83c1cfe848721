#!/usr/bin/env python3
"""Draws the program icon (velatrix.png) and the hand pointer (HAND-M.CUR).

Both pictures are our own, drawn here from plain geometry so that they can be remade at any
time: python3 resources/make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a)."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def icon(size=64):
    """A sheet of paper with a fold, three text lines and a red round stamp."""
    clear = (0, 0, 0, 0)
    rows = [[clear] * size for _ in range(size)]
    left, top, right, bottom, fold = 10, 4, 54, 60, 12
    for y in range(top, bottom):
        for x in range(left, right):
            if x - (right - fold) > y - top:  # cut corner
                continue
            edge = x in (left, right - 1) or y in (top, bottom - 1) or x - (right - fold) == y - top
            rows[y][x] = (70, 80, 95, 255) if edge else (255, 255, 255, 255)
    for y in range(top, top + fold):  # the folded flap
        for x in range(right - fold, right - fold + (y - top) + 1):
            on_edge = x == right - fold or y == top + fold - 1
            rows[y][x] = (70, 80, 95, 255) if on_edge else (215, 222, 232, 255)
    for y in (18, 24, 30):
        for x in range(left + 6, right - 8):
            rows[y][x] = (150, 160, 175, 255)
    cx, cy, outer = 34.0, 44.0, 13.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            ring = outer - 3.2 <= d <= outer
            # two short lines inside the ring, like the text of a seal
            lines = abs(x + 0.5 - cx) <= 5.5 and (abs(y + 0.5 - cy + 2.5) <= 1.0 or
                                                  abs(y + 0.5 - cy - 2.5) <= 1.0)
            if ring or lines:
                rows[y][x] = (205, 30, 40, 255)
    return rows


HAND = [
    ".....##.........",
    "....#..#........",
    "....#..#........",
    "....#..#........",
    "....#..#........",
    "....#..###......",
    "....#..#..###...",
    "....#..#..#..##.",
    ".##.#..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    ".#.............#",
    "..#............#",
    "..#...........#.",
    "...#..........#.",
    "...#.........#..",
    "....#........#..",
    "....#........#..",
    "....##########..",
]
HOTSPOT = (5, 0)  # the tip of the index finger


def hand_cells(size=32):
    """'#' outline, 'w' inside, '.' transparent, on a size x size grid."""
    grid = [["."] * size for _ in range(size)]
    for y, line in enumerate(HAND):
        for x, ch in enumerate(line):
            grid[y][x] = ch
    outside = set()
    todo = [(0, size - 1)]
    while todo:
        x, y = todo.pop()
        if not (0 <= x < size and 0 <= y < size) or (x, y) in outside or grid[y][x] == "#":
            continue
        outside.add((x, y))
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    for y in range(size):
        for x in range(size):
            if grid[y][x] == "." and (x, y) not in outside:
                grid[y][x] = "w"
    return grid


def write_cur(path, size=32):
    grid = hand_cells(size)
    xor = b""
    and_mask = b""
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        bits = 0
        for x in range(size):
            ch = grid[y][x]
            if ch == "#":
                xor += bytes((0, 0, 0, 255))
            elif ch == "w":
                xor += bytes((255, 255, 255, 255))
            else:
                xor += bytes((0, 0, 0, 0))
                bits |= 1 << (size - 1 - x)
        and_mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask),
                         0, 0, 0, 0)
    image = header + xor + and_mask
    directory = struct.pack("<HHH", 0, 2, 1)  # a cursor file with one picture
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, HOTSPOT[0], HOTSPOT[1], len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


if __name__ == "__main__":
    write_png(os.path.join(HERE, "velatrix.png"), 64, 64, icon())
    write_cur(os.path.join(HERE, "HAND-M.CUR"))
