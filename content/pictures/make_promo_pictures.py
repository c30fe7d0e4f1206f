#!/usr/bin/env python3
"""Draws the pictures of the cross-promotion cards and the rate dialog as PNG files.

The promoted games are the studio's own (fictional) titles: Lantern Keeper, Comet Courier and
Burrow Bakers. Each has an icon, a promotion picture and a background; the rate dialog has a lit
and an unlit star, the rewarded promotion a gift. Flat shapes painted in order (a ("grad", (top, bottom, height)) entry fills the
picture with a vertical gradient) with 2x2 supersampling, as make_pictures.py does. Run it from anywhere; it writes next to itself.
"""
import math
import os
import struct
import zlib

SS = 2


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def poly(*pts):
    def f(x, y):
        inside = False
        n = len(pts)
        for i in range(n):
            xa, ya = pts[i]
            xb, yb = pts[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                inside = not inside
        return inside
    return f


def star(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(*pts)


def paint(w, h, shapes):
    raw = bytearray()
    for py in range(h):
        raw.append(0)
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px + (sx + 0.5) / SS
                    y = py + (sy + 0.5) / SS
                    col = (0, 0, 0, 0)
                    for colour, shape in shapes:
                        if colour == "grad":
                            top, bottom, hh = shape
                            t = min(max(y / hh, 0), 1)
                            col = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
                        elif shape(x, y):
                            a = colour[3] / 255
                            col = tuple(int(col[i] * (1 - a) + colour[i] * a) for i in range(3)) + (max(col[3], colour[3]),)
                    for i in range(4):
                        acc[i] += col[i]
            raw.extend(int(v / (SS * SS)) for v in acc)
    return bytes(raw)


def write_png(path, w, h, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


WHITE = (250, 250, 245, 255)
GOLD = (250, 200, 60, 255)
DARK = (30, 32, 40, 255)

PICTURES = {
    # Lantern Keeper: a lighthouse on a rock at night, its beam over the sea.
    "promo_lantern_keeper_icon": (96, 96, [
        ("grad", ((20, 30, 70), (60, 70, 130), 96)),
        ((255, 240, 150, 110), poly((48, 26), (96, 6), (96, 40))),
        ((40, 60, 110, 255), rect(0, 70, 96, 96)),
        ((70, 70, 80, 255), ellipse(48, 78, 30, 10)),
        (WHITE, poly((38, 76), (58, 76), (54, 30), (42, 30))),
        ((200, 50, 50, 255), rect(40, 44, 56, 50)), ((200, 50, 50, 255), rect(39, 60, 57, 66)),
        (GOLD, rect(42, 20, 54, 30)), (DARK, poly((38, 20), (58, 20), (48, 10))),
    ]),
    "promo_lantern_keeper_promo": (320, 180, [
        ("grad", ((15, 22, 60), (70, 80, 140), 180)),
        ((255, 255, 240, 255), circle(40, 30, 1.5)), ((255, 255, 240, 255), circle(120, 50, 1.5)),
        ((255, 255, 240, 255), circle(200, 20, 1.5)), ((255, 255, 240, 255), circle(280, 60, 1.5)),
        ((255, 240, 150, 90), poly((230, 58), (0, 10), (0, 80))),
        ((255, 240, 150, 60), poly((230, 58), (320, 30), (320, 70))),
        ((35, 55, 105, 255), rect(0, 120, 320, 180)),
        ((60, 90, 150, 255), rect(20, 140, 90, 143)), ((60, 90, 150, 255), rect(120, 160, 200, 163)),
        ((70, 70, 80, 255), ellipse(235, 130, 70, 22)),
        (WHITE, poly((218, 126), (252, 126), (245, 60), (225, 60))),
        ((200, 50, 50, 255), rect(221, 80, 249, 88)), ((200, 50, 50, 255), rect(219, 104, 251, 112)),
        (GOLD, rect(227, 46, 243, 60)), (DARK, poly((221, 46), (249, 46), (235, 32))),
        ((140, 90, 40, 255), rect(70, 128, 110, 134)), (WHITE, poly((84, 128), (84, 104), (100, 126))),
    ]),
    "promo_lantern_keeper_bg": (64, 64, [("grad", ((25, 35, 80), (10, 15, 40), 64))]),
    # Comet Courier: a small rocket with a parcel racing past planets.
    "promo_comet_courier_icon": (96, 96, [
        ("grad", ((40, 20, 70), (120, 50, 120), 96)),
        ((250, 170, 60, 255), circle(72, 24, 12)), ((80, 200, 220, 255), circle(20, 76, 9)),
        ((255, 140, 40, 220), poly((30, 70), (18, 86), (38, 78))),
        (WHITE, poly((30, 70), (62, 38), (72, 24), (58, 34), (26, 66))),
        (WHITE, ellipse(50, 50, 20, 10)), ((200, 60, 70, 255), poly((34, 58), (28, 48), (40, 50))),
        ((80, 160, 230, 255), circle(54, 46, 5)),
        ((170, 120, 70, 255), rect(58, 58, 76, 74)), ((120, 80, 40, 255), rect(66, 58, 68, 74)),
    ]),
    "promo_comet_courier_promo": (320, 180, [
        ("grad", ((25, 10, 50), (90, 40, 110), 180)),
        ((250, 170, 60, 255), circle(260, 40, 26)), ((210, 130, 40, 255), ellipse(260, 40, 40, 6)),
        ((80, 200, 220, 255), circle(50, 150, 34)), ((60, 160, 90, 255), circle(40, 140, 12)),
        ((255, 255, 240, 255), circle(150, 30, 1.5)), ((255, 255, 240, 255), circle(200, 120, 1.5)),
        ((255, 255, 240, 255), circle(100, 70, 1.5)), ((255, 255, 240, 255), circle(300, 150, 1.5)),
        ((255, 140, 40, 200), poly((120, 120), (60, 112), (70, 132))),
        (WHITE, ellipse(150, 110, 36, 14)), ((200, 60, 70, 255), poly((120, 110), (110, 94), (134, 100))),
        ((200, 60, 70, 255), poly((120, 112), (110, 128), (134, 122))),
        ((80, 160, 230, 255), circle(160, 106, 7)),
        ((170, 120, 70, 255), rect(190, 96, 214, 120)), ((120, 80, 40, 255), rect(200, 96, 204, 120)),
    ]),
    "promo_comet_courier_bg": (64, 64, [("grad", ((60, 25, 80), (20, 8, 40), 64))]),
    # Burrow Bakers: a badger's bakery in a hillside, a loaf in front.
    "promo_burrow_bakers_icon": (96, 96, [
        ("grad", ((150, 210, 240), (240, 220, 170), 96)),
        ((90, 160, 70, 255), ellipse(48, 92, 60, 40)),
        ((70, 45, 30, 255), ellipse(48, 74, 20, 18)), ((120, 80, 50, 255), rect(28, 74, 68, 96)),
        ((220, 160, 80, 255), ellipse(48, 80, 26, 11)), ((245, 200, 120, 255), ellipse(48, 77, 22, 7)),
        ((160, 100, 50, 255), rect(38, 74, 40, 84)), ((160, 100, 50, 255), rect(47, 73, 49, 84)),
        ((160, 100, 50, 255), rect(56, 74, 58, 84)),
        ((200, 200, 200, 255), circle(66, 26, 8)), ((200, 200, 200, 255), circle(74, 18, 6)),
        ((100, 90, 80, 255), rect(62, 34, 70, 52)),
    ]),
    "promo_burrow_bakers_promo": (320, 180, [
        ("grad", ((140, 200, 240), (250, 225, 170), 180)),
        ((90, 160, 70, 255), ellipse(160, 190, 200, 90)),
        ((70, 45, 30, 255), ellipse(160, 138, 40, 34)), ((120, 80, 50, 255), rect(120, 138, 200, 180)),
        ((250, 230, 140, 255), circle(160, 130, 12)),
        ((100, 90, 80, 255), rect(220, 60, 236, 110)),
        ((210, 210, 210, 230), circle(228, 50, 10)), ((210, 210, 210, 200), circle(240, 36, 8)),
        ((210, 210, 210, 170), circle(254, 26, 6)),
        ((220, 160, 80, 255), ellipse(70, 156, 40, 16)), ((245, 200, 120, 255), ellipse(70, 152, 34, 10)),
        ((160, 100, 50, 255), rect(54, 146, 57, 160)), ((160, 100, 50, 255), rect(68, 145, 71, 160)),
        ((160, 100, 50, 255), rect(82, 146, 85, 160)),
        ((60, 60, 60, 255), ellipse(262, 150, 20, 14)), (WHITE, rect(258, 136, 266, 160)),
    ]),
    "promo_burrow_bakers_bg": (64, 64, [("grad", ((120, 90, 60), (60, 40, 25), 64))]),
    # The rate dialog's stars and the rewarded promotion's gift.
    "rate_star_active": (48, 48, [(GOLD, star(24, 25, 22, 9)), ((255, 230, 130, 255), star(24, 25, 12, 5))]),
    "rate_star_passive": (48, 48, [((110, 115, 130, 255), star(24, 25, 22, 9)), ((70, 74, 86, 255), star(24, 25, 16, 6.5))]),
    "promo_gift": (48, 48, [
        ((200, 50, 60, 255), rect(8, 20, 40, 44)), ((220, 70, 80, 255), rect(5, 13, 43, 21)),
        (GOLD, rect(21, 13, 27, 44)), (GOLD, ellipse(17, 10, 7, 4)), (GOLD, ellipse(31, 10, 7, 4)),
    ]),
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (w, h, shapes) in PICTURES.items():
        write_png(os.path.join(here, name + ".png"), w, h, paint(w, h, shapes))
    print(f"{len(PICTURES)} pictures written")
