#!/usr/bin/python3
"""Draws the artwork of the default game folder: the skin images, the icon and
the loose PNG resources of res/.

    /usr/bin/python3 tools/skin_art/make_skin_art.py [RES_DIR]

It needs PIL (Debian python3-pil) and the fonts of fonts-noto-cjk and
fonts-wqy-zenhei; the Latin logo face comes from fonts-urw-base35 when it is
there. Every random choice comes from a fixed seed, so two runs write the same
bytes. The images are committed; a build never runs this script.

The layout files beside the images in res/skin/ are written by hand.
"""

import math
import random
import struct
import sys
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = Path(__file__).resolve().parents[2]

# Member order of the skin package; the packer takes it from res/skin.order.
SKIN_ORDER = [
    "kefu.png", "login.xml", "loginBg.png", "loginBg2.png", "loginWebWnd.xml",
    "luntan.png", "maxbtn.png", "menu_bk.png", "minibtn.png", "minimize_h.png",
    "minimize_n.png", "minimize_p.png", "PlayGameBg.png", "playGameWindow.xml",
    "qinglihuancun.png", "quanping.png", "refreshbtn.png", "setWnd.xml",
    "shezhi.png", "shuaxin.png", "traybtn.png", "yxkf_h.png", "yxkf_n.png",
    "bg.bmp", "chongzhi.png", "close_h.png", "close_n.png", "close_p.png",
    "closebtn.png", "czzz_h.png", "czzz_n.png", "guanwang.png", "hblt_h.png",
    "hblt_n.png", "jrgw_h.png", "jrgw_n.png", "kaijiqidong.png",
]

# The login window stretches its two round buttons to these client rectangles
# (res/microClient.xml: miniRect, closeRect). The 50x50 images are drawn
# squeezed by the inverse amount so that the orbs come out round on screen.
LOGIN_MIN_RECT = (933, 218, 980, 268)
LOGIN_CLOSE_RECT = (981, 218, 1041, 268)
LOGIN_WEB_RECT = (570, 270, 1052, 640)

NOTO = "/usr/share/fonts/opentype/noto/"
WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
URW = "/usr/share/fonts/opentype/urw-base35/"


# ---------------------------------------------------------------------------
# Fonts

def font_sans(size, bold=False):
    name = "NotoSansCJK-Bold.ttc" if bold else "NotoSansCJK-Regular.ttc"
    return ImageFont.truetype(NOTO + name, size, index=2)  # the SC face


def font_serif(size, bold=True):
    name = "NotoSerifCJK-Bold.ttc" if bold else "NotoSerifCJK-Regular.ttc"
    return ImageFont.truetype(NOTO + name, size, index=2)


def font_pixel(size=12):
    # Zen Hei Sharp carries hand-tuned bitmaps at the small UI sizes, which
    # stay crisp where outline fonts turn to grey mush.
    return ImageFont.truetype(WQY, size, index=2)


def font_logo(size):
    for path in (URW + "P052-Bold.otf", "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"):
        if Path(path).exists():
            return ImageFont.truetype(path, size)
    return font_serif(size)


# ---------------------------------------------------------------------------
# Colour and mask helpers. Masks are 'L' images; colours are RGB tuples.

def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def ramp(stops):
    """A 256-entry colour table through (position 0..1, colour) stops."""
    table = []
    for i in range(256):
        t = i / 255
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if t <= p1:
                table.append(mix(c0, c1, 0 if p1 == p0 else (t - p0) / (p1 - p0)))
                break
        else:
            table.append(stops[-1][1])
    return table


def gradient_map(gray, stops):
    table = ramp(stops)
    return Image.merge("RGB", [gray.point([c[k] for c in table]) for k in range(3)])


def vgradient(w, h, stops):
    return gradient_map(Image.linear_gradient("L").resize((w, h), Image.BILINEAR), stops)


def radial(w, h, cx, cy, rx, ry, power=1.0, peak=255):
    """Elliptic falloff: peak at (cx, cy), 0 at the ellipse's rim."""
    # PIL's radial gradient reaches 255 at its corners; the rim of the
    # inscribed circle reads 255 * 128 / (128 * sqrt 2), about 180.
    g = Image.radial_gradient("L").resize((max(1, int(2 * rx)), max(1, int(2 * ry))), Image.BILINEAR)
    canvas = Image.new("L", (w, h), 255)
    canvas.paste(g, (int(cx - rx), int(cy - ry)))
    rim = 255 / math.sqrt(2)
    return canvas.point([int(peak * max(0.0, 1 - v / rim) ** power) for v in range(256)])


def noise(w, h, seed, octaves, stretch=(1, 1)):
    """Value noise: random grids of the given cell sizes, smoothly enlarged
    and averaged with the given weights; the result spans 0..255."""
    rng = random.Random(seed)
    acc, total = None, 0.0
    for cell, weight in octaves:
        gw = max(2, int(w / (cell * stretch[0])) + 2)
        gh = max(2, int(h / (cell * stretch[1])) + 2)
        layer = Image.frombytes("L", (gw, gh), rng.randbytes(gw * gh)).resize((w, h), Image.BICUBIC)
        total += weight
        acc = layer if acc is None else Image.blend(acc, layer, weight / total)
    lo, hi = acc.getextrema()
    return acc.point([int(255 * (v - lo) / max(1, hi - lo)) for v in range(256)])


def curve(mask, fn):
    return mask.point([max(0, min(255, int(round(255 * fn(v / 255))))) for v in range(256)])


def scale_mask(mask, k):
    return mask.point([min(255, int(v * k)) for v in range(256)])


def shift(mask, dx, dy):
    return ImageChops.offset(mask, dx, dy)


def edge_light(mask, dx, dy, blur):
    """The part of a shape that faces the direction (dx, dy): the shape minus
    itself moved that way, softened."""
    band = ImageChops.subtract(mask, shift(mask, -dx, -dy))
    return band.filter(ImageFilter.GaussianBlur(blur)) if blur else band


def fill(base, colour, mask):
    """Paints colour over an RGB or RGBA image through mask."""
    layer = Image.new(base.mode, base.size, colour if base.mode == "RGB" else colour + (255,))
    base.paste(layer, (0, 0), mask)


def paint(base, image, mask):
    base.paste(image, (0, 0), mask)


def screen(base, colour, mask):
    """Adds light: screen blend of colour weighted by mask."""
    layer = Image.new("RGB", base.size, colour)
    lit = ImageChops.screen(base, layer)
    base.paste(lit, (0, 0), mask)


def add_light(base, colour, mask):
    layer = Image.new("RGB", base.size, (0, 0, 0))
    layer.paste(Image.new("RGB", base.size, colour), (0, 0), mask)
    return ImageChops.add(base, layer)


def multiply(base, colour, mask):
    layer = Image.new("RGB", base.size, colour)
    dark = ImageChops.multiply(base, layer)
    base.paste(dark, (0, 0), mask)


def catmull(points, closed=True, steps=12):
    """Smooth outline through the points (Catmull-Rom)."""
    n = len(points)
    out = []
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = points[(i - 1) % n] if closed or i > 0 else points[0]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if closed or i + 2 < n else points[-1]
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * p1[k] + (-p0[k] + p2[k]) * t + (2 * p0[k] - 5 * p1[k] + 4 * p2[k] - p3[k]) * t2
                       + (-p0[k] + 3 * p1[k] - 3 * p2[k] + p3[k]) * t3) for k in range(2)))
    if not closed:
        out.append(points[-1])
    return out


class Canvas:
    """A supersampled mask canvas: draw in target pixel coordinates, get an
    antialiased mask of the target size."""

    def __init__(self, size, k=4):
        self.size, self.k = size, k
        self.img = Image.new("L", (size[0] * k, size[1] * k), 0)
        self.draw = ImageDraw.Draw(self.img)

    def _p(self, pts):
        return [(x * self.k, y * self.k) for x, y in pts]

    def polygon(self, pts, value=255):
        self.draw.polygon(self._p(pts), fill=value)
        return self

    def smooth(self, pts, value=255, steps=12):
        return self.polygon(catmull(pts, True, steps), value)

    def ellipse(self, box, value=255):
        x0, y0, x1, y1 = box
        self.draw.ellipse([x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1], fill=value)
        return self

    def rect(self, box, value=255, radius=0):
        x0, y0, x1, y1 = box
        b = [x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1]
        if radius:
            self.draw.rounded_rectangle(b, radius * self.k, fill=value)
        else:
            self.draw.rectangle(b, fill=value)
        return self

    def line(self, pts, width, value=255, smooth=False):
        if smooth:
            pts = catmull(pts, False)
        self.draw.line(self._p(pts), fill=value, width=max(1, int(width * self.k)), joint="curve")
        r = width * self.k / 2
        for x, y in (self._p([pts[0], pts[-1]])):
            self.draw.ellipse([x - r, y - r, x + r, y + r], fill=value)
        return self

    def text(self, xy, text, font_at_k, value=255, anchor="la"):
        self.draw.text((xy[0] * self.k, xy[1] * self.k), text, font=font_at_k, fill=value, anchor=anchor)
        return self

    def mask(self):
        return self.img.resize(self.size, Image.LANCZOS)


