#!/usr/bin/env python3
"""Draws the six body-type pictures of the file page's typology sheet
(data/Ibody/<code>.bmp): a man ("H") or a woman ("D") of android ("A"),
gynoid ("G") or mixed ("M") shape, a dark figure on a light ground. Simple
drawings of our own; run again to make them anew."""
import math
import os
import struct
import sys

W, H = 180, 280
BG = (235, 235, 235)
FG = (40, 40, 40)


def widths(man, kind):
    # Half-widths of shoulders, waist and hips.
    shoulders = 44 if man else 36
    waist, hips = {
        "A": (40, 34),
        "G": (24, 46),
        "M": (32, 38),
    }[kind]
    if man:
        hips -= 4
    return shoulders, waist, hips


def half_width(y, man, kind):
    """Half the body's width at height y (None outside the body)."""
    shoulders, waist, hips = widths(man, kind)
    # Key heights: neck, shoulders, waist, hips, crotch, feet.
    neck, sh, wa, hi, cr, feet = 58, 72, 128, 160, 178, 268
    if y < neck or y > feet:
        return None
    if y < sh:
        return 8 + (shoulders - 8) * (y - neck) / (sh - neck)
    if y < wa:
        t = (y - sh) / (wa - sh)
        return shoulders + (waist - shoulders) * (0.5 - 0.5 * math.cos(math.pi * t))
    if y < hi:
        t = (y - wa) / (hi - wa)
        return waist + (hips - waist) * (0.5 - 0.5 * math.cos(math.pi * t))
    if y < cr:
        return hips
    # Two legs narrowing to the feet.
    return hips - (hips - 14) * (y - cr) / (feet - cr)


def inside(x, y, man, kind):
    cx = W / 2
    # Head.
    if (x - cx) ** 2 + (y - 34) ** 2 <= 22 ** 2:
        return True
    hw = half_width(y, man, kind)
    if hw is None:
        return False
    d = abs(x - cx)
    if d > hw:
        return False
    # The gap between the legs below the crotch.
    if y > 178 and d < 3 + (y - 178) * 0.05:
        return False
    return True


def bmp(pixels):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        line += b"\0" * (row - W * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def picture(man, kind):
    pixels = []
    for y in range(H):
        line = []
        for x in range(W):
            # Four samples per pixel for a smooth edge.
            n = sum(inside(x + dx, y + dy, man, kind) for dx in (0.25, 0.75) for dy in (0.25, 0.75))
            t = n / 4
            line.append(tuple(round(BG[i] + (FG[i] - BG[i]) * t) for i in range(3)))
        pixels.append(line)
    return bmp(pixels)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "Ibody")
    os.makedirs(out, exist_ok=True)
    for sex in "HD":
        for kind in "AGM":
            with open(os.path.join(out, sex + kind + "I.bmp"), "wb") as f:
                f.write(picture(sex == "H", kind))


if __name__ == "__main__":
    main()
