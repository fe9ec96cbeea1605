#!/usr/bin/env python3
"""Makes the pictures of the reader's menu bar and tool bar: PNG files with alpha named
reader_<id>.png. Simple drawings of our own with the shapes of the board's picture
script, the same bytes on every machine.

    make_reader_bar_pictures.py OUTPUT_FOLDER

The pictures the tool bar shares with the menu are 80 x 80, the menu's own 40 x 40; each
is drawn on an 80 x 80 grid and scaled by the picture's side. Only the standard library.
"""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..',
                                'platform', 'view', 'controlbar', 'pictures'))
from make_bar_pictures import Picture  # noqa: E402

INK = (60, 60, 60, 255)
PAGE = (255, 255, 255, 255)
BLUE = (40, 110, 200, 255)
RED = (220, 40, 40, 255)
PANEL = (120, 160, 220, 255)
BLACK = (0, 0, 0, 255)


class Scaled:
    """Draws on an 80 x 80 grid into a picture of side n."""

    def __init__(self, side):
        self.p = Picture(side, side)
        self.k = side / 80.0

    def rect(self, x0, y0, x1, y1, c):
        k = self.k
        self.p.rect(x0 * k, y0 * k, x1 * k, y1 * k, c)

    def frame(self, x0, y0, x1, y1, w, c):
        self.rect(x0, y0, x1, y0 + w, c)
        self.rect(x0, y1 - w, x1, y1, c)
        self.rect(x0, y0, x0 + w, y1, c)
        self.rect(x1 - w, y0, x1, y1, c)

    def line(self, xa, ya, xb, yb, w, c):
        k = self.k
        self.p.line(xa * k, ya * k, xb * k, yb * k, max(1.0, w * k), c)

    def disc(self, x, y, r, c):
        k = self.k
        self.p.disc(x * k, y * k, r * k, c)

    def polygon(self, pts, c):
        k = self.k
        self.p.polygon([(x * k, y * k) for x, y in pts], c)

    def page(self, x0, y0, x1, y1):
        self.rect(x0, y0, x1, y1, PAGE)
        self.frame(x0, y0, x1, y1, 3, INK)

    def window(self, x0=8, y0=12, x1=72, y1=68):
        self.rect(x0, y0, x1, y1, PAGE)
        self.frame(x0, y0, x1, y1, 3, INK)

    def arrow(self, xa, ya, xb, yb, c=BLUE):
        self.line(xa, ya, xb, yb, 5, c)
        ang = math.atan2(yb - ya, xb - xa)
        s = 9
        left = (xb - s * math.cos(ang - 0.6), yb - s * math.sin(ang - 0.6))
        right = (xb - s * math.cos(ang + 0.6), yb - s * math.sin(ang + 0.6))
        self.polygon([(xb, yb), left, right], c)

    def circular(self, clockwise, pointer=None):
        cx, cy, r = 40, 40, 24
        start, end = (200, 480) if clockwise else (340, 60)
        pts = []
        steps = 30
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps) if clockwise else \
                math.radians(start - (start + 360 - end) * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], 5, BLUE)
        self.arrow(pts[-3][0], pts[-3][1], pts[-1][0], pts[-1][1])
        if pointer is not None:
            dx, dy = pointer
            self.line(cx, cy, cx + dx * 14, cy + dy * 14, 6, RED)
            self.disc(cx, cy, 4, RED)

    def png(self):
        return self.p.png()


def fit_width(s):
    s.page(24, 10, 56, 70)
    s.arrow(30, 40, 6, 40)
    s.arrow(50, 40, 74, 40)


def fit_page(s):
    s.page(22, 14, 58, 66)
    s.arrow(40, 30, 40, 4)
    s.arrow(40, 50, 40, 76)
    s.arrow(30, 40, 6, 40)
    s.arrow(50, 40, 74, 40)


def half_page(s):
    s.page(20, 10, 60, 70)
    for y in range(14, 68, 8):
        s.rect(40, y, 56, y + 4, (200, 200, 200, 255))
    s.line(40, 10, 40, 70, 2, INK)