def save_png(img, path):
    path.parent.mkdir(parents=True, exist_ok=True)
    img.save(path, "PNG", optimize=True)


# ---------------------------------------------------------------------------
# Login window: round red buttons

def red_orb_button(glyph, state, screen_w, screen_h=50):
    """A 50x50 glossy red orb with a white glyph, drawn round for a screen
    rectangle of screen_w x screen_h."""
    K = 8
    S = 50
    big = S * K
    # Draw round in a virtual square, then squeeze it horizontally so that the
    # stretch to the screen rectangle restores the circle.
    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    c = big / 2
    r = 22.5 * K

    def disc(radius, dy=0.0):
        m = Image.new("L", (big, big), 0)
        ImageDraw.Draw(m).ellipse([c - radius, c - radius + dy, c + radius, c + radius + dy], fill=255)
        return m

    bright = {"n": 1.0, "h": 1.18, "p": 0.78}[state]

    # Soft shadow and, when hot, a warm glow around the orb.
    shadow = disc(r + 0.5 * K, 1.5 * K).filter(ImageFilter.GaussianBlur(1.6 * K))
    img.paste((20, 0, 0, 255), (0, 0), scale_mask(shadow, 0.75))
    if state == "h":
        glow = disc(r + 1.0 * K).filter(ImageFilter.GaussianBlur(2.2 * K))
        img.paste((255, 120, 60, 255), (0, 0), scale_mask(glow, 0.85))

    # Metal bezel: a bronze ring lit from above.
    ring = vgradient(big, big, [(0, (255, 226, 160)), (0.45, (196, 140, 64)), (1, (92, 52, 18))]).convert("RGBA")
    img.paste(ring, (0, 0), disc(r))
    img.paste((60, 10, 8, 255), (0, 0), disc(r - 2.2 * K))

    # The glass body: dark rim, lit from inside at the bottom.
    body_r = r - 3.0 * K
    inner = radial(big, big, c, c + 0.45 * body_r, body_r * 1.35, body_r * 1.25, power=1.2)
    lo = mix((70, 4, 4), (0, 0, 0), 1 - bright) if bright < 1 else (96, 6, 6)
    hi = tuple(min(255, int(v * bright)) for v in (255, 84, 60))
    body = gradient_map(inner, [(0, lo), (0.55, mix(lo, hi, 0.6)), (1, hi)]).convert("RGBA")
    img.paste(body, (0, 0), disc(body_r))

    # Specular cap on the upper half.
    cap = Image.new("L", (big, big), 0)
    cw, ch = body_r * 0.78, body_r * 0.56
    top = c - body_r + 1.0 * K + (1.2 * K if state == "p" else 0)
    ImageDraw.Draw(cap).ellipse([c - cw, top, c + cw, top + 2 * ch], fill=255)
    fade = Image.linear_gradient("L").resize((big, int(2 * ch)), Image.BILINEAR)
    fade_full = Image.new("L", (big, big), 255)
    fade_full.paste(fade, (0, int(top)))
    cap = ImageChops.multiply(cap, ImageChops.invert(fade_full))
    cap = scale_mask(cap, {"n": 0.62, "h": 0.75, "p": 0.35}[state])
    img.paste((255, 240, 230, 255), (0, 0), cap)

    # Glyph, with a dark drop shadow; pushed moves it down a little.
    g = Image.new("L", (big, big), 0)
    gd = ImageDraw.Draw(g)
    dy = 1.0 * K if state == "p" else 0
    t = 3.4 * K
    if glyph == "min":
        gd.rounded_rectangle([c - 8.5 * K, c + 1.5 * K + dy - t / 2, c + 8.5 * K, c + 1.5 * K + dy + t / 2],
                             radius=t / 2, fill=255)
    else:
        a = 7.2 * K
        for sx in (-1, 1):
            gd.line([(c - a, c - sx * a + dy), (c + a, c + sx * a + dy)], fill=255, width=int(t))
        for x, y in ((c - a, c - a), (c + a, c + a), (c - a, c + a), (c + a, c - a)):
            gd.ellipse([x - t / 2, y - t / 2 + dy, x + t / 2, y + t / 2 + dy], fill=255)
    gshadow = shift(g, 0, int(1.0 * K)).filter(ImageFilter.GaussianBlur(0.9 * K))
    img.paste((70, 0, 0, 255), (0, 0), scale_mask(gshadow, 0.9))
    img.paste((255, 248, 240, 255) if state != "p" else (238, 214, 206, 255), (0, 0), g)

    # Squeeze to the inverse of the screen aspect; the orb keeps a margin, so
    # cutting the squeezed image back to the cell loses only clear pixels.
    sq = img.resize((round(big * S / screen_w), round(big * S / screen_h)), Image.LANCZOS)
    left, top = max(0, (sq.width - big) // 2), max(0, (sq.height - big) // 2)
    part = sq.crop((left, top, left + min(big, sq.width), top + min(big, sq.height)))
    cell = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    cell.alpha_composite(part, ((big - part.width) // 2, (big - part.height) // 2))
    return cell.resize((S, S), Image.LANCZOS)


# ---------------------------------------------------------------------------
# Play window: frame and title-bar strips

BAND_TOP = (128, 80, 44)
BAND_MID = (96, 58, 30)
BAND_BOTTOM = (66, 38, 18)
FRAME = (74, 44, 22)


def play_frame():
    """126x101: a 32-pixel brown title band, a 2-pixel brown frame around a
    black middle, rounded corners."""
    w, h = 126, 101
    img = Image.new("RGBA", (w, h), FRAME + (255,))
    band = vgradient(w, 32, [(0, BAND_TOP), (0.5, BAND_MID), (1, BAND_BOTTOM)])
    img.paste(band, (0, 0))
    d = ImageDraw.Draw(img)
    d.line([(0, 1), (w, 1)], fill=(160, 108, 62, 255))     # lit upper edge
    d.line([(0, 30), (w, 30)], fill=(52, 29, 13, 255))
    d.line([(0, 31), (w, 31)], fill=(38, 21, 9, 255))      # seam above the page
    d.rectangle([2, 32, w - 3, h - 3], fill=(0, 0, 0, 255))
    d.line([(0, 0), (w, 0)], fill=(92, 56, 28, 255))
    # Rounded corners: a 4-pixel radius cut out of the alpha, corner pixel clear.
    K = 8
    a = Canvas((w, h), K).rect((0, 0, w, h), 255, radius=4.5).mask()
    img.putalpha(ImageChops.multiply(img.getchannel("A"), a))
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        img.putpixel((x, y), (0, 0, 0, 0))
    return img


def band_strip(cell_w, draw_cell):
    """A three-cell strip (normal, hot, pushed) of cells cell_w x 18."""
    strip = Image.new("RGBA", (cell_w * 3, 18), (0, 0, 0, 0))
    for i, state in enumerate("nhp"):
        strip.alpha_composite(draw_cell(state), (i * cell_w, 0))
    return strip


def band_plate(w, state, close=False):
    """The hover and pressed plate behind a title-bar button."""
    K = 4
    cell = Image.new("RGBA", (w, 18), (0, 0, 0, 0))
    if state == "n":
        return cell
    shape = Canvas((w, 18), K).rect((0.5, 0.5, w - 0.5, 17.5), radius=3).mask()
    inner = Canvas((w, 18), K).rect((1.5, 1.5, w - 1.5, 16.5), radius=2.2).mask()
    if close:
        stops = [(0, (236, 96, 72)), (1, (178, 40, 26))] if state == "h" else [(0, (130, 24, 14)), (1, (170, 44, 28))]
        border = (255, 170, 140) if state == "h" else (90, 16, 8)
    elif state == "h":
        stops = [(0, (178, 122, 68)), (1, (124, 78, 38))]
        border = (222, 176, 112)
    else:
        stops = [(0, (52, 30, 13)), (1, (84, 50, 24))]
        border = (36, 19, 7)
    cell.paste(border + (230,), (0, 0), shape)
    cell.paste(vgradient(w, 18, stops).convert("RGBA"), (0, 0), inner)
    if state == "h":
        gloss = Canvas((w, 18), K).rect((1.5, 1.5, w - 1.5, 8.5), radius=2).mask()
        cell.paste((255, 240, 210, 255), (0, 0), scale_mask(gloss, 0.16))
    return cell


def text_cell(w, text, state, font, fg, shadow, dy_pushed=1, plate=None, x_nudge=0):
    cell = plate if plate is not None else Image.new("RGBA", (w, 18), (0, 0, 0, 0))
    d = ImageDraw.Draw(cell)
    dy = dy_pushed if state == "p" else 0
    box = d.textbbox((0, 0), text, font=font)
    x = (w - (box[2] - box[0])) // 2 - box[0] + x_nudge
    y = (18 - (box[3] - box[1])) // 2 - box[1] + dy
    if shadow:
        d.text((x + 1, y + 1), text, font=font, fill=shadow)
    d.text((x, y), text, font=font, fill=fg)
    return cell


def title_strip(text):
    font = font_pixel(12)

    def cell(state):
        fg = {"n": (246, 230, 196, 255), "h": (255, 252, 240, 255), "p": (226, 200, 160, 255)}[state]
        return text_cell(38, text, state, font, fg, (34, 18, 6, 200), plate=band_plate(38, state))
    return band_strip(38, cell)


def glyph_strip(draw_glyph, close=False):
    K = 8

    def cell(state):
        plate = band_plate(18, state, close)
        g = Canvas((18, 18), K)
        draw_glyph(g, 1 if state == "p" else 0)
        m = g.mask()
        shadow = shift(m, 1, 1)
        plate.paste((30, 14, 4, 255), (0, 0), scale_mask(shadow, 0.7))
        fg = {"n": (244, 226, 190), "h": (255, 255, 246), "p": (222, 196, 156)}[state]
        plate.paste(fg + (255,), (0, 0), m)
        return plate
    return band_strip(18, cell)


def glyph_tray(g, dy):
    # An arrow heading into the lower right corner.
    g.line([(4.5, 4.5 + dy), (11.2, 11.2 + dy)], 1.6)
    g.polygon([(13.2, 7.4 + dy), (13.2, 13.2 + dy), (7.4, 13.2 + dy)])
    g.line([(14.6, 4.6 + dy), (14.6, 14.6 + dy)], 1.4)
    g.line([(4.6, 14.6 + dy), (14.6, 14.6 + dy)], 1.4)


def glyph_min(g, dy):
    g.rect((4.5, 11.2 + dy, 13.5, 13.2 + dy), radius=0.6)


def glyph_max(g, dy):
    g.rect((4.2, 4.4 + dy, 13.8, 13.8 + dy))
    g.rect((5.6, 7.2 + dy, 12.4, 12.4 + dy), 0)


def glyph_close(g, dy):
    g.line([(5, 5 + dy), (13, 13 + dy)], 1.9)
    g.line([(13, 5 + dy), (5, 13 + dy)], 1.9)


def glyph_refresh(g, dy):
    cx, cy, r = 9, 9.3 + dy, 4.7
    pts = [(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(-60, 231, 10)]
    g.line(pts, 1.6)
    # Arrow head at the open end, pointing along the turn.
    ex, ey = cx + r * math.cos(math.radians(-60)), cy + r * math.sin(math.radians(-60))
    g.polygon([(ex + 3.4, ey - 1.6), (ex - 0.6, ey - 3.6), (ex + 0.2, ey + 1.6)])


# ---------------------------------------------------------------------------
# Settings popup: panel and menu strips

PANEL_TOP = (234, 244, 253)
PANEL_BOTTOM = (214, 233, 250)
PANEL_BORDER = (120, 166, 210)


def settings_panel_bmp():
    """bg.bmp: 138x170, 8 bits per pixel with a palette, bottom-up. No pixel
    is pure white: the popup draws it with white as its transparent colour."""
    w, h = 138, 170
    img = vgradient(w, h, [(0, PANEL_TOP), (1, PANEL_BOTTOM)])
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=PANEL_BORDER)
    d.line([(1, 1), (w - 2, 1)], fill=(248, 252, 254))
    d.line([(1, 1), (1, h - 2)], fill=(244, 250, 254))
    d.line([(1, h - 2), (w - 2, h - 2)], fill=(196, 220, 242))
    d.line([(w - 2, 2), (w - 2, h - 2)], fill=(200, 224, 244))

    colours = sorted(set(img.getdata()))
    assert len(colours) <= 256 and (255, 255, 255) not in colours
    index = {c: i for i, c in enumerate(colours)}
    stride = (w + 3) & ~3
    rows = []
    px = img.load()
    for y in range(h - 1, -1, -1):
        row = bytes(index[px[x, y]] for x in range(w))
        rows.append(row + b"\0" * (stride - w))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, len(colours), 0)
    return header + info + palette + pixels


def menu_strip(text):
    font = font_pixel(12)
    K = 4

    def cell(state):
        c = Image.new("RGBA", (58, 18), (0, 0, 0, 0))
        if state != "n":
            outer = Canvas((58, 18), K).rect((1, 0.5, 57, 17.5), radius=2.5).mask()
            inner = Canvas((58, 18), K).rect((2, 1.5, 56, 16.5), radius=1.8).mask()
            if state == "h":
                stops, border = [(0, (176, 214, 246)), (1, (128, 184, 236))], (86, 146, 206)
            else:
                stops, border = [(0, (112, 166, 222)), (1, (150, 196, 240))], (64, 118, 180)
            c.paste(border + (255,), (0, 0), outer)
            c.paste(vgradient(58, 18, stops).convert("RGBA"), (0, 0), inner)
            if state == "h":
                c.paste((250, 253, 255, 255), (0, 0), scale_mask(
                    Canvas((58, 18), K).rect((2, 1.5, 56, 8), radius=1.5).mask(), 0.35))
        fg = {"n": (28, 60, 100, 255), "h": (12, 40, 78, 255), "p": (250, 252, 254, 255)}[state]
        sh = None if state != "p" else (40, 84, 140, 160)
        return text_cell(58, text, state, font, fg, sh, plate=c)
    return band_strip(58, cell)


def menu_background():
    """menu_bk.png: 40x20 light blue with a border (RGBA)."""
    img = vgradient(40, 20, [(0, (238, 246, 254)), (1, (220, 236, 251))]).convert("RGBA")
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 39, 19], outline=(128, 172, 214, 255))
    d.line([(1, 1), (38, 1)], fill=(250, 253, 255, 255))
    return img


