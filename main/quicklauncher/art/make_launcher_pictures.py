#!/usr/bin/env python3
"""Makes the quick-launcher bars' pictures: the three pieces of a bar (top 56 x 51,
middle 56 x 38, bottom 56 x 51) and the button icons (40 x 36, the box a middle piece
gives an icon at scale 1), as RGBA PNG files named by their resource number.

    make_launcher_pictures.py OUTPUT_FOLDER

Only the standard library; shapes are sampled 4 x 4 per pixel, so the files are the
same on every machine.
"""

import math
import os
import struct
import sys
import zlib

ICON_W, ICON_H = 40, 36
PIECE_W = 56
BODY = 50          # the opaque panel, from the screen edge
SAMPLES = 4


def png(path, width, height, pixels):
    rows = b''.join(b'\0' + bytes(c for p in pixels[y * width:(y + 1) * width] for c in p)
                    for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(rows, 9)))
        f.write(chunk(b'IEND', b''))


def render(width, height, layers):
    """layers: (inside(x, y) -> bool, (r, g, b, a)) painted in order, source over."""
    out = []
    for py in range(height):
        for px in range(width):
            r = g = b = a = 0.0
            for inside, colour in layers:
                hits = sum(1 for sy in range(SAMPLES) for sx in range(SAMPLES)
                           if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES))
                if not hits:
                    continue
                sa = colour[3] / 255.0 * hits / (SAMPLES * SAMPLES)
                na = sa + a * (1 - sa)
                if na > 0:
                    r = (colour[0] * sa + r * a * (1 - sa)) / na
                    g = (colour[1] * sa + g * a * (1 - sa)) / na
                    b = (colour[2] * sa + b * a * (1 - sa)) / na
                a = na
            out.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
    return out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def band(x0, y0, x1, y1, half):
    """A thick line segment."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= half * half
    return inside


def either(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def but(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


PANEL = (38, 50, 66, 255)
EDGE = (92, 120, 150, 255)
SHADOW = (0, 0, 0, 70)
WHITE = (245, 245, 245, 255)


def piece(height, round_top, round_bottom):
    radius = 9

    def body(x, y):
        if x >= BODY or y < 0 or y >= height:
            return False
        cx = BODY - radius
        if round_top and y < radius and x > cx:
            return (x - cx) ** 2 + (y - radius) ** 2 <= radius * radius
        if round_bottom and y > height - radius and x > cx:
            return (x - cx) ** 2 + (y - (height - radius)) ** 2 <= radius * radius
        return True

    shadow = lambda x, y: body(x - 3, y)
    inner = lambda x, y: body(x + 1.5, y) and (not round_top or body(x, y - 1.5)) and \
        (not round_bottom or body(x, y + 1.5))
    return render(PIECE_W, height, [(shadow, SHADOW), (body, EDGE), (inner, PANEL)])


C = (ICON_W / 2, ICON_H / 2)


def icons():
    cx, cy = C
    arrow_down = polygon([(cx - 9, cy - 4), (cx + 9, cy - 4), (cx, cy + 7)])
    arrow_up = polygon([(cx - 9, cy + 4), (cx + 9, cy + 4), (cx, cy - 7)])
    pen = either(band(cx - 9, cy + 9, cx + 7, cy - 7, 2.6), polygon([(cx - 12, cy + 12), (cx - 10, cy + 6), (cx - 6, cy + 10)]))
    return {
        # main: the board's logo, a ring around a dot
        1112: [(ring(cx, cy, 9, 12.5), (90, 180, 250, 255)), (disc(cx, cy, 5), WHITE)],
        1113: [(rect(cx - 12, cy - 8, cx + 12, cy + 8), WHITE),
               (but(rect(cx - 10, cy - 6, cx + 10, cy + 6), lambda x, y: False), PANEL),
               (band(cx - 5, cy - 3, cx + 5, cy + 3, 1.3), WHITE), (band(cx - 5, cy + 3, cx + 5, cy - 3, 1.3), WHITE)],
        1111: [(pen, (255, 214, 64, 255))],
        1110: [(either(band(cx - 8, cy - 12, cx - 8, cy + 8, 1.5), band(cx - 12, cy + 8, cx + 8, cy + 8, 1.5),
                       band(cx - 8, cy - 8, cx + 12, cy - 8, 1.5), band(cx + 8, cy - 8, cx + 8, cy + 12, 1.5)), WHITE)],
        1114: [(arrow_down, WHITE)],
        1115: [(arrow_up, WHITE)],
        1155: [(rect(cx - 11, cy - 9, cx + 11, cy + 9), WHITE), (rect(cx - 9, cy - 5, cx + 9, cy + 7), PANEL)],
        1156: [(rect(cx - 12, cy - 9, cx - 1, cy + 9), WHITE), (rect(cx + 1, cy - 9, cx + 12, cy + 9), WHITE),
               (band(cx - 9, cy + 4, cx - 4, cy - 4, 1.2), PANEL)],
        1152: [(ring(cx, cy + 6, 10, 12), (120, 230, 120, 255)), (ring(cx, cy + 6, 4, 6), (120, 230, 120, 255)),
               (rect(0, cy + 6, ICON_W, ICON_H), (0, 0, 0, 0))],
        1153: [(ring(cx, cy + 6, 10, 12), (250, 170, 60, 255)), (disc(cx, cy + 6, 3), (250, 170, 60, 255))],
        1154: [(ring(cx, cy + 6, 10, 12), (170, 170, 170, 255)), (disc(cx, cy + 6, 3), (170, 170, 170, 255))],
        1050: [(disc(cx, cy, 10), (230, 40, 40, 255))],
        1051: [(disc(cx, cy, 10), (110, 30, 30, 255))],
        1052: [(rect(cx - 8, cy - 9, cx - 3, cy + 9), (230, 40, 40, 255)),
               (rect(cx + 3, cy - 9, cx + 8, cy + 9), (230, 40, 40, 255))],
        1053: [(rect(cx - 15, cy - 13, cx + 15, cy + 13), (150, 150, 150, 110))],
        1140: [(rect(cx - 12, cy - 9, cx + 12, cy + 6), (80, 200, 255, 255)), (rect(cx - 10, cy - 7, cx + 10, cy + 4), PANEL),
               (polygon([(cx - 6, cy + 12), (cx + 6, cy + 12), (cx, cy + 5)]), (80, 200, 255, 255))],
        1141: [(rect(cx - 12, cy - 9, cx + 12, cy + 6), (40, 90, 120, 255)),
               (polygon([(cx - 6, cy + 12), (cx + 6, cy + 12), (cx, cy + 5)]), (40, 90, 120, 255))],
        1142: [(ring(cx, cy, 10, 12), (80, 200, 255, 255))],
    }


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, 'ql_1109.png'), PIECE_W, 51, piece(51, True, False))
    png(os.path.join(folder, 'ql_1108.png'), PIECE_W, 38, piece(38, False, False))
    png(os.path.join(folder, 'ql_1107.png'), PIECE_W, 51, piece(51, False, True))
    for number, layers in icons().items():
        # A layer of alpha 0 is a hole cut by the layers before it.
        cut = [(s, c) for s, c in layers]
        pixels = render(ICON_W, ICON_H, [(s, c) for s, c in cut if c[3] > 0])
        for s, c in cut:
            if c[3] == 0:
                pixels = [(0, 0, 0, 0) if s(i % ICON_W + 0.5, i // ICON_W + 0.5) else p for i, p in enumerate(pixels)]
        png(os.path.join(folder, 'ql_%d.png' % number), ICON_W, ICON_H, pixels)


if __name__ == '__main__':
    main()
