#!/usr/bin/env python3
"""Writes the garage's sticker images, data/textures/Sticker_*.png: shapes
with soft edges on a clear background, 128 x 128 texels each. They are
scene data like any other, drawn by this script so that they can be
changed in one place; run it again after changing a shape or a colour."""
import math
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "data/textures"
SIZE = 128
SAMPLES = 4  # per texel and axis, for smooth edges


def png(path, pixels):
    """pixels: rows from the top, each a list of (r, g, b, a) bytes."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                     chunk(b"IEND", b""))


def inside_polygon(x, y, points):
    hit = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def star(x, y):
    pts = []
    for i in range(10):
        r = 0.46 if i % 2 == 0 else 0.19
        a = math.pi / 2 + i * math.pi / 5
        pts.append((0.5 + r * math.cos(a), 0.5 + r * math.sin(a)))
    return (255, 200, 30) if inside_polygon(x, y, pts) else None


def bolt(x, y):
    pts = [(0.58, 0.96), (0.22, 0.46), (0.47, 0.46), (0.38, 0.04), (0.78, 0.58), (0.53, 0.58)]
    return (40, 170, 255) if inside_polygon(x, y, pts) else None


def target(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.47:
        return None
    ring = int(d / 0.094)
    return (230, 30, 40) if ring % 2 == 0 else (250, 250, 250)


def flame(x, y):
    # A teardrop narrowing upwards, orange outside and yellow at its heart.
    t = 1.0 - y  # 0 at the top of the image, 1 at the bottom
    if t < 0.06 or t > 0.95:
        return None
    width = 0.36 * math.sin(math.pi * (t - 0.06) / 0.89) ** 1.4 * (0.55 + 0.45 * t)
    sway = 0.06 * math.sin(t * 7.0)
    if abs(x - 0.5 - sway) > width:
        return None
    heart = abs(x - 0.5 - sway) < width * 0.45 and t > 0.45
    return (255, 230, 60) if heart else (250, 110, 20)


SHAPES = {"Sticker_Star": star, "Sticker_Flame": flame, "Sticker_Bolt": bolt, "Sticker_Target": target}


def draw(shape):
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc, hits = [0, 0, 0], 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / SIZE
                    y = 1.0 - (py + (sy + 0.5) / SAMPLES) / SIZE  # image rows run from the top
                    c = shape(x, y)
                    if c:
                        hits += 1
                        acc = [a + b for a, b in zip(acc, c)]
            if hits:
                row.append(tuple(round(a / hits) for a in acc) + (round(255 * hits / SAMPLES ** 2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, shape in SHAPES.items():
        png(OUT / f"{name}.png", draw(shape))
        print(f"wrote {OUT / name}.png")


if __name__ == "__main__":
    main()
