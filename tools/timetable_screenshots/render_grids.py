#!/usr/bin/env python3
"""Draws registrar-style weekly timetable pictures with Pillow: a second renderer beside the Qt
drawer, with its own fonts, layouts and text rasteriser, and the ways such pictures reach a
student's computer: photos of a screen, browser zoom and 2x captures, pastel blocks with grey or
colour-fringed text, and pictures degraded by saving, shrinking, blurring and turning.

    render_grids.py PLAN.json OUTPUT_FOLDER [DRAWN.json]

PLAN.json holds {"pictures": [{"name", "kind", "variant", "seed", "sevenDays", "sections": [
{"code", "section", "title", "meetings": [{"weekday", "start", "end", "location"}]}]}]}; the
sections are chosen by the caller, which keeps the truth. Every picture is written to
OUTPUT_FOLDER, and DRAWN.json (OUTPUT_FOLDER/drawn.json unless given) lists, per picture, its file and every line of text
drawn in it with the line's rectangle and one rectangle per character (null for a space), in
fractions of the picture with the origin at the lower left: what a perfect reading would give.

Each kind has two variants. "tuning" and "held-out" share only the kind: fonts, palettes, header
and time formats, and the method of every effect (perspective, moire, light, blur, turn, JPEG
subsampling) differ, so that figures on "held-out" say how the reading does on pictures it was
never adjusted to. "degraded-magick" is a second tuning kind only: degraded pictures made by
ImageMagick ("convert") with other filters, a harsher shrink and a smear, so that degraded text is
tuned on two methods, neither the held-out one. "degraded-defocus" is a third tuning kind only:
turned and resampled by other filters, blurred by a disc (a lens out of focus) rather than a
Gaussian or a box, and compressed twice, as a picture saved, sent and saved again is.
"""
import argparse
import io
import json
import math
import os
import random
import shutil
import subprocess
import sys


class ArgumentParser(argparse.ArgumentParser):
    """Refuses a wrong call as every program of the project does: it names the program and points to --help."""

    def error(self, message):
        self.exit(2, f"{self.prog}: {message}\nTry '{self.prog} --help' for more information.\n")


def arguments(argv):
    parser = ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("plan", metavar="PLAN.json", help="the pictures to draw and their sections")
    parser.add_argument("output", metavar="OUTPUT_FOLDER", help="the folder the pictures are written to")
    parser.add_argument("drawn", metavar="DRAWN.json", nargs="?",
                        help="where the drawn lines are listed (OUTPUT_FOLDER/drawn.json by default)")
    # An unknown option is named before any missing argument, so it is never read as a file name.
    unknown = [a for a in argv if a.startswith("-") and a not in ("-h", "--help")]
    if unknown and "-h" not in argv and "--help" not in argv:
        parser.error("unrecognized arguments: " + " ".join(unknown))
    return parser.parse_args(argv)


if __name__ == "__main__":
    # The usage is answered, and a wrong call refused, before the drawing libraries load.
    ARGS = arguments(sys.argv[1:])

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

KINDS = ["desktop", "photo", "zoom", "pastel", "degraded", "degraded-magick", "degraded-defocus"]
FIRST_HOUR, LAST_HOUR = 8, 21

# Families per variant: the held-out variant never shares a face with the tuning one.
FONTS = {
    "tuning": {"sans": ["Lato", "Open Sans"], "serif": ["FreeSerif"], "condensed": ["Open Sans Condensed"]},
    "held-out": {"sans": ["Roboto", "FreeSans", "Liberation Sans"], "serif": ["Liberation Serif"],
                 "condensed": ["Roboto Condensed"]},
}
# fontconfig patterns of each family's regular and bold faces.
FACES = {
    "Lato": ("Lato:style=Regular", "Lato:style=Bold"),
    "Open Sans": ("Open Sans:style=Regular", "Open Sans:style=Bold"),
    "Open Sans Condensed": ("Open Sans Condensed Light:style=Regular", "Open Sans Condensed:style=Bold"),
    "FreeSerif": ("FreeSerif:style=Regular", "FreeSerif:style=Bold"),
    "Roboto": ("Roboto:style=Regular", "Roboto:style=Bold"),
    "Roboto Condensed": ("Roboto Condensed:style=Regular", "Roboto Condensed:style=Bold"),
    "Liberation Sans": ("Liberation Sans:style=Regular", "Liberation Sans:style=Bold"),
    "FreeSans": ("FreeSans:style=Regular", "FreeSans:style=Bold"),
    "Liberation Serif": ("Liberation Serif:style=Regular", "Liberation Serif:style=Bold"),
}

PASTELS = {
    "tuning": [(253, 226, 228), (226, 236, 233), (255, 241, 214), (223, 231, 253), (240, 228, 247), (232, 244, 220)],
    "held-out": [(250, 237, 205), (215, 240, 245), (246, 222, 236), (226, 240, 203), (230, 230, 250), (255, 228, 212)],
}
MEDIUM = {
    "tuning": [(204, 229, 255), (212, 237, 218), (255, 243, 205), (248, 215, 218), (226, 217, 243), (209, 236, 241)],
    "held-out": [(187, 222, 251), (200, 230, 201), (255, 224, 178), (248, 187, 208), (209, 196, 233), (178, 235, 242)],
}
DARK_BLOCKS = {
    "tuning": [(38, 70, 110), (40, 84, 56), (104, 74, 30), (80, 52, 104), (108, 44, 44), (30, 86, 82)],
    "held-out": [(48, 63, 159), (0, 105, 92), (121, 85, 72), (94, 53, 177), (173, 20, 87), (55, 71, 79)],
}

