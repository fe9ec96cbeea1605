#!/usr/bin/env python3
"""Makes the programs' icons, each written as one ICO file of 32-bit images:

    make_icon.py [--design NAME] OUTPUT.ico [--preview PREVIEW.ppm]

host (the default): the host program's; a framed white board with an orange stroke across
    it and a blue dot, at 16, 32 and 48 pixels, each pixel the mean of 8 x 8 samples so
    that the edges are smooth.
launcher: the reader's and recorder's; a blue tile with cut corners and a white stroke
    from its top right to its bottom left, at 32 pixels, one sample a pixel.

Only the standard library, so the result is the same on every machine.
"""

import collections
import math
import struct
import sys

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


TILE = (0x1E, 0x46, 0x96)
LINE = (0xDC, 0xE6, 0xF0)


def launcher_colour_at(x, y):
    """The launchers' colour at a point of the unit square, laid out on a grid of 32."""
    u, v = x * 32, y * 32
    if not (4 <= u <= 28 and 2 <= v <= 30 or 2 <= u <= 30 and 4 <= v <= 28):
        return None
    if abs(u + v - 32) <= 1.5 and 6 <= u <= 27 and 4 <= v <= 27:
        return LINE
    return TILE


# How a design is drawn and written. The launchers' icon leaves its AND mask empty and
# states its images' size in their headers.
Design = collections.namedtuple("Design", "sizes samples colour_at mask_clear state_size")
DESIGNS = {
    "host": Design((16, 32, 48), 8, colour_at, True, False),
    "launcher": Design((32,), 1, launcher_colour_at, False, True),
}


def render(design, size):
    """Rows top first of (r, g, b, a)."""
    samples = design.samples
    rows = []
    for row in range(size):
        line = []
        for column in range(size):
            sums = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = design.colour_at((column + (sx + 0.5) / samples) / size,
                                              (row + (sy + 0.5) / samples) / size)
                    if colour is None:
                        continue
                    covered += 1
                    for i in range(3):
                        sums[i] += colour[i]
            if covered == 0:
                line.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (samples * samples))
                line.append(tuple(round(s / covered) for s in sums) + (alpha,))
        rows.append(line)
    return rows


def icon_image(design, rows):
    size = len(rows)
    colour = b"".join(bytes((b, g, r, a)) for line in reversed(rows) for (r, g, b, a) in line)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for line in reversed(rows):
        bits = bytearray(mask_stride)
        for column, pixel in enumerate(line):
            if design.mask_clear and pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bits
    image_size = len(colour) + len(mask) if design.state_size else 0
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, image_size, 0, 0, 0, 0)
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
    args = argv[1:]
    name = "host"
    if args[:1] == ["--design"] and len(args) >= 2:
        name, args = args[1], args[2:]
    if name not in DESIGNS or len(args) not in (1, 3) or (len(args) == 3 and args[1] != "--preview"):
        sys.stderr.write(__doc__)
        return 2
    design = DESIGNS[name]
    rendered = {size: render(design, size) for size in design.sizes}
    write_icon(args[0], [(size, icon_image(design, rendered[size])) for size in design.sizes])
    if len(args) == 3:
        write_preview(args[2], rendered[max(design.sizes)])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