def light_blue_button(shade):
    """75x24 RGB: a light blue rounded button; shade 0 normal, 1 hot, 2 pushed."""
    w, h, K = 75, 24, 6
    img = Image.new("RGB", (w, h), (246, 250, 254))
    stops = [
        [(0, (226, 240, 253)), (0.5, (206, 228, 250)), (1, (186, 214, 244))],
        [(0, (238, 247, 255)), (0.5, (218, 237, 255)), (1, (198, 226, 252))],
        [(0, (168, 204, 240)), (0.5, (186, 216, 246)), (1, (206, 228, 250))],
    ][shade]
    border = [(104, 150, 204), (84, 140, 210), (70, 118, 180)][shade]
    fill(img, border, Canvas((w, h), K).rect((0.5, 0.5, w - 0.5, h - 0.5), radius=4).mask())
    paint(img, vgradient(w, h, stops), Canvas((w, h), K).rect((1.5, 1.5, w - 1.5, h - 1.5), radius=3).mask())
    if shade != 2:
        gloss = Canvas((w, h), K).rect((2, 2, w - 2, 11), radius=2.5).mask()
        fill(img, (255, 255, 255), scale_mask(gloss, 0.35))
    return img


# ---------------------------------------------------------------------------
# Login panel link plaques (120x42, opaque RGB)

PANEL_INK = (16, 20, 30)


def link_plaque(text, hot):
    w, h, K = 120, 42, 4
    img = Image.new("RGB", (w, h), PANEL_INK)
    rim = vgradient(w, h, [(0, (250, 220, 150)), (0.5, (184, 130, 58)), (1, (104, 64, 24))])
    plate = Canvas((w, h), K).polygon([(6, 2), (w - 6, 2), (w - 2, 6), (w - 2, h - 6), (w - 6, h - 2),
                                       (6, h - 2), (2, h - 6), (2, 6)]).mask()
    inner = Canvas((w, h), K).polygon([(7, 4), (w - 7, 4), (w - 4, 7), (w - 4, h - 7), (w - 7, h - 4),
                                       (7, h - 4), (4, h - 7), (4, 7)]).mask()
    paint(img, rim, plate)
    body = vgradient(w, h, [(0, (92, 30, 22)), (1, (44, 10, 8))] if hot else [(0, (48, 36, 30)), (1, (22, 16, 14))])
    paint(img, body, inner)
    if hot:
        glow = radial(w, h, w / 2, h * 0.8, w * 0.55, h * 0.7, power=1.4)
        img = add_light(img, (150, 60, 20), ImageChops.multiply(glow, inner))
    gloss = Canvas((w, h), K).rect((5, 5, w - 5, h / 2), radius=2).mask()
    fill(img, (255, 236, 200), scale_mask(gloss, 0.10 if hot else 0.06))

    fnt = font_serif(17)
    d = ImageDraw.Draw(img)
    box = d.textbbox((0, 0), text, font=fnt)
    x = (w - (box[2] - box[0])) // 2 - box[0]
    y = (h - (box[3] - box[1])) // 2 - box[1]
    tm = Canvas((w, h), 4).text((x, y), text, font_serif(17 * 4)).mask()
    fill(img, (10, 4, 2), shift(tm, 1, 1).filter(ImageFilter.GaussianBlur(0.8)))
    if hot:
        img = add_light(img, (200, 110, 30), tm.filter(ImageFilter.GaussianBlur(3)))
    paint(img, vgradient(w, h, [(0.3, (255, 246, 210)), (0.7, (236, 186, 92))] if hot else
                         [(0.3, (246, 226, 178)), (0.7, (204, 156, 80))]), tm)
    return img


# ---------------------------------------------------------------------------
# Program icon: the game's emblem