_font_files = {}


def font_file(pattern):
    if pattern not in _font_files:
        out = subprocess.run(["fc-match", "-f", "%{file}\n%{family}\n%{style}", pattern], capture_output=True,
                             text=True, check=True).stdout.split("\n")
        family, style = pattern.split(":style=")
        if family not in out[1].split(",") or style not in out[2].split(","):
            sys.exit(f"render_grids: the font '{pattern}' is missing (scripts/setup installs it)")
        _font_files[pattern] = out[0]
    return _font_files[pattern]


_fonts = {}


def font(family, size, bold=False):
    key = (family, size, bold)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(font_file(FACES[family][1 if bold else 0]), max(6, int(round(size))))
    return _fonts[key]


def clock(minutes, fmt):
    h, m = divmod(minutes, 60)
    h12 = 12 if h % 12 == 0 else h % 12
    ampm = "AM" if h < 12 else "PM"
    if fmt == "ampm":
        return f"{h12}:{m:02d} {ampm}"
    if fmt == "ampm-tight":
        return f"{h12}:{m:02d}{ampm}"
    if fmt == "lower":
        return f"{h12}:{m:02d}{ampm.lower()}"
    return f"{h12}:{m:02d}"


class Canvas:
    """An RGB picture and the lines of text drawn on it, in its pixels (origin at the top left)."""

    def __init__(self, w, h, colour):
        self.image = Image.new("RGB", (w, h), colour)
        self.draw = ImageDraw.Draw(self.image)
        self.lines = []

    def text(self, x, y, s, fnt, colour, subpixel=None, record=True):
        """Draws `s` with its top-left ink corner near (x, y); `subpixel` renders it with colour
        fringes ("rgb" or "bgr" stripe order, with the filter taps given)."""
        if not s:
            return
        if subpixel:
            self._subpixel_text(x, y, s, fnt, colour, *subpixel)
        else:
            self.draw.text((x, y), s, font=fnt, fill=colour, anchor="la")
        if record:
            self.record(x, y, s, fnt)

    def record(self, x, y, s, fnt):
        l, t, r, b = self.draw.textbbox((x, y), s, font=fnt, anchor="la")
        chars = []
        for i, c in enumerate(s):
            if c.isspace():
                chars.append(None)
                continue
            x0 = x + fnt.getlength(s[:i])
            x1 = x + fnt.getlength(s[:i + 1])
            chars.append([x0, t, x1, b])
        self.lines.append({"text": s, "box": [l, t, r, b], "chars": chars})

    def _subpixel_text(self, x, y, s, fnt, colour, order, taps):
        # The glyphs at three times the resolution across, then each channel takes the coverage of
        # its own stripe through the display's filter: ClearType-like fringes.
        big = fnt.font_variant(size=fnt.size * 3)
        l, t, r, b = big.getbbox(s, anchor="la")
        w3, h3 = r + 9, b + 6
        mask = Image.new("L", (w3, h3), 0)
        ImageDraw.Draw(mask).text((3, 0), s, font=big, fill=255, anchor="la")
        h = (h3 + 2) // 3
        cover = np.asarray(mask.resize((w3, h), Image.BOX), dtype=np.float32) / 255.0
        taps = np.asarray(taps, dtype=np.float32)
        taps /= taps.sum()
        cover = np.apply_along_axis(lambda row: np.convolve(row, taps, mode="same"), 1, cover)
        w = w3 // 3
        cover = cover[:, :w * 3].reshape(h, w, 3)
        if order == "bgr":
            cover = cover[:, :, ::-1]
        x0, y0 = int(round(x - 1)), int(round(y))
        x1, y1 = min(self.image.width, x0 + w), min(self.image.height, y0 + h)
        if x1 <= x0 or y1 <= y0:
            return
        cover = cover[: y1 - y0, : x1 - x0]
        region = np.asarray(self.image.crop((x0, y0, x1, y1)), dtype=np.float32)
        ink = np.asarray(colour, dtype=np.float32)
        region = region * (1 - cover) + ink * cover
        self.image.paste(Image.fromarray(np.clip(region + 0.5, 0, 255).astype(np.uint8)), (x0, y0))


def ellipsize(s, fnt, width):
    if fnt.getlength(s) <= width:
        return s
    while s and fnt.getlength(s + "...") > width:
        s = s[:-1]
    return (s.rstrip() + "...") if s else ""


def gradient(w, h, top, bottom, horizontal=False):
    t = np.linspace(0.0, 1.0, w if horizontal else h, dtype=np.float32)
    a, b = np.asarray(top, np.float32), np.asarray(bottom, np.float32)
    line = a[None, :] * (1 - t[:, None]) + b[None, :] * t[:, None]
    arr = np.broadcast_to(line[None, :, :], (h, w, 3)) if horizontal else np.broadcast_to(line[:, None, :], (h, w, 3))
    return Image.fromarray(np.ascontiguousarray(arr + 0.5).astype(np.uint8))


