#!/usr/bin/env python3
"""Makes the pictures of the tool bars: PNG files with alpha named bar_<id>.png, the
cursor cursor_1054.cur and the icon icon_1001.ico. Simple drawings of our own (shapes
and glyphs), the same bytes on every machine.

    make_bar_pictures.py OUTPUT_FOLDER
    make_bar_pictures.py --rc          prints the resource script lines

Pen pictures are 100 x 200: a grey body, a red tip area and a green band, so that the
bar's pen-tool drawing tints the red parts with the first colour and the green parts
with the second. Only the standard library.
"""

import math
import os
import struct
import sys
import zlib

SUB = 3  # subsamples per pixel side: the edges are smoothed


class Picture:
    """Straight RGBA, drawn by coverage: each shape composites its colour over what is
    there with the share of subsamples it covers."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0, 0, 0, 0] for _ in range(width * height)]

    def blend(self, x, y, colour, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = colour
        sa = a * cover / 255.0
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            d[i] = int(round((c * sa + d[i] * da * (1 - sa)) / oa))
        d[3] = int(round(oa * 255))

    def shape(self, box, inside, colour):
        """inside(x, y) on subsample centres of the pixels of box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box
        for y in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)))):
                n = 0
                for j in range(SUB):
                    for i in range(SUB):
                        if inside(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB):
                            n += 1
                self.blend(x, y, colour, n / float(SUB * SUB))

    def rect(self, x0, y0, x1, y1, colour):
        self.shape((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def round_rect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape((x0, y0, x1, y1), inside, colour)

    def disc(self, cx, cy, r, colour):
        self.shape((cx - r, cy - r, cx + r, cy + r), lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r, width, colour):
        ri = r - width
        self.shape((cx - r, cy - r, cx + r, cy + r),
                   lambda x, y: ri * ri <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour)

    def line(self, xa, ya, xb, yb, width, colour):
        half = width / 2.0
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy or 1e-9

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / length2))
            px, py = xa + t * dx - x, ya + t * dy - y
            return px * px + py * py <= half * half
        self.shape((min(xa, xb) - half, min(ya, yb) - half, max(xa, xb) + half, max(ya, yb) + half), inside, colour)

    def polyline(self, points, width, colour):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour)

    def polygon(self, points, colour):
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            odd = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    odd = not odd
                j = i
            return odd
        self.shape((min(xs), min(ys), max(xs), max(ys)), inside, colour)

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(self.px[y * self.w + x])
        return png_bytes(self.w, self.h, raw)


def png_bytes(width, height, raw):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
GREY = (128, 128, 128, 255)
LIGHT = (200, 200, 200, 255)
DARK = (70, 70, 70, 255)
RED = (255, 0, 0, 255)
GREEN = (0, 255, 0, 255)
SOFT_RED = (220, 40, 40, 255)


# Pens, 100 x 200: the tip points up. Red takes the pen's first colour, green the second.

def pen_body(p, active, top=70):
    body = LIGHT if active else GREY
    p.round_rect(30, top, 70, 200, 6, body)
    p.rect(30, top + 30, 70, top + 34, DARK)


def pen_plain(active):
    p = Picture(100, 200)
    pen_body(p, active)
    p.polygon([(30, 70), (70, 70), (52, 12), (48, 12)], LIGHT if active else GREY)
    p.polygon([(42, 38), (58, 38), (52, 12), (48, 12)], RED)
    p.rect(30, 150, 70, 160, RED)
    return p


def pen_marker(active):
    p = Picture(100, 200)
    pen_body(p, active, 80)
    p.polygon([(32, 80), (68, 80), (62, 40), (38, 40)], DARK)
    p.polygon([(38, 40), (62, 40), (62, 24), (38, 34)], RED)
    p.rect(30, 150, 70, 164, RED)
    return p


def pen_highlighter(active):
    p = Picture(100, 200)
    pen_body(p, active, 80)
    p.polygon([(30, 80), (70, 80), (64, 44), (36, 44)], DARK)
    p.polygon([(36, 44), (64, 44), (64, 20), (36, 36)], RED)
    p.round_rect(30, 110, 70, 200, 6, (255, 60, 60, 160))
    return p


