#!/usr/bin/env python3
"""Makes the grain images of the chalk and the crayon: 64 x 64 tiles that repeat
seamlessly, written as PNG files of grey with alpha. The grey is white and the alpha
carries the grain, so composited over black each texel reads as its grain value
exactly, whatever rounding the compositing uses.

    make_grains.py OUTPUT_FOLDER [--preview]

Only the standard library; the same numbers on every machine (own generator, integer
seeds). --preview also writes a tiled view of each grain over a dark board and over
paper, for a look by eye.
"""

import math
import os
import struct
import sys
import zlib

SIDE = 64


class Random:
    """xorshift32: the same sequence with every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def unit(self):
        return self.next() / 4294967296.0


def lattice(rng, n):
    return [[rng.unit() for _ in range(n)] for _ in range(n)]


def smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(rng, cells, stretch_x=1, stretch_y=1):
    """Periodic value noise: a lattice of cells x cells values over the tile, smoothly
    interpolated and wrapping at the edges. A stretch of 2 halves the cells along that
    axis, so that features run long in it."""
    nx, ny = max(1, cells // stretch_x), max(1, cells // stretch_y)
    grid = [[rng.unit() for _ in range(nx)] for _ in range(ny)]
    out = [[0.0] * SIDE for _ in range(SIDE)]
    for y in range(SIDE):
        fy = y * ny / SIDE
        y0 = int(fy)
        ty = smooth(fy - y0)
        r0, r1 = grid[y0 % ny], grid[(y0 + 1) % ny]
        for x in range(SIDE):
            fx = x * nx / SIDE
            x0 = int(fx)
            tx = smooth(fx - x0)
            a = r0[x0 % nx] + (r0[(x0 + 1) % nx] - r0[x0 % nx]) * tx
            b = r1[x0 % nx] + (r1[(x0 + 1) % nx] - r1[x0 % nx]) * tx
            out[y][x] = a + (b - a) * ty
    return out


def white(rng):
    return [[rng.unit() for _ in range(SIDE)] for _ in range(SIDE)]


def mix(layers):
    total = sum(w for w, _ in layers)
    return [[sum(w * layer[y][x] for w, layer in layers) / total for x in range(SIDE)] for y in range(SIDE)]


def ranks(field):
    """Each texel's place among all texels, 0 .. 1: the grain's values then follow the
    curve given to them whatever the noise's own spread."""
    order = sorted((field[y][x], y, x) for y in range(SIDE) for x in range(SIDE))
    out = [[0.0] * SIDE for _ in range(SIDE)]
    last = len(order) - 1
    for i, (_, y, x) in enumerate(order):
        out[y][x] = i / last
    return out


def chalk():
    """Chalk dragged over a board: dust on the board's high spots, the low spots left
    dark in small pits and a few larger bare patches; bright dust is opaque (the pens ink
    fully from grain 127 on), the pits keep a little dust."""
    rng = Random(0x43A1C0DE)
    field = mix([(0.20, value_noise(rng, 4)), (0.30, value_noise(rng, 8)), (0.30, value_noise(rng, 16)),
                 (0.45, value_noise(rng, 32)), (0.55, white(rng))])
    rank = ranks(field)
    out = []
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            r = rank[y][x]
            if r < 0.30:
                # The pits: from bare board to a thin dusting.
                v = 10 + 110 * (r / 0.30) ** 1.6
            else:
                # The dust: solid, a little uneven.
                v = 150 + 105 * ((r - 0.30) / 0.70) ** 0.7
            row.append(int(round(v)))
        out.append(row)
    return out


def crayon():
    """Wax on paper: the tooth of the paper holds the wax on its ridges and leaves the
    valleys white; the paper's fibres run across, slightly long, so the bare specks are
    small and a little drawn out. Most of the tile takes the wax fully."""
    rng = Random(0x0C4A7044)
    field = mix([(0.25, value_noise(rng, 8)), (0.35, value_noise(rng, 16, stretch_x=2)),
                 (0.50, value_noise(rng, 32, stretch_x=2)), (0.40, value_noise(rng, 64)), (0.35, white(rng))])
    rank = ranks(field)
    out = []
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            r = rank[y][x]
            if r < 0.22:
                # The valleys: bare paper with a faint film of wax.
                v = 20 + 120 * (r / 0.22) ** 1.3
            else:
                v = 170 + 85 * ((r - 0.22) / 0.78) ** 0.5
            row.append(int(round(v)))
        out.append(row)
    return out


def png(width, height, rows, colour_type, channels):
    """A PNG of 8 bits per channel; rows are lists of channel values."""
    raw = bytearray()
    for row in rows:
        raw.append(0)
        raw.extend(bytes(row))
    assert len(raw) == height * (1 + width * channels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def grain_png(grain):
    rows = []
    for row in grain:
        line = []
        for v in row:
            line += [255, v]
        rows.append(line)
    return png(SIDE, SIDE, rows, 4, 2)


def preview_png(grain, board, ink):
    """Three by three tiles, the grain as ink over board (RGB), then the same over paper."""
    rows = []
    for background in (board, (250, 250, 246)):
        for y in range(SIDE * 3):
            line = []
            for x in range(SIDE * 3):
                a = grain[y % SIDE][x % SIDE] / 255.0
                line += [int(round(i * a + b * (1 - a))) for i, b in zip(ink, background)]
            rows.append(line)
    return png(SIDE * 3, SIDE * 6, rows, 2, 3)


def write(path, data):
    # Written beside and then put in place: a build never sees half a file.
    scratch = path + ".part"
    with open(scratch, "wb") as f:
        f.write(data)
    os.replace(scratch, path)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    grains = {"chalk_grain": chalk(), "crayon_grain": crayon()}
    for name, grain in grains.items():
        write(os.path.join(folder, name + ".png"), grain_png(grain))
        if "--preview" in argv[2:]:
            write(os.path.join(folder, name + "_preview.png"), preview_png(grain, (38, 52, 44), (240, 240, 236)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