# ---- The screenshot: one registrar page with its week grid ----

def choose_style(kind, variant, rnd, seven):
    held = variant == "held-out"
    fonts = FONTS[variant]
    st = {
        "family": rnd.choice(fonts["sans"]),
        "font": rnd.choice([12, 13, 14]) if not held else rnd.choice([12, 13, 14, 15]),
        "dark": False,
        "scale": 1.0,
        "window": rnd.choice([1366, 1440, 1536, 1600]) if not held else rnd.choice([1280, 1400, 1512, 1680]),
        "header": rnd.choice(["full", "short", "upper"]) if not held else rnd.choice(["full-date", "short-date", "full"]),
        "times": rnd.choice(["ampm", "ampm-tight"]) if not held else rnd.choice(["lower", "ampm", "bare"]),
        "code": rnd.choice(["dash", "comma"]) if not held else rnd.choice(["spaced-dash", "paren", "section-line"]),
        "lines": rnd.random() < 0.5,
        "half_lines": False,
        "accent_bar": rnd.random() < 0.5,
        "radius": rnd.choice([0, 3, 6]),
        "palette": MEDIUM[variant],
        "text": None,
        "subpixel": None,
        "shadow": None,
        "gradient": None,
        "page_gradient": False,
        "nav": rnd.random() < 0.5,
        "axis": rnd.choice(["8 AM", "8:00 AM", "8am"]) if not held else rnd.choice(["8:00", "8 AM", "08:00"]),
        "seven": seven,
        "hour": rnd.choice([48, 52, 56, 60]),
    }
    if kind == "desktop":
        look = rnd.choice(["light", "dark", "serif", "condensed"])
        if look == "dark":
            st["dark"] = True
            st["palette"] = DARK_BLOCKS[variant]
        elif look == "serif":
            st["family"] = rnd.choice(fonts["serif"])
            st["font"] = rnd.choice([11, 12])
            st["lines"] = True
            st["half_lines"] = True
        elif look == "condensed":
            st["family"] = rnd.choice(fonts["condensed"])
            st["font"] = rnd.choice([11, 12])
        if seven:
            st["lines"] = True
            st["half_lines"] = rnd.random() < 0.6
    elif kind == "zoom":
        if rnd.random() < 0.5:
            st["scale"] = rnd.choice([0.67, 0.75, 0.8]) if not held else rnd.choice([0.7, 0.72, 0.78])
        else:
            st["scale"] = 2.0
            st["window"] = 1440 if not held else 1512
            st["fit_height"] = 900 if not held else 982  # 2880x1800 and 3024x1964 pictures
        st["dark"] = rnd.random() < 0.3
        if st["dark"]:
            st["palette"] = DARK_BLOCKS[variant]
    elif kind == "pastel":
        st["palette"] = PASTELS[variant]
        grey = rnd.choice([96, 110, 120, 128]) if not held else rnd.choice([100, 115, 125])
        st["text"] = (grey, grey, grey + (4 if held else 0))
        st["subpixel"] = (("rgb", [1, 2, 3, 2, 1]) if not held else ("bgr", [1, 1, 1])) if rnd.random() < 0.6 else None
        st["shadow"] = rnd.random() < 0.6
        st["gradient"] = rnd.random() < 0.6
        st["page_gradient"] = rnd.random() < 0.5
        st["accent_bar"] = False
    return st


def weekday_header(day, fmt, index):
    full = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"][day - 1]
    date = f"{8 if index < 2 else 9}/{(30 + index) if index < 2 else index - 1}"
    if fmt == "full":
        return [full]
    if fmt == "short":
        return [full[:3]]
    if fmt == "upper":
        return [full.upper()]
    if fmt == "full-date":
        return [full, date]  # the date on a line of its own
    return [f"{full[:3]} {date}"]


