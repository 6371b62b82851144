#!/usr/bin/env python3
"""Draws the configuration views' 40 x 40 icons and writes them as the icon
literals of gui/vantrel_topview.uil (between its "icons begin" and "icons
end" lines). With --preview <folder> it also writes one PPM picture of
every icon, eight times enlarged, for a person to look at.

    bench/view/make_view_icons.py gui/vantrel_topview.uil [--preview out]
"""
import math
import sys

SIZE = 40

# Colour characters of the icons' colour table.
COLOURS = [
    (" ", "background color", (255, 255, 255)),
    ("*", "foreground color", (0, 0, 0)),
    ("w", "color('white')", (255, 255, 255)),
    ("l", "color('gray85')", (217, 217, 217)),
    ("g", "color('gray65')", (166, 166, 166)),
    ("d", "color('gray40')", (102, 102, 102)),
    ("y", "color('Dark Goldenrod')", (184, 134, 11)),
    ("b", "color('#00000000ffff')", (0, 0, 255)),
    ("n", "color('Brown')", (165, 42, 42)),
    ("f", "color('forestgreen')", (34, 139, 34)),
    ("s", "color('lightsalmon')", (255, 160, 122)),
    ("r", "color('Red')", (255, 0, 0)),
    ("Y", "color('Yellow')", (255, 255, 0)),
    ("R", "color('darkred')", (139, 0, 0)),
    ("p", "color('Purple')", (160, 32, 240)),
    ("t", "color('#EBEBE8E80000')", (235, 232, 0)),
    ("c", "color('cyan3')", (0, 205, 205)),
    ("G", "color('green3')", (0, 205, 0)),
]

# A small font: five rows per letter.
FONT = {
    "A": ["010", "101", "111", "101", "101"],
    "C": ["011", "100", "100", "100", "011"],
    "D": ["110", "101", "101", "101", "110"],
    "F": ["111", "100", "110", "100", "100"],
    "H": ["101", "101", "111", "101", "101"],
    "I": ["111", "010", "010", "010", "111"],
    "M": ["10001", "11011", "10101", "10001", "10001"],
    "N": ["1001", "1101", "1011", "1001", "1001"],
    "S": ["011", "100", "010", "001", "110"],
    "W": ["10001", "10001", "10101", "11011", "10001"],
}


