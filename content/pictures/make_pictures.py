#!/usr/bin/env python3
"""Draws the gear and loot pictures of the hideout computer as 64x64 PNG files.

Each picture is a handful of flat shapes (rectangles, circles, polygons, thick lines)
painted in order with 4x4 supersampling. Run it from anywhere; it writes next to itself.
"""
import math
import os
import struct
import zlib

SIZE = 64
SS = 4  # supersampling per axis


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rrect(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return f


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def poly(*pts):
    def f(x, y):
        inside = False
        n = len(pts)
        for i in range(n):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                inside = not inside
        return inside
    return f


def line(xa, ya, xb, yb, w):
    def f(x, y):
        dx, dy = xb - xa, yb - ya
        t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy)))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return f


def arc(cx, cy, r, w, a0, a1):
    """Part of a ring from angle a0 to a1 (degrees, 0 = right, counter-clockwise, y down)."""
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return f


def paint(shapes):
    px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    out = bytearray()
    for j in range(SIZE):
        out.append(0)
        for i in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SS):
                for si in range(SS):
                    x = i + (si + 0.5) / SS
                    y = j + (sj + 0.5) / SS
                    c = (0, 0, 0, 0)
                    for colour, shape in shapes:
                        if shape(x, y):
                            a = colour[3] / 255.0
                            c = tuple(int(colour[k] * a + c[k] * (1 - a)) for k in range(3)) + (
                                int(255 * (a + c[3] / 255.0 * (1 - a))),)
                    for k in range(4):
                        acc[k] += c[k]
            out.extend(int(v / (SS * SS)) for v in acc)
    del px
    return bytes(out)