def draw_screenshot(pic, st, rnd):
    s = st["scale"]
    held = pic["variant"] == "held-out"
    days = list(range(1, 8)) if st["seven"] else list(range(2, 7))
    fsize = st["font"] * s
    regular = font(st["family"], fsize)
    bold = font(st["family"], fsize, bold=True)
    title_font = font(st["family"], fsize * 1.6, bold=True)
    dark = st["dark"]
    page = (30, 31, 34) if dark else ((248, 249, 250) if held and rnd.random() < 0.5 else (255, 255, 255))
    ink = (228, 230, 234) if dark else (33, 37, 41)
    muted = (160, 166, 176) if dark else (100, 108, 118)
    rule = (70, 74, 82) if dark else (214, 218, 224)
    if st["lines"] and not dark:
        rule = (170, 174, 180)

    window = st["window"]
    nav = 36 if st["nav"] else 0
    top = nav + 64
    axis = 70 if len(st["axis"]) > 4 else 54
    header = 44 if len(weekday_header(2, st["header"], 0)) == 1 else 56
    margin = 24
    col = (window - 2 * margin - axis) / len(days)
    col = min(col, 240)
    hour = st["hour"]
    if "fit_height" in st:
        hour = (st["fit_height"] - top - header - 16) / (LAST_HOUR - FIRST_HOUR)
    width_css = window
    height_css = st.get("fit_height", top + header + (LAST_HOUR - FIRST_HOUR) * hour + 24)
    W, H = int(round(width_css * s)), int(round(height_css * s))
    cv = Canvas(W, H, page)
    if st["page_gradient"]:
        cv.image.paste(gradient(W, H, page, (236, 240, 245) if not held else (244, 238, 232), horizontal=held), (0, 0))
    d = cv.draw

    if nav:
        band = (33, 64, 120) if not held else (122, 30, 40)
        d.rectangle([0, 0, W, nav * s], fill=band)
        x = margin * s
        for word in (["Student Center", "Registration", "My Schedule", "Help"] if not held
                     else ["Home", "Academics", "Course Schedule", "Account"]):
            f = font(st["family"], 13 * s)
            cv.text(x, (nav * s - f.size) / 2, word, f, (255, 255, 255))
            x += f.getlength(word) + 28 * s
    cv.text(margin * s, (nav + 18) * s, "Fall 2026 Schedule Details" if not held else "Weekly Class Schedule - Fall 2026",
            title_font, ink)

    x0 = (margin + axis) * s
    y0 = top * s
    gy = (top + header) * s
    colpx = col * s
    hourpx = hour * s
    bottom = gy + (LAST_HOUR - FIRST_HOUR) * hourpx
    right = x0 + len(days) * colpx
    line_w = max(1, int(round(s)))

    # Header cells and names.
    for i, day in enumerate(days):
        cx = x0 + i * colpx
        if st["lines"]:
            d.rectangle([cx, y0, cx + colpx, gy], fill=(46, 48, 54) if dark else (236, 238, 242), outline=rule,
                        width=line_w)
        names = weekday_header(day, st["header"], i)
        yy = y0 + (header * s - len(names) * fsize * 1.3) / 2
        for j, name in enumerate(names):
            f = bold if j == 0 else regular
            cv.text(cx + (colpx - f.getlength(name)) / 2, yy, name, f, ink if j == 0 else muted)
            yy += fsize * 1.3
    d.line([x0, gy, right, gy], fill=rule, width=line_w)
    for i in range(len(days) + 1):
        d.line([x0 + i * colpx, y0 if st["lines"] else gy, x0 + i * colpx, bottom], fill=rule, width=line_w)
    for hr in range(FIRST_HOUR, LAST_HOUR + 1):
        y = gy + (hr - FIRST_HOUR) * hourpx
        d.line([margin * s if st["lines"] else x0, y, right, y], fill=rule, width=line_w)
        if st["half_lines"] and hr < LAST_HOUR:
            yh = y + hourpx / 2
            step = int(4 * s) or 1
            for xx in range(int(x0), int(right), 2 * step):
                d.line([xx, yh, xx + step, yh], fill=rule, width=line_w)
        if hr < LAST_HOUR:
            h12 = 12 if hr % 12 == 0 else hr % 12
            label = {"8 AM": f"{h12} {'AM' if hr < 12 else 'PM'}", "8:00 AM": f"{h12}:00 {'AM' if hr < 12 else 'PM'}",
                     "8am": f"{h12}{'am' if hr < 12 else 'pm'}", "8:00": f"{h12}:00", "08:00": f"{hr:02d}:00"}[st["axis"]]
            f = regular
            cv.text(x0 - 6 * s - f.getlength(label), y + 3 * s, label, f, muted)

    # Class blocks.
    palette = st["palette"]
    block_ink = st["text"] or (ink if not dark else (240, 242, 246))
    line_h = fsize * 1.28
    for index, sec in enumerate(pic["sections"]):
        fill = palette[index % len(palette)]
        for m in sec["meetings"]:
            if m["weekday"] not in days:
                continue
            i = days.index(m["weekday"])
            bx0 = x0 + i * colpx + 3 * s
            bx1 = x0 + (i + 1) * colpx - 3 * s
            by0 = gy + (m["start"] - FIRST_HOUR * 60) / 60 * hourpx + 1 * s
            by1 = gy + (m["end"] - FIRST_HOUR * 60) / 60 * hourpx - 1 * s
            by1 = max(by1, by0 + 2 * line_h + 8 * s)
            box = [int(bx0), int(by0), int(bx1), int(by1)]
            if st["shadow"]:
                draw_shadow(cv, box, s, held)
            radius = int(st["radius"] * s)
            if st["gradient"]:
                lighter = tuple(min(255, int(c + (255 - c) * 0.6)) for c in fill)
                g = gradient(box[2] - box[0] + 1, box[3] - box[1] + 1, fill, lighter, horizontal=held)
                mask = Image.new("L", g.size, 0)
                ImageDraw.Draw(mask).rounded_rectangle([0, 0, g.size[0] - 1, g.size[1] - 1], radius, fill=255)
                cv.image.paste(g, (box[0], box[1]), mask)
            else:
                d.rounded_rectangle(box, radius, fill=fill)
            if st["accent_bar"]:
                darker = tuple(int(c * (0.55 if not dark else 1.6)) if not dark else min(255, int(c * 1.6)) for c in fill)
                d.rectangle([box[0], box[1], box[0] + int(3 * s), box[3]], fill=darker)
            tx = box[0] + 7 * s
            ty = box[1] + 4 * s
            tw = box[2] - tx - 4 * s
            fmt = st["times"]
            times = (f"{clock(m['start'], fmt)} - {clock(m['end'], fmt)}" if fmt != "bare"
                     else f"{clock(m['start'], fmt)}-{clock(m['end'], fmt)}")
            code = {"dash": f"{sec['code']}-{sec['section']}", "comma": f"{sec['code']}, {sec['section']}",
                    "spaced-dash": f"{sec['code']} - {sec['section']}", "paren": f"{sec['code']} ({sec['section']})",
                    "section-line": sec["code"]}[st["code"]]
            rows = [(times, regular), (code, bold)]
            if st["code"] == "section-line":
                rows.append((f"Section {sec['section']}", regular))
            rows.append((sec["title"], regular))
            if m.get("location"):
                rows.append((m["location"], regular))
            for n, (text, f) in enumerate(rows):
                if n >= 2 and ty + line_h > box[3] - 2 * s:
                    break
                text = ellipsize(text, f, tw)
                cv.text(tx, ty, text, f, block_ink if n < 2 else (block_ink if st["text"] else muted), st["subpixel"])
                ty += line_h
    return cv


