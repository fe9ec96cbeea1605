#!/usr/bin/env python3
"""Writes the reader dialogs' two pictures, drawn here from simple shapes:
product_name.png (the About box's picture, 96 x 96, with alpha) and eyedropper.cur (the
colour picker's pointer while picking, 32 x 32, hot spot at the tip).

    reader/dialogs/resources/make-pictures.py      (writes beside itself)"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, width, height, pixel):
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(rows, 9)))
        out.write(chunk(b'IEND', b''))


def product(x, y):
    # A blue rounded square with a white ring and its tail: the product's "Q".
    n = 96
    cx, cy = x - n / 2 + 0.5, y - n / 2 + 0.5
    corner = 18
    dx, dy = max(abs(cx) - (n / 2 - corner), 0), max(abs(cy) - (n / 2 - corner), 0)
    if dx * dx + dy * dy > corner * corner:
        return (0, 0, 0, 0)
    r = (cx * cx + cy * cy) ** 0.5
    ring = 22 <= r <= 32
    tail = 10 <= cx <= 34 and abs((cy - 10) - (cx - 10)) <= 5
    if ring or tail:
        return (255, 255, 255, 255)
    return (30, 90, 200, 255)


def cursor(path):
    size = 32
    # The eyedropper: a dark diagonal tube from the tip at the bottom left to a bulb.
    def inside(x, y):
        u, v = x - 2, (size - 1 - y) - 2  # from the tip, y up
        along, across = (u + v) / 2 ** 0.5, (v - u) / 2 ** 0.5
        if 0 <= along <= 30 and abs(across) <= (1.5 if along < 8 else 3.5):
            return 'edge' if abs(across) > (0.5 if along < 8 else 2.2) or along > 29 else 'body'
        bulb = ((u - 24) ** 2 + (v - 24) ** 2) ** 0.5
        if bulb <= 6:
            return 'edge' if bulb > 4.8 else 'bulb'
        return None

    xor = bytearray()
    mask = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up rows
        bits = 0
        for x in range(size):
            kind = inside(x, y)
            colour = {None: (0, 0, 0, 0), 'edge': (0, 0, 0, 255), 'body': (255, 255, 255, 255),
                      'bulb': (60, 60, 60, 255)}[kind]
            r, g, b, a = colour
            xor += bytes((b, g, r, a))
            bits = (bits << 1) | (1 if kind is None else 0)
        mask += struct.pack('>I', bits)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    with open(path, 'wb') as out:
        out.write(struct.pack('<HHH', 0, 2, 1))
        out.write(struct.pack('<BBBBHHII', size, size, 0, 0, 2, size - 3, len(image), 6 + 16))
        out.write(image)


png(os.path.join(HERE, 'product_name.png'), 96, 96, product)
cursor(os.path.join(HERE, 'eyedropper.cur'))
