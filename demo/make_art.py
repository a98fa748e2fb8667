#!/usr/bin/python3
"""Draws the demo game's raster images (PNG) with the standard library only.

Run it after changing a drawing; it rewrites the files in site/static/img/.
The vector art (SVG) in the same folder is written by hand.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "site", "static", "img")


def write_png(path, width, height, pixels):
    """pixels: bytearray of width*height*4 RGBA bytes, rows top to bottom."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)  # filter: none
        raw += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def smooth(t):
    return t * t * (3 - 2 * t)


class ValueNoise:
    """Periodic value noise on a lattice of period x period cells."""

    def __init__(self, period, seed):
        rng = random.Random(seed)
        self.period = period
        self.grid = [[rng.random() for _ in range(period)] for _ in range(period)]

    def at(self, x, y):
        p = self.period
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = smooth(x - x0), smooth(y - y0)
        g = self.grid
        a = g[y0 % p][x0 % p]
        b = g[y0 % p][(x0 + 1) % p]
        c = g[(y0 + 1) % p][x0 % p]
        d = g[(y0 + 1) % p][(x0 + 1) % p]
        top = a + (b - a) * fx
        bottom = c + (d - c) * fx
        return top + (bottom - top) * fy


def fbm(noises, x, y):
    total, amp, norm = 0.0, 1.0, 0.0
    for i, n in enumerate(noises):
        f = 2 ** i
        total += amp * n.at(x * f, y * f)
        norm += amp
        amp *= 0.5
    return total / norm


def login_background(width=482, height=370):
    """Dark leather-and-ash texture with a warm glow behind the title."""
    noises = [ValueNoise(8 * 2 ** i, 11 + i) for i in range(5)]
    rng = random.Random(7)
    px = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            u, v = x / width, y / height
            n = fbm(noises, u * 1.0, v * 0.77)
            grain = (rng.random() - 0.5) * 1.2
            # base colour, slightly warm
            r, g, b = 16 + 14 * n, 12 + 10 * n, 10 + 7 * n
            # glow behind the title, top left
            d1 = math.hypot((x - 120) / 260, (y - 30) / 120)
            glow1 = max(0.0, 1 - d1) ** 2.2
            # faint ember glow lower right
            d2 = math.hypot((x - 400) / 200, (y - 330) / 140)
            glow2 = max(0.0, 1 - d2) ** 2.5
            r += 70 * glow1 + 38 * glow2
            g += 46 * glow1 + 18 * glow2
            b += 18 * glow1 + 8 * glow2
            # vignette
            vx, vy = (u - 0.5) * 2, (v - 0.5) * 2
            vig = 1 - 0.42 * min(1.0, (vx * vx * 0.8 + vy * vy) ** 1.3)
            i = (y * width + x) * 4
            px[i] = clamp(r * vig + grain)
            px[i + 1] = clamp(g * vig + grain)
            px[i + 2] = clamp(b * vig + grain)
            px[i + 3] = 255
    write_png(os.path.join(OUT, "login-bg.png"), width, height, px)


def ground_tile(size=256):
    """Seamless flagstone floor: cells of a periodic Voronoi diagram with
    dark mortar between them and a little mottling on every stone."""
    rng = random.Random(3)
    cells = 7
    points = []
    for cy in range(cells):
        for cx in range(cells):
            points.append(((cx + 0.15 + 0.7 * rng.random()) / cells,
                           (cy + 0.15 + 0.7 * rng.random()) / cells,
                           rng.random()))
    noises = [ValueNoise(8 * 2 ** i, 31 + i) for i in range(4)]
    px = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            u, v = x / size, y / size
            best, second, shade = 9.0, 9.0, 0.0
            for (ppx, ppy, s) in points:
                dx = abs(u - ppx)
                dy = abs(v - ppy)
                dx = min(dx, 1 - dx)
                dy = min(dy, 1 - dy)
                d = math.sqrt(dx * dx + dy * dy)
                if d < best:
                    best, second, shade = d, best, s
                elif d < second:
                    second = d
            edge = second - best
            mortar = 1.0 - min(1.0, edge * size / 3.2)
            n = fbm(noises, u * 1.0, v * 1.0)
            stone = 0.55 + 0.3 * shade + 0.45 * (n - 0.5)
            r = 30 * stone + 4
            g = 31 * stone + 5
            b = 40 * stone + 9
            k = 1 - 0.75 * mortar
            i = (y * size + x) * 4
            px[i] = clamp(r * k)
            px[i + 1] = clamp(g * k)
            px[i + 2] = clamp(b * k)
            px[i + 3] = 255
    write_png(os.path.join(OUT, "ground.png"), size, size, px)


def glow(size=64):
    """White radial glow with soft alpha, tinted by the canvas when drawn."""
    px = bytearray(size * size * 4)
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / c
            a = max(0.0, 1 - d) ** 2
            i = (y * size + x) * 4
            px[i:i + 4] = bytes((255, 255, 255, clamp(255 * a)))
    write_png(os.path.join(OUT, "glow.png"), size, size, px)


def inside(poly, x, y):
    hit = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def icon(size=64):
    """A gold-rimmed crystal on a dark round badge (site icon)."""
    px = bytearray(size * size * 4)
    s = size / 64
    crystal = [(32 * s, 7 * s), (47 * s, 27 * s), (32 * s, 57 * s), (17 * s, 27 * s)]
    left = [(32 * s, 7 * s), (32 * s, 57 * s), (17 * s, 27 * s)]
    sub = 4
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(sub):
                for sx in range(sub):
                    fx = x + (sx + 0.5) / sub
                    fy = y + (sy + 0.5) / sub
                    d = math.hypot(fx - size / 2, fy - size / 2) / (size / 2)
                    col = None
                    if d <= 1.0:
                        col = (20, 15, 12)
                        if d > 0.88:
                            col = (196, 154, 82)
                        if inside(crystal, fx, fy):
                            t = fy / size
                            if inside(left, fx, fy):
                                col = (120 + 80 * (1 - t), 200 + 40 * (1 - t), 255)
                            else:
                                col = (60 + 60 * (1 - t), 130 + 70 * (1 - t), 230)
                    if col:
                        acc[0] += col[0]
                        acc[1] += col[1]
                        acc[2] += col[2]
                        acc[3] += 255
            n = sub * sub
            i = (y * size + x) * 4
            a = acc[3] / n
            if a > 0:
                k = 255 / a
                px[i] = clamp(acc[0] / n * k)
                px[i + 1] = clamp(acc[1] / n * k)
                px[i + 2] = clamp(acc[2] / n * k)
            px[i + 3] = clamp(a)
    write_png(os.path.join(OUT, "icon.png"), size, size, px)


def main():
    os.makedirs(OUT, exist_ok=True)
    login_background()
    ground_tile()
    glow()
    icon()


if __name__ == "__main__":
    main()