def draw_shadow(cv, box, s, held):
    pad = int(10 * s)
    x0, y0, x1, y1 = box
    w, h = x1 - x0 + 2 * pad, y1 - y0 + 2 * pad
    mask = Image.new("L", (w, h), 0)
    dx, dy = (int(2 * s), int(3 * s)) if not held else (0, int(1 * s))
    ImageDraw.Draw(mask).rectangle([pad + dx, pad + dy, w - pad + dx, h - pad + dy], fill=90 if not held else 70)
    mask = mask.filter(ImageFilter.GaussianBlur(3 * s if not held else 5 * s))
    shade = Image.new("RGB", (w, h), (40, 40, 48))
    cv.image.paste(shade, (x0 - pad, y0 - pad), mask)


# ---- Geometry: maps of the picture and the lines drawn on it ----

def map_lines(lines, fn):
    """The lines with every rectangle replaced by the bounding box of its mapped corners."""
    out = []
    for line in lines:
        def mapped(r):
            if r is None:
                return None
            xs, ys = fn(np.array([r[0], r[2], r[2], r[0]], float), np.array([r[1], r[1], r[3], r[3]], float))
            return [float(xs.min()), float(ys.min()), float(xs.max()), float(ys.max())]
        out.append({"text": line["text"], "box": mapped(line["box"]), "chars": [mapped(c) for c in line["chars"]]})
    return out


def rotate(image, lines, degrees, fill, method):
    """Turns the picture about its centre, keeping its size."""
    w, h = image.size
    a = math.radians(degrees)
    cx, cy = w / 2, h / 2
    if method == "pil":
        out = image.rotate(degrees, resample=Image.BICUBIC, fillcolor=fill)
    else:
        out = remap(image, lambda X, Y: (cx + (X - cx) * math.cos(a) - (Y - cy) * math.sin(a),
                                          cy + (X - cx) * math.sin(a) + (Y - cy) * math.cos(a)), (w, h), fill)
    # PIL turns counter-clockwise on the screen; a point moves as below.
    fwd = lambda X, Y: (cx + (X - cx) * math.cos(a) + (Y - cy) * math.sin(a),
                        cy - (X - cx) * math.sin(a) + (Y - cy) * math.cos(a))
    return out, map_lines(lines, fwd)


def remap(image, inverse, size, fill):
    """Bilinear sampling of `image` at inverse(x, y) for every output pixel."""
    src = np.asarray(image, dtype=np.float32)
    w, h = size
    Y, X = np.mgrid[0:h, 0:w].astype(np.float32)
    sx, sy = inverse(X + 0.5, Y + 0.5)
    sx, sy = sx - 0.5, sy - 0.5
    x0 = np.floor(sx).astype(np.int32)
    y0 = np.floor(sy).astype(np.int32)
    fx = (sx - x0)[..., None]
    fy = (sy - y0)[..., None]
    sh, sw = src.shape[:2]
    inside = (x0 >= 0) & (y0 >= 0) & (x0 < sw - 1) & (y0 < sh - 1)
    x0c = np.clip(x0, 0, sw - 2)
    y0c = np.clip(y0, 0, sh - 2)
    a = src[y0c, x0c]
    b = src[y0c, x0c + 1]
    c = src[y0c + 1, x0c]
    e = src[y0c + 1, x0c + 1]
    out = (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + e * fx) * fy
    out[~inside] = np.asarray(fill, np.float32)
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8))