class Icon:
    def __init__(self):
        self.px = [[" "] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c="*"):
        for x in range(x0, x1 + 1):
            self.put(x, y0, c)
            self.put(x, y1, c)
        for y in range(y0, y1 + 1):
            self.put(x0, y, c)
            self.put(x1, y, c)

    def box(self, x0, y0, x1, y1, inside, edge="*"):
        self.fill(x0, y0, x1, y1, inside)
        self.rect(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c="*"):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.put(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def ellipse(self, cx, cy, a, b, c="*", filled=None):
        if filled:
            for y in range(SIZE):
                for x in range(SIZE):
                    if ((x - cx) / a) ** 2 + ((y - cy) / b) ** 2 <= 1.0:
                        self.put(x, y, filled)
        steps = 360
        for i in range(steps):
            t = 2 * math.pi * i / steps
            self.put(int(round(cx + a * math.cos(t))), int(round(cy + b * math.sin(t))), c)

    def text(self, x, y, word, c="*"):
        for ch in word:
            rows = FONT[ch]
            for j, row in enumerate(rows):
                for i, bit in enumerate(row):
                    if bit == "1":
                        self.put(x + i, y + j, c)
            x += len(rows[0]) + 1

    @staticmethod
    def text_width(word):
        return sum(len(FONT[ch][0]) + 1 for ch in word) - 1


def cabinet(ic, x0, y0, x1, y1):
    ic.box(x0, y0, x1, y1, "g")
    ic.fill(x0 + 2, y0 + 2, x1 - 2, y0 + 4, "d")
    ic.put(x0 + 3, y0 + 3, "G")
    ic.put(x0 + 5, y0 + 3, "r")
    for y in range(y0 + 8, y1 - 2, 4):
        ic.line(x0 + 2, y, x1 - 2, y, "d")


def monitor(ic, x0, y0, x1, y1):
    ic.box(x0, y0, x1, y1, "l")
    ic.box(x0 + 2, y0 + 2, x1 - 2, y1 - 2, "c")


def mainframe():
    ic = Icon()
    cabinet(ic, 3, 3, 18, 35)
    cabinet(ic, 21, 3, 36, 35)
    ic.line(1, 37, 38, 37)
    return ic


def workstation():
    ic = Icon()
    monitor(ic, 1, 5, 22, 23)
    ic.box(9, 24, 14, 26, "d")
    ic.box(1, 30, 22, 35, "l")
    for x in range(3, 21, 3):
        ic.put(x, 32, "d")
        ic.put(x + 1, 33, "d")
    ic.box(26, 8, 37, 35, "g")
    for y in (12, 15, 18):
        ic.line(28, y, 35, y, "d")
    ic.put(31, 31, "G")
    return ic


def pc():
    ic = Icon()
    monitor(ic, 8, 3, 31, 21)
    ic.box(17, 22, 22, 24, "d")
    ic.box(3, 25, 36, 34, "g")
    ic.box(24, 28, 33, 30, "d")
    ic.put(6, 30, "G")
    return ic


def small_pc(ic, x, y):
    ic.box(x, y, x + 14, y + 10, "l")
    ic.box(x + 2, y + 2, x + 12, y + 8, "c")
    ic.box(x - 1, y + 12, x + 15, y + 15, "g")


def pc_group():
    ic = Icon()
    small_pc(ic, 2, 2)
    small_pc(ic, 23, 2)
    small_pc(ic, 12, 21)
    return ic


def cluster():
    ic = Icon()
    for x0 in (2, 15, 28):
        cabinet(ic, x0, 3, x0 + 9, 25)
        ic.line(x0 + 4, 26, x0 + 4, 33)
    ic.box(3, 33, 36, 35, "d")
    return ic


def bus(colour, word):
    ic = Icon()
    ic.box(0, 13, 39, 18, colour)
    for x in (7, 19, 31):
        ic.line(x, 6, x, 12)
        ic.box(x - 2, 3, x + 2, 6, "d")
    if word:
        ic.text((SIZE - Icon.text_width(word)) // 2, 25, word)
    return ic


def ethernet():
    ic = bus("y", "")
    # Terminators at both ends.
    ic.box(0, 12, 1, 19, "*")
    ic.box(38, 12, 39, 19, "*")
    return ic


def wan():
    ic = Icon()
    points = [(1, 9), (25, 9), (14, 20), (38, 20)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        for d in range(-1, 2):
            ic.line(x0, y0 + d, x1, y1 + d, "r")
    ic.text((SIZE - Icon.text_width("WAN")) // 2, 31, "WAN")
    return ic


def io_bus():
    ic = Icon()
    ic.box(6, 1, 11, 38, "n")
    for y in (7, 19, 31):
        ic.line(12, y, 25, y)
        ic.box(26, y - 3, 35, y + 3, "g")
    return ic


def channel():
    ic = Icon()
    ic.box(17, 4, 22, 35, "n")
    ic.line(19, 0, 19, 3)
    ic.line(20, 36, 20, 39)
    ic.text(25, 17, "CH")
    return ic


def ring(colour, dual):
    ic = Icon()
    ic.ellipse(19.5, 19.5, 18, 12, "*")
    ic.ellipse(19.5, 19.5, 17, 11, colour)
    ic.ellipse(19.5, 19.5, 16, 10, colour)
    ic.ellipse(19.5, 19.5, 15, 9, "*")
    if dual:
        ic.ellipse(19.5, 19.5, 12, 6, colour)
        ic.ellipse(19.5, 19.5, 11, 5, colour)
    for (x, y) in ((2, 19), (37, 19), (19, 7), (19, 31)):
        ic.box(x - 2, y - 2, x + 2, y + 2, "g")
    return ic


def token_ring():
    ic = ring("t", False)
    ic.box(26, 27, 30, 30, "r")
    return ic


def fddi():
    return ring("p", True)


def hsc():
    ic = Icon()
    ic.box(3, 6, 36, 33, "l")
    ic.fill(5, 8, 34, 11, "d")
    for x in (7, 10, 13):
        ic.put(x, 9, "G")
    ic.text(14, 15, "HSC")
    for x in (8, 16, 24, 32):
        ic.ellipse(x, 28, 2, 2, "*", filled="g")
    return ic


def cylinder(ic, cx, top, bottom, a, b, body="g", lid="l"):
    ic.fill(cx - a, top, cx + a, bottom, body)
    ic.ellipse(cx, bottom, a, b, "*", filled=body)
    ic.fill(cx - a + 1, top, cx + a - 1, bottom, body)
    ic.line(cx - a, top, cx - a, bottom)
    ic.line(cx + a, top, cx + a, bottom)
    ic.ellipse(cx, top, a, b, "*", filled=lid)


def disk():
    ic = Icon()
    cylinder(ic, 19, 8, 31, 14, 5)
    return ic


def master():
    ic = Icon()
    cylinder(ic, 26, 5, 17, 10, 3)
    cylinder(ic, 13, 11, 23, 10, 3)
    cylinder(ic, 22, 20, 33, 11, 4, body="d")
    return ic


def tape():
    ic = Icon()
    ic.box(1, 4, 38, 35, "l")
    for cx in (11, 28):
        ic.ellipse(cx, 16, 8, 8, "*", filled="d")
        ic.ellipse(cx, 16, 2, 2, "*", filled="w")
    ic.line(5, 30, 34, 30)
    ic.line(3, 16, 5, 30)
    ic.line(36, 16, 34, 30)
    return ic


def bridge_router():
    ic = Icon()
    ic.box(5, 10, 34, 29, "l")
    # Two arrows, one each way.
    ic.line(9, 16, 30, 16)
    for d in range(1, 4):
        ic.line(30 - d, 16 - d, 30 - d, 16 + d)
    ic.line(9, 23, 30, 23)
    for d in range(1, 4):
        ic.line(9 + d, 23 - d, 9 + d, 23 + d)
    ic.line(0, 19, 4, 19)
    ic.line(35, 19, 39, 19)
    return ic


def process():
    ic = Icon()
    teeth = 8
    for i in range(teeth):
        t = 2 * math.pi * i / teeth
        cx, cy = 19.5 + 14 * math.cos(t), 19.5 + 14 * math.sin(t)
        ic.fill(int(cx) - 2, int(cy) - 2, int(cx) + 2, int(cy) + 2, "d")
    ic.ellipse(19.5, 19.5, 12, 12, "*", filled="g")
    ic.ellipse(19.5, 19.5, 5, 5, "*", filled="w")
    return ic


ICONS = [
    ("mfpixmap", mainframe),
    ("wspixmap", workstation),
    ("pcpixmap", pc),
    ("pcgrouppixmap", pc_group),
    ("clusterpixmap", cluster),
    ("ethernetpixmap", ethernet),
    ("systembuspixmap", lambda: bus("b", "CI")),
    ("dssibuspixmap", lambda: bus("n", "DSSI")),
    ("scsibuspixmap", lambda: bus("f", "SCSI")),
    ("mcbuspixmap", lambda: bus("s", "MC")),
    ("gsmibuspixmap", lambda: bus("Y", "SM")),
    ("fcbuspixmap", lambda: bus("R", "FC")),
    ("wanbuspixmap", wan),
    ("iobuspixmap", io_bus),
    ("verticalpixmap", channel),
    ("fddibuspixmap", fddi),
    ("tokenringpixmap", token_ring),
    ("hscpixmap", hsc),
    ("diskpixmap", disk),
    ("masterpixmap", master),
    ("tapepixmap", tape),
    ("Abridgepixmap", bridge_router),
    ("processpixmap", process),
]


def uil_text():
    # UIL reads lines of at most 132 characters.
    table = ",\n".join("        %s = '%s'" % (expr, ch) for ch, expr, _ in COLOURS)
    out = ["    view_icon_colours : color_table(\n%s);" % table]
    for name, draw in ICONS:
        rows = ["'%s'" % "".join(r) for r in draw().px]
        out.append("    %s : exported icon(color_table = view_icon_colours," % name)
        out.append(",\n".join("        " + r for r in rows) + ");")
    return "\n".join(out) + "\n"


def write_uil(path):
    text = open(path).read()
    begin, end = "! icons begin\n", "! icons end\n"
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    open(path, "w").write(head + begin + uil_text() + end + tail)


def write_previews(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    rgb = {ch: c for ch, _, c in COLOURS}
    scale = 8
    for name, draw in ICONS:
        px = draw().px
        with open(os.path.join(folder, name + ".ppm"), "wb") as f:
            f.write(b"P6 %d %d 255\n" % (SIZE * scale, SIZE * scale))
            for row in px:
                line = b"".join(bytes(rgb[c]) * scale for c in row)
                f.write(line * scale)


if __name__ == "__main__":
    write_uil(sys.argv[1])
    if "--preview" in sys.argv:
        write_previews(sys.argv[sys.argv.index("--preview") + 1])