def pen_chalk(active):
    p = Picture(100, 200)
    p.round_rect(34, 30, 66, 200, 10, LIGHT if active else GREY)
    p.round_rect(34, 14, 66, 60, 10, RED)
    p.rect(34, 120, 66, 124, DARK)
    return p


def pen_crayon(active):
    p = Picture(100, 200)
    p.rect(32, 60, 68, 200, RED)
    p.rect(32, 80, 68, 180, LIGHT if active else GREY)
    for y in (90, 120, 150):
        p.rect(32, y, 68, y + 4, DARK)
    p.polygon([(32, 60), (68, 60), (54, 16), (46, 16)], RED)
    return p


def pen_indicator(active):
    p = Picture(100, 200)
    pen_body(p, active, 60)
    p.disc(50, 38, 18, RED)
    p.ring(50, 38, 26, 4, GREEN)
    p.rect(44, 60, 56, 70, DARK)
    return p


def pen_airbrush(active):
    p = Picture(100, 200)
    pen_body(p, active, 70)
    p.polygon([(36, 70), (64, 70), (54, 40), (46, 40)], DARK)
    for i, (x, y) in enumerate([(50, 30), (40, 22), (60, 22), (50, 14), (34, 12), (66, 12)]):
        p.disc(x, y, 5 - i * 0.5, RED)
    p.rect(30, 150, 70, 160, RED)
    return p


def pen_outline(active):
    p = Picture(100, 200)
    pen_body(p, active)
    p.polygon([(30, 70), (70, 70), (52, 12), (48, 12)], GREEN)
    p.polygon([(42, 44), (58, 44), (52, 20), (48, 20)], RED)
    p.rect(30, 150, 50, 162, RED)
    p.rect(50, 150, 70, 162, GREEN)
    return p


def pen_watercolor(active):
    p = Picture(100, 200)
    p.round_rect(40, 90, 60, 200, 8, LIGHT if active else GREY)
    p.rect(36, 70, 64, 92, DARK)
    p.polygon([(36, 70), (64, 70), (56, 30), (50, 10), (44, 30)], RED)
    return p


def pen_none(active):
    p = Picture(100, 200)
    p.round_rect(30, 40, 70, 200, 8, LIGHT if active else GREY)
    p.ring(50, 70, 16, 4, DARK)
    p.line(39, 81, 61, 59, 4, DARK)
    return p


def tool_eraser(active):
    p = Picture(100, 200)
    p.round_rect(26, 30, 74, 200, 8, LIGHT if active else GREY)
    p.round_rect(26, 30, 74, 80, 8, (240, 240, 240, 255))
    p.rect(26, 80, 74, 86, DARK)
    return p


def tool_select(active):
    p = Picture(100, 200)
    p.round_rect(34, 70, 66, 200, 8, LIGHT if active else GREY)
    p.polygon([(40, 20), (40, 70), (52, 58), (62, 78), (68, 74), (58, 54), (74, 54)], WHITE)
    p.polyline([(40, 20), (40, 70), (52, 58), (62, 78), (68, 74), (58, 54), (74, 54), (40, 20)], 2, BLACK)
    return p


def tool_crop(active):
    p = Picture(100, 200)
    p.round_rect(34, 70, 66, 200, 8, LIGHT if active else GREY)
    p.polyline([(36, 14), (36, 56), (78, 56)], 7, DARK)
    p.polyline([(22, 28), (64, 28), (64, 70)], 7, DARK)
    return p


# Square icons, 100 x 100.

def icon(draw):
    p = Picture(100, 100)
    draw(p)
    return p


# A vertical strip of 100 x 100 icons, one per option; each draw gets the picture and
# its icon's top.
def strip_of(draws):
    p = Picture(100, 100 * len(draws))
    for i, draw in enumerate(draws):
        draw(p, 100 * i)
    return p


def cross_on_red(p):
    p.disc(50, 50, 44, SOFT_RED)
    p.line(32, 32, 68, 68, 9, WHITE)
    p.line(68, 32, 32, 68, 9, WHITE)