def homography(src, dst):
    """The 3x3 map taking the four points `src` to `dst`."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(src, dst):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs += [u, v]
    p = np.linalg.solve(np.array(rows, float), np.array(rhs, float))
    return np.append(p, 1.0).reshape(3, 3)


def apply_h(m, X, Y):
    d = m[2, 0] * X + m[2, 1] * Y + m[2, 2]
    return (m[0, 0] * X + m[0, 1] * Y + m[0, 2]) / d, (m[1, 0] * X + m[1, 1] * Y + m[1, 2]) / d


# ---- The kinds of picture ----

def photo_of_screen(screen, lines, rnd, held):
    """The screenshot as a phone photographs a monitor: pixel grid and moire, the bezel and the
    wall around it, a lean and a keystone, light falling off, glare, noise, JPEG."""
    sw, sh = screen.size
    zoom = rnd.uniform(1.45, 1.75)  # camera pixels per screen pixel
    # The screen's own pixels: a faint dark gap between rows and columns of pixels.
    grid = np.asarray(screen, np.float32)
    if held:
        # Real aliasing: the pixel grid drawn at 3x and sampled by the camera.
        big = np.repeat(np.repeat(grid, 3, axis=0), 3, axis=1)
        big[2::3, :, :] *= 0.72
        big[:, 2::3, :] *= 0.80
        screen = Image.fromarray(np.clip(big, 0, 255).astype(np.uint8))
        factor = 3.0
    else:
        screen = screen.resize((int(sw * zoom), int(sh * zoom)), Image.BICUBIC)
        factor = zoom
    lines = map_lines(lines, lambda X, Y: (X * factor, Y * factor))
    bw, bh = screen.size
    # In photo pixels: the screen's size, its bezel, and the wall seen around it.
    hw, hh = sw * zoom / 2, sh * zoom / 2
    bezel = 2 * hw * rnd.uniform(0.015, 0.035)
    margin = 2 * hw * rnd.uniform(0.04, 0.09)
    W, H = int(2 * (hw + bezel + margin)), int(2 * (hh + bezel + margin))
    lean = math.radians(rnd.uniform(-4, 4))
    keystone = rnd.uniform(0.0, 0.05)
    cx, cy = W / 2, H / 2
    corners = []
    for (px, py) in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
        # Seen from below (the top edge shorter) or from one side (the left edge shorter).
        x = px * hw * (1 - keystone if (py < 0 and not held) else 1)
        y = py * hh * (1 - keystone if (px < 0 and held) else 1)
        corners.append((cx + x * math.cos(lean) - y * math.sin(lean) + rnd.uniform(-5, 5),
                        cy + x * math.sin(lean) + y * math.cos(lean) + rnd.uniform(-5, 5)))
    src = [(0, 0), (bw, 0), (bw, bh), (0, bh)]
    fwd = homography(src, corners)
    inv = np.linalg.inv(fwd)
    # Wall and bezel first, then the screen warped onto them.
    wall_top, wall_bottom = ((58, 52, 48), (24, 22, 22)) if not held else ((92, 84, 70), (40, 36, 30))
    photo = gradient(W, H, wall_top, wall_bottom, horizontal=held)
    if held:
        noise = np.random.default_rng(rnd.randrange(1 << 30)).normal(0, 9, (H // 8 + 1, W // 8 + 1, 1))
        tex = np.repeat(np.repeat(noise, 8, 0), 8, 1)[:H, :W]
        photo = Image.fromarray(np.clip(np.asarray(photo, np.float32) + tex, 0, 255).astype(np.uint8))
    bezel_src = bezel * factor / zoom
    outer = [(-bezel_src, -bezel_src), (bw + bezel_src, -bezel_src), (bw + bezel_src, bh + bezel_src),
             (-bezel_src, bh + bezel_src)]
    poly = [tuple(map(float, apply_h(fwd, np.array(p[0]), np.array(p[1])))) for p in outer]
    ImageDraw.Draw(photo).polygon(poly, fill=(12, 12, 14))
    if held:
        warped = remap(screen, lambda X, Y: apply_h(inv, X, Y), (W, H), (0, 0, 0))
    else:
        coeffs = inv.flatten()[:8] / inv[2, 2]
        warped = screen.transform((W, H), Image.PERSPECTIVE, tuple(coeffs), Image.BICUBIC)
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).polygon([tuple(c) for c in corners], fill=255)
    photo.paste(warped, (0, 0), mask)
    lines = map_lines(lines, lambda X, Y: apply_h(fwd, X, Y))

    arr = np.asarray(photo, np.float32)
    Y, X = np.mgrid[0:H, 0:W].astype(np.float32)
    if not held:
        # Moire: two near gratings beating against each other.
        f1, f2 = rnd.uniform(0.30, 0.36), rnd.uniform(0.30, 0.36)
        t1, t2 = math.radians(rnd.uniform(-10, 10)), math.radians(rnd.uniform(80, 100))
        beat = (np.sin(2 * math.pi * f1 * (X * math.cos(t1) + Y * math.sin(t1)))
                * np.sin(2 * math.pi * f2 * (X * math.cos(t2) + Y * math.sin(t2) * 1.01)))
        arr *= (1 - rnd.uniform(0.06, 0.12) * (0.5 + 0.5 * beat))[..., None]
    # Light: brightest off-centre, falling off toward the edges.
    lx, ly = rnd.uniform(0.3, 0.7) * W, rnd.uniform(0.3, 0.7) * H
    if not held:
        r = np.sqrt((X - lx) ** 2 + (Y - ly) ** 2) / math.hypot(W, H)
        light = np.cos(np.clip(r * rnd.uniform(1.6, 2.1), 0, 1.4)) ** 4
        light = 0.45 + 0.55 * light / light.max()
    else:
        ang = rnd.uniform(0, 2 * math.pi)
        ramp = ((X - lx) * math.cos(ang) + (Y - ly) * math.sin(ang)) / max(W, H)
        light = np.clip(1.0 - rnd.uniform(0.5, 0.8) * np.abs(ramp) - 0.25 * ((X - W / 2) ** 2 + (Y - H / 2) ** 2) / (W * W / 4), 0.4, 1)
    arr *= light[..., None]
    # Glare: a soft bright patch washing out part of the screen.
    gx, gy = rnd.uniform(0.2, 0.8) * W, rnd.uniform(0.2, 0.8) * H
    if not held:
        sigma = rnd.uniform(0.08, 0.16) * W
        glare = np.exp(-((X - gx) ** 2 + (Y - gy) ** 2) / (2 * sigma * sigma))
    else:
        ang = math.radians(rnd.uniform(20, 70))
        dist = (X - gx) * math.cos(ang) - (Y - gy) * math.sin(ang)
        along = (X - gx) * math.sin(ang) + (Y - gy) * math.cos(ang)
        glare = np.exp(-dist ** 2 / (2 * (0.05 * W) ** 2)) * np.exp(-along ** 2 / (2 * (0.3 * W) ** 2))
    strength = rnd.uniform(70, 120)
    arr = arr + strength * glare[..., None] * (1 - arr / 320)
    arr += np.random.default_rng(rnd.randrange(1 << 30)).normal(0, rnd.uniform(2, 4), arr.shape)
    photo = Image.fromarray(np.clip(arr + 0.5, 0, 255).astype(np.uint8))
    photo = photo.filter(ImageFilter.GaussianBlur(rnd.uniform(0.5, 0.9)))
    quality = rnd.randint(60, 74)
    return photo, lines, quality, (2 if not held else 1)


def degrade(image, lines, rnd, held, fill):
    """Saved as JPEG, shrunk to about 0.6x and enlarged back, blurred, turned a degree or two."""
    w, h = image.size
    angle = rnd.uniform(1, 2) * rnd.choice([-1, 1])
    image, lines = rotate(image, lines, angle, fill, "pil" if not held else "remap")
    f = rnd.uniform(0.58, 0.64) if not held else rnd.uniform(0.58, 0.62)
    small = (max(1, int(w * f)), max(1, int(h * f)))
    if not held:
        image = image.resize(small, Image.LANCZOS).resize((w, h), Image.BICUBIC)
    else:
        image = image.resize(small, Image.BOX).resize((w, h), Image.BILINEAR)
    radius = rnd.uniform(0.5, 0.9)
    if not held:
        image = image.filter(ImageFilter.GaussianBlur(radius))
    else:
        image = image.filter(ImageFilter.BoxBlur(radius))
    quality = rnd.randint(55, 75)
    return image, lines, quality, (2 if not held else 1)


def degrade_with_magick(image, lines, rnd, fill, path):
    """A second way of degrading, by ImageMagick rather than Pillow, tuned on beside "degraded" and
    harsher than it: turned by its elliptical resampler, shrunk to 0.55-0.62x through a triangle
    filter and enlarged back through Mitchell's, blurred by a Gaussian of its own and a slight
    sideways smear (a hand that moved), saved as JPEG 50-70 with 4:2:0 chroma. Writes `path`."""
    w, h = image.size
    angle = rnd.uniform(0.8, 2.2) * rnd.choice([-1, 1])
    f = rnd.uniform(0.55, 0.62)
    sigma = rnd.uniform(0.5, 0.85)
    smear = rnd.uniform(0.4, 0.9)
    quality = rnd.randint(50, 70)
    colour = "rgb(%d,%d,%d)" % tuple(fill[:3])
    if shutil.which("convert") is None:
        sys.exit("render_grids: ImageMagick's 'convert' is missing (scripts/setup installs it)")
    subprocess.run(["convert", "png:-", "-background", colour, "-virtual-pixel", "background",
                    "-distort", "SRT", "%.4f" % angle, "-filter", "Triangle", "-resize", "%.3f%%" % (100 * f),
                    "-filter", "Mitchell", "-resize", "%dx%d!" % (w, h), "-blur", "0x%.3f" % sigma,
                    "-motion-blur", "0x%.3f+%.1f" % (smear, rnd.uniform(-20, 20)),
                    "-sampling-factor", "4:2:0", "-quality", str(quality), "jpg:" + path],
                   input=_png_bytes(image), check=True)
    # The distortion turns clockwise on the screen for a positive angle, about the centre.
    a = math.radians(angle)
    cx, cy = w / 2, h / 2
    fwd = lambda X, Y: (cx + (X - cx) * math.cos(a) - (Y - cy) * math.sin(a),
                        cy + (X - cx) * math.sin(a) + (Y - cy) * math.cos(a))
    return map_lines(lines, fwd)


def degrade_by_defocus(image, lines, rnd, fill):
    """A third way of degrading, tuned on only: turned 1-2 degrees through a bilinear rotation,
    shrunk to 0.52-0.6x through a Hamming window and enlarged back through Lanczos, blurred by a
    disc of radius 0.9-1.4 pixel (a defocused lens), then saved as JPEG 80-88 and once more at
    55-75, 4:2:0 chroma both times. Returns the picture after the first saving and the quality of
    the second."""
    w, h = image.size
    angle = rnd.uniform(1, 2) * rnd.choice([-1, 1])
    image = image.convert("RGB")
    turned = image.rotate(angle, resample=Image.BILINEAR, expand=False, fillcolor=tuple(fill[:3]))
    # Pillow turns counter-clockwise on the screen; a point moves as below.
    a = math.radians(angle)
    cx, cy = w / 2, h / 2
    fwd = lambda X, Y: (cx + (X - cx) * math.cos(a) + (Y - cy) * math.sin(a),
                        cy - (X - cx) * math.sin(a) + (Y - cy) * math.cos(a))
    lines = map_lines(lines, fwd)
    f = rnd.uniform(0.52, 0.6)
    image = turned.resize((max(1, int(w * f)), max(1, int(h * f))), Image.HAMMING).resize((w, h), Image.LANCZOS)
    radius = rnd.uniform(0.9, 1.4)
    r = int(math.ceil(radius))
    ys, xs = np.mgrid[-r:r + 1, -r:r + 1]
    # The disc's weight per tap: the share of the tap's pixel inside the circle, by supersampling.
    sub = (np.arange(4) + 0.5) / 4 - 0.5
    kernel = np.zeros(xs.shape)
    for dy in sub:
        for dx in sub:
            kernel += ((xs + dx) ** 2 + (ys + dy) ** 2 <= radius * radius)
    kernel /= kernel.sum()
    arr = np.asarray(image, dtype=np.float32)
    padded = np.pad(arr, ((r, r), (r, r), (0, 0)), mode="edge")
    out = np.zeros_like(arr)
    for j in range(2 * r + 1):
        for i in range(2 * r + 1):
            if kernel[j, i] > 0:
                out += kernel[j, i] * padded[j:j + h, i:i + w]
    image = Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8))
    buf = io.BytesIO()
    image.save(buf, "JPEG", quality=rnd.randint(80, 88), subsampling=2)
    image = Image.open(io.BytesIO(buf.getvalue()))
    image.load()
    return image, lines, rnd.randint(55, 75), 2


def _png_bytes(image):
    buf = io.BytesIO()
    image.save(buf, "PNG", compress_level=1)
    return buf.getvalue()


def render(pic, out_dir):
    rnd = random.Random(pic["seed"])
    kind, variant = pic["kind"], pic["variant"]
    held = variant == "held-out"
    st = choose_style(kind, variant, rnd, bool(pic.get("sevenDays")))
    cv = draw_screenshot(pic, st, rnd)
    image, lines = cv.image, cv.lines
    page_fill = image.getpixel((2, image.height - 2))
    quality, subsampling = 0, 0
    if kind == "photo":
        image, lines, quality, subsampling = photo_of_screen(image, lines, rnd, held)
    elif kind == "degraded":
        image, lines, quality, subsampling = degrade(image, lines, rnd, held, page_fill)
    elif kind == "degraded-defocus":
        image, lines, quality, subsampling = degrade_by_defocus(image, lines, rnd, page_fill)
    elif kind == "zoom" and st["scale"] < 1 and rnd.random() < 0.5:
        quality, subsampling = rnd.randint(80, 92), 0
    magick = kind == "degraded-magick"
    name = pic["name"] + (".jpg" if quality or magick else ".png")
    path = os.path.join(out_dir, name)
    if magick:
        lines = degrade_with_magick(image, lines, rnd, page_fill, path)
    elif quality:
        image.save(path, "JPEG", quality=quality, subsampling=subsampling)
    else:
        image.save(path, "PNG", compress_level=1)
    W, H = image.size

    def norm(r):
        if r is None:
            return None
        x0, y0, x1, y1 = max(0.0, r[0]), max(0.0, r[1]), min(float(W), r[2]), min(float(H), r[3])
        if x1 <= x0 or y1 <= y0:
            return None
        return [round(x0 / W, 5), round(1 - y1 / H, 5), round((x1 - x0) / W, 5), round((y1 - y0) / H, 5)]

    drawn = []
    for line in lines:
        box = norm(line["box"])
        if box is None:
            continue
        drawn.append({"text": line["text"], "box": box, "chars": [norm(c) for c in line["chars"]]})
    return {"name": pic["name"], "file": name, "kind": kind, "variant": variant, "width": W, "height": H,
            "style": {k: v for k, v in st.items() if k in ("family", "font", "scale", "dark", "header", "times", "code")},
            "lines": drawn}


def render_into(args):
    return render(*args)


def main(args):
    with open(args.plan, encoding="utf-8") as f:
        plan = json.load(f)
    os.makedirs(args.output, exist_ok=True)
    jobs = [(pic, args.output) for pic in plan["pictures"]]
    workers = max(1, min(4, os.cpu_count() or 1, len(jobs)))
    if workers > 1:
        from concurrent.futures import ProcessPoolExecutor
        with ProcessPoolExecutor(workers) as pool:
            drawn = list(pool.map(render_into, jobs))
    else:
        drawn = [render_into(job) for job in jobs]
    with open(args.drawn or os.path.join(args.output, "drawn.json"), "w", encoding="utf-8") as f:
        json.dump(drawn, f)


if __name__ == "__main__":
    main(ARGS)
