"""Feeds a terminal program's bytes to pyte, a terminal emulator from Debian (python3-pyte), and
prints what its screen shows at given offsets into the bytes.

    pyte_screen.py COLUMNS ROWS BYTES_FILE OFFSET...

For each offset: a line "screen OFFSET", then one line per row, cells separated by blanks, each
cell "CODEPOINT,FG,BG" (code point in hex). A colour is "rrggbb"; an indexed colour 0 to 15 is
"aN", or the colour an OSC 4 sequence gave that entry; the terminal's default colour is "d".

pyte keeps the SGR codes 90-97 and 100-107 apart from 30-37 and 40-47 only through its bold
flag, which it shares between foreground and background; here they are kept apart for each, as
a terminal with 16 colours shows them. pyte ignores OSC 4; the palette it sets is applied here.
"""
import re
import sys

import pyte
from pyte import graphics

NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


class Screen(pyte.Screen):
    def select_graphic_rendition(self, *attrs, **kwargs):
        attrs = list(attrs)
        plain = []
        i = 0
        while i < len(attrs):
            a = attrs[i]
            if a in (38, 48) and i + 1 < len(attrs):
                take = 3 if attrs[i + 1] == 5 else 5
                plain.extend(attrs[i:i + take])
                i += take
                continue
            if 90 <= a <= 97 or 100 <= a <= 107:
                if plain:
                    super().select_graphic_rendition(*plain)
                    plain = []
                key = "fg" if a < 100 else "bg"
                name = "bright" + NAMES[a % 10]
                self.cursor.attrs = self.cursor.attrs._replace(**{key: name})
            else:
                plain.append(a)
            i += 1
        if plain or not attrs:
            super().select_graphic_rendition(*plain)


OSC4 = re.compile(rb"\x1b\]4;(\d+);rgb:([0-9a-fA-F]+)/([0-9a-fA-F]+)/([0-9a-fA-F]+)(?:\x1b\\|\x07)")
OSC104 = re.compile(rb"\x1b\]104(?:;[0-9;]*)?(?:\x1b\\|\x07)")


def palette_at(data, offset):
    """The entries OSC 4 has set by `offset` (OSC 104 resets them)."""
    events = [(m.start(), m) for m in OSC4.finditer(data, 0, offset)]
    events += [(m.start(), None) for m in OSC104.finditer(data, 0, offset)]
    palette = {}
    for _, m in sorted(events, key=lambda e: e[0]):
        if m is None:
            palette = {}
            continue
        channels = [int(c[:2], 16) for c in (m.group(2), m.group(3), m.group(4))]
        palette[int(m.group(1))] = "%02x%02x%02x" % tuple(channels)
    return palette


def colour(value, palette):
    if value == "default":
        return "d"
    bright = value.startswith("bright")
    name = value[6:] if bright else value
    if name in NAMES:
        index = NAMES.index(name) + (8 if bright else 0)
        return palette.get(index, "a%d" % index)
    return value.lower()


def main():
    columns, rows, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    offsets = [int(o) for o in sys.argv[4:]]
    data = open(path, "rb").read()
    screen = Screen(columns, rows)
    stream = pyte.ByteStream(screen)
    fed = 0
    out = []
    for offset in offsets:
        stream.feed(data[fed:offset])
        fed = offset
        palette = palette_at(data, offset)
        out.append("screen %d" % offset)
        for y in range(rows):
            line = screen.buffer[y]
            cells = []
            for x in range(columns):
                c = line[x]
                cells.append("%x,%s,%s" % (ord(c.data[0]) if c.data else 32, colour(c.fg, palette),
                                           colour(c.bg, palette)))
            out.append(" ".join(cells))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