def emblem(size, K=8):
    """RGBA emblem: a crimson heater shield with a golden rim and an M."""
    w = h = size

    def shield(inset):
        i = inset
        top, left, right = 3 + i, 5 + i, w - 5 - i
        pts = [(left, top + 2), (w / 2, top - 1 + i * 0.3), (right, top + 2), (right, h * 0.50),
               (w / 2 + (right - w / 2) * 0.55, h * 0.80 - i * 0.2), (w / 2, h - 2.5 - i * 1.1),
               (w / 2 - (w / 2 - left) * 0.55, h * 0.80 - i * 0.2), (left, h * 0.50)]
        return Canvas((w, h), K).smooth(pts, steps=10).mask()

    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    outer = shield(0)
    shadow = shift(outer, 0, 1).filter(ImageFilter.GaussianBlur(size / 40))
    img.paste((0, 0, 0, 255), (0, 0), scale_mask(shadow, 0.55))
    gold = vgradient(w, h, [(0, (255, 240, 180)), (0.35, (226, 170, 70)), (0.7, (150, 92, 30)), (1, (236, 190, 100))])
    img.paste(gold.convert("RGBA"), (0, 0), outer)
    img.paste((60, 24, 8, 255), (0, 0), shield(size / 16))
    field = radial(w, h, w / 2, h * 0.36, w * 0.62, h * 0.72, power=1.0)
    red = gradient_map(field, [(0, (70, 4, 8)), (0.6, (160, 18, 24)), (1, (226, 58, 44))])
    img.paste(red.convert("RGBA"), (0, 0), shield(size / 16 + max(1.0, size / 48)))

    fnt = font_logo(int(size * 0.60 * K))
    m = Canvas((w, h), K).text((w / 2, h * 0.50), "M", fnt, anchor="mm").mask()
    dark = m.filter(ImageFilter.MaxFilter(3)) if size >= 32 else m
    img.paste((40, 8, 4, 255), (0, 0), shift(dark, 0, 1))
    img.paste(vgradient(w, h, [(0.25, (255, 250, 222)), (0.55, (246, 204, 110)), (0.75, (196, 130, 46))])
              .convert("RGBA"), (0, 0), m)
    sheen = Canvas((w, h), K).smooth([(6, 4), (w / 2, 2), (w - 6, 4), (w - 8, h * 0.36), (w / 2, h * 0.30),
                                      (8, h * 0.36)]).mask()
    img.paste((255, 255, 255, 255), (0, 0), scale_mask(ImageChops.multiply(sheen, shield(size / 16)), 0.14))
    return img


def icon_file(img):
    """A classic .ico with one 32-bit image: BITMAPINFOHEADER with doubled
    height, bottom-up BGRA rows, then the 1-bit AND mask."""
    w, h = img.size
    px = img.load()
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        andm += row
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0)
    image = info + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return head + entry + image


# ---------------------------------------------------------------------------
# Login artwork: 1158x730, a hero before a burning sky, the logo, and the dark
# panel that the login page lies on. Everything outside the scene is clear.

LW, LH = 1158, 730

DUSK = {
    "seed": 7310,
    "sky": [(0, (9, 10, 30)), (0.28, (36, 26, 72)), (0.50, (112, 48, 88)), (0.64, (206, 96, 72)),
            (0.75, (246, 164, 90)), (0.84, (255, 208, 140)), (1, (255, 226, 176))],
    "cloud": [(0, (26, 20, 48)), (0.35, (70, 40, 84)), (0.55, (168, 84, 92)), (0.72, (240, 150, 100)),
              (1, (255, 200, 140))],
    "glow": (255, 176, 104),
    "core": (255, 236, 196),
    "haze": (214, 120, 112),
    "mist": (236, 170, 150),
    "ridges": [(134, 64, 96), (84, 40, 76), (40, 22, 44)],
    "rock": (20, 12, 20),
    "rim": (255, 196, 120),
    "fill": (110, 130, 200),
    "armour": [(0, (44, 44, 56)), (1, (12, 12, 18))],
    "cape": (104, 14, 24),
    "cape_lit": (236, 70, 40),
    "blade": (110, 220, 255),
    "ember": [(255, 214, 120), (255, 150, 60), (255, 104, 40)],
    "halo": (200, 150, 140),
    "sun": (470, 420),
    "key": (560, 260),
}

NIGHT = dict(DUSK)
NIGHT.update({
    "seed": 9041,
    "sky": [(0, (4, 8, 22)), (0.30, (14, 26, 60)), (0.52, (34, 52, 104)), (0.68, (70, 92, 150)),
            (0.80, (126, 150, 196)), (0.90, (170, 190, 220)), (1, (190, 206, 230))],
    "cloud": [(0, (10, 14, 34)), (0.4, (30, 40, 78)), (0.6, (68, 84, 130)), (0.8, (140, 160, 204)),
              (1, (190, 206, 236))],
    "glow": (150, 180, 255),
    "core": (226, 236, 255),
    "haze": (96, 116, 170),
    "mist": (170, 190, 230),
    "ridges": [(60, 74, 120), (34, 42, 80), (14, 18, 36)],
    "rock": (8, 10, 18),
    "rim": (196, 220, 255),
    "fill": (120, 90, 200),
    "cape": (70, 16, 60),
    "cape_lit": (180, 80, 220),
    "halo": (150, 170, 225),
    "blade": (140, 120, 255),
    "ember": [(210, 230, 255), (150, 190, 255), (120, 140, 255)],
})


def ridge_line(rng, x0, x1, base, amp, rough=0.55, depth=7):
    """A mountain outline by midpoint displacement."""
    pts = [(x0, base + rng.uniform(-amp, amp) * 0.3), (x1, base + rng.uniform(-amp, amp) * 0.3)]
    spread = amp
    for _ in range(depth):
        nxt = [pts[0]]
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            nxt.append(((ax + bx) / 2, (ay + by) / 2 + rng.uniform(-spread, spread)))
            nxt.append((bx, by))
        pts = nxt
        spread *= rough
    return pts


def blur(mask, r):
    return mask.filter(ImageFilter.GaussianBlur(r))


def dilate(mask, px):
    return mask.filter(ImageFilter.MaxFilter(2 * px + 1))


def mul(a, b):
    return ImageChops.multiply(a, b)


def union(*masks):
    out = masks[0]
    for m in masks[1:]:
        out = ImageChops.lighter(out, m)
    return out


def scene_sky(pal):
    rng = random.Random(pal["seed"])
    ygrad = Image.linear_gradient("L").resize((LW, LH), Image.BILINEAR)
    img = gradient_map(ygrad, pal["sky"])
    sx, sy = pal["sun"]

    # Cloud banks: horizontally stretched noise, thicker up high, lit from
    # below by the glow near the horizon.
    n = noise(LW, LH, rng.randrange(1 << 30), [(80, 1.0), (36, 0.55), (16, 0.3), (7, 0.15)], stretch=(3.2, 1.0))
    band = vgradient(LW, LH, [(0, (150,) * 3), (0.2, (255,) * 3), (0.55, (220,) * 3), (0.72, (40,) * 3),
                              (1, (0,) * 3)]).convert("L")
    density = mul(curve(n, lambda t: max(0.0, min(1.0, (t - 0.40) / 0.34)) ** 1.3), band)
    cloud_col = gradient_map(ygrad, pal["cloud"])
    paint(img, cloud_col, scale_mask(density, 0.9))
    underside = edge_light(density, 0, 5, 2.5)
    img = add_light(img, pal["glow"], mul(scale_mask(underside, 1.6),
                                          radial(LW, LH, sx, sy + 80, 700, 420, power=1.2)))

    # The glow behind the hero, and rays from it.
    img = add_light(img, pal["glow"], radial(LW, LH, sx, sy + 60, 640, 460, power=1.8, peak=150))
    screen(img, pal["core"], radial(LW, LH, sx, sy, 230, 230, power=1.6, peak=235))
    rays = Canvas((LW, LH), 1)
    for i in range(22):
        a = math.radians(rng.uniform(0, 360))
        spread = math.radians(rng.uniform(0.8, 2.6))
        length = 1100
        rays.polygon([(sx, sy), (sx + length * math.cos(a - spread), sy + length * math.sin(a - spread)),
                      (sx + length * math.cos(a + spread), sy + length * math.sin(a + spread))],
                     value=rng.randrange(60, 160))
    rays = mul(blur(rays.mask(), 10), radial(LW, LH, sx, sy, 620, 520, power=1.3))
    img = add_light(img, pal["glow"], scale_mask(rays, 0.55))

    # Mountain ranges fading into the haze.
    ridges = []
    for i, (base, amp, col) in enumerate(zip((470, 540, 600), (80, 62, 40), pal["ridges"])):
        pts = ridge_line(rng, -20, LW + 20, base, amp, rough=0.56 - 0.02 * i)
        m = Canvas((LW, LH), 2).polygon(pts + [(LW + 20, LH + 10), (-20, LH + 10)]).mask()
        shade = vgradient(LW, LH, [(0, mix(col, pal["haze"], 0.15)), (0.6, col),
                                   (1, mix(col, pal["haze"], 0.45 - 0.12 * i))])
        paint(img, shade, m)
        img = add_light(img, pal["glow"], mul(scale_mask(edge_light(m, 0, -3, 1.2), 0.55 - 0.15 * i),
                                              radial(LW, LH, sx, sy + 160, 560, 400, power=1.0)))
        ridges.append(m)

    # A castle on a crag between the hero and the panel, its windows lit.
    crag = Canvas((LW, LH), 3)
    left = ridge_line(rng, 0, 1, 0, 6, depth=5)
    right = ridge_line(rng, 0, 1, 0, 6, depth=5)
    side_l = [(470 - 52 * t ** 1.6 + dy, 494 + 160 * t) for (t, dy) in left]
    side_r = [(532 + 36 * t ** 1.3 + dy, 494 + 160 * t) for (t, dy) in right]
    crag.polygon(side_l[::-1] + [(478, 488), (526, 488)] + side_r)
    for x, y0, w, top in ((452, 440, 14, 420), (468, 410, 16, 384), (486, 380, 22, 336), (510, 414, 16, 390),
                          (528, 446, 12, 428)):
        crag.rect((x, y0, x + w, 500))
        crag.polygon([(x - 2, y0 + 1), (x + w / 2, top), (x + w + 2, y0 + 1)])
        crag.rect((x - 2, y0 - 1, x + w + 2, y0 + 3))
    crag.rect((456, 462, 540, 500))
    for x in range(456, 540, 6):
        crag.rect((x, 458, x + 3, 463))
    castle = crag.mask()
    paint(img, vgradient(LW, LH, [(0, pal["ridges"][1]), (1, pal["ridges"][2])]), castle)
    img = add_light(img, pal["rim"], mul(scale_mask(edge_light(castle, 2, -1, 0.8), 0.7), castle))
    windows = Canvas((LW, LH), 4)
    for x, y in ((457, 448), (474, 420), (474, 436), (494, 392), (494, 410), (494, 430), (515, 424), (531, 454),
                 (466, 476), (486, 474), (506, 476), (524, 474)):
        windows.rect((x, y, x + 2.5, y + 4))
    wm = windows.mask()
    img = add_light(img, (255, 176, 90), union(wm, scale_mask(blur(wm, 3), 2.5)))
    return img, ridges