def arrow(p, clockwise):
    pts = []
    for i in range(25):
        a = math.radians(200 - i * 9) if clockwise else math.radians(-20 + i * 9)
        pts.append((50 + 30 * math.cos(a), 56 - 30 * math.sin(a)))
    p.polyline(pts, 9, WHITE)
    ex, ey = pts[-1]
    p.polygon([(ex - 14, ey - 2), (ex + 14, ey - 2), (ex, ey + 16)], WHITE)


def digit_strokes(d):
    """Seven-segment strokes of a digit in a 40 x 60 box from (30, 20)."""
    seg = {"a": ((32, 20), (68, 20)), "b": ((68, 20), (68, 50)), "c": ((68, 50), (68, 80)),
           "d": ((32, 80), (68, 80)), "e": ((32, 50), (32, 80)), "f": ((32, 20), (32, 50)),
           "g": ((32, 50), (68, 50))}
    use = {0: "abcdef", 1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc",
           7: "abc", 8: "abcdefg", 9: "abcdfg"}[d]
    return [seg[s] for s in use]


def digit(p, d, colour=WHITE, back=BLACK):
    if back:
        p.round_rect(6, 6, 94, 94, 12, back)
    for (a, b) in digit_strokes(d):
        p.line(a[0], a[1], b[0], b[1], 9, colour)


def letter_q(p, colour, outline):
    if outline:
        p.ring(50, 48, 34, 6, colour)
    else:
        p.disc(50, 48, 34, colour)
        p.disc(50, 48, 22, (40, 70, 50, 255))
    p.line(58, 62, 84, 90, 9, colour)


def camera(p, colour):
    p.round_rect(12, 34, 70, 76, 8, colour)
    p.polygon([(70, 48), (90, 36), (90, 74), (70, 62)], colour)
    p.disc(28, 26, 10, colour)
    p.disc(52, 26, 10, colour)


def monitor(p, colour=WHITE):
    p.round_rect(10, 16, 90, 70, 6, colour)
    p.rect(16, 22, 84, 64, (40, 40, 40, 255))
    p.rect(44, 70, 56, 82, colour)
    p.rect(30, 82, 70, 88, colour)


def phone(p):
    p.round_rect(64, 40, 90, 88, 5, WHITE)
    p.rect(67, 46, 87, 80, (40, 90, 160, 255))


def gear(p):
    for i in range(8):
        a = math.radians(i * 45)
        p.line(50 + 24 * math.cos(a), 50 + 24 * math.sin(a), 50 + 40 * math.cos(a), 50 + 40 * math.sin(a), 12, WHITE)
    p.disc(50, 50, 28, WHITE)
    # punch the hole: alpha back to 0
    for y in range(38, 63):
        for x in range(38, 63):
            if (x + 0.5 - 50) ** 2 + (y + 0.5 - 50) ** 2 <= 144:
                p.px[y * 100 + x] = [0, 0, 0, 0]


def four_panes(p):
    p.round_rect(12, 16, 88, 84, 6, WHITE)
    for (x0, y0) in ((18, 22), (52, 22), (18, 52), (52, 52)):
        p.rect(x0, y0, x0 + 30, y0 + 26, (40, 40, 40, 255))


def note(p, ribbon=False, plus=False, book=False):
    p.round_rect(22, 10, 78, 90, 5, WHITE)
    for y in (30, 44, 58, 72):
        p.rect(30, y, 70, y + 4, GREY)
    if ribbon:
        p.polygon([(60, 10), (72, 10), (72, 40), (66, 34), (60, 40)], SOFT_RED)
    if plus:
        p.disc(72, 74, 18, (40, 160, 60, 255))
        p.line(62, 74, 82, 74, 6, WHITE)
        p.line(72, 64, 72, 84, 6, WHITE)
    if book:
        p.rect(22, 10, 30, 90, DARK)
        p.ring(54, 50, 14, 4, (40, 70, 160, 255))


def database(p):
    p.round_rect(8, 12, 62, 88, 16, DARK)
    p.rect(8, 36, 62, 40, LIGHT)
    p.rect(8, 60, 62, 64, LIGHT)