def write_png(path, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


GOLD = (240, 190, 50, 255)
DARK = (40, 44, 52, 255)
SILVER = (200, 205, 215, 255)
WHITE = (250, 250, 250, 255)
RED = (200, 40, 40, 255)
BROWN = (130, 80, 40, 255)

PICTURES = {
    # ---- gear
    "gear_flashlight": [((255, 240, 140, 150), poly((38, 26), (62, 12), (62, 52), (38, 38))),
                        (DARK, rrect(6, 27, 32, 37, 3)), ((70, 75, 85, 255), poly((30, 24), (40, 22), (40, 42), (30, 40))),
                        ((255, 250, 200, 255), rect(39, 24, 41, 40)), (RED, rect(14, 29, 18, 35))],
    "gear_crowbar": [(RED, line(16, 54, 44, 14, 6)), (RED, arc(36, 14, 8, 6, 0, 180)),
                     (RED, line(28, 14, 28, 20, 6)), (DARK, line(12, 56, 20, 52, 3))],
    "gear_sleeping_gas": [((170, 230, 170, 170), circle(44, 14, 8)), ((170, 230, 170, 170), circle(54, 20, 7)),
                          ((170, 230, 170, 170), circle(36, 8, 5)), ((60, 150, 70, 255), rrect(16, 22, 36, 58, 5)),
                          (DARK, rect(22, 14, 30, 22)), (DARK, rect(28, 14, 38, 17)), (WHITE, rect(20, 34, 32, 42))],
    "gear_lock_picks": [(SILVER, line(10, 52, 46, 16, 3)), (SILVER, line(46, 16, 52, 20, 3)),
                        (SILVER, line(16, 56, 54, 30, 3)), (SILVER, line(54, 30, 56, 24, 3)),
                        (DARK, rrect(4, 46, 22, 60, 3))],
    "gear_quiet_shoes": [((40, 60, 120, 255), poly((6, 44), (10, 22), (26, 22), (30, 34), (56, 40), (60, 48), (6, 48))),
                         (WHITE, rect(6, 48, 60, 53)), (WHITE, line(14, 30, 24, 30, 2)), (WHITE, line(14, 36, 26, 36, 2))],
    # ---- loot
    "loot_watch": [(BROWN, rect(26, 4, 38, 60)), (GOLD, circle(32, 32, 15)), (WHITE, circle(32, 32, 12)),
                   (DARK, line(32, 32, 32, 23, 2)), (DARK, line(32, 32, 38, 34, 2))],
    "loot_ring": [(GOLD, ring(32, 40, 12, 18)), ((120, 220, 255, 255), poly((32, 8), (42, 16), (32, 26), (22, 16)))],
    "loot_necklace": [((250, 250, 245, 255), arc(32, 20, 20, 3, 180, 360)),
                      *[((245, 240, 230, 255), circle(32 + 20 * math.cos(math.radians(a)), 20 + 20 * math.sin(math.radians(a)), 3.2))
                        for a in range(0, 181, 20)],
                      ((200, 60, 120, 255), circle(32, 44, 6))],
    "loot_smartphone": [(DARK, rrect(20, 6, 44, 58, 5)), ((80, 160, 230, 255), rect(23, 12, 41, 50)), (SILVER, circle(32, 54, 2))],
    "loot_laptop": [((60, 65, 75, 255), rrect(12, 12, 52, 42, 3)), ((80, 160, 230, 255), rect(16, 16, 48, 38)),
                    (SILVER, poly((6, 44), (58, 44), (62, 52), (2, 52)))],
    "loot_camera": [(DARK, rrect(6, 20, 58, 52, 5)), (DARK, rect(18, 14, 32, 20)), (SILVER, circle(32, 36, 12)),
                    ((40, 80, 140, 255), circle(32, 36, 8)), (RED, circle(50, 26, 3))],
    "loot_vase": [((60, 110, 190, 255), poly((24, 6), (40, 6), (38, 16), (50, 34), (42, 58), (22, 58), (14, 34), (26, 16))),
                  (WHITE, line(18, 34, 46, 34, 3))],
    "loot_painting": [(GOLD, rect(6, 10, 58, 54)), ((120, 190, 240, 255), rect(11, 15, 53, 49)),
                      ((60, 150, 70, 255), poly((11, 49), (26, 28), (38, 42), (46, 34), (53, 49))), ((255, 230, 80, 255), circle(44, 22, 4))],
    "loot_gold_bar": [((200, 150, 30, 255), poly((6, 46), (58, 46), (50, 22), (14, 22))), (GOLD, poly((14, 22), (50, 22), (44, 14), (20, 14))),
                      ((255, 230, 130, 255), line(20, 32, 40, 32, 2))],
    "loot_jewellery_box": [((150, 40, 60, 255), rect(8, 30, 56, 54)), ((170, 50, 75, 255), poly((8, 30), (56, 30), (50, 14), (14, 14))),
                           (GOLD, rect(28, 30, 36, 38)), ((120, 220, 255, 255), circle(24, 24, 3)), (GOLD, circle(38, 22, 3))],
    "loot_games_console": [(DARK, rrect(4, 22, 60, 46, 10)), (SILVER, circle(16, 34, 5)), (RED, circle(46, 30, 3)),
                           ((60, 150, 70, 255), circle(52, 36, 3)), (SILVER, rect(14, 28, 18, 40))],
    "loot_headphones": [(DARK, arc(32, 34, 22, 5, 0, 180)), (RED, rrect(6, 32, 18, 52, 4)), (RED, rrect(46, 32, 58, 52, 4))],
    "loot_candlestick": [(SILVER, rect(29, 22, 35, 52)), (SILVER, ellipse(32, 54, 14, 5)), (WHITE, rect(27, 10, 37, 22)),
                         ((255, 170, 40, 255), ellipse(32, 6, 3, 5))],
    "loot_tablet": [(DARK, rrect(10, 8, 54, 58, 5)), ((160, 110, 220, 255), rect(14, 13, 50, 52)), (SILVER, circle(32, 55, 1.6))],
    "loot_perfume": [((230, 140, 190, 200), rrect(16, 24, 48, 58, 6)), (GOLD, rect(26, 14, 38, 24)), (DARK, circle(32, 10, 5))],
    "loot_handbag": [((150, 60, 30, 255), arc(32, 28, 12, 4, 0, 180)), ((190, 80, 40, 255), poly((10, 28), (54, 28), (58, 56), (6, 56))),
                     (GOLD, rect(28, 34, 36, 40))],
    "loot_coin_collection": [((200, 150, 30, 255), circle(22, 40, 13)), (GOLD, circle(40, 32, 13)), (SILVER, circle(32, 20, 11)),
                             ((170, 120, 20, 255), ring(40, 32, 9, 10.5))],
    "loot_diamond": [((150, 230, 255, 255), poly((16, 22), (48, 22), (58, 30), (32, 58), (6, 30))),
                     ((220, 250, 255, 255), poly((16, 22), (48, 22), (40, 30), (24, 30))), ((90, 190, 240, 255), poly((24, 30), (40, 30), (32, 58)))],
    "loot_guitar": [(BROWN, line(32, 30, 50, 6, 5)), ((210, 130, 50, 255), circle(26, 48, 12)), ((210, 130, 50, 255), circle(32, 34, 9)),
                    (DARK, circle(27, 44, 4)), (DARK, rect(48, 2, 56, 8))],
    "loot_wine_bottle": [((40, 90, 50, 255), rrect(22, 24, 42, 60, 4)), ((40, 90, 50, 255), rect(28, 8, 36, 26)),
                         (RED, rect(28, 4, 36, 10)), (WHITE, rect(24, 36, 40, 48))],
    "loot_statuette": [(GOLD, circle(32, 12, 7)), (GOLD, poly((24, 20), (40, 20), (44, 44), (20, 44))), ((90, 90, 100, 255), rect(16, 44, 48, 58))],
    # products of the stand-in ads network's full-screen ads
    "ad_glimmer_lanterns": [((90, 60, 30, 255), rect(30, 4, 34, 12)), ((60, 60, 70, 255), rrect(20, 10, 44, 16, 2)),
                            ((255, 210, 90, 255), rrect(18, 16, 46, 52, 6)), ((255, 245, 190, 255), ellipse(32, 34, 8, 12)),
                            ((60, 60, 70, 255), rrect(16, 52, 48, 58, 2))],
    "ad_tidal_drift": [((120, 200, 245, 255), poly((2, 46), (14, 40), (26, 46), (38, 40), (50, 46), (62, 40), (62, 62), (2, 62))),
                       ((220, 60, 50, 255), poly((10, 36), (20, 26), (44, 26), (54, 36))), ((220, 60, 50, 255), rect(8, 34, 56, 42)),
                       (DARK, circle(18, 42, 5)), (DARK, circle(46, 42, 5)), ((170, 220, 255, 255), poly((22, 28), (30, 28), (30, 34), (17, 34)))],
    "ad_mossback_coffee": [((240, 240, 235, 255), rrect(14, 22, 44, 56, 5)), ((240, 240, 235, 255), ring(46, 36, 5, 9)),
                           ((110, 70, 40, 255), rect(17, 24, 41, 30)), ((90, 140, 70, 255), ellipse(29, 44, 7, 5)),
                           ((200, 200, 200, 160), arc(24, 14, 5, 2, 0, 180)), ((200, 200, 200, 160), arc(34, 10, 5, 2, 180, 360))],
    "ad_orbit_bakery": [((150, 100, 210, 255), ring(32, 32, 22, 25)), ((210, 150, 70, 255), ellipse(32, 34, 16, 12)),
                        ((240, 190, 110, 255), ellipse(32, 30, 13, 8)), ((255, 240, 150, 255), circle(54, 12, 4)),
                        ((255, 240, 150, 255), circle(10, 52, 3))],
    # the board's lock
    "lock": [(SILVER, arc(32, 26, 12, 5, 0, 180)), (SILVER, rect(17.5, 26, 22.5, 32)), (SILVER, rect(41.5, 26, 46.5, 32)),
             ((220, 170, 40, 255), rrect(12, 30, 52, 58, 4)), (DARK, circle(32, 42, 4)), (DARK, rect(30, 42, 34, 52))],
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, shapes in PICTURES.items():
        write_png(os.path.join(here, name + ".png"), paint(shapes))
    print(f"{len(PICTURES)} pictures written")