CAPE_BOTTOM = [(410, 590), (390, 598), (364, 592), (336, 606), (318, 600), (288, 612), (252, 598), (226, 610),
               (190, 594), (160, 602), (132, 590), (104, 574)]
CAPE = ([(190, 196), (236, 182), (300, 182), (350, 194), (374, 238), (386, 330), (394, 430), (402, 520)]
        + CAPE_BOTTOM + [(74, 532), (48, 482), (30, 424), (16, 374), (34, 360), (54, 344), (70, 322),
                         (98, 296), (128, 262), (158, 228)])

SWORD_ANGLE = math.radians(-33)
HAND = (420, 152)


def along(origin, dist, off=0.0, angle=SWORD_ANGLE):
    """A point dist along the sword from origin, off to its side."""
    c, s = math.cos(angle), math.sin(angle)
    return (origin[0] + c * dist - s * off, origin[1] + s * dist + c * off)


def feather(base, tip, width, bend, wave=0.0):
    """A tapered lock from base to tip, bowed by bend and rippled by wave."""
    (bx, by), (tx, ty) = base, tip
    length = math.hypot(tx - bx, ty - by)
    nx, ny = -(ty - by) / length, (tx - bx) / length
    left, right = [], []
    for i in range(25):
        t = i / 24
        off = bend * math.sin(math.pi * t) + wave * math.sin(2 * math.pi * t)
        x = bx + (tx - bx) * t + nx * off
        y = by + (ty - by) * t + ny * off
        half = width / 2 * (1 - t ** 1.3)
        left.append((x + nx * half, y + ny * half))
        right.append((x - nx * half, y - ny * half))
    return left + right[::-1]


def hero_parts():
    """Masks of the hero, seen from behind looking towards the castle, back to
    front, in window coordinates, each with the kind of surface it is."""
    K = 3
    parts = []

    def part(name, kind, *shapes, smooth=True, lines=()):
        c = Canvas((LW, LH), K)
        for pts in shapes:
            if smooth:
                c.smooth(pts, steps=12)
            else:
                c.polygon(pts)
        for pts, width in lines:
            c.line(pts, width)
        parts.append((name, kind, c.mask()))

    part("legs", "metal",
         [(222, 540), (260, 540), (262, 590), (258, 630), (262, 652), (212, 656), (218, 628), (220, 590)],
         [(290, 540), (326, 540), (330, 590), (338, 626), (352, 652), (302, 656), (300, 626), (294, 590)])
    part("cape", "cloth", CAPE)
    part("arm", "metal", lines=[([(340, 196), (372, 186), (396, 170)], 26), ([(396, 170), (420, 152)], 20)])
    part("collar", "fur", [(226, 172), (246, 160), (270, 156), (296, 160), (314, 172), (304, 186), (270, 190),
                           (236, 186)])
    part("pauldrons", "metal",
         [(168, 210), (172, 184), (196, 166), (232, 164), (252, 178), (248, 202), (222, 214), (190, 218)],
         [(298, 176), (322, 160), (354, 160), (376, 176), (378, 202), (350, 212), (312, 206)])
    locks = [feather((276, 94), (196, 78), 16, 8, 3), feather((276, 98), (170, 98), 22, 10, -4),
             feather((274, 104), (150, 132), 22, -6, 5), feather((272, 110), (162, 160), 18, 8, -4),
             feather((270, 116), (186, 178), 14, -6, 3), feather((276, 94), (136, 118), 9, 14, -5)]
    part("plume", "plume", *locks, smooth=False)
    part("head", "metal", [(270, 86), (285, 90), (294, 104), (296, 124), (294, 140), (300, 152), (292, 162),
                           (270, 166), (248, 162), (240, 152), (247, 140), (245, 124), (247, 104), (256, 90)])
    part("sword", "blade", [along(HAND, 22, -6.5), along(HAND, 176, -1.5), along(HAND, 192, 0),
                            along(HAND, 176, 1.5), along(HAND, 22, 6.5)], smooth=False)
    part("guard", "gold", [along(HAND, 14, -26), along(HAND, 19, -28), along(HAND, 22, 0),
                           along(HAND, 19, 28), along(HAND, 14, 26), along(HAND, 17, 0)],
         [along(HAND, -22, -2.6), along(HAND, 16, -2.6), along(HAND, 16, 2.6), along(HAND, -22, 2.6)],
         [along(HAND, -30, 0), along(HAND, -23, -5), along(HAND, -16, 0), along(HAND, -23, 5)], smooth=False)
    part("hand", "metal", [along(HAND, -9, -11), along(HAND, 9, -11), along(HAND, 11, 10), along(HAND, -9, 11)])
    return parts


def hero_details():
    """Plate seams, highlights and gold trims."""
    K = 3
    seams = Canvas((LW, LH), K)
    shine = Canvas((LW, LH), K)
    gold = Canvas((LW, LH), K)
    for k in (0, 12):
        seams.line([(174, 206 + k * 0.6), (194, 186 + k), (224, 180 + k), (250, 190 + k * 0.6)], 1.4, smooth=True)
        shine.line([(176, 203 + k * 0.6), (194, 183 + k), (224, 177 + k), (248, 187 + k * 0.6)], 0.9, smooth=True)
        seams.line([(302, 192 + k * 0.6), (326, 174 + k), (354, 174 + k), (376, 190 + k * 0.6)], 1.4, smooth=True)
        shine.line([(302, 189 + k * 0.6), (326, 171 + k), (354, 171 + k), (376, 187 + k * 0.6)], 0.9, smooth=True)
    gold.line([(170, 210), (192, 218), (222, 214), (248, 202)], 1.6, smooth=True)
    gold.line([(312, 206), (350, 212), (378, 202)], 1.6, smooth=True)
    gold.line([(400, 167), (410, 160)], 5)                         # bracer
    gold.line([(271, 86), (272, 104), (271, 124)], 1.6, smooth=True)   # helmet crest
    seams.line([(247, 141), (258, 145), (271, 146), (284, 145), (294, 141)], 1.4, smooth=True)
    shine.line([(247, 138), (258, 142), (271, 143), (284, 142), (294, 138)], 0.9, smooth=True)
    hem = [(x + 3, y - 9) for x, y in CAPE_BOTTOM]
    gold.line(hem, 2.4, smooth=True)
    for x in (240, 312):
        seams.line([(x, 614), (x + 2, 640)], 1.2)
    shine.line([(224, 604), (258, 604)], 1.0)
    shine.line([(296, 604), (332, 604)], 1.0)
    return seams.mask(), shine.mask(), gold.mask()