def pictures():
    """id -> Picture."""
    out = {}
    pens = {
        1006: pen_plain, 1007: pen_plain, 1012: pen_marker, 1013: pen_marker, 1048: pen_highlighter,
        1049: pen_highlighter, 1093: pen_indicator, 1094: pen_indicator, 1125: pen_chalk, 1126: pen_chalk,
        1129: pen_crayon, 1130: pen_crayon, 1132: pen_outline, 1133: pen_outline, 1135: pen_airbrush,
        1136: pen_airbrush, 1137: pen_watercolor, 1138: pen_watercolor, 1037: pen_none, 1038: pen_none,
        1009: tool_eraser, 1010: tool_eraser, 1008: tool_crop, 1005: tool_crop, 1018: tool_select,
        1019: tool_select,
    }
    active = {1006, 1013, 1049, 1094, 1126, 1130, 1133, 1136, 1138, 1038, 1010, 1005, 1019}
    for pid, make in pens.items():
        out[pid] = make(pid in active)

    out[1002] = icon(cross_on_red)
    out[1003] = icon(lambda p: arrow(p, True))
    out[1004] = icon(lambda p: arrow(p, False))
    out[1011] = icon(lambda p: (p.round_rect(10, 30, 90, 70, 8, WHITE), p.line(20, 50, 80, 50, 6, SOFT_RED)))
    out[1014] = icon(four_panes)
    out[1015] = icon(lambda p: letter_q(p, WHITE, True))
    out[1016] = icon(lambda p: camera(p, WHITE))
    out[1017] = icon(lambda p: camera(p, SOFT_RED))
    # Select tool options: select all, copy, cut, deselect all, paste.
    out[1020] = icon(lambda p: (p.rect(14, 14, 86, 86, WHITE), p.rect(22, 22, 78, 78, (40, 90, 160, 255))))
    out[1021] = icon(lambda p: (p.rect(14, 14, 62, 70, WHITE), p.rect(38, 30, 86, 86, LIGHT)))
    out[1022] = icon(lambda p: (p.ring(30, 72, 14, 5, WHITE), p.ring(70, 72, 14, 5, WHITE),
                                p.line(36, 60, 66, 14, 6, WHITE), p.line(64, 60, 34, 14, 6, WHITE)))
    out[1023] = icon(lambda p: (p.rect(14, 14, 86, 86, WHITE), p.line(22, 22, 78, 78, 8, SOFT_RED)))
    out[1024] = icon(lambda p: (p.round_rect(20, 18, 80, 88, 6, (170, 120, 60, 255)), p.rect(30, 30, 70, 80, WHITE)))
    # Crop options: keep, copy, close.
    out[1025] = icon(lambda p: (p.ring(50, 50, 36, 7, WHITE), p.polyline([(32, 50), (46, 64), (70, 36)], 8, WHITE)))
    out[1026] = icon(lambda p: (p.rect(18, 18, 62, 70, WHITE), p.rect(40, 34, 84, 86, LIGHT)))
    out[1027] = icon(lambda p: p.polyline([(20, 50), (44, 74), (82, 26)], 10, (60, 200, 90, 255)))
    out[1028] = icon(cross_on_red)
    # Record button states.
    out[1029] = icon(lambda p: (camera(p, SOFT_RED), p.rect(36, 80, 44, 98, WHITE), p.rect(56, 80, 64, 98, WHITE)))
    out[1031] = icon(lambda p: (p.disc(50, 50, 48, (255, 60, 60, 120)), camera(p, WHITE)))
    out[1032] = icon(lambda p: (p.rect(44, 14, 56, 86, BLACK), p.rect(14, 44, 86, 56, BLACK)))
    out[1033] = icon(lambda p: p.polyline([(64, 16), (30, 50), (64, 84)], 12, BLACK))
    out[1039] = icon(lambda p: (camera(p, WHITE), p.line(10, 90, 90, 10, 7, WHITE), p.disc(82, 82, 10, SOFT_RED)))
    out[1040] = icon(lambda p: (p.round_rect(4, 4, 96, 96, 8, (40, 70, 50, 255)), letter_q(p, WHITE, True)))
    out[1041] = icon(gear)
    out[1047] = icon(monitor)
    out[1055] = icon(lambda p: note(p, plus=True))
    out[1097] = icon(lambda p: (p.rect(24, 10, 76, 40, WHITE), p.round_rect(8, 36, 92, 74, 6, LIGHT),
                                p.rect(24, 60, 76, 92, WHITE)))
    out[1103] = icon(lambda p: (p.round_rect(12, 12, 88, 88, 6, WHITE), p.rect(26, 12, 72, 38, DARK),
                                p.rect(24, 54, 76, 88, (40, 90, 160, 255))))
    out[1106] = icon(lambda p: note(p, ribbon=True))
    # Crop option strips: destination (current page, new page, clipboard, Base64,
    # file), area, snapping, background; the one-bit choices hold a row per bit value.
    out[1116] = strip_of([
        lambda p, y: (p.round_rect(24, y + 12, 76, y + 88, 5, WHITE), p.rect(32, y + 40, 68, y + 60, SOFT_RED)),
        lambda p, y: (p.round_rect(24, y + 12, 76, y + 88, 5, WHITE), p.line(38, y + 50, 62, y + 50, 6, DARK),
                      p.line(50, y + 38, 50, y + 62, 6, DARK)),
        lambda p, y: (p.round_rect(22, y + 18, 78, y + 90, 6, (170, 120, 60, 255)), p.rect(32, y + 30, 68, y + 82, WHITE)),
        lambda p, y: (p.round_rect(22, y + 18, 78, y + 90, 6, (170, 120, 60, 255)), p.rect(32, y + 30, 68, y + 82, WHITE),
                      p.rect(38, y + 44, 62, y + 52, DARK), p.rect(38, y + 60, 62, y + 68, DARK)),
        lambda p, y: (p.rect(20, y + 14, 80, y + 86, WHITE), p.rect(32, y + 14, 68, y + 40, DARK)),
    ])
    out[1117] = strip_of([
        lambda p, y: p.polyline([(30, y + 14), (30, y + 70), (86, y + 70)], 8, WHITE),
        lambda p, y: p.ring(50, y + 50, 34, 6, WHITE),
    ])
    out[1131] = strip_of([
        lambda p, y: p.ring(50, y + 50, 34, 6, WHITE),
        lambda p, y: (p.ring(50, y + 50, 34, 6, WHITE), p.disc(50, y + 50, 12, SOFT_RED)),
    ])
    out[1134] = strip_of([
        lambda p, y: p.polygon([(50, y + 14), (86, y + 80), (14, y + 80)], WHITE),
        lambda p, y: p.polygon([(50, y + 14), (86, y + 80), (14, y + 80)], (255, 255, 255, 90)),
    ])
    out[1118] = icon(lambda p: (p.round_rect(20, 12, 80, 88, 24, WHITE), p.rect(20, 40, 80, 44, DARK),
                                p.rect(20, 62, 80, 66, DARK)))
    # Backup and Restore of the note database window (drawn on its light grey buttons):
    # the database with an arrow out of it, and with one into it.
    out[1119] = icon(lambda p: (database(p), p.rect(66, 44, 82, 56, (40, 160, 60, 255)),
                                p.polygon([(80, 32), (97, 50), (80, 68)], (40, 160, 60, 255))))
    out[1120] = icon(lambda p: (database(p), p.rect(80, 44, 96, 56, (40, 90, 160, 255)),
                                p.polygon([(83, 32), (66, 50), (83, 68)], (40, 90, 160, 255))))
    out[1123] = icon(lambda p: (p.disc(50, 50, 40, (40, 160, 60, 255)), p.line(28, 50, 72, 50, 8, WHITE),
                                p.line(50, 28, 50, 72, 8, WHITE)))
    out[1124] = icon(lambda p: (p.disc(50, 50, 40, SOFT_RED), p.line(28, 50, 72, 50, 8, WHITE)))
    out[1144] = icon(lambda p: (p.disc(50, 42, 30, WHITE), p.disc(50, 42, 14, (40, 40, 40, 255)),
                                p.rect(34, 76, 66, 86, WHITE)))
    out[1146] = icon(lambda p: note(p, book=True))
    out[1148] = icon(lambda p: (monitor(p), phone(p), p.disc(84, 14, 8, (60, 200, 90, 255))))
    out[1149] = icon(lambda p: (monitor(p), phone(p), p.disc(84, 14, 8, SOFT_RED)))
    out[1150] = icon(monitor)
    # The remote settings window's caption: the board and the phone that scans its code.
    out[1151] = icon(lambda p: (monitor(p), phone(p)))
    out[1157] = icon(lambda p: digit(p, 2))
    out[1158] = icon(lambda p: digit(p, 3))
    out[1159] = icon(lambda p: digit(p, 4))

    # The touch-size strip: six 50 x 100 cells one above the other (a finger, two fingers,
    # a hand, a pen, an eraser, a palm).
    strip = Picture(50, 600)
    cells = [
        lambda y: strip.round_rect(19, y + 20, 31, y + 86, 6, WHITE),
        lambda y: (strip.round_rect(11, y + 24, 23, y + 86, 6, WHITE), strip.round_rect(27, y + 18, 39, y + 86, 6, WHITE)),
        lambda y: (strip.round_rect(8, y + 40, 42, y + 90, 10, WHITE),
                   [strip.round_rect(8 + 9 * i, y + 12 + (i % 2) * 6, 15 + 9 * i, y + 50, 3, WHITE) for i in range(4)]),
        lambda y: (strip.round_rect(19, y + 34, 31, y + 94, 4, WHITE), strip.polygon([(19, y + 34), (31, y + 34), (25, y + 10)], WHITE)),
        lambda y: (strip.round_rect(12, y + 20, 38, y + 86, 6, WHITE), strip.rect(12, y + 20, 38, y + 40, SOFT_RED)),
        lambda y: strip.round_rect(6, y + 14, 44, y + 90, 18, WHITE),
    ]
    for i, cell in enumerate(cells):
        cell(i * 100)
    out[1105] = strip
    return out


