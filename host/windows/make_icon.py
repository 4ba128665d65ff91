#!/usr/bin/python3
"""Builds the program's icon group from the project's PNG artwork: 16, 32 and
128 pixels as 32-bit bitmaps, 256 pixels PNG-compressed (as Windows expects).
Usage: make_icon.py OUTPUT.ico PNG16 PNG32 PNG128 PNG256"""
import struct
import sys
import zlib


def read_rgba(path):
    """The pixels of an 8-bit RGBA, non-interlaced PNG, as rows of bytes."""
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    width = height = None
    idat = b''
    at = 8
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if (depth, colour, interlace) != (8, 6, 0):
                sys.exit(f'{path}: only 8-bit RGBA non-interlaced PNG is read here')
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            corner = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def bitmap_image(path):
    """A 32-bit BGRA device-independent bitmap with its (empty) AND mask."""
    width, height, rows = read_rgba(path)
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''
    for row in reversed(rows):  # bottom-up
        pixels += b''.join(bytes((row[x + 2], row[x + 1], row[x], row[x + 3])) for x in range(0, len(row), 4))
    mask_stride = ((width + 31) // 32) * 4
    return width, height, header + pixels + bytes(mask_stride * height)


def main():
    output, *sources = sys.argv[1:]
    images = [bitmap_image(path) for path in sources[:-1]]
    png = open(sources[-1], 'rb').read()
    width = struct.unpack('>I', png[16:20])[0]
    images.append((width, width, png))
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for width, height, blob in images:
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    with open(output, 'wb') as out:
        out.write(directory + entries + blobs)


main()
