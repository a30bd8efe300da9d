#!/ usr / bin / env python3
"""Reads a PNG file with nothing but Python's zlib and writes its pixels for a test.

usage: png_decode.py PNG OUT   OUT gets "WIDTH HEIGHT\n" and then the pixels as RGB bytes.
Checks the signature, every chunk's CRC, the zlib stream (with its Adler-32) and the filters;
8-bit RGB and RGBA (alpha must be 255) are read. Exits 1 with a message on anything wrong.
"""

import struct
import sys
import zlib


def fail(message):
    sys.exit(f"png_decode: {message}")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, chunks = 8, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail(f"bad CRC in {kind.decode()}")
        chunks.append((kind, body))
        at += 12 + length
    if chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        fail("IHDR first and IEND last expected")
    width, height, depth, colour, method, filters, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or colour not in (2, 6) or method or filters or interlace:
        fail("only 8-bit RGB or RGBA without interlace is read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = width * channels
    if len(raw) != height * (stride + 1):
        fail(f"{len(raw)} bytes of image data for {width}x{height}")
    pixels, above = bytearray(), bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride if kind else 0):
            left = row[i - channels] if i >= channels else 0
            corner = above[i - channels] if i >= channels else 0
            row[i] = (row[i] + [0, left, above[i], (left + above[i]) // 2, paeth(left, above[i], corner)][kind]) & 255
        above = row
        if channels == 4:
            if any(row[i] != 255 for i in range(3, stride, 4)):
                fail("a pixel that is not opaque")
            row = bytearray(b for i, b in enumerate(row) if i % 4 != 3)
        pixels += row
    with open(sys.argv[2], "wb") as out:
        out.write(f"{width} {height}\n".encode() + bytes(pixels))


if __name__ == "__main__":
    main()