def paint_hero(img, pal):
    """Draws the hero over img; returns the image and his silhouette."""
    sx, sy = pal["sun"]
    lx, ly = pal["key"]                       # where the back light comes from
    parts = hero_parts()
    near_light = radial(LW, LH, lx, ly, 520, 560, power=0.6)
    rng = random.Random(pal["seed"] + 1)
    grain = noise(LW, LH, rng.randrange(1 << 30), [(6, 1.0), (2, 0.6)])
    metal = gradient_map(grain, [(0, pal["armour"][1][1]), (1, pal["armour"][0][1])])
    metal = ImageChops.multiply(metal, vgradient(LW, LH, [(0.1, (255, 255, 255)), (0.95, (110, 100, 120))]))
    silhouette = Image.new("L", (LW, LH), 0)

    for name, kind, m in parts:
        silhouette = union(silhouette, m)
        cx, cy = centroid(m)
        d = math.hypot(lx - cx, ly - cy) or 1
        dx, dy = (lx - cx) / d, (ly - cy) / d
        if kind == "cloth":
            folds = Canvas((LW, LH), 1)
            for i in range(30):
                x0 = rng.uniform(186, 370)
                drift = rng.uniform(60, 200) * (1.2 - (x0 - 186) / 260)
                y1 = rng.uniform(470, 620)
                x1 = x0 - drift - (y1 - 470) * 0.3
                folds.line([(x0, 192), ((x0 + x1) / 2 + rng.uniform(-20, 20), 380), (x1, y1)],
                           rng.uniform(4, 14), value=rng.randrange(70, 255), smooth=True)
            folds = blur(folds.mask(), 5)
            base = vgradient(LW, LH, [(0.25, pal["cape"]), (0.85, mix(pal["cape"], (0, 0, 0), 0.6))])
            base = add_light(base, mix(pal["cape"], pal["cape_lit"], 0.5), scale_mask(folds, 0.7))
            multiply(base, (60, 50, 70), scale_mask(ImageChops.invert(blur(folds, 8)), 0.85))
            paint(img, base, m)
            glow_through = mul(edge_light(m, round(14 * dx), round(14 * dy), 8), near_light)
            img = add_light(img, pal["cape_lit"], scale_mask(glow_through, 1.1))
        elif kind == "blade":
            paint(img, Image.new("RGB", (LW, LH), (210, 236, 250)), m)
        elif kind == "gold":
            paint(img, vgradient(LW, LH, [(0.0, (255, 226, 150)), (0.3, (190, 130, 52)), (0.5, (120, 74, 24))]), m)
        elif kind == "plume":
            strands = noise(LW, LH, rng.randrange(1 << 30), [(5, 1.0), (2, 0.7)], stretch=(3.0, 0.6))
            paint(img, gradient_map(strands, [(0, mix(pal["cape"], (0, 0, 0), 0.55)),
                                              (1, mix(pal["cape"], pal["cape_lit"], 0.35))]), m)
        elif kind == "fur":
            tone = (52, 40, 36)
            strands = noise(LW, LH, rng.randrange(1 << 30), [(5, 1.0), (2, 0.7)], stretch=(3.0, 0.6))
            paint(img, gradient_map(strands, [(0, mix(tone, (0, 0, 0), 0.5)), (1, mix(tone, (110, 80, 70), 0.15))]),
                  m)
        else:
            paint(img, metal, m)
        # Volume: the shape's softened mask, compared with itself a little
        # towards the light, gives the faces that turn to it and away.
        strength = {"cloth": 0.6, "plume": 0.6, "fur": 0.8, "blade": 0.0}.get(kind, 1.0)
        soft = blur(m, 7 if kind != "plume" else 4)
        ahead = shift(soft, -round(4 * dx), -round(4 * dy))
        lit = mul(scale_mask(ImageChops.subtract(soft, ahead), 5), m)
        away = mul(scale_mask(ImageChops.subtract(ahead, soft), 4), m)
        img = add_light(img, pal["rim"], scale_mask(mul(lit, near_light), 0.55 * strength))
        multiply(img, (40, 36, 50), scale_mask(away, 0.5 * strength))
        # A hard rim where the outline faces the light sideways, and cool sky
        # light along the tops.
        side = 1 if dx >= 0 else -1
        facing = edge_light(m, 3 * side, 0, 0.8)
        img = add_light(img, pal["rim"], scale_mask(mul(facing, near_light), 1.25 * strength))
        img = add_light(img, pal["fill"], scale_mask(edge_light(m, 0, -2, 0.8), 0.3 * strength))

    seams, shine, gold = hero_details()
    body = silhouette
    multiply(img, (30, 28, 36), mul(seams, body))
    img = add_light(img, pal["rim"], scale_mask(mul(mul(shine, body), near_light), 0.9))
    goldtone = vgradient(LW, LH, [(0.1, (190, 146, 76)), (0.5, (120, 80, 30)), (0.9, (80, 50, 18))])
    paint(img, goldtone, mul(gold, body))
    img = add_light(img, (255, 220, 150), scale_mask(mul(mul(edge_light(gold, 1, -1, 0.5), body), near_light),
                                                     1.0))

    # The raised blade carries its own light.
    blade = Canvas((LW, LH), 3).polygon([along(HAND, 26, -3), along(HAND, 174, -0.6), along(HAND, 188, 0),
                                         along(HAND, 174, 0.6), along(HAND, 26, 3)]).mask()
    runes = Canvas((LW, LH), 4)
    for i in range(9):
        a, b = along(HAND, 38 + i * 15, 0), along(HAND, 45 + i * 15, 0)
        runes.line([a, b], 1.4)
    rm = mul(runes.mask(), blade)
    img = add_light(img, pal["blade"], scale_mask(blur(blade, 18), 0.6))
    img = add_light(img, pal["blade"], scale_mask(blur(blade, 5), 0.6))
    screen(img, (240, 252, 255), blade)
    img = add_light(img, pal["blade"], scale_mask(rm, 0.9))
    tip = along(HAND, 184, 0)
    star = Canvas((LW, LH), 2)
    for ang in (0, 90, 45, 135):
        a = math.radians(ang)
        ln = 26 if ang in (0, 90) else 12
        star.polygon([(tip[0] + ln * math.cos(a), tip[1] + ln * math.sin(a)),
                      (tip[0] + 1.4 * math.cos(a + math.pi / 2), tip[1] + 1.4 * math.sin(a + math.pi / 2)),
                      (tip[0] - ln * math.cos(a), tip[1] - ln * math.sin(a)),
                      (tip[0] - 1.4 * math.cos(a + math.pi / 2), tip[1] - 1.4 * math.sin(a + math.pi / 2))])
    sm = star.mask()
    img = add_light(img, (230, 248, 255), union(sm, scale_mask(blur(sm, 3), 1.5)))
    img = add_light(img, pal["blade"], radial(LW, LH, tip[0], tip[1], 40, 40, power=1.5, peak=200))
    return img, silhouette


def centroid(mask):
    box = mask.getbbox() or (0, 0, 1, 1)
    return (box[0] + box[2]) / 2, (box[1] + box[3]) / 2


def scene_foreground(img, pal, rng):
    rock_pts = [(-10, 660), (40, 650), (110, 644), (180, 648), (230, 644), (300, 650), (380, 646),
                (440, 656), (500, 664), (560, 676), (620, 690), (700, 700), (800, 706), (1170, 708),
                (1170, 740), (-10, 740)]
    rough = []
    for (ax, ay), (bx, by) in zip(rock_pts, rock_pts[1:]):
        rough.append((ax, ay))
        for k in range(1, 4):
            t = k / 4
            rough.append((ax + (bx - ax) * t, ay + (by - ay) * t + rng.uniform(-4, 4)))
    rough.append(rock_pts[-1])
    rock = Canvas((LW, LH), 2).polygon(rough).mask()
    tex = noise(LW, LH, rng.randrange(1 << 30), [(24, 1.0), (8, 0.5), (3, 0.3)])
    stone = gradient_map(tex, [(0, mix(pal["rock"], (0, 0, 0), 0.5)), (0.6, pal["rock"]),
                               (1, mix(pal["rock"], pal["haze"], 0.3))])
    paint(img, stone, rock)
    img = add_light(img, pal["rim"], scale_mask(mul(edge_light(rock, 0, -3, 1.2),
                                                    radial(LW, LH, 300, 640, 420, 120)), 0.9))

    # Low mist rolling over everything near the ground.
    n = noise(LW, LH, rng.randrange(1 << 30), [(60, 1.0), (24, 0.5), (10, 0.2)], stretch=(4.0, 1.0))
    low = vgradient(LW, LH, [(0, (0,) * 3), (0.66, (0,) * 3), (0.86, (200,) * 3), (1, (255,) * 3)]).convert("L")
    mist = mul(curve(n, lambda t: max(0.0, t - 0.25) / 0.75), low)
    screen(img, pal["mist"], scale_mask(mist, 0.75))
    return img


def scene_embers(img, pal, rng, count=150):
    core = Canvas((LW, LH), 4)
    sx, sy = pal["sun"]
    for _ in range(count):
        x = rng.uniform(20, 560) if rng.random() < 0.8 else rng.uniform(560, 1120)
        y = LH - (rng.random() ** 1.6) * (LH - 80)
        r = rng.choice((0.6, 0.8, 1.0, 1.2, 1.5, 2.0, 2.6))
        core.ellipse((x - r, y - r * 0.8, x + r, y + r * 0.8), value=rng.randrange(140, 256))
    m = core.mask()
    img = add_light(img, pal["ember"][2], scale_mask(blur(m, 4), 2.2))
    img = add_light(img, pal["ember"][1], scale_mask(blur(m, 1.5), 1.6))
    return add_light(img, pal["ember"][0], m)


PANEL = (548, 200, 1074, 684)


