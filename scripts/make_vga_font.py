#!/usr/bin/env python3
"""Turns Px_IBM_VGA9.ttf (Debian's fonts-pc) into assets/vga_font.txt: the 256 glyphs of the
text screen in code page 437 order, 16 rows of 9 pixels each.

The font's outlines are squares of 100 units on a 1600-unit em (ascent 1200, descent 400), so at
16 pixels every pixel is one square; a pixel is set when its centre lies inside the outline.
The code points of the codes come from console/cp437_table.cpp, the table the console shows.

usage: make_vga_font.py [FONT [OUT]]   (needs python3-fonttools; run from the repository root)
"""

import re
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

ROOT = Path(__file__).resolve().parent.parent
FONT = "/usr/share/fonts/pc/Px_IBM_VGA9.ttf"
WIDTH, HEIGHT = 9, 16


def cp437_code_points():
    text = (ROOT / "console" / "cp437_table.cpp").read_text()
    body = text[text.index("{", text.index("kCp437Glyphs")) + 1 : text.index("};")]
    points = [int(h, 16) for h in re.findall(r"0x([0-9A-Fa-f]+)", body)]
    if len(points) != 256:
        sys.exit(f"make_vga_font: console/cp437_table.cpp holds {len(points)} code points, not 256")
    return points


def contours_of(font, glyph_name):
    glyf = font["glyf"]
    glyph = glyf[glyph_name]
    if glyph.numberOfContours == 0:
        return []
    coords, ends, flags = glyph.getCoordinates(glyf)
    if any(not (f & 1) for f in flags):
        sys.exit(f"make_vga_font: glyph {glyph_name} has curves; expected squares only")
    contours, start = [], 0
    for end in ends:
        contours.append(list(coords[start : end + 1]))
        start = end + 1
    return contours


def winding(contours, x, y):
    """Non-zero winding number of the point against straight-edged contours."""
    w = 0
    for points in contours:
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if y0 <= y < y1 or y1 <= y < y0:
                cross_x = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                if cross_x > x:
                    w += 1 if y1 > y0 else -1
    return w


def glyph_rows(font, code_point):
    cmap = font.getBestCmap()
    units = font["head"].unitsPerEm // HEIGHT
    ascent = font["hhea"].ascent
    if code_point not in cmap:
        return None
    name = cmap[code_point]
    advance = font["hmtx"][name][0]
    if advance != WIDTH * units:
        sys.exit(f"make_vga_font: U+{code_point:04X} is {advance} units wide, not {WIDTH * units}")
    contours = contours_of(font, name)
    rows = []
    for r in range(HEIGHT):
        y = ascent - units * r - units / 2
        rows.append("".join("#" if winding(contours, units * c + units / 2, y) else "." for c in range(WIDTH)))
    return rows


def main():
    font_path = sys.argv[1] if len(sys.argv) > 1 else FONT
    out_path = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "assets" / "vga_font.txt"
    font = TTFont(font_path)
    if font["head"].unitsPerEm % HEIGHT or font["hhea"].ascent - font["hhea"].descent != font["head"].unitsPerEm:
        sys.exit("make_vga_font: the font does not fall on a 16-pixel grid")
    lines = [
        "; The 256 glyphs of the text screen in code page 437 order: after each `code` line 16 rows",
        "; of 9 pixels, '#' set and '.' clear. Made by scripts/make_vga_font.py from Px IBM VGA9",
        "; (fonts-pc, (c) 2015 VileR, CC BY-SA 4.0). Lines starting with ';' are comments.",
    ]
    for code, point in enumerate(cp437_code_points()):
        # Code 0 shows as a blank; its code point is no glyph of the font.
        rows = ["." * WIDTH] * HEIGHT if point == 0 else glyph_rows(font, point)
        if rows is None:
            sys.exit(f"make_vga_font: the font has no glyph for U+{point:04X} (code {code})")
        lines.append("")
        lines.append(f"code {code:02X} U+{point:04X}")
        lines.extend(rows)
    out_path.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