def single_page(s):
    s.page(22, 8, 58, 72)


def two_pages(s):
    s.page(6, 14, 39, 66)
    s.page(41, 14, 74, 66)


def gaps(s):
    s.page(4, 14, 30, 66)
    s.page(50, 14, 76, 66)
    s.arrow(40, 40, 33, 40)
    s.arrow(40, 40, 47, 40)


def title_border(s):
    s.window()
    s.rect(8, 12, 72, 26, BLUE)


def fit_height(s):
    s.window(16, 16, 64, 64)
    s.arrow(40, 30, 40, 4)
    s.arrow(40, 50, 40, 76)


def tool_bar(s):
    s.window()
    s.rect(11, 54, 69, 65, BLUE)


def annotation(s):
    s.page(12, 8, 52, 72)
    s.polygon([(40, 62), (66, 20), (74, 26), (48, 68), (38, 72)], RED)


def rows(n):
    def draw(s):
        cell = 64.0 / n
        for j in range(n):
            for i in range(n):
                x, y = 8 + i * cell, 8 + j * cell
                s.rect(x + cell * 0.12, y + cell * 0.12, x + cell * 0.88, y + cell * 0.88, INK)
    return draw


def panel(right):
    def draw(s):
        s.window()
        if right:
            s.rect(50, 12, 72, 68, PANEL)
        else:
            s.rect(8, 12, 30, 68, PANEL)
        s.frame(8, 12, 72, 68, 3, INK)
    return draw


def pin(s):
    s.disc(44, 26, 16, RED)
    s.line(38, 36, 14, 70, 5, INK)


def from_right(s):
    s.page(6, 14, 39, 66)
    s.rect(9, 17, 36, 63, (200, 200, 200, 255))
    s.page(41, 14, 74, 66)
    s.arrow(66, 74, 50, 74, RED)


def invert_brightness(s):
    s.disc(40, 40, 28, INK)
    s.polygon([(40, 12), (40, 68), (12, 40)], PAGE)
    s.p.ring(40, 40, 28, 3, INK)


def invert_colour(s):
    s.rect(10, 10, 40, 40, RED)
    s.rect(40, 10, 70, 40, (40, 200, 80, 255))
    s.rect(10, 40, 40, 70, BLUE)
    s.rect(40, 40, 70, 70, (240, 200, 40, 255))


def clockwise(s):
    s.circular(True)


def counterclockwise(s):
    s.circular(False)


def rotation(pointer):
    def draw(s):
        s.circular(True, pointer)
    return draw


PICTURES = {
    1060: (80, fit_width), 1062: (80, fit_page), 1061: (80, half_page), 1063: (80, single_page),
    1064: (80, two_pages), 1067: (80, gaps), 1065: (80, title_border), 1066: (80, fit_height),
    1145: (80, annotation), 1068: (40, tool_bar),
    1069: (40, rows(1)), 1070: (40, rows(2)), 1071: (40, rows(3)), 1072: (40, rows(4)), 1073: (40, rows(5)),
    1078: (40, rows(6)), 1080: (40, rows(7)), 1081: (40, rows(8)), 1082: (40, rows(9)), 1083: (40, rows(10)),
    1074: (40, panel(False)), 1075: (40, panel(True)), 1084: (40, pin), 1076: (40, from_right),
    1085: (40, invert_brightness), 1086: (40, invert_colour), 1087: (40, clockwise), 1088: (40, counterclockwise),
    1089: (40, rotation((0, -1))), 1090: (40, rotation((-1, 0))), 1091: (40, rotation((0, 1))),
    1092: (40, rotation((1, 0))),
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for pid, (side, draw) in sorted(PICTURES.items()):
        s = Scaled(side)
        draw(s)
        data = s.png()
        path = os.path.join(out, 'reader_%d.png' % pid)
        try:
            with open(path, 'rb') as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