def chamfered(box, cut):
    x0, y0, x1, y1 = box
    return [(x0 + cut, y0), (x1 - cut, y0), (x1, y0 + cut), (x1, y1 - cut), (x1 - cut, y1), (x0 + cut, y1),
            (x0, y1 - cut), (x0, y0 + cut)]


def draw_panel(img, pal, rng):
    """The dark panel under the login page, with the places of the window's
    two round buttons in its header. Returns the image and the panel's mask."""
    x0, y0, x1, y1 = PANEL
    outer = Canvas((LW, LH), 4).polygon(chamfered(PANEL, 14)).mask()
    body = Canvas((LW, LH), 4).polygon(chamfered((x0 + 3, y0 + 3, x1 - 3, y1 - 3), 12)).mask()
    inner_line = Canvas((LW, LH), 4)
    inner_line.polygon(chamfered((x0 + 7, y0 + 7, x1 - 7, y1 - 7), 9))
    inner_line.polygon(chamfered((x0 + 8, y0 + 8, x1 - 8, y1 - 8), 8.5), 0)

    multiply(img, (20, 14, 24), scale_mask(blur(shift(outer, 0, 8), 16), 0.85))
    paint(img, vgradient(LW, LH, [(y0 / LH, (255, 232, 168)), ((y0 + 30) / LH, (210, 160, 80)),
                                  ((y0 + y1) / 2 / LH, (150, 100, 40)), (y1 / LH, (96, 60, 22))]), outer)
    tex = noise(LW, LH, rng.randrange(1 << 30), [(40, 1.0), (12, 0.4), (3, 0.25)])
    face = gradient_map(tex, [(0, (10, 12, 20)), (0.5, (20, 24, 36)), (1, (30, 34, 50))])
    face = ImageChops.multiply(face, vgradient(LW, LH, [(y0 / LH, (255, 255, 255)), (y1 / LH, (150, 150, 170))]))
    paint(img, face, body)
    img = add_light(img, (90, 70, 60), mul(radial(LW, LH, (x0 + x1) / 2, y0, 380, 140, power=1.6), body))
    fill(img, (196, 150, 80), scale_mask(inner_line.mask(), 0.45))

    # Corner jewels.
    for cx, cy in ((x0 + 9, y0 + 9), (x1 - 9, y0 + 9), (x0 + 9, y1 - 9), (x1 - 9, y1 - 9)):
        gem = Canvas((LW, LH), 4).polygon([(cx, cy - 6), (cx + 6, cy), (cx, cy + 6), (cx - 6, cy)]).mask()
        paint(img, vgradient(LW, LH, [((cy - 6) / LH, (255, 236, 180)), ((cy + 6) / LH, (150, 96, 34))]), gem)
        core = Canvas((LW, LH), 4).polygon([(cx, cy - 3), (cx + 3, cy), (cx, cy + 3), (cx - 3, cy)]).mask()
        fill(img, (190, 30, 30), core)
        img = add_light(img, (255, 120, 90), scale_mask(blur(core, 2), 0.8))

    # Header: the title, a rule that fades out, and the two button sockets.
    title_font = font_serif(21 * 4)
    t = Canvas((LW, LH), 4).text((598, 244), "用户登录", title_font, anchor="lm").mask()
    multiply(img, (0, 0, 0), blur(shift(t, 1, 2), 1.2))
    paint(img, vgradient(LW, LH, [(232 / LH, (255, 244, 206)), (256 / LH, (214, 160, 74))]), t)
    img = add_light(img, (170, 100, 30), scale_mask(blur(t, 6), 0.5))
    diamond = Canvas((LW, LH), 4).polygon([(583, 237), (589, 244), (583, 251), (577, 244)]).mask()
    paint(img, vgradient(LW, LH, [(237 / LH, (255, 230, 160)), (251 / LH, (170, 110, 40))]), diamond)
    rule = Canvas((LW, LH), 4).rect((576, 260, 910, 261.2)).mask()
    fade = Image.linear_gradient("L").rotate(90, expand=True).resize((334, LH))
    fade_full = Image.new("L", (LW, LH), 0)
    fade_full.paste(fade, (576, 0))
    fill(img, (214, 166, 90), mul(rule, fade_full))
    for rect in (LOGIN_MIN_RECT, LOGIN_CLOSE_RECT):
        cx, cy = (rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2
        ring = Canvas((LW, LH), 4).ellipse((cx - 26, cy - 26, cx + 26, cy + 26)).mask()
        hole = Canvas((LW, LH), 4).ellipse((cx - 24.5, cy - 24.5, cx + 24.5, cy + 24.5)).mask()
        paint(img, vgradient(LW, LH, [((cy - 26) / LH, (90, 60, 26)), ((cy + 26) / LH, (230, 184, 110))]), ring)
        fill(img, (6, 6, 10), hole)

    # The well the login page lies in.
    lx0, ly0, lx1, ly1 = LOGIN_WEB_RECT
    frame = Canvas((LW, LH), 1).rect((lx0 - 2, ly0 - 2, lx1 + 2, ly1 + 2)).rect((lx0, ly0, lx1, ly1), 0).mask()
    fill(img, (120, 90, 50), frame)
    fill(img, (8, 9, 14), Canvas((LW, LH), 1).rect(LOGIN_WEB_RECT).mask())

    # Health advice, as every client in this market carries it.
    small = font_sans(11 * 4)
    lines = ("抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。",
             "适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。")
    for i, line in enumerate(lines):
        m = Canvas((LW, LH), 4).text(((x0 + x1) / 2, 654 + 15 * i), line, small, anchor="mm").mask()
        fill(img, (150, 140, 130), m)
    return img, outer


def draw_logo(img, pal, rng):
    """The game's name in beaten gold over a faint rune circle, and a subtitle.
    Returns the image and the logo's coverage (for the window shape)."""
    cx, base = 811, 138
    coverage = Image.new("L", (LW, LH), 0)

    # Rune circle.
    ring = Canvas((LW, LH), 3)
    for r, w in ((104, 1.4), (96, 0.8), (70, 0.8)):
        ring.draw.ellipse([(cx - r) * 3, (108 - r) * 3, (cx + r) * 3, (108 + r) * 3], outline=255, width=int(w * 3))
    for i in range(48):
        a = math.radians(i * 7.5)
        ln = 6 if i % 4 == 0 else 3
        ring.line([(cx + 96 * math.cos(a), 108 + 96 * math.sin(a)),
                   (cx + (96 + ln) * math.cos(a), 108 + (96 + ln) * math.sin(a))], 1.0)
    rm = scale_mask(ring.mask(), 0.55)
    img = add_light(img, (200, 150, 80), rm)
    img = add_light(img, (255, 150, 60), scale_mask(blur(rm, 4), 0.6))
    coverage = union(coverage, scale_mask(dilate(blur(rm, 3), 2), 1.4))

    big, small = font_logo(96 * 4), font_logo(74 * 4)
    text = Canvas((LW, LH), 4)
    # Small capitals: a tall M, the rest on the same baseline.
    wm = text.draw.textlength("M", font=big) / 4
    rest = text.draw.textlength("ORVANE", font=small) / 4
    track = 3
    total = wm + rest + track * 6
    x = cx - total / 2
    text.text((x, base), "M", big, anchor="ls")
    x += wm + track
    for ch in "ORVANE":
        text.text((x, base), ch, small, anchor="ls")
        x += text.draw.textlength(ch, font=small) / 4 + track
    t = text.mask()
    top, bottom = base - 70, base
    stroke = dilate(t, 3)
    outer = dilate(t, 5)
    glow = blur(dilate(t, 6), 14)
    img = add_light(img, (255, 120, 40), scale_mask(glow, 0.9))
    fill(img, (10, 4, 2), blur(shift(outer, 2, 4), 3))
    paint(img, vgradient(LW, LH, [(top / LH, (255, 226, 150)), (bottom / LH, (120, 74, 24))]), outer)
    fill(img, (34, 14, 4), stroke)
    metal = vgradient(LW, LH, [(top / LH, (255, 252, 228)), ((top + 26) / LH, (250, 210, 120)),
                               ((top + 44) / LH, (176, 110, 36)), ((top + 52) / LH, (110, 60, 16)),
                               ((top + 58) / LH, (230, 170, 80)), (bottom / LH, (255, 232, 160))])
    paint(img, metal, t)
    img = add_light(img, (255, 250, 230), scale_mask(mul(edge_light(t, -1, -2, 0.7), t), 0.9))
    multiply(img, (80, 40, 10), scale_mask(mul(edge_light(t, 1, 2, 0.7), t), 0.8))
    coverage = union(coverage, outer, scale_mask(glow, 1.2))

    # Subtitle between two rules.
    sub = Canvas((LW, LH), 4)
    fnt = font_serif(24 * 4)
    chars = "永恒之战"
    spacing = 12
    widths = [sub.draw.textlength(c, font=fnt) / 4 for c in chars]
    total = sum(widths) + spacing * (len(chars) - 1)
    x = cx - total / 2
    for c, w in zip(chars, widths):
        sub.text((x, 172), c, fnt, anchor="lm")
        x += w + spacing
    sm = sub.mask()
    fill(img, (20, 8, 4), blur(dilate(sm, 2), 1.5))
    paint(img, vgradient(LW, LH, [(160 / LH, (255, 246, 222)), (184 / LH, (230, 186, 110))]), sm)
    rules = Canvas((LW, LH), 4)
    for side in (-1, 1):
        xa = cx + side * (total / 2 + 14)
        xb = cx + side * (total / 2 + 96)
        rules.polygon([(xa, 171), (xb, 172), (xa, 173)])
        rules.polygon([(xa + side * 4, 167), (xa + side * 9, 172), (xa + side * 4, 177), (xa - side * 1, 172)])
    rl = rules.mask()
    fill(img, (236, 190, 110), rl)
    coverage = union(coverage, dilate(union(sm, rl), 3))
    return img, coverage, union(outer, dilate(union(sm, rl), 2))


def window_shape(rng, hero, extra):
    """The login window's alpha: a scene that dissolves into mist at its
    edges, with the hero, his sword and the logo breaking out of it."""
    base = Canvas((LW, LH), 1).rect((26, 90, 1132, 704), radius=60).mask()
    soft = blur(base, 22)
    n = noise(LW, LH, rng.randrange(1 << 30), [(70, 1.0), (30, 0.5), (12, 0.2), (5, 0.08)])
    # Push the soft ramp up or down by the noise, then steepen it: a misty,
    # uneven outline instead of a straight one. Well inside, the sum stays
    # above the top of the curve, so the scene itself is fully opaque.
    wobble = ImageChops.add(soft, scale_mask(n, 0.5), offset=-64)
    shape = curve(wobble, lambda t: max(0.0, min(1.0, (t - 0.3) / 0.4)) ** 1.3)
    shape = union(shape, scale_mask(blur(dilate(hero, 3), 6), 1.4), *extra)
    return shape


def login_art(pal):
    rng = random.Random(pal["seed"])
    img, _ = scene_sky(pal)
    img, hero = paint_hero(img, pal)
    img = scene_foreground(img, pal, rng)
    img = scene_embers(img, pal, rng)
    # Darken the far edges a little to hold the eye in the middle.
    multiply(img, (90, 80, 110), ImageChops.invert(radial(LW, LH, LW / 2, LH / 2, LW * 0.78, LH * 0.82,
                                                            power=0.6)))
    img, panel = draw_panel(img, pal, rng)
    img, logo, logo_body = draw_logo(img, pal, rng)
    blade_core = Canvas((LW, LH), 2).polygon([along(HAND, 20, -4), along(HAND, 188, 0), along(HAND, 20, 4)]).mask()
    blade_glow = scale_mask(blur(Canvas((LW, LH), 2).polygon(
        [along(HAND, 20, -4), along(HAND, 188, 0), along(HAND, 20, 4)]).mask(), 14), 2.2)
    star = radial(LW, LH, *along(HAND, 184, 0), 36, 36, power=1.4)
    scene = window_shape(rng, hero, [])
    alpha = union(scene, panel, logo, blade_glow, star)
    # Where only a glow holds the window, it should be the glow's own colour,
    # not the night sky behind it.
    bare = ImageChops.subtract(alpha, scene)
    solid = union(dilate(hero, 1), logo_body, blade_core)
    halo = mul(curve(bare, lambda t: min(1.0, t * 3)), ImageChops.invert(solid))
    paint(img, ImageChops.lighter(img, Image.new("RGB", (LW, LH), pal["halo"])), halo)
    out = img.convert("RGBA")
    out.putalpha(alpha)
    return out


# ---------------------------------------------------------------------------

# Pixel size and PIL mode of every image member; checked after writing.
EXPECTED = {
    "loginBg.png": ((1158, 730), "RGBA"), "loginBg2.png": ((1158, 730), "RGBA"),
    "PlayGameBg.png": ((126, 101), "RGBA"), "menu_bk.png": ((40, 20), "RGBA"), "bg.bmp": ((138, 170), "P"),
}
EXPECTED.update({f"{n}_{s}.png": ((50, 50), "RGBA") for n in ("minimize", "close") for s in "nhp"})
EXPECTED.update({f"{n}.png": ((114, 18), "RGBA") for n in ("shuaxin", "chongzhi", "guanwang", "luntan", "kefu",
                                                            "shezhi")})
EXPECTED.update({f"{n}.png": ((54, 18), "RGBA") for n in ("traybtn", "minibtn", "maxbtn", "closebtn",
                                                           "refreshbtn")})
EXPECTED.update({f"{n}.png": ((174, 18), "RGBA") for n in ("quanping", "kaijiqidong", "qinglihuancun")})
EXPECTED.update({f"{n}_{s}.png": ((120, 42), "RGB") for n in ("jrgw", "hblt", "yxkf", "czzz") for s in "nh"})


def write_all(res):
    skin = res / "skin"
    skin.mkdir(parents=True, exist_ok=True)

    save_png(login_art(DUSK), skin / "loginBg.png")
    save_png(login_art(NIGHT), skin / "loginBg2.png")
    for glyph, name, rect in (("min", "minimize", LOGIN_MIN_RECT), ("close", "close", LOGIN_CLOSE_RECT)):
        for state in "nhp":
            save_png(red_orb_button(glyph, state, rect[2] - rect[0], rect[3] - rect[1]),
                     skin / f"{name}_{state}.png")

    save_png(play_frame(), skin / "PlayGameBg.png")
    for name, text in (("shuaxin", "刷新"), ("chongzhi", "充值"), ("guanwang", "官网"), ("luntan", "论坛"),
                       ("kefu", "客服"), ("shezhi", "设置")):
        save_png(title_strip(text), skin / f"{name}.png")
    for name, glyph in (("traybtn", glyph_tray), ("minibtn", glyph_min), ("maxbtn", glyph_max),
                        ("refreshbtn", glyph_refresh)):
        save_png(glyph_strip(glyph), skin / f"{name}.png")
    save_png(glyph_strip(glyph_close, close=True), skin / "closebtn.png")

    (skin / "bg.bmp").write_bytes(settings_panel_bmp())
    for name, text in (("quanping", "全屏F8"), ("kaijiqidong", "开机启动"), ("qinglihuancun", "清理缓存")):
        save_png(menu_strip(text), skin / f"{name}.png")

    for name, text in (("jrgw", "进入官网"), ("hblt", "火爆论坛"), ("yxkf", "游戏客服"), ("czzz", "充值中心")):
        save_png(link_plaque(text, False), skin / f"{name}_n.png")
        save_png(link_plaque(text, True), skin / f"{name}_h.png")

    save_png(menu_background(), skin / "menu_bk.png")
    png = res / "png"
    png.mkdir(parents=True, exist_ok=True)
    (png / "121.png").write_bytes((skin / "menu_bk.png").read_bytes())
    for shade, rid in enumerate((115, 116, 117)):
        save_png(light_blue_button(shade), png / f"{rid}.png")

    (res / "icon.ico").write_bytes(icon_file(emblem(48)))
    (res / "skin.order").write_text("".join(name + "\n" for name in SKIN_ORDER))


def check(res):
    """Every member is there, nothing else is, and each image has its size."""
    skin = res / "skin"
    present = {p.name for p in skin.iterdir()}
    missing = [n for n in SKIN_ORDER if n not in present]
    extra = sorted(present - set(SKIN_ORDER))
    problems = [f"missing {n}" for n in missing] + [f"not a member: {n}" for n in extra]
    if len(SKIN_ORDER) != 37 or len({n.lower() for n in SKIN_ORDER}) != 37:
        problems.append("member names must be 37 and distinct ignoring case")
    for name, (size, mode) in EXPECTED.items():
        if name in missing:
            continue
        with Image.open(skin / name) as im:
            if im.size != size or im.mode != mode:
                problems.append(f"{name}: {im.size} {im.mode}, want {size} {mode}")
    # The layouts draw these with opaque magenta as their transparent colour.
    for name in ("loginBg.png", "PlayGameBg.png"):
        with Image.open(skin / name) as im:
            if (255, 0, 255, 255) in set(im.getdata()):
                problems.append(f"{name}: holds opaque magenta")
    bmp = (skin / "bg.bmp").read_bytes()
    if struct.unpack_from("<iH", bmp, 22) != (170, 1) or struct.unpack_from("<H", bmp, 28)[0] != 8:
        problems.append("bg.bmp: want a bottom-up 8-bit bitmap")
    for rid in (115, 116, 117):
        with Image.open(res / "png" / f"{rid}.png") as im:
            if im.size != (75, 24) or im.mode != "RGB":
                problems.append(f"png/{rid}.png: {im.size} {im.mode}")
    if (res / "png" / "121.png").read_bytes() != (skin / "menu_bk.png").read_bytes():
        problems.append("png/121.png differs from menu_bk.png")
    ico = (res / "icon.ico").read_bytes()
    if struct.unpack_from("<HHHBB", ico, 0) != (0, 1, 1, 48, 48) or struct.unpack_from("<iiHH", ico, 26) != (
            48, 96, 1, 32):
        problems.append("icon.ico: want one 48x48 32-bit image")
    return problems


def main():
    res = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT / "res"
    write_all(res)
    problems = check(res)
    for p in problems:
        print("make_skin_art:", p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
