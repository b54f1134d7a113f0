"""An X window dump (xwd) as a PNG, with the standard library only."""
import struct
import zlib


def pixel(data, x, y):
    """The (r, g, b) of one point of a dump."""
    (header_size, _, _, _, _, _, _, order, _, _, _, bpp, bpl, _, rmask, gmask, bmask, _, _,
     ncolors) = struct.unpack('>20I', data[:80])
    step = bpp // 8
    at = header_size + ncolors * 12 + y * bpl + x * step
    p = int.from_bytes(data[at:at + step], 'little' if order == 0 else 'big')
    shift = lambda m: (m & -m).bit_length() - 1
    return ((p & rmask) >> shift(rmask), (p & gmask) >> shift(gmask), (p & bmask) >> shift(bmask))


def xwd_to_png(src, dst):
    data = open(src, 'rb').read()
    (header_size, version, fmt, depth, w, h, xoff, order, unit, bit_order, pad, bpp, bpl,
     vclass, rmask, gmask, bmask, bits_rgb, cmap_entries, ncolors) = struct.unpack('>20I', data[:80])
    start = header_size + ncolors * 12
    rows = []
    shift = lambda m: (m & -m).bit_length() - 1
    rs, gs, bs = shift(rmask), shift(gmask), shift(bmask)
    for y in range(h):
        step = bpp // 8
        line = data[start + y * bpl: start + y * bpl + w * step]
        row = bytearray(b'\0')
        for x in range(w):
            p = int.from_bytes(line[x * step:(x + 1) * step], 'little' if order == 0 else 'big')
            row += bytes(((p & rmask) >> rs, (p & gmask) >> gs, (p & bmask) >> bs))
        rows.append(bytes(row))
    raw = b''.join(rows)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b'')
    open(dst, 'wb').write(png)
