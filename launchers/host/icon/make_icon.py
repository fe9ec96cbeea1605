#!/usr/bin/env python3
"""Makes the host program's icon: a framed white board with an orange stroke across it
and a blue dot, at 16, 32 and 48 pixels, written as one ICO file of 32-bit images.

    make_icon.py OUTPUT.ico [--preview PREVIEW.ppm]

Only the standard library; each pixel is the mean of 8 x 8 samples, so the edges are
smooth and the result is the same on every machine.
"""

import math
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 8

FRAME = (0x2F, 0x3E, 0x4C)
BOARD = (0xF7, 0xF9, 0xFB)
STROKE = (0xF2, 0x8C, 0x28)
DOT = (0x2A, 0x7B, 0xD8)


def inside_rounded(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def stroke_distance(x, y):
    """Distance from the wave the stroke follows (x from 0.22 to 0.78)."""
    if abs(y - 0.52) > 0.2:
        return 1.0
    best = 10.0
    steps = 120
    for i in range(steps + 1):
        px = 0.22 + 0.56 * i / steps
        py = 0.52 + 0.13 * math.sin(2 * math.pi * (px - 0.22) / 0.56)
        best = min(best, math.hypot(x - px, y - py))
    return best


def colour_at(x, y):
    """The colour (r, g, b) at a point of the unit square, or None where it is clear."""
    if not inside_rounded(x, y, 0.05, 0.12, 0.95, 0.88, 0.12):
        return None
    if not inside_rounded(x, y, 0.12, 0.19, 0.88, 0.81, 0.06):
        return FRAME
    if math.hypot(x - 0.74, y - 0.32) <= 0.065:
        return DOT
    if stroke_distance(x, y) <= 0.05:
        return STROKE
    return BOARD


def render(size):
    """Rows top first of (r, g, b, a)."""
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            sums = [0, 0, 0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((column + (sx + 0.5) / SAMPLES) / size, (row + (sy + 0.5) / SAMPLES) / size)
                    if colour is None:
                        continue
                    covered += 1
                    for i in range(3):
                        sums[i] += colour[i]
            if covered == 0:
                line.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (SAMPLES * SAMPLES))
                line.append(tuple(round(s / covered) for s in sums) + (alpha,))
        rows.append(line)
    return rows


def icon_image(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for line in reversed(rows) for (r, g, b, a) in line)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for line in reversed(rows):
        bits = bytearray(mask_stride)
        for column, pixel in enumerate(line):
            if pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    return header + colour + bytes(mask)


def write_icon(path, images):
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    with open(path, "wb") as out:
        out.write(directory + body)


def write_preview(path, rows):
    """The image over a grey check, as a PPM for a look by eye."""
    size = len(rows)
    pixels = bytearray()
    for y, line in enumerate(rows):
        for x, (r, g, b, a) in enumerate(line):
            back = 0xC0 if (x // 4 + y // 4) % 2 else 0x90
            pixels += bytes(round((c * a + back * (255 - a)) / 255) for c in (r, g, b))
    with open(path, "wb") as out:
        out.write(b"P6 %d %d 255\n" % (size, size) + bytes(pixels))


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.stderr.write(__doc__)
        return 2
    rendered = {size: render(size) for size in SIZES}
    write_icon(argv[1], [(size, icon_image(rendered[size])) for size in SIZES])
    if len(argv) == 4:
        write_preview(argv[3], rendered[48])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