def ico_bytes(picture, cursor, hotspot=(0, 0)):
    """One 32-bit DIB entry: an .ico, or a .cur with its hot spot."""
    w, h = picture.w, picture.h
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = picture.px[y * w + x]
            xor.extend((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    and_mask = bytearray(mask_stride * h)
    for y in range(h):
        row = h - 1 - y
        for x in range(w):
            if picture.px[y * w + x][3] == 0:
                and_mask[row * mask_stride + x // 8] |= 0x80 >> (x % 8)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(and_mask)
    kind = 2 if cursor else 1
    planes_or_x, bits_or_y = (hotspot if cursor else (1, 32))
    directory = struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, planes_or_x,
                                                                  bits_or_y, len(image), 6 + 16)
    return directory + image


def pen_cursor():
    """The board's pen cursor: a small ring with a dot, hot spot at its centre."""
    p = Picture(32, 32)
    p.ring(16, 16, 7, 2, BLACK)
    p.ring(16, 16, 5, 1, WHITE)
    p.disc(16, 16, 2, BLACK)
    return p


def app_icon():
    p = Picture(32, 32)
    p.round_rect(1, 1, 31, 31, 5, (40, 70, 50, 255))
    p.ring(16, 15, 10, 3, WHITE)
    p.line(19, 19, 27, 28, 3, WHITE)
    return p


def write(path, data):
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) == 2 and argv[1] == "--rc":
        for pid in sorted(pictures()):
            print('%d PNG "bar_%d.png"' % (pid, pid))
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(folder, exist_ok=True)
    for pid, picture in sorted(pictures().items()):
        write(os.path.join(folder, "bar_%d.png" % pid), picture.png())
    write(os.path.join(folder, "cursor_1054.cur"), ico_bytes(pen_cursor(), True, (16, 16)))
    write(os.path.join(folder, "icon_1001.ico"), ico_bytes(app_icon(), False))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
