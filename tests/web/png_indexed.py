"""Reads PNG files of the program's 16 colours as palette indices (no imaging library)."""
import struct
import zlib

PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, width_bytes, height, bpp):
    rows, prior, at = [], bytearray(width_bytes), 0
    for _ in range(height):
        kind, row = data[at], bytearray(data[at + 1:at + 1 + width_bytes])
        at += 1 + width_bytes
        for i in range(width_bytes):
            left = row[i - bpp] if i >= bpp else 0
            up, corner = prior[i], (prior[i - bpp] if i >= bpp else 0)
            add = (0, left, up, (left + up) // 2, _paeth(left, up, corner))[kind]
            row[i] = (row[i] + add) & 0xFF
        rows.append(row)
        prior = row
    return rows


def read_indexed(data):
    """(width, height, bytes of palette indices) of an indexed or RGB PNG."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG file')
    at, idat, plte, header = 8, b'', b'', None
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            plte = body
        elif kind == b'IDAT':
            idat += body
    width, height, depth, color_type = header[:4]
    raw = zlib.decompress(idat)
    if color_type == 3:
        rows = _unfilter(raw, (width * depth + 7) // 8, height, 1)
        colors = [tuple(plte[3 * i:3 * i + 3]) for i in range(len(plte) // 3)]
        per_byte, mask = 8 // depth, (1 << depth) - 1
        out = bytearray()
        for row in rows:
            for x in range(width):
                index = (row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                out.append(PALETTE.index(colors[index]))
        return width, height, bytes(out)
    if color_type in (2, 6) and depth == 8:
        channels = 3 if color_type == 2 else 4
        rows = _unfilter(raw, width * channels, height, channels)
        out = bytearray(PALETTE.index(tuple(row[channels * x:channels * x + 3]))
                        for row in rows for x in range(width))
        return width, height, bytes(out)
    raise ValueError('unsupported PNG: colour type %d, depth %d' % (color_type, depth))
