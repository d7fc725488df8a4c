#!/usr/bin/env python3
"""Draws Snaplore's program icon, a small camera, as a 32 x 32 pixel, 24-bit .ico.

Run it to rebuild snaplore.ico: python3 make_icon.py snaplore.ico
"""
import struct
import sys

W = H = 32
CLEAR = None


def draw():
    px = [[CLEAR] * W for _ in range(H)]

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = c

    def disc(cx, cy, r, c):
        for y in range(H):
            for x in range(W):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    px[y][x] = c

    outline = (30, 30, 36)
    body = (72, 76, 88)
    body_hi = (112, 118, 134)
    # viewfinder hump and shutter button
    rect(10, 6, 19, 9, outline)
    rect(11, 7, 18, 9, body_hi)
    rect(23, 7, 27, 9, outline)
    rect(24, 8, 26, 9, (200, 40, 40))
    # body
    rect(2, 9, 29, 27, outline)
    rect(3, 10, 28, 26, body)
    rect(3, 10, 28, 12, body_hi)
    # flash window
    rect(5, 13, 9, 15, (250, 240, 170))
    # lens: rings from the barrel to the glass, with a highlight
    disc(16, 18.5, 8.0, outline)
    disc(16, 18.5, 7.0, (150, 156, 170))
    disc(16, 18.5, 5.5, (20, 40, 90))
    disc(16, 18.5, 4.0, (40, 110, 190))
    disc(16, 18.5, 2.0, (90, 170, 230))
    disc(13.8, 16.3, 1.2, (240, 250, 255))
    return px


def ico(px):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(H)):  # bottom-up rows
        bits = 0
        for x in range(W):
            c = px[y][x]
            if c is None:
                xor += bytes((0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                r, g, b = c
                xor += bytes((b, g, r))
        mask += struct.pack(">I", bits)  # 32 pixels a row, already 4-byte aligned
    header = struct.pack("<IiiHHIIiiII", 40, W, H * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", W, H, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "snaplore.ico"
    with open(out, "wb") as f:
        f.write(ico(draw()))
